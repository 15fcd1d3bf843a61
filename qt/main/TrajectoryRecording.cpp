#include "qt/main/TrajectoryRecording.h"

#include "qt/shared/ScopeGuard.h"

namespace korvaline {

TrajectoryRecording::~TrajectoryRecording() = default;

void TrajectoryRecording::start(const std::string& path, const State& s, const XyzFrameInfo& info)
{
  stop();
  // Every pass, and errors without the file's name: the user has just chosen
  // the one file.
  RecordingFiles files;
  files.trajectory = path;
  auto recorder = std::make_unique<RunRecorder>(files);
  recorder->record(s, info);
  m_recorder = std::move(recorder);
  m_fileName = path;
  m_frames = 1;
}

void TrajectoryRecording::frame(const State& s, const XyzFrameInfo& info)
{
  if (!m_recorder) return;
  {
    const auto endRecording = onFailure([this] {
      m_recorder.reset();
      m_fileName.clear();
    });
    m_recorder->record(s, info);
  }
  ++m_frames;
}

void TrajectoryRecording::stop()
{
  std::unique_ptr<RunRecorder> recorder = std::move(m_recorder);
  m_fileName.clear();
  if (recorder) recorder->close();
}

}  // namespace korvaline
