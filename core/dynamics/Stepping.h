#pragma once
// Time stepping: one step, its commit, the factors of the Cool and Warm
// variants, one pass of the run loop, and the velocity reset.
//
// Everything here is free of the window: the settings that the window reads
// from its check boxes and radio buttons arrive as PassSwitches, read afresh
// by the caller before every pass.
//
// Errors: a floating-point error of the force law or of the update raises
// FloatError ("Invalid floating point operation", "Floating point division by
// zero", "Floating point overflow") — the error of the first operation that
// fails in the written order — and leaves the state exactly as that order
// does: slots (and components) already advanced keep their new working
// values, the failing assignment is not made, nothing of the step is
// committed, and passCount still holds the last completed pass.

#include <cstdint>
#include <optional>

#include "core/Extended.h"
#include "core/State.h"
#include "core/dynamics/ForceLaw.h"

namespace korvaline {

// How a step gets its forces. Every kernel gives the same bits and the same
// errors; they differ only in speed.
enum class StepKernel {
  Literal,         // `ForceX`, `ForceY`, `ForceZ` for every slot, as defined
  Fast,            // the fast kernel, on two cores when the pairs are many
  FastOneThread,   // the fast kernel on the calling thread only
  FastTwoThreads,  // the fast kernel on two cores whatever the size
};

// One force component the literal way, with the step's error detection:
// FloatError of the first operation that fails. Expects the step's x87
// control word. `near`: see FlatLimit.h.
Extended LiteralForce(const State& s, int i, Axis axis, bool taoscope, NearPairs near = NearPairs::Literal);

// 0.8 when the Cool check box is ticked, else 1.
Extended CoolFactor(bool cool);
// 1.001 when the Warm check box is ticked, else 1.
Extended WarmFactor(bool warm);

// The check boxes and the mode as a pass reads them.
struct PassSwitches {
  bool Construction = false;
  bool Cool = false;
  bool Warm = false;
  bool Taoscope = false;  // false: "Gravoscope"
};

// The factor of a pass's cooled step: `CoolFactor`() with Construction, else
// `CoolFactor`() + 0.19 (0.99), computed in extended precision at each use.
Extended CoolingFactor(const PassSwitches& sw);
// The factor of a pass's warmed step: `WarmFactor`() with Construction, else
// `WarmFactor`() − 0.001 + 0.005 (1.005).
Extended WarmingFactor(const PassSwitches& sw);

// The highest slot a pass moves: usedSlotCount − 8 with Construction, else
// usedSlotCount − 4 (52 or 56); never below 0.
int MovedSlots(const State& s, bool construction);

// One step over the present slots 1..n: for each slot in order, for x, y, z
// in turn, UXNew := factor · UXNew + ForceX · dt (UXNew + ForceX · dt without
// a factor), then XNew := XNew + UXNew · dt. Forces are read from the
// committed positions of all present slots 1..usedSlotCount. Throws FloatError.
void Step(State& s, int n, std::optional<Extended> factor, bool taoscope,
          StepKernel kernel = StepKernel::Fast);

// Copies working to committed values and the new positions to the display
// coordinates, for the present slots 1..n.
void Commit(State& s, int n);

// One pass of the run loop: the counter + 1; with Cool a step with the
// cooling factor and its commit; then a step with the warming factor (Warm)
// or a plain step, and its commit; passCount := the counter. Returns the new
// counter. On a FloatError nothing after the failing step happens (passCount
// is not written) and the error propagates.
std::int32_t RunPass(State& s, const PassSwitches& sw, std::int32_t passCounter,
                     StepKernel kernel = StepKernel::Fast);

// "Make null of velocity": committed and working velocities of every slot
// 1..usedSlotCount, present or not, := 0.
void ZeroVelocities(State& s);

}  // namespace korvaline
