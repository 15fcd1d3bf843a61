#pragma once
// The pair potential U(r) whose negative derivative is the radial factor R of
// the force law (ForceLaw.h):
//
//   U(r) = −m · x1^(−x1^19) + 1.25·10^−12 · x2^(75 / x2) + Σ_p y^(10 · (2.5 − y^20) / y)
//
// with x1 = 9.45 r, x2 = 0.09 r and, for each range p of B3, C3, D3,
// y = (1.029 / p) r; m is +1 in "Taoscope" mode and −1 in "Gravoscope" mode.
// The pair energy of slots i and j is c · A3 · U(r), with the pair factor c of
// the force law.
//
// This is for plots and energies, not for the dynamics: it uses the C
// library's powl, whose last bits differ from the force law's own x87
// sequence. It never throws and raises no error; a zero or negative range
// (where the force law fails) gives NaN, and whatever the x87 and SSE status
// flags held before the call they hold afterwards, so a plot drawn between
// two run passes cannot disturb the force law's error detection.

#include "core/Extended.h"

namespace korvaline {

struct PotentialParameters {
  int modeSign = -1;  // ModeSign: +1 "Taoscope", −1 "Gravoscope"
  Extended B3 = 0, C3 = 0, D3 = 0;
};

// U(r) for r ≥ 0; non-finite results are allowed.
Extended PairPotential(Extended r, const PotentialParameters& p) noexcept;
// The same for a caller that keeps the floating-point environment itself
// (saving and restoring it for every pair would cost more than the pair).
Extended PairPotentialKeepingNoEnvironment(Extended r, const PotentialParameters& p) noexcept;

// The three terms of U(r) on their own.
Extended ShortRangePotential(Extended r, int modeSign) noexcept;  // −m · x1^(−x1^19)
Extended LongRangePotential(Extended r) noexcept;                 // 1.25·10^−12 · x2^(75 / x2)
Extended RangePotential(Extended r, Extended range) noexcept;     // y^(10 · (2.5 − y^20) / y)

// The distance at which the range potential of `range` is 1: range / 1.029.
Extended ShellRadius(Extended range) noexcept;

}  // namespace korvaline
