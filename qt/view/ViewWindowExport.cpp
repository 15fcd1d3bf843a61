// The 3-D View's exports: the picture as PNG or SVG at a chosen size, and a
// trajectory's frames as numbered PNG files or as a movie (MP4, WebM, GIF),
// written one per turn of the event loop with a progress dialog that can
// cancel them.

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
#include "files/MovieWriter.h"
#include "files/PngFile.h"
#include "qt/shared/DialogProvider.h"
#include "qt/shared/FileNames.h"
#include "qt/shared/Guarded.h"
#include "qt/shared/ScopeGuard.h"
#include "qt/view/ViewWindow.h"
#include "qt/view/ViewerWidget.h"
#include "view/viewer/PictureSettings.h"
#include "view/viewer/SvgPicture.h"
#include "view/viewer/ViewerPicture.h"

namespace korvaline {

using namespace viewer;

namespace {

// Pictures grow to at most this many times the window's size.
constexpr int MaxPictureGrowth = 4;

// Compares without regard to case, so "Picture.SVG" is written as SVG just as "picture.svg" is.
bool EndsWith(const QString& name, const char* suffix)
{
  return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// Uses lstat, which reports on a symbolic link itself, so a link whose target is missing still
// counts as an existing file and is offered for replacing.
bool FileExists(const std::string& path)
{
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A small dialog with OK and Cancel around `fields`.
QDialog* MakeDialog(QWidget* parent, const char* name, const QString& title, QFormLayout*& form)
{
  // Callers get the form back through `form` and insert their rows at 0, 1, … so that the fields
  // stand above the OK and Cancel row added here.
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

// The range is set before the value because QSpinBox clamps setValue to its current range. A
// default of 0 for a box whose minimum is 1 comes out as 1.
QSpinBox* AddNumberRow(QDialog* dialog, QFormLayout* form, int row, const char* name, const QString& label,
                       int minimum, int maximum, int value)
{
  auto* box = new QSpinBox(dialog);
  box->setObjectName(QLatin1String(name));
  box->setRange(minimum, maximum);
  box->setValue(value);
  form->insertRow(row, label, box);
  return box;
}

// "frame k of n", counting what is written; not modal, as a modal progress
// dialog runs the event loop inside setValue, and with it the passes of a
// run.
QProgressDialog* MakeExportProgress(QWidget* parent, const QString& title, const QString& label, int count)
{
  // `count` is the number of frames to write, so the bar runs from 0 to the last frame.
  auto* progress = new QProgressDialog(label, QStringLiteral("Cancel"), 0, count, parent);
  progress->setObjectName(QStringLiteral("ExportProgress"));
  auto* bar = new QProgressBar(progress);
  // %v and %m are QProgressBar's value and maximum, so the bar reads "frame 3 of 10".
  bar->setFormat(QStringLiteral("frame %v of %m"));
  progress->setBar(bar);
  progress->setRange(0, count);
  progress->setWindowTitle(title);
  progress->setWindowModality(Qt::NonModal);
  // With auto close and auto reset off, reaching the maximum neither hides nor resets the dialog.
  // endExport hides it, and wasCanceled stays readable until then.
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  // A short export finishes before the dialog ever appears.
  progress->setMinimumDuration(500);
  progress->setValue(0);
  return progress;
}

// Labels grow with the picture, so that they read as they do in the window.
RenderStyle StyleForSize(RenderStyle style, const Camera& window, const Camera& picture)
{
  // Takes the smaller of the two growths so labels fit the tighter side. A window of 800×600
  // exported at 3200×1800 gives min(4, 3) = 3, and textScale becomes 3. Shrinking to half size
  // gives lround(0.5) = 1, and any smaller picture still gets at least 1.
  const double growth = std::min(static_cast<double>(picture.width()) / window.width(),
                                 static_cast<double>(picture.height()) / window.height());
  style.textScale = std::max(1, static_cast<int>(std::lround(growth)));
  return style;
}

}  // namespace

// ---- "Export Picture…" ----

void ViewWindow::buildExportDialogs()
{
  QFormLayout* form = nullptr;
  // The same `form` pointer is reused for each of the three dialogs in turn.
  m_pictureSizeDialog = MakeDialog(this, "PictureSizeDialog", QStringLiteral("Picture Size"), form);
  // 0 (the lowest value) stands for the window's own size.
  m_pictureWidthBox = new QSpinBox(m_pictureSizeDialog);
  m_pictureWidthBox->setObjectName(QStringLiteral("PictureWidth"));
  m_pictureHeightBox = new QSpinBox(m_pictureSizeDialog);
  m_pictureHeightBox->setObjectName(QStringLiteral("PictureHeight"));
  for (QSpinBox* box : {m_pictureWidthBox, m_pictureHeightBox}) {
    box->setSpecialValueText(QStringLiteral("as the window"));
    // The largest value is 4 × 8192 = 32768. exportPicture still caps the result at four times the
    // window.
    box->setRange(0, MaxPictureGrowth * 8192);
    box->setValue(0);
  }
  form->insertRow(0, QStringLiteral("Width (pixels):"), m_pictureWidthBox);
  form->insertRow(1, QStringLiteral("Height (pixels):"), m_pictureHeightBox);

  m_framesDialog = MakeDialog(this, "ExportFramesDialog", QStringLiteral("Export Frames"), form);
  m_everyBox = new QSpinBox(m_framesDialog);
  m_everyBox->setObjectName(QStringLiteral("ExportEvery"));
  // Any step from 1 upward is allowed. A step larger than the frame count exports frame 0 alone.
  m_everyBox->setRange(1, 1 << 30);
  m_everyBox->setValue(1);
  form->insertRow(0, QStringLiteral("Every k-th frame, k:"), m_everyBox);

  m_movieDialog = MakeDialog(this, "MovieDialog", QStringLiteral("Export Movie"), form);
  // Rows 0 to 4 are inserted in order, all above the buttons row.
  m_movieFpsBox =
      AddNumberRow(m_movieDialog, form, 0, "MovieFps", QStringLiteral("Frames per second:"), 1, 120, 10);
  m_movieFpsBox->setToolTip(QStringLiteral(
      "A GIF plays 1, 2, 4, 5, 10, 20, 25 or 50 frames per second; it takes the nearest of these"));
  m_movieEveryBox = AddNumberRow(m_movieDialog, form, 1, "MovieEvery", QStringLiteral("Every k-th frame, k:"),
                                 1, 1 << 30, 1);
  // 0 (the lowest value) stands for the window's own size.
  m_movieWidthBox = AddNumberRow(m_movieDialog, form, 2, "MovieWidth", QStringLiteral("Width (pixels):"), 0,
                                 MaxPictureGrowth * 4096, 0);
  m_movieHeightBox = AddNumberRow(m_movieDialog, form, 3, "MovieHeight", QStringLiteral("Height (pixels):"),
                                  0, MaxPictureGrowth * 4096, 0);
  for (QSpinBox* box : {m_movieWidthBox, m_movieHeightBox})
    box->setSpecialValueText(QStringLiteral("as the window"));
  m_movieSupersampleBox = AddNumberRow(m_movieDialog, form, 4, "MovieSupersample",
                                       QStringLiteral("Supersampling:"), 1, MaxSupersample, 1);
  m_movieSupersampleBox->setToolTip(
      QStringLiteral("Draws each frame S times as wide and high and averages it down: smoother edges"));
}

void ViewWindow::exportPicture()
{
  // The window's size is read before the dialog opens, and both the default and the cap are taken
  // from it.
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

  // Projects the scene again for the picture's camera, so the picture holds the same view at its
  // own size. The picks are then marked as they are in the window.
  const Camera camera = CameraForSize(m_camera, pictureWidth, pictureHeight);
  ProjectedScene scene = ProjectViewerScene(m_scene, camera, m_overlays);
  MarkSelected(scene, m_selection);
  // Transparent for PNG and SVG alike: both keep what a background leaves.
  const RenderStyle style = StyleWith(StyleForSize(m_style, m_camera, camera), m_pictureSettings);
  const std::string path = SystemFileName(name);
  // An SVG is written atomically as text. Any other name is rendered to pixels and written as PNG,
  // with an alpha channel only when the style is transparent.
  if (EndsWith(name, ".svg")) {
    WriteFileAtomically(path, SvgOfScene(scene, style));
  } else {
    const RgbaImage picture = RenderPicture(scene, style, m_pictureSettings.supersample);
    WritePngFile(path, picture.width, picture.height, picture.rgba,
                 style.transparent ? PngChannels::Rgba : PngChannels::Rgb);
  }
}

// ---- "Export Frames…" ----

void ViewWindow::exportFrames()
{
  // Does nothing without an open trajectory, when it has no frames, or while another export is
  // still writing.
  if (!hasTrajectory() || m_playback.frameCount() == 0 || exporting()) return;
  if (Dialogs().exec(*m_framesDialog) != QDialog::Accepted) return;

  FileDialogOptions options;
  options.title = QStringLiteral("Export Frames");
  options.filter = QStringLiteral("PNG pictures (*.png)");
  options.defaultSuffix = QStringLiteral("png");
  const QString name = Dialogs().saveFileName(this, options);
  if (name.isEmpty()) return;

  auto job = std::make_unique<FrameExport>();
  // Takes frames 0, k, 2k, … below the count. For 10 frames with k = 3 that is 0, 3, 6 and 9.
  for (int k = 0; k < m_playback.frameCount(); k += m_everyBox->value()) job->frames.push_back(k);
  job->names = NumberedPictureNames(SystemFileName(name), job->frames);
  const auto existing =
      std::count_if(job->names.begin(), job->names.end(), [](const std::string& n) { return FileExists(n); });
  // Asks once for all of the names. The message shows the first name of the series, which need not
  // be one that exists.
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
  // Trails are off because each frame is drawn from its own configuration, with no history
  // recorded behind it.
  job->overlays.trails = false;
  job->options = sceneOptions();
  job->style = StyleWith(m_style, m_pictureSettings);
  job->supersample = m_pictureSettings.supersample;
  job->progress =
      MakeExportProgress(this, QStringLiteral("Export Frames"), QString::fromUtf8("Exporting frames\u2026"),
                         static_cast<int>(job->frames.size()));
  // Cancel ends the export at once. Otherwise exportNextFrame notices wasCanceled on its next
  // turn.
  connectGuarded(job->progress, &QProgressDialog::canceled, this, &ViewWindow::endExport);
  // The job is stored before showPlaybackState, so exporting() is already true and the trajectory
  // actions are disabled. The timer then drives exportNextFrame, which writes one frame per tick.
  m_export = std::move(job);
  showPlaybackState();
  m_exportTimer.start();
}

// ---- "Export Movie…" ----

void ViewWindow::exportMovie()
{
  if (!hasTrajectory() || m_playback.frameCount() == 0 || exporting()) return;
  // Offered as the picture settings have it; this movie may take another.
  m_movieSupersampleBox->setValue(m_pictureSettings.supersample);
  if (Dialogs().exec(*m_movieDialog) != QDialog::Accepted) return;
  // 0 means the window's size. Unlike Export Picture, there is no cap relative to the window, only
  // the box's maximum of 16384.
  const int width = m_movieWidthBox->value() > 0 ? m_movieWidthBox->value() : m_camera.width();
  const int height = m_movieHeightBox->value() > 0 ? m_movieHeightBox->value() : m_camera.height();

  FileDialogOptions options;
  options.title = QStringLiteral("Export Movie");
  options.filter = QStringLiteral("MP4 movie (*.mp4);;WebM movie (*.webm);;GIF animation (*.gif)");
  options.defaultSuffix = QStringLiteral("mp4");
  const QString name = Dialogs().saveFileName(this, options);
  if (name.isEmpty()) return;
  const std::string path = SystemFileName(name);
  const std::optional<MovieFormat> format = MovieFormatForName(path);
  // A name with no known movie ending is refused before any job, writer or progress dialog exists.
  if (!format) {
    Dialogs().showError(
        this, QStringLiteral("A movie's name ends in .mp4, .webm or .gif: %1").arg(ShownFileName(path)));
    return;
  }
  // The save dialog has asked before a file of that name is replaced, as
  // for Export Picture; the old one stays until the movie is complete.

  auto job = std::make_unique<FrameExport>();
  for (int k = 0; k < m_playback.frameCount(); k += m_movieEveryBox->value()) job->frames.push_back(k);
  // Every frame is drawn as the window shows it now, at the movie's size.
  job->camera = CameraForSize(m_camera, width, height);
  job->overlays = m_overlays;
  job->overlays.trails = false;
  job->options = sceneOptions();
  job->style = StyleWith(StyleForSize(m_style, m_camera, job->camera), m_pictureSettings);
  // Movies are opaque, whatever pictures are.
  job->style.transparent = false;
  job->supersample = m_movieSupersampleBox->value();
  // Nothing appears under `path` until the last frame is in.
  job->movie = std::make_unique<MovieWriter>(path, *format, job->camera.width(), job->camera.height(),
                                             m_movieFpsBox->value());
  job->progress =
      MakeExportProgress(this, QStringLiteral("Export Movie"), QString::fromUtf8("Exporting movie\u2026"),
                         static_cast<int>(job->frames.size()));
  connectGuarded(job->progress, &QProgressDialog::canceled, this, &ViewWindow::endExport);
  m_export = std::move(job);
  showPlaybackState();
  m_exportTimer.start();
}

void ViewWindow::exportNextFrame()
{
  // A tick that arrives after the export ended only stops the timer.
  if (!m_export) {
    m_exportTimer.stop();
    return;
  }
  // Any exception while reading, drawing or writing a frame ends the whole export, so the timer
  // does not fail again on every tick.
  const auto endOnError = onFailure([this] { endExport(); });
  FrameExport& job = *m_export;
  if (job.next >= job.frames.size() || job.progress->wasCanceled()) {
    endExport();
    return;
  }
  // Reads frame n and builds and projects its scene here on the window's thread. Only
  // RenderPicture runs on the async thread, working on copies of the scene, style and
  // supersampling.
  const auto startDrawing = [&](std::size_t n) {
    State frame;
    frame.usedSlotCount = MaxSlots;
    XyzFrameHeader header;
    m_trajectory->readFrame(frame, job.frames[n], header);
    SceneOptions options = job.options;
    // A frame whose header names a mode is coloured in that mode. Other frames keep the colours
    // the window had when the export began.
    if (header.hasMode) options.mode = header.taoscope ? ColourMode::Taoscope : ColourMode::Gravoscope;
    job.drawing =
        std::async(std::launch::async,
                   [scene = ProjectViewerScene(BuildViewerScene(frame, options), job.camera, job.overlays),
                    style = job.style,
                    supersample = job.supersample] { return RenderPicture(scene, style, supersample); });
  };
  // Only the first tick finds no drawing pending. Every later tick collects the one started by the
  // tick before it.
  if (!job.drawing.valid()) startDrawing(job.next);
  // Waits for the drawing to finish. std::future::get rethrows anything RenderPicture threw, and
  // onFailure then ends the export.
  const RgbaImage picture = job.drawing.get();
  // The next frame starts drawing before this one is encoded or written, so the two overlap. On
  // the last frame nothing is started, and `drawing` stays empty.
  if (job.next + 1 < job.frames.size()) startDrawing(job.next + 1);
  if (job.movie) {
    job.movie->addFrame(picture.rgba);
  } else {
    WritePngFile(job.names[job.next], picture.width, picture.height, picture.rgba,
                 job.style.transparent ? PngChannels::Rgba : PngChannels::Rgb);
  }
  ++job.next;
  // The movie is finished only after its last frame. A cancelled or failed movie never reaches
  // finish.
  if (job.movie && job.next >= job.frames.size()) job.movie->finish();
  job.progress->setValue(static_cast<int>(job.next));
  // Ending here, rather than on the next tick, hides the dialog as soon as the last frame is
  // written.
  if (job.next >= job.frames.size()) endExport();
}

void ViewWindow::endExport()
{
  // The timer is stopped even when no job exists, so a stray start cannot keep ticking.
  m_exportTimer.stop();
  if (!m_export) return;
  // Moving the job out makes exporting() false before showPlaybackState re-enables the actions.
  // The job itself is destroyed when this method returns, together with its movie writer and any
  // drawing still pending.
  std::unique_ptr<FrameExport> job = std::move(m_export);
  job->progress->hide();
  // deleteLater defers the deletion to the event loop. This method can run from the dialog's own
  // canceled signal.
  job->progress->deleteLater();
  showPlaybackState();
}

}  // namespace korvaline
