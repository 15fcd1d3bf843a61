#include "core/dynamics/Stepping.h"

#include <algorithm>
#include <cstring>

#include "core/dynamics/ArithmeticOps.h"
#include "core/dynamics/FastForces.h"
#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/X87.h"

namespace korvaline {

Extended LiteralForce(const State& s, int i, Axis axis, bool taoscope, NearPairs near)
{
  x87::ClearFlags();
  Extended f = Force(s, i, axis, taoscope, near);
  x87::Settle(f);
  if (const unsigned flags = x87::ReadErrorFlags()) {
    detail::ThrowFirstForceError(s, i, axis, taoscope, near);
    throw x87::ErrorOf(flags);  // not reached: the operation-by-operation form throws
  }
  return f;
}

Extended CoolFactor(bool cool)
{
  return cool ? 0.8L : 1.0L;
}

Extended WarmFactor(bool warm)
{
  return warm ? 1.001L : 1.0L;
}

Extended CoolingFactor(const PassSwitches& sw)
{
  if (sw.Construction) return CoolFactor(sw.Cool);
  return CoolFactor(sw.Cool) + 0.19L;
}

Extended WarmingFactor(const PassSwitches& sw)
{
  if (sw.Construction) return WarmFactor(sw.Warm);
  return (WarmFactor(sw.Warm) - 0.001L) + 0.005L;
}

int MovedSlots(const State& s, bool construction)
{
  return std::max(0, UsedSlotCount(s) - (construction ? 8 : 4));
}

namespace {

// The update of one slot along one axis, in the written order:
//   u := f · u + F · dt  (u + F · dt without a factor);  x := x + u · dt.
// The force F is evaluated first (a call comes before the arithmetic around
// it), then f · u, then F · dt, then the sum. An assignment whose expression
// fails is not made.
template <class O>
Extended NewVelocity(Extended u, Extended force, const Extended* factor, Extended dt)
{
  if (!factor) return O::Add(u, O::Mul(force, dt));
  const Extended scaled = O::Mul(*factor, u);
  return O::Add(scaled, O::Mul(force, dt));
}

template <class O>
Extended NewPosition(Extended x, Extended u, Extended dt)
{
  return O::Add(x, O::Mul(u, dt));
}

void Advance(Extended force, Extended& u, Extended& x, const Extended* factor, const Extended& dtRef)
{
  x87::ClearFlags();
  Extended dt = dtRef;
  x87::Pin(force);  // operands in registers must not be used before the flags are cleared
  x87::Pin(dt);
  const Extended v = NewVelocity<detail::PlainOps>(u, force, factor, dt);
  x87::Settle(v);
  if (const unsigned flags = x87::ReadErrorFlags()) {
    NewVelocity<detail::CheckedOps>(u, force, factor, dt);
    throw x87::ErrorOf(flags);  // not reached: the checked form throws
  }
  u = v;

  x87::ClearFlags();
  const Extended p = NewPosition<detail::PlainOps>(x, u, dt);
  x87::Settle(p);
  if (const unsigned flags = x87::ReadErrorFlags()) {
    NewPosition<detail::CheckedOps>(x, u, dt);
    throw x87::ErrorOf(flags);
  }
  x = p;
}

// The step proper. `forces` gives the force on a slot along an axis; the
// literal source computes it at that moment (it may throw), the fast one
// hands out what the kernel computed.
template <class Forces>
void StepWith(State& s, int n, const Extended* factor, Forces&& forces)
{
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    Advance(forces(i, Axis::X), s.UXNew[i], s.XNew[i], factor, s.dt);
    Advance(forces(i, Axis::Y), s.UYNew[i], s.YNew[i], factor, s.dt);
    Advance(forces(i, Axis::Z), s.UZNew[i], s.ZNew[i], factor, s.dt);
  }
}

// The whole update with the fast kernel's forces, with the flags read once
// at the end instead of around every assignment: every operation is the one
// the step makes, so the values are the same. When any flag is raised
// nothing is written and the caller goes assignment by assignment, which
// finds the failing one and leaves the state as the written order does.
bool AdvanceAll(State& s, int n, const Extended* factor, const SlotForces& forces)
{
  struct Update {
    Extended u[3], x[3];
  };
  thread_local Update updates[MaxSlots + 1];
  ExtSlots* const velocity[3] = {&s.UXNew, &s.UYNew, &s.UZNew};
  ExtSlots* const position[3] = {&s.XNew, &s.YNew, &s.ZNew};
  const ExtSlots* const force[3] = {&forces.X, &forces.Y, &forces.Z};

  x87::ClearFlags();
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    const Extended dt = s.dt;
    for (int k = 0; k < 3; ++k) {
      const Extended u = NewVelocity<detail::PlainOps>((*velocity[k])[i], (*force[k])[i], factor, dt);
      updates[i].u[k] = u;
      updates[i].x[k] = NewPosition<detail::PlainOps>((*position[k])[i], u, dt);
    }
  }
  x87::Settle(updates[0].u[0]);  // every update stored before the flags are read
  if (x87::ReadErrorFlags()) return false;
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    for (int k = 0; k < 3; ++k) {
      // Byte copies: the values are already the right bits.
      std::memcpy(&(*velocity[k])[i], &updates[i].u[k], sizeof(Extended));
      std::memcpy(&(*position[k])[i], &updates[i].x[k], sizeof(Extended));
    }
  }
  return true;
}

KernelThreads ThreadsOf(StepKernel kernel)
{
  switch (kernel) {
    case StepKernel::FastOneThread:
      return KernelThreads::One;
    case StepKernel::FastTwoThreads:
      return KernelThreads::Two;
    default:
      return KernelThreads::Auto;
  }
}

}  // namespace

void Step(State& s, int n, std::optional<Extended> factor, bool taoscope, StepKernel kernel)
{
  n = std::clamp(n, 0, UsedSlotCount(s));
  const Extended* f = factor ? &*factor : nullptr;
  x87::ControlWordScope controlWord;

  if (kernel != StepKernel::Literal) {
    SlotForces forces;
    if (ComputeFastForces(s, n, taoscope, ThreadsOf(kernel), forces)) {
      if (AdvanceAll(s, n, f, forces)) return;
      StepWith(s, n, f, [&](int i, Axis axis) {
        return axis == Axis::X ? forces.X[i] : (axis == Axis::Y ? forces.Y[i] : forces.Z[i]);
      });
      return;
    }
    // A flag or a NaN: only the literal order knows which error comes first
    // and which NaN comes out.
  }
  StepWith(s, n, f, [&](int i, Axis axis) { return LiteralForce(s, i, axis, taoscope); });
}

void Commit(State& s, int n)
{
  n = std::clamp(n, 0, UsedSlotCount(s));
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    s.X[i] = s.XNew[i];
    s.UX[i] = s.UXNew[i];
    s.Y[i] = s.YNew[i];
    s.UY[i] = s.UYNew[i];
    s.Z[i] = s.ZNew[i];
    s.UZ[i] = s.UZNew[i];
    s.DisplayX[i] = s.XNew[i];
    s.DisplayY[i] = s.YNew[i];
    s.DisplayZ[i] = s.ZNew[i];
  }
}

std::int32_t RunPass(State& s, const PassSwitches& sw, std::int32_t passCounter, StepKernel kernel)
{
  // The counter wraps like the 32-bit integer it is.
  const auto counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(passCounter) + 1u);
  const int n = MovedSlots(s, sw.Construction);
  if (sw.Cool) {
    Step(s, n, CoolingFactor(sw), sw.Taoscope, kernel);
    Commit(s, n);
  }
  if (sw.Warm)
    Step(s, n, WarmingFactor(sw), sw.Taoscope, kernel);
  else
    Step(s, n, std::nullopt, sw.Taoscope, kernel);
  Commit(s, n);
  s.passCount = counter;
  return counter;
}

void ZeroVelocities(State& s)
{
  const int bodies = UsedSlotCount(s);
  for (int i = 1; i <= bodies; ++i) {
    s.UX[i] = s.UY[i] = s.UZ[i] = 0;
    s.UXNew[i] = s.UYNew[i] = s.UZNew[i] = 0;
  }
}

}  // namespace korvaline
