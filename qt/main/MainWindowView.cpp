// The main window's part in the 3-D View (View > "3-D View", F9), the
// listing's highlight of the gravons picked there, and File > "Save
// Picture…".

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QRadioButton>

#include "files/PngFile.h"
#include "qt/main/ListingModel.h"
#include "qt/main/MainWindow.h"
#include "qt/main/PictureWidget.h"
#include "qt/shared/DialogProvider.h"
#include "qt/shared/FileNames.h"
#include "qt/shared/Guarded.h"
#include "qt/shared/ScopeGuard.h"
#include "qt/view/ViewWindow.h"
#include "session/ConfigurationCommands.h"
#include "session/TrajectoryPlayback.h"

namespace korvaline {

void MainWindow::connectViewWindowActions()
{
  connectGuarded(m_viewWindowAction, &QAction::triggered, this, &MainWindow::showViewWindow);
  connectGuarded(m_savePictureAction, &QAction::triggered, this, &MainWindow::savePicture);
}

ViewWindow& MainWindow::ensureViewWindow()
{
  if (m_viewWindow) return *m_viewWindow;
  m_viewWindow = new ViewWindow(
      m_state,
      [this] {
        viewer::SceneOptions options;
        options.mode = isTaoscope() ? viewer::ColourMode::Taoscope : viewer::ColourMode::Gravoscope;
        options.construction = m_constructionCheck->isChecked();
        return options;
      },
      this);
  m_viewWindow->onSelectionChanged = [this](const std::vector<int>& picked) { highlightListingRows(picked); };
  m_viewWindow->onLoadFrame = [this](const XyzTrajectory& trajectory, int frame) {
    loadTrajectoryFrame(trajectory, frame);
  };
  // The colours and the fixed marks follow the switches at once while idle;
  // during a run the next frame shows them.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_taoscopeButton, m_constructionCheck}) {
    connectGuarded(b, &QAbstractButton::toggled, this, [this] {
      if (!m_state.running) m_viewWindow->showState(false);
    });
  }
  return *m_viewWindow;
}

void MainWindow::showViewWindow()
{
  ViewWindow& view = ensureViewWindow();
  view.show();
  view.raise();
  view.activateWindow();
}

bool MainWindow::openTrajectoryInView(const QString& path)
{
  bool opened = false;
  guarded([&] {
    ViewWindow& view = ensureViewWindow();
    view.openTrajectory(SystemFileName(path));
    opened = true;
    showViewWindow();
  });
  return opened;
}

void MainWindow::showChangesInView(const Shown& shown)
{
  if (m_viewWindow && (shown.picture || shown.listing || shown.configurationReplaced))
    m_viewWindow->showState(shown.configurationReplaced);
}

void MainWindow::loadTrajectoryFrame(const XyzTrajectory& trajectory, int frame)
{
  // Throws before anything has changed when the frame cannot be read. The
  // configuration is untitled, as an imported one is.
  offerToSaveTypedCommentary();
  beginStep("Load This Frame");
  const auto stepEnds = onExit([this] { endStep(); });
  Shown shown;
  LoadTrajectoryFrame(m_state, trajectory, frame, shown);
  showChanges(shown);
}

void MainWindow::highlightListingRows(const std::vector<int>& picked)
{
  m_listing->setHighlightedSlots(picked);
}

void MainWindow::savePicture()
{
  FileDialogOptions options;
  options.title = QStringLiteral("Save Picture");
  options.filter = QStringLiteral("PNG picture (*.png)");
  options.defaultSuffix = QStringLiteral("png");
  const QString name = Dialogs().saveFileName(this, options);
  if (name.isEmpty()) return;
  // The picture as the window shows it, pixel for pixel.
  const QImage shown = m_picture->image().convertToFormat(QImage::Format_RGBA8888);
  const auto* bytes = shown.constBits();
  const std::size_t rowBytes = static_cast<std::size_t>(shown.width()) * 4;
  std::vector<std::uint8_t> rgba;
  rgba.reserve(rowBytes * shown.height());
  for (int y = 0; y < shown.height(); ++y) {
    const auto* row = bytes + static_cast<std::size_t>(y) * shown.bytesPerLine();
    rgba.insert(rgba.end(), row, row + rowBytes);
  }
  WritePngFile(SystemFileName(name), shown.width(), shown.height(), rgba, PngChannels::Rgb);
}

}  // namespace korvaline
