#include "qt/main/TrajectoryRecording.h"

#include "qt/shared/ScopeGuard.h"

namespace korvaline {

TrajectoryRecording::~TrajectoryRecording() = default;

void TrajectoryRecording::start(const std::string& path, const State& s, const XyzFrameInfo& info)
{
  stop();
  auto writer = std::make_unique<XyzTrajectoryWriter>(path);
  writer->write(s, info);
  m_writer = std::move(writer);
  m_fileName = path;
  m_frames = 1;
}

void TrajectoryRecording::frame(const State& s, const XyzFrameInfo& info)
{
  if (!m_writer) return;
  {
    const auto endRecording = onFailure([this] {
      m_writer.reset();
      m_fileName.clear();
    });
    m_writer->write(s, info);
  }
  ++m_frames;
}

void TrajectoryRecording::stop()
{
  std::unique_ptr<XyzTrajectoryWriter> writer = std::move(m_writer);
  m_fileName.clear();
  if (writer) writer->close();
}

}  // namespace korvaline
