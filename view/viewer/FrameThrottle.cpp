/*
 * Spaces frames by the last frame's cost: started() records its start and clears its cost, spent()
 * adds to that cost, and the next frame is due cost divided by share after the start.
 */
#include "view/viewer/FrameThrottle.h"

#include <algorithm>
#include <cmath>

namespace korvaline::viewer {

FrameThrottle::FrameThrottle(double share)
    : m_share(std::isfinite(share) ? std::clamp(share, 0.001, 1.0) : 0.05)
{
}

bool FrameThrottle::due(double nowMs) const
{
  return !m_any || nowMs >= nextDueMs();
}

void FrameThrottle::started(double startMs)
{
  m_any = true;
  m_startMs = startMs;
  m_costMs = 0;
}

void FrameThrottle::spent(double ms)
{
  if (std::isfinite(ms) && ms > 0) m_costMs += ms;
}

double FrameThrottle::nextDueMs() const
{
  // For example, a start at 100, a cost of 2 and a share of 0.05 give 100 + 2 / 0.05 = 140.
  return m_any ? m_startMs + m_costMs / m_share : 0;
}

void FrameThrottle::reset()
{
  m_any = false;
  m_costMs = 0;
}

}  // namespace korvaline::viewer
