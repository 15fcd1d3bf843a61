// The 3-D View's trajectories: opening, playing, stepping and loading a
// frame as the configuration.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "qt/shared/DialogProvider.h"
#include "qt/shared/FileNames.h"
#include "qt/shared/ScopeGuard.h"
#include "qt/view/ViewWindow.h"

namespace korvaline {

namespace {

// "Frame 3 of 0–40, pass 12": frames are counted from 0, as the slider and
// `korvaline-cli render --frame` count them.
QString FrameText(long long frame, long long last, std::optional<long long> pass)
{
  QString text = QString::fromUtf8("Frame %1 of 0\u2013%2").arg(frame).arg(last);
  if (pass) text += QStringLiteral(", pass %1").arg(*pass);
  return text;
}

}  // namespace

void ViewWindow::chooseTrajectory()
{
  FileDialogOptions options;
  options.title = QStringLiteral("Open Trajectory");
  options.filter = QStringLiteral("Extended XYZ (*.xyz)");
  options.defaultSuffix = QStringLiteral("xyz");
  const QString name = Dialogs().openFileName(this, options);
  if (name.isEmpty()) return;
  openTrajectory(SystemFileName(name));
}

void ViewWindow::openTrajectory(const std::string& path)
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto restoreCursor = onExit([] { QApplication::restoreOverrideCursor(); });
  XyzTrajectory trajectory(path);
  State first;
  first.usedSlotCount = MaxSlots;
  XyzFrameHeader header;
  if (trajectory.frameCount() > 0) trajectory.readFrame(first, 0, header);
  // Nothing has changed until here.
  endExport();
  setPlaying(false);
  m_trajectory.emplace(std::move(trajectory));
  m_frame = first;
  m_frameHeader = header;
  m_playback = TrajectoryPlayback(m_trajectory->frameCount());
  m_playback.setLoop(m_loopCheck->isChecked());
  m_playback.setRocking(m_rockCheck->isChecked());
  sizeFrameLabel();
  m_trails.clear();
  clearSelection();
  m_framed = false;
  showPlaybackState();
  if (isVisible()) drawNow();
  // A run that was killed or ran out of disk leaves its last frame cut
  // short: the whole frames play, and the user learns why one is missing.
  if (const auto& cut = m_trajectory->cutShort()) {
    QString text = QString::fromStdString(cut->text());
    text[0] = text[0].toUpper();
    Dialogs().showInformation(this, QStringLiteral("Korvaline"),
                              text + QStringLiteral(".\n") + ShownFileName(path));
  }
}

void ViewWindow::closeTrajectory()
{
  if (!hasTrajectory()) return;
  endExport();
  setPlaying(false);
  m_trajectory.reset();
  m_playback = TrajectoryPlayback();
  m_trails.clear();
  clearSelection();
  m_framed = false;
  showPlaybackState();
  if (isVisible()) drawNow();
}

void ViewWindow::play()
{
  setPlaying(true);
}

void ViewWindow::showFrame(int frame)
{
  State next = m_frame;
  XyzFrameHeader header;
  {
    // A frame that cannot be read stops the play at the one shown.
    const auto stop = onFailure([this] { setPlaying(false); });
    m_trajectory->readFrame(next, frame, header);
  }
  m_frame = next;
  m_frameHeader = header;
  if (m_overlays.trails) m_trails.record(m_frame);
  drawNow();
}

void ViewWindow::playTick()
{
  if (!hasTrajectory()) return;
  if (m_playback.tick()) showFrame(m_playback.frame());
  showPlaybackState();
}

void ViewWindow::setPlaying(bool playing)
{
  const int before = m_playback.frame();
  m_playback.setPlaying(playing && hasTrajectory());
  if (m_playback.playing()) {
    // Play started again from frame 0 when the last frame was shown.
    if (m_playback.frame() != before) showFrame(m_playback.frame());
    m_playTimer.start();
  } else {
    m_playTimer.stop();
  }
  showPlaybackState();
}

void ViewWindow::showPlaybackState()
{
  const bool open = hasTrajectory();
  if (!open && m_playTimer.isActive()) m_playTimer.stop();
  if (!m_playback.playing()) m_playTimer.stop();
  m_playbackBar->setVisible(open);
  // The trajectory stays while its frames are exported.
  m_openTrajectoryAction->setEnabled(!exporting());
  m_closeTrajectoryAction->setEnabled(open && !exporting());
  m_loadFrameAction->setEnabled(open && m_playback.frameCount() > 0);
  m_exportFramesAction->setEnabled(open && m_playback.frameCount() > 0 && !exporting());
  const int last = std::max(0, m_playback.frameCount() - 1);
  {
    const QSignalBlocker quiet(m_frameSlider);
    m_frameSlider->setRange(0, last);
    m_frameSlider->setValue(m_playback.frame());
  }
  m_playButton->setChecked(m_playback.playing());
  m_playButton->setText(QString::fromUtf8(m_playback.playing() ? "\u2016" : "\u25B6"));
  if (!open) {
    m_frameLabel->clear();
    return;
  }
  m_frameLabel->setText(
      FrameText(m_playback.frame(), m_playback.frameCount() - 1,
                m_frameHeader.hasPass ? std::optional<long long>(m_frameHeader.pass) : std::nullopt));
  m_frameLabel->setToolTip(ShownFileName(m_trajectory->path()));
}

void ViewWindow::sizeFrameLabel()
{
  // The widest text of this trajectory: its last frame number in every
  // place, and a pass of the most digits a frame can name.
  const int last = std::max(0, m_playback.frameCount() - 1);
  const auto nines = [](long long n) {
    long long widest = 9;
    while (n > 9) {
      n /= 10;
      widest = widest * 10 + 9;
    }
    return widest;
  };
  const QString widest = FrameText(nines(last), nines(last), std::numeric_limits<std::int32_t>::max());
  m_frameLabel->setFixedWidth(m_frameLabel->fontMetrics().horizontalAdvance(widest) +
                              2 * m_frameLabel->margin() + m_frameLabel->contentsMargins().left() +
                              m_frameLabel->contentsMargins().right());
}

void ViewWindow::loadThisFrame()
{
  if (!hasTrajectory() || m_playback.frameCount() == 0) return;
  setPlaying(false);
  if (onLoadFrame) onLoadFrame(*m_trajectory, m_playback.frame());
}

}  // namespace korvaline
