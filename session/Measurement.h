#pragma once
// What the 3-D View's status line says about the gravons picked in it: one
// gravon's position, velocity and speed; the distance between two; the angle
// at the middle one of three.
//
// The distance is the editor's distance calculator's (session/
// DistanceCalculator.h) for the same two slots, as its grid shows them:
// measured from the positions in the general number format, so that both
// give the same text to the last digit. The angle is measured from the
// positions themselves.

#include <optional>
#include <string>
#include <vector>

#include "core/Point3.h"
#include "core/State.h"

namespace korvaline {

struct MeasuredPoint {
  int slot = 0;  // the gravon's slot, or the figure's point number
  Point3 position;
  std::optional<Point3> velocity;  // none for a point of the figure
};

// The gravon in `slot` of `c` (committed position and velocity).
MeasuredPoint MeasuredGravon(const Configuration& c, int slot);

// The status line for `picked`, in the order picked, numbers in the general
// number format with `decimalSeparator`:
//   none   ""
//   one    "Slot 5:  X 0.3  Y 0  Z -0.1   u(x) 0  u(y) 1  u(z) 0   speed 1"
//          (a figure's point: "Point 5:  X …  Y …  Z …")
//   two    "Distance 5 – 7: 0.5"
//   three  "Angle at 7 (5 – 7 – 9): 90°"
//   more   "12 gravons picked"
// A distance that overflows reads as the calculator's error message; an
// angle at a point that coincides with a neighbour reads "undefined".
std::string MeasurementText(const std::vector<MeasuredPoint>& picked, char decimalSeparator);

// The distance as the editor's calculator gives it for the two points.
// Throws as CalculateDistance does (FloatError for an overflow).
std::string MeasuredDistance(const MeasuredPoint& a, const MeasuredPoint& b, char decimalSeparator);

// The angle a–b–c at b in degrees, in extended precision; NaN when b
// coincides with a or c.
Extended AngleDegrees(const Point3& a, const Point3& b, const Point3& c);

}  // namespace korvaline
