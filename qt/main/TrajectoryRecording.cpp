/*
 * Owns the recorder of a trajectory recording and shows its state in the parent window's title.
 * start replaces any earlier recording. frame passes on each pass and ends the recording when a
 * write throws. stop closes the file. showSign builds the title from the one saved at start and
 * the frame count.
 */
#include "qt/main/TrajectoryRecording.h"

#include <QWidget>

#include "qt/shared/ScopeGuard.h"

namespace korvaline {

TrajectoryRecording::TrajectoryRecording(QWidget* window) : QObject(window), m_window(window) {}

TrajectoryRecording::~TrajectoryRecording() = default;

QString TrajectoryRecording::RecordingTitle(const QString& title, int frames)
{
  // For example, the title "Run" with 1 frame gives "Run — recording 1 frame"; 0 or 2 frames take
  // "frames".
  return title +
         QString::fromUtf8(" \u2014 recording %1 %2").arg(frames).arg(frames == 1 ? "frame" : "frames");
}

void TrajectoryRecording::start(const std::string& path, std::int32_t every, const State& s,
                                const XyzFrameInfo& info)
{
  // Any earlier recording is finished first, which also puts the plain title back before it is
  // saved below.
  stop();
  // Errors without the file's name: the user has just chosen the one file.
  RecordingFiles files;
  files.trajectory = path;
  files.every = every;
  auto recorder = std::make_unique<RunRecorder>(files);
  // m_recorder is set only after this first write returns. If constructing the recorder or this
  // call throws, nothing is recording and the title is unchanged.
  const bool written = recorder->record(s, info);
  m_recorder = std::move(recorder);
  m_fileName = path;
  m_frames = written ? 1 : 0;
  m_windowTitle = m_window->windowTitle();
  showSign();
}

void TrajectoryRecording::frame(const State& s, const XyzFrameInfo& info)
{
  if (!m_recorder) return;
  bool written = false;
  {
    // The failure handler drops the recorder and removes the sign, and the error still propagates,
    // so the frame count is not raised.
    const auto endRecording = onFailure([this] {
      m_recorder.reset();
      m_fileName.clear();
      showSign();
    });
    written = m_recorder->record(s, info);
  }
  if (written) ++m_frames;
}

void TrajectoryRecording::stop()
{
  // The recorder is moved out before close, so even if close throws, recording has already ended
  // and the title no longer has the sign.
  std::unique_ptr<RunRecorder> recorder = std::move(m_recorder);
  m_fileName.clear();
  if (!recorder) return;
  showSign();
  recorder->close();
}

void TrajectoryRecording::showSign()
{
  m_window->setWindowTitle(isRecording() ? RecordingTitle(m_windowTitle, m_frames) : m_windowTitle);
}

}  // namespace korvaline
