#pragma once
// The pair force law, in its literal form.
//
// `ForceX`, `ForceY` and `ForceZ` evaluate the law exactly as it is defined:
// every component afresh, every pair afresh, every `Power` and logarithm as a
// call of its own, in the written order. They are the reference that the fast
// kernel (FastForces.h) must match bit for bit, and the slow path it falls
// back to when a step fails.
//
// Floating-point errors: these functions run with the exceptions masked and
// raise nothing themselves; the caller reads the status flags (X87.h). The
// step (Stepping.h) does that and turns them into the FloatError that the
// first failing operation in the written order would raise.

#include "core/Extended.h"
#include "core/State.h"
#include "core/dynamics/FlatLimit.h"

namespace korvaline {

// b^e as exp(e · ln b) on the x87 unit: ln b = ln 2 · log2 b, t = e · ln b,
// u = t · log2 e, n = u rounded half-even, result (2^(u−n) − 1 + 1) · 2^n.
// b = 0 sets the division-by-zero flag, b < 0 the invalid flag; a result too
// large sets overflow, one too small gives 0.
Extended Power(Extended b, Extended e);

// The natural logarithm as the force law computes it: ln 2 · log2 b.
Extended Ln(Extended b);

// +1 in "Taoscope" mode, −1 in "Gravoscope" mode.
int ModeSign(bool taoscope);

// +1 when i − j is even, −ModeSign when it is odd.
int PairSign(int i, int j, bool taoscope);

enum class Axis { X, Y, Z };

// The component of the total force that the other present slots 1..usedSlotCount
// exert on slot i, read from the committed positions. Slot i is expected to
// be present (the step only asks for present slots). `near` says how a pair
// closer than FlatDistance counts (FlatLimit.h); a run's is Literal.
Extended ForceX(const State& s, int i, bool taoscope);
Extended ForceY(const State& s, int i, bool taoscope);
Extended ForceZ(const State& s, int i, bool taoscope);
Extended Force(const State& s, int i, Axis axis, bool taoscope, NearPairs near = NearPairs::Literal);

// The terms of the radial factor R of a pair at distance r, in their literal
// form: R = (((T1 − T2) + T_B3) + T_C3) + T_D3.
Extended ShortRangeTerm(Extended r, bool taoscope);  // T1
Extended LongRangeTerm(Extended r);                  // T2
Extended RangeTerm(Extended r, Extended p);          // Tp for p = B3, C3 or D3

namespace detail {
// Re-evaluates one force component operation by operation, testing the
// status flags after each, and throws the FloatError of the first operation
// that fails. Returns normally only when none does.
void ThrowFirstForceError(const State& s, int i, Axis axis, bool taoscope,
                          NearPairs near = NearPairs::Literal);
}  // namespace detail

}  // namespace korvaline
