/*
 * Keeps a trajectory's playback position as plain counters. Every move goes through show, which
 * clamps the target into 0..count-1 and reports whether the frame changed. Tick advances according
 * to the play mode, while the step, first, last and seek calls stop play. The free functions load
 * one frame as the configuration and build zero-padded picture names.
 */
#include "session/TrajectoryPlayback.h"

#include <algorithm>

#include "session/ConfigurationCommands.h"

namespace korvaline {

TrajectoryPlayback::TrajectoryPlayback(int frameCount) : m_count(std::max(0, frameCount)) {}

void TrajectoryPlayback::setPlaying(bool playing)
{
  // Play needs at least two frames; with one or none, setPlaying(true) leaves it off.
  m_playing = playing && m_count > 1;
  if (!m_playing) return;
  if (m_rock) {
    // From either end play moves into the frames.
    if (m_frame == m_count - 1) m_backwards = true;
    if (m_frame == 0) m_backwards = false;
  } else if (m_frame == m_count - 1) {
    m_frame = 0;
  }
}

void TrajectoryPlayback::setRocking(bool rock)
{
  m_rock = rock;
  if (!rock) m_backwards = false;
}

bool TrajectoryPlayback::show(int frame)
{
  const int kept = std::clamp(frame, 0, std::max(0, m_count - 1));
  const bool changed = kept != m_frame;
  m_frame = kept;
  return changed;
}

bool TrajectoryPlayback::tick()
{
  if (!m_playing) return false;
  if (m_rock) {
    const int next = m_backwards ? m_frame - 1 : m_frame + 1;
    if (next >= 0 && next < m_count) return show(next);
    m_backwards = !m_backwards;
    // At an end the direction flips and the frame moves one step the other way. With 3 frames,
    // going forwards at frame 2, next is 3, which is out, so it turns and shows frame 1.
    return show(m_backwards ? m_frame - 1 : m_frame + 1);
  }
  if (m_frame + 1 < m_count) return show(m_frame + 1);
  if (m_loop) return show(0);
  m_playing = false;
  return false;
}

bool TrajectoryPlayback::stepForward()
{
  m_playing = false;
  return show(m_frame + 1);
}

bool TrajectoryPlayback::stepBack()
{
  m_playing = false;
  return show(m_frame - 1);
}

bool TrajectoryPlayback::showFirst()
{
  return seek(0);
}

bool TrajectoryPlayback::showLast()
{
  return seek(m_count - 1);
}

bool TrajectoryPlayback::seek(int frame)
{
  m_playing = false;
  return show(frame);
}

void LoadTrajectoryFrame(State& s, const XyzTrajectory& trajectory, int frame, Shown& out)
{
  XyzFrameHeader header;
  trajectory.readFrame(s, frame, header);
  ShowImportedFrame(s, header, trajectory.path(), out);
}

std::string NumberedPictureName(const std::string& chosen, int frame, int lastFrame)
{
  std::string stem = chosen;
  if (stem.size() >= 4) {
    std::string tail = stem.substr(stem.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (tail == ".png") stem.resize(stem.size() - 4);
  }
  // The width is at least six digits, and more when the last index is longer: lastFrame 1234567
  // gives seven, so frame 5 becomes "0000005".
  const std::size_t digits = std::max<std::size_t>(6, std::to_string(std::max(lastFrame, 0)).size());
  std::string text = std::to_string(frame);
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  return stem + "-" + text + ".png";
}

std::vector<std::string> NumberedPictureNames(const std::string& chosen, const std::vector<int>& frames)
{
  std::vector<std::string> names;
  // Every name is padded to the width of frames.back(). An empty list yields no names because the
  // loop body never runs.
  for (const int frame : frames) names.push_back(NumberedPictureName(chosen, frame, frames.back()));
  return names;
}

}  // namespace korvaline
