#pragma once
// The forces a minimiser works with: those of a run's step, bit for bit, with
// the errors a run would raise, except where two gravons coincide (or lie
// closer than FlatDistance): there the pair counts as the law's limit, no
// force, where a run stops with "Floating point division by zero"
// (FlatLimit.h). A minimiser's stacked gravons are thus a minimum like any
// other.
//
// The fast kernel gives them where it can; where it declines (a status flag or
// a NaN), the literal law is evaluated slot by slot and axis by axis in the
// order of the step, so that the error reported is the one a run would report.

#include "core/State.h"
#include "core/dynamics/FastForces.h"

namespace korvaline {

// Fills `out` with the force on every present slot 1..n, read from the
// committed positions of all present slots 1..usedSlotCount, in the mode
// `taoscope`. Other entries of `out` are left alone. Throws FloatError
// ("Invalid floating point operation", "Floating point division by zero",
// "Floating point overflow"): the error of the first failing operation of the
// literal law with its flat pairs left out. A position that is not a number gives NaN forces and no error,
// as in a run.
void ComputeForces(const State& s, int n, bool taoscope, KernelThreads threads, SlotForces& out);

// The largest magnitude of a force component over the present slots 1..n of
// `s`; NaN when a component is NaN, 0 when there is no such slot.
Extended LargestForceComponent(const State& s, int n, const SlotForces& forces);

}  // namespace korvaline
