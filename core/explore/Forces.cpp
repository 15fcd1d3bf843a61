#include "core/explore/Forces.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/Stepping.h"
#include "core/dynamics/X87.h"

namespace korvaline {

void ComputeForces(const State& s, int n, bool taoscope, KernelThreads threads, SlotForces& out)
{
  n = std::clamp(n, 0, UsedSlotCount(s));
  x87::ControlWordScope controlWord;
  if (ComputeFastForces(s, n, taoscope, threads, out, NearPairs::Flat)) return;
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    out.X[i] = LiteralForce(s, i, Axis::X, taoscope, NearPairs::Flat);
    out.Y[i] = LiteralForce(s, i, Axis::Y, taoscope, NearPairs::Flat);
    out.Z[i] = LiteralForce(s, i, Axis::Z, taoscope, NearPairs::Flat);
  }
}

Extended LargestForceComponent(const State& s, int n, const SlotForces& forces)
{
  n = std::clamp(n, 0, UsedSlotCount(s));
  Extended largest = 0;
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    for (const Extended f : {forces.X[i], forces.Y[i], forces.Z[i]}) {
      if (std::isnan(f)) return std::numeric_limits<Extended>::quiet_NaN();
      largest = std::max(largest, std::fabs(f));
    }
  }
  return largest;
}

}  // namespace korvaline
