#pragma once
// What the 3-D View's status line says about the gravons picked in it: one
// gravon's position, velocity and speed; the distance between two; the angle
// at the middle one of three; the dihedral angle of four. The same values,
// with their texts, label the measurement drawn in the View and fill the
// series of a measurement over a trajectory's frames.
//
// The distance is the editor's distance calculator's (session/
// DistanceCalculator.h) for the same two slots, as its grid shows them:
// measured from the positions in the general number format, so that both
// give the same text to the last digit. The angle is measured from the
// positions themselves.

#include <cmath>
#include <cstddef>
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
//   four   "Dihedral 5 – 7 – 9 – 11: 63.2°"
//   more   "12 gravons picked"
// A distance that overflows reads as the calculator's error message; an
// angle or a dihedral that is undefined (see AngleDegrees, DihedralDegrees)
// reads "undefined".
std::string MeasurementText(const std::vector<MeasuredPoint>& picked, char decimalSeparator);

// The distance as the editor's calculator gives it for the two points.
// Throws as CalculateDistance does (FloatError for an overflow).
std::string MeasuredDistance(const MeasuredPoint& a, const MeasuredPoint& b, char decimalSeparator);

// The angle a–b–c at b in degrees, in extended precision; NaN when b
// coincides with a or c.
Extended AngleDegrees(const Point3& a, const Point3& b, const Point3& c);

// The signed dihedral angle a–b–c–d in degrees, in (-180, 180], in extended
// precision: the turn from the plane (a, b, c) to the plane (b, c, d) about the
// bond b–c, positive when, looking from b along b–c, the bond b–a has to turn
// clockwise to cover c–d. NaN when a, b, c or b, c, d are collinear (to within
// the rounding of extended precision) or two neighbours coincide.
Extended DihedralDegrees(const Point3& a, const Point3& b, const Point3& c, const Point3& d);

// ---- A measurement as a value ----

// What picks measure between: two a distance, three the angle at the middle
// one, four the dihedral about the bond of the middle two.
enum class MeasureKind { Distance, Angle, Dihedral };

// The kind that `count` picks measure; none for fewer than two or more than four.
std::optional<MeasureKind> MeasureKindOf(std::size_t count);

// A measurement between slots, in the order they were picked.
struct Measure {
  MeasureKind kind = MeasureKind::Distance;
  // 2, 3 or 4, as the kind needs. (Not named `slots`: Qt's headers make
  // that word a macro.)
  std::vector<int> slotNumbers;
};

// One measurement's result. `text` is the number exactly as the status line
// shows it, without the unit: write it where "the digits the View shows" are
// wanted. `value` is for arithmetic and plots; for a distance the text is the
// calculator's (from the positions rounded as the editor shows them), so
// FormatGeneral(value) may differ from it in the last digit.
struct MeasureValue {
  Extended value = 0;  // length, or degrees; NaN when undefined, infinite when a distance overflows
  std::string text;    // "0.5", "63.2"; "undefined"; an overflowing distance: the calculator's message
  std::string unit;    // "" for a distance, "°" for the angles

  // As the status line ends: "0.5", "90°", "undefined".
  std::string shown() const { return std::isfinite(value) ? text + unit : text; }
};

// The measurement of `points`, given in pick order (2, 3 or 4 of them; the
// slots are those the distance calculator reads). Throws std::invalid_argument
// for any other count.
MeasureValue MeasureOf(const std::vector<MeasuredPoint>& points, char decimalSeparator);

// `measure` for the gravons of `c` (their committed positions). Throws
// std::invalid_argument when the slot count does not suit the kind, or a
// slot is outside 1..MaxSlots.
MeasureValue MeasureOf(const Measure& measure, const Configuration& c, char decimalSeparator);

}  // namespace korvaline
