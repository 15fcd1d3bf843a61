#pragma once
// How often the 3-D View draws while a run goes on. Drawing shares the
// thread with the passes, so it takes a bounded part of its time: after a
// frame that cost c milliseconds the next one starts no sooner than c/share
// milliseconds after this one started. A cheap frame may come at the
// screen's rate, a dear one comes more rarely, and the run keeps at least
// 1 − share of the thread whatever the picture costs.
//
// Times are milliseconds on any steady clock the caller keeps.

namespace korvaline::viewer {

class FrameThrottle {
 public:
  // `share` is kept within 0.001 .. 1.
  explicit FrameThrottle(double share = 0.05);

  double share() const { return m_share; }
  // Whether a frame may start at `nowMs`: always before the first frame and
  // after reset().
  bool due(double nowMs) const;
  // A frame started at `startMs`; its cost follows through spent().
  void started(double startMs);
  // Adds `ms` to the cost of the frame last started (its drawing, and later
  // its showing on the screen). Negative or non-finite amounts count as 0.
  void spent(double ms);
  // The earliest time the next frame may start.
  double nextDueMs() const;
  // Forgets the last frame: the next one is due at once.
  void reset();

 private:
  double m_share;
  bool m_any = false;
  double m_startMs = 0;
  double m_costMs = 0;
};

}  // namespace korvaline::viewer
