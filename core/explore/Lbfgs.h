#pragma once
// A limited-memory quasi-Newton minimiser (L-BFGS: Nocedal, Math. Comp. 35,
// 773, 1980; Liu and Nocedal, Math. Program. 45, 503, 1989) with a line
// search that trusts the energy only where it can tell.
//
// This law's pair energy is evaluated with the C library's powl and its forces
// with the x87 sequence of the run, so the two disagree in their last bits;
// near a minimum the energy a step gains falls below those bits (a force of
// 10^−10 in a well of curvature 10^4 moves the energy by 10^−24). So a trial
// is accepted when its energy is clearly lower, refused when clearly higher —
// "clearly": by more than EnergyNoise relative to the point's energy — and in
// between judged by the slopes along the step, which the forces give
// exactly: accepted when φ'(0) + φ'(t) < 0 with φ'(t) = g(x + t·d)·d, the
// trapezoid rule's estimate of the change of energy, exact where the energy
// is quadratic. The slopes alone would let a step climb over a ridge onto a
// plateau (the slope there is zero, so their sum is still negative), which
// on this law's steep-walled wells happens often.
//
// One turn: from the accepted point x with gradient g the direction d comes
// from the two-loop recursion over the last `memory` pairs (s, y) whose
// curvature s·y is positive, scaled by γ = s·y / y·y of the newest pair
// (without pairs: −scale·g, the scale starting at firstScale and doubling
// with every accepted step whose curvature was not positive), and shortened
// so that no gravon moves more than maxMove; if it is not downhill (g·d ≥ 0,
// rounding in a bad memory) the memory is dropped and d = −scale·g, shortened
// the same way. The
// trial is x + t·d, t = 1 first. A refused trial shrinks t to between a tenth
// and a half of itself (see judge); after MaxShortenings refusals in a row
// the memory is dropped and the scale is firstScale again. An accepted trial
// adds its pair (s, y) = (t·d, g(x + t·d) − g(x)) when s·y is positive, and
// becomes x.
//
// Coordinates are grouped three by three, one gravon each. Every sum runs in
// index order in Extended, so the minimiser is the same bits wherever its
// inputs are.

#include <cstddef>
#include <deque>
#include <vector>

#include "core/Extended.h"

namespace korvaline {

class LbfgsMinimiser {
 public:
  static constexpr int MaxShortenings = 8;
  // What rounding may leave in an energy, relative to it (at least to 1).
  static constexpr Extended EnergyNoise = 1e-15L;

  // `firstScale`: the step per unit of force without curvature pairs;
  // `maxMove`: the longest move of one gravon in one trial; `memory`: the
  // most curvature pairs kept.
  LbfgsMinimiser(Extended firstScale, Extended maxMove, std::size_t memory);

  // Starts from `x` with gradient `g` (the negative forces) and energy
  // `energy`, and makes the first trial.
  void start(std::vector<Extended> x, std::vector<Extended> g, Extended energy);

  // Judges the current trial by its gradient and energy: true when it was
  // accepted and is now the point. Either way a next trial is made.
  bool judge(const std::vector<Extended>& g, Extended energy);

  const std::vector<Extended>& point() const { return m_x; }
  const std::vector<Extended>& gradient() const { return m_g; }
  const std::vector<Extended>& trial() const { return m_trial; }

 private:
  struct Pair {
    std::vector<Extended> s, y;
    Extended rho = 0;  // 1 / s·y
  };

  void chooseDirection();
  void makeTrial();

  Extended m_firstScale, m_maxMove;
  Extended m_scale = 0;  // the step per unit of force while there are no pairs
  std::size_t m_memory;
  std::vector<Extended> m_x, m_g, m_direction, m_trial;
  Extended m_slopeAtPoint = 0;  // g·d
  Extended m_energy = 0;
  Extended m_t = 1;
  int m_shortenings = 0;
  std::deque<Pair> m_pairs;
};

}  // namespace korvaline
