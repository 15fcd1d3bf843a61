#pragma once
// Orientation and projection: the rotation matrix `Rot`, built from the
// rotation increments (figure view) or the orientation angles (configuration
// view), the turning of points by it, and their orthographic projection onto
// the picture along the rotated y axis.
//
// Every value is Extended and every product and sum is taken from left to
// right as written; the matrix is never orthonormalised.
//
// Screen points that have no pixel: a point whose screen x or y is not a
// number, is infinite, or rounds to a value outside -2147483647 ..
// 2147483647 (from NaN, infinite or huge coordinates, or a huge `Scale` or
// pan) gets `NoScreenPoint` in both `ScrX` and `ScrY`. The drawing code
// skips such a slot (its dot, number, diagonal marks and the wireframe edges
// that end at it), so nothing is drawn for it and nothing hangs.

#include <cstdint>
#include <limits>

#include "core/Extended.h"
#include "core/State.h"

namespace korvaline {

constexpr std::int32_t NoScreenPoint = std::numeric_limits<std::int32_t>::min();

struct ScreenPoint {
  std::int32_t x = NoScreenPoint;
  std::int32_t y = NoScreenPoint;
  bool drawable() const { return x != NoScreenPoint && y != NoScreenPoint; }
};

// Rot = Rx(a)·Ry(b)·Rz(c) for the angle triple (a, b, c).
void RotFromIncrements(ViewState& v);  // (DTheta, DPsi, DPhi)
void RotFromAngles(ViewState& v);      // (Theta, Psi, Phi)

// Rot·p, each sum from left to right, all three from the old coordinates.
void RotatePoint(const ViewState& v, Extended& x, Extended& y, Extended& z);

// The screen point of a rotated point (x', z'): hx = x'·Scale/2,
// sx = (CenterX + hx) + ShiftX, ScrX = round(sx) with halves to even, and
// likewise from z' and CenterY, ShiftY. Depth y' plays no part.
ScreenPoint ProjectPoint(const ViewState& v, Extended rotatedX, Extended rotatedZ);

// True when slot i's screen entry is a pixel position (not NoScreenPoint).
bool HasScreenPoint(const ViewState& v, int slot);

// Figure view: for i = 1..n (capped at 60) rotates (DisplayX, DisplayY, DisplayZ)[i]
// in place by Rot and projects it into ScrX[i], ScrY[i], ignoring Present.
// n <= 0 does nothing.
void RotateFigurePoints(State& s, int n);

// Configuration view: RotFromAngles, then for every present slot 1..usedSlotCount
// (capped at 60) rotates the display coordinates into ViewX, ViewY, ViewZ and
// projects them into ScrX, ScrY. Absent slots keep their old entries.
void ProjectScene(State& s);

}  // namespace korvaline
