#pragma once
// Playing a trajectory in the 3-D View, without the window: which frame is
// shown, whether it plays, and what a tick of play, a step or the slider
// does to it. The frames themselves are read by the window
// (files/XyzTrajectory.h) as they are shown.
//
// "Load This Frame" makes the shown frame the configuration as Import XYZ
// makes one (session/ConfigurationCommands.h).

#include <string>
#include <vector>

#include "core/State.h"
#include "files/XyzTrajectory.h"
#include "session/Shown.h"

namespace korvaline {

class TrajectoryPlayback {
 public:
  // `frameCount` frames, 0 and more; frame 0 shown, not playing, no loop,
  // no rocking.
  explicit TrajectoryPlayback(int frameCount = 0);

  int frameCount() const { return m_count; }
  int frame() const { return m_frame; }
  bool playing() const { return m_playing; }
  bool loops() const { return m_loop; }
  bool rocks() const { return m_rock; }
  // Rocking plays backwards now.
  bool backwards() const { return m_backwards; }

  // Play starts from frame 0 when the last frame is shown (and there is
  // more than one); rocking, it starts back from there instead.
  void setPlaying(bool playing);
  void setLoop(bool loop) { m_loop = loop; }
  // Rocking goes back and forth between the first and the last frame for
  // as long as it plays; it takes precedence over the loop.
  void setRocking(bool rock);

  // One tick of play: the next frame (the one before while rocking back).
  // At the end play turns round when it rocks, goes on from frame 0 when it
  // loops, and else stops there. Returns whether the shown frame changed.
  bool tick();
  // Steps, the first and last frame and the slider; each stops play and
  // keeps within the frames.
  bool stepForward();
  bool stepBack();
  bool showFirst();
  bool showLast();
  bool seek(int frame);

 private:
  bool show(int frame);

  int m_count = 0;
  int m_frame = 0;
  bool m_playing = false;
  bool m_loop = false;
  bool m_rock = false;
  bool m_backwards = false;
};

// "Load This Frame": frame `frame` of `trajectory` becomes the configuration,
// untitled, as Import XYZ makes frame 0 of a file (dt and the parameters that
// its comment line names, the pass count at 0, Save asking for a name).
// Throws XyzError or InOutError before anything has changed.
void LoadTrajectoryFrame(State& s, const XyzTrajectory& trajectory, int frame, Shown& out);

// The names "Export Frames…" and `render --frames` write for the pictures of
// `frames` (frame indices, counted from 0 as the View counts them) when the
// user chose `chosen`: the chosen name less its ".png" (any case), then
// "-000000.png", "-000003.png", … by frame index, with at least six digits
// and more when the last frame's index needs them.
std::vector<std::string> NumberedPictureNames(const std::string& chosen, const std::vector<int>& frames);
// The name of frame `frame` of those, `lastFrame` the highest index written.
std::string NumberedPictureName(const std::string& chosen, int frame, int lastFrame);

}  // namespace korvaline
