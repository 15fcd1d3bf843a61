// The 3-D View's exports: the picture as PNG or SVG at a chosen size, and a
// trajectory's frames as numbered PNG files, written one per turn of the
// event loop with a progress dialog that can cancel them.

#include <sys/stat.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

#include "files/AtomicFile.h"
#include "files/PngFile.h"
#include "qt/shared/DialogProvider.h"
#include "qt/shared/FileNames.h"
#include "qt/shared/Guarded.h"
#include "qt/shared/ScopeGuard.h"
#include "qt/view/ViewWindow.h"
#include "qt/view/ViewerWidget.h"
#include "view/viewer/SvgPicture.h"
#include "view/viewer/ViewerPicture.h"

namespace korvaline {

using namespace viewer;

namespace {

// Pictures grow to at most this many times the window's size.
constexpr int MaxPictureGrowth = 4;

bool EndsWith(const QString& name, const char* suffix)
{
  return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

bool FileExists(const std::string& path)
{
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A small dialog with OK and Cancel around `fields`.
QDialog* MakeDialog(QWidget* parent, const char* name, const QString& title, QFormLayout*& form)
{
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QLatin1String(name));
  dialog->setWindowTitle(title);
  form = new QFormLayout(dialog);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  form->addRow(buttons);
  return dialog;
}

}  // namespace

// ---- "Export Picture…" ----

void ViewWindow::buildExportDialogs()
{
  QFormLayout* form = nullptr;
  m_pictureSizeDialog = MakeDialog(this, "PictureSizeDialog", QStringLiteral("Picture Size"), form);
  // 0 (the lowest value) stands for the window's own size.
  m_pictureWidthBox = new QSpinBox(m_pictureSizeDialog);
  m_pictureWidthBox->setObjectName(QStringLiteral("PictureWidth"));
  m_pictureHeightBox = new QSpinBox(m_pictureSizeDialog);
  m_pictureHeightBox->setObjectName(QStringLiteral("PictureHeight"));
  for (QSpinBox* box : {m_pictureWidthBox, m_pictureHeightBox}) {
    box->setSpecialValueText(QStringLiteral("as the window"));
    box->setRange(0, MaxPictureGrowth * 8192);
    box->setValue(0);
  }
  form->insertRow(0, QStringLiteral("Width (pixels):"), m_pictureWidthBox);
  form->insertRow(1, QStringLiteral("Height (pixels):"), m_pictureHeightBox);

  m_framesDialog = MakeDialog(this, "ExportFramesDialog", QStringLiteral("Export Frames"), form);
  m_everyBox = new QSpinBox(m_framesDialog);
  m_everyBox->setObjectName(QStringLiteral("ExportEvery"));
  m_everyBox->setRange(1, 1 << 30);
  m_everyBox->setValue(1);
  form->insertRow(0, QStringLiteral("Every k-th frame, k:"), m_everyBox);
}

void ViewWindow::exportPicture()
{
  const int width = m_camera.width(), height = m_camera.height();
  if (Dialogs().exec(*m_pictureSizeDialog) != QDialog::Accepted) return;
  // At most four times the window's size each way.
  const int pictureWidth =
      std::min(m_pictureWidthBox->value() > 0 ? m_pictureWidthBox->value() : width, MaxPictureGrowth * width);
  const int pictureHeight = std::min(m_pictureHeightBox->value() > 0 ? m_pictureHeightBox->value() : height,
                                     MaxPictureGrowth * height);

  FileDialogOptions options;
  options.title = QStringLiteral("Export Picture");
  options.filter = QStringLiteral("PNG picture (*.png);;SVG picture (*.svg)");
  options.defaultSuffix = QStringLiteral("png");
  const QString name = Dialogs().saveFileName(this, options);
  if (name.isEmpty()) return;

  const Camera camera = CameraForSize(m_camera, pictureWidth, pictureHeight);
  ProjectedScene scene = ProjectViewerScene(m_scene, camera, m_overlays);
  MarkSelected(scene, m_selection);
  RenderStyle style = m_style;
  // Labels grow with the picture, so that they read as they do in the window.
  const double growth = std::min(static_cast<double>(camera.width()) / m_camera.width(),
                                 static_cast<double>(camera.height()) / m_camera.height());
  style.textScale = std::max(1, static_cast<int>(std::lround(growth)));
  const std::string path = SystemFileName(name);
  if (EndsWith(name, ".svg")) {
    WriteFileAtomically(path, SvgOfScene(scene, style));
  } else {
    RgbaImage picture;
    RenderProjectedScene(scene, style, picture);
    WritePngFile(path, picture.width, picture.height, picture.rgba, PngChannels::Rgb);
  }
}

// ---- "Export Frames…" ----

void ViewWindow::exportFrames()
{
  if (!hasTrajectory() || m_playback.frameCount() == 0 || exporting()) return;
  if (Dialogs().exec(*m_framesDialog) != QDialog::Accepted) return;

  FileDialogOptions options;
  options.title = QStringLiteral("Export Frames");
  options.filter = QStringLiteral("PNG pictures (*.png)");
  options.defaultSuffix = QStringLiteral("png");
  const QString name = Dialogs().saveFileName(this, options);
  if (name.isEmpty()) return;

  auto job = std::make_unique<FrameExport>();
  for (int k = 0; k < m_playback.frameCount(); k += m_everyBox->value()) job->frames.push_back(k);
  job->names = NumberedPictureNames(SystemFileName(name), job->frames);
  const auto existing =
      std::count_if(job->names.begin(), job->names.end(), [](const std::string& n) { return FileExists(n); });
  if (existing > 0 &&
      !Dialogs().confirm(this, QStringLiteral("Export Frames"),
                         QStringLiteral("%1 of the %2 pictures exist already (%3 …). Replace them?")
                             .arg(existing)
                             .arg(job->names.size())
                             .arg(ShownFileName(job->names.front()))))
    return;
  // Every frame is drawn as the window shows it now.
  job->camera = m_camera;
  job->overlays = m_overlays;
  job->overlays.trails = false;
  job->options = sceneOptions();
  job->progress = new QProgressDialog(QString::fromUtf8("Exporting frames\u2026"), QStringLiteral("Cancel"),
                                      0, static_cast<int>(job->frames.size()), this);
  job->progress->setObjectName(QStringLiteral("ExportProgress"));
  // Counts the pictures written: "frame 1 of n" once the first is there.
  auto* bar = new QProgressBar(job->progress);
  bar->setFormat(QStringLiteral("frame %v of %m"));
  job->progress->setBar(bar);
  job->progress->setRange(0, static_cast<int>(job->frames.size()));
  job->progress->setWindowTitle(QStringLiteral("Export Frames"));
  // Not modal: a modal progress dialog runs the event loop inside setValue,
  // and with it the passes of a run.
  job->progress->setWindowModality(Qt::NonModal);
  job->progress->setAutoClose(false);
  job->progress->setAutoReset(false);
  job->progress->setMinimumDuration(500);
  job->progress->setValue(0);
  connectGuarded(job->progress, &QProgressDialog::canceled, this, &ViewWindow::endExport);
  m_export = std::move(job);
  showPlaybackState();
  m_exportTimer.start();
}

void ViewWindow::exportNextFrame()
{
  if (!m_export) {
    m_exportTimer.stop();
    return;
  }
  const auto endOnError = onFailure([this] { endExport(); });
  FrameExport& job = *m_export;
  if (job.next >= job.frames.size() || job.progress->wasCanceled()) {
    endExport();
    return;
  }
  State frame;
  frame.usedSlotCount = MaxSlots;
  XyzFrameHeader header;
  m_trajectory->readFrame(frame, job.frames[job.next], header);
  SceneOptions options = job.options;
  if (header.hasMode) options.mode = header.taoscope ? ColourMode::Taoscope : ColourMode::Gravoscope;
  RgbaImage picture;
  RenderProjectedScene(ProjectViewerScene(BuildViewerScene(frame, options), job.camera, job.overlays),
                       m_style, picture);
  WritePngFile(job.names[job.next], picture.width, picture.height, picture.rgba, PngChannels::Rgb);
  ++job.next;
  job.progress->setValue(static_cast<int>(job.next));
  if (job.next >= job.frames.size()) endExport();
}

void ViewWindow::endExport()
{
  m_exportTimer.stop();
  if (!m_export) return;
  std::unique_ptr<FrameExport> job = std::move(m_export);
  job->progress->hide();
  job->progress->deleteLater();
  showPlaybackState();
}

}  // namespace korvaline
