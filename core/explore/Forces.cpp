#include "core/explore/Forces.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/X87.h"

namespace korvaline {
namespace {

// One component the literal way, with the step's error detection: the flags
// are cleared before the call and read after it; on a flag the component is
// evaluated again operation by operation to find the first that fails.
Extended LiteralComponent(const State& s, int i, Axis axis, bool taoscope)
{
  x87::ClearFlags();
  Extended f = Force(s, i, axis, taoscope);
  x87::Settle(f);
  if (const unsigned flags = x87::ReadErrorFlags()) {
    detail::ThrowFirstForceError(s, i, axis, taoscope);
    throw x87::ErrorOf(flags);  // not reached: the operation-by-operation form throws
  }
  return f;
}

}  // namespace

void ComputeForces(const State& s, int n, bool taoscope, KernelThreads threads, SlotForces& out)
{
  n = std::clamp(n, 0, BodiesOf(s));
  x87::ControlWordScope controlWord;
  if (ComputeFastForces(s, n, taoscope, threads, out)) return;
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    out.X[i] = LiteralComponent(s, i, Axis::X, taoscope);
    out.Y[i] = LiteralComponent(s, i, Axis::Y, taoscope);
    out.Z[i] = LiteralComponent(s, i, Axis::Z, taoscope);
  }
}

Extended LargestForceComponent(const State& s, int n, const SlotForces& forces)
{
  n = std::clamp(n, 0, BodiesOf(s));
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
