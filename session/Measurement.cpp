/*
 * Computes what the 3-D View reports about picked gravons or figure points: one point's
 * coordinates, velocity and speed, a distance, an angle at a middle point, or a dihedral.
 * MeasurementText picks the case from the pick count and, for two to four picks, calls MeasureOf,
 * which uses MeasureKindOf to choose the kind. A distance takes its text from CalculateDistance
 * through a two-row grid that MeasuredDistance builds from the positions. Angles and dihedrals are
 * computed from the positions by AngleDegrees and DihedralDegrees. An undefined angle is NaN and
 * reads "undefined"; an overflowing distance becomes infinite and reads as the calculator's
 * message.
 */
#include "session/Measurement.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "session/DistanceCalculator.h"

namespace korvaline {
namespace {

const char* const DashText = " \u2013 ";

// Gives each of the three labels two leading spaces and then its value, e.g. "  X 0.3  Y 0  Z
// -0.1" for (0.3, 0, -0.1).
std::string Triple(const char* const names[3], const Point3& p, char sep)
{
  const Extended values[3] = {p.x, p.y, p.z};
  std::string text;
  for (int k = 0; k < 3; ++k) text += std::string("  ") + names[k] + " " + FormatGeneral(values[k], sep);
  return text;
}

}  // namespace

// Indexes the configuration's arrays by slot number as given, so the caller must pass a slot in
// 1..MaxSlots; the Measure overload of MeasureOf checks this before calling.
MeasuredPoint MeasuredGravon(const Configuration& c, int slot)
{
  return MeasuredPoint{slot, Point3{c.X[slot], c.Y[slot], c.Z[slot]},
                       Point3{c.UX[slot], c.UY[slot], c.UZ[slot]}};
}

std::string MeasuredDistance(const MeasuredPoint& a, const MeasuredPoint& b, char decimalSeparator)
{
  // The calculator reads the two rows of the editor's grid; here the grid
  // holds exactly those two rows, in the format the editor fills it with.
  const auto cell = [&](int column, int row) -> std::string {
    // Rows are matched by slot number and columns 1 to 3 give x, y and z, so cell(2, a.slot) is
    // a's y as FormatGeneral prints it; any other cell is empty. When both picks share a slot, a
    // is found first.
    const MeasuredPoint* p = row == a.slot ? &a : row == b.slot ? &b : nullptr;
    if (!p || column < 1 || column > 3) return {};
    const Extended values[3] = {p->position.x, p->position.y, p->position.z};
    return FormatGeneral(values[column - 1], decimalSeparator);
  };
  // The calculator is named the two rows by their slot numbers as text, e.g. "5" and "7".
  return CalculateDistance(std::to_string(a.slot), std::to_string(b.slot), cell, decimalSeparator);
}

// With u = a−b and v = c−b, the cross product's length is |u||v|·sin and the dot product is
// |u||v|·cos, so the result lies in [0, 180]. Example: a = (1,0,0), b = (0,0,0), c = (0,1,0) gives
// dot 0 and cross 1, so atan2 gives π/2, i.e. 90.
Extended AngleDegrees(const Point3& a, const Point3& b, const Point3& c)
{
  const Extended ux = a.x - b.x, uy = a.y - b.y, uz = a.z - b.z;
  const Extended vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
  const Extended dot = ux * vx + uy * vy + uz * vz;
  const Extended cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  const Extended cross = std::sqrt(cx * cx + cy * cy + cz * cz);
  // Only an exactly zero arm counts; three distinct collinear points give 0 or 180 rather than
  // NaN.
  const bool degenerate = (ux == 0 && uy == 0 && uz == 0) || (vx == 0 && vy == 0 && vz == 0);
  if (degenerate) return std::numeric_limits<Extended>::quiet_NaN();
  // atan2 of the sine and cosine parts keeps small and near-straight angles
  // as exact as the coordinates allow, where acos of their ratio would not.
  return std::atan2(cross, dot) * (180 / std::numbers::pi_v<Extended>);
}

// Uses the bond vectors b1, b2, b3 and the plane normals n1 = b1×b2 and n2 = b2×b3;
// atan2(|b2|·(b1·n2), n1·n2) gives the signed turn. Example: a = (1,0,0), b = (0,0,0), c =
// (0,0,1), d = (0,1,1) gives n1 = (0,1,0), n2 = (−1,0,0), y = 1 and x = 0, so the result is +90.
Extended DihedralDegrees(const Point3& a, const Point3& b, const Point3& c, const Point3& d)
{
  const Point3 b1{b.x - a.x, b.y - a.y, b.z - a.z};
  const Point3 b2{c.x - b.x, c.y - b.y, c.z - b.z};
  const Point3 b3{d.x - c.x, d.y - c.y, d.z - c.z};
  const auto cross = [](const Point3& u, const Point3& v) {
    return Point3{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  };
  const auto dot = [](const Point3& u, const Point3& v) { return (u.x * v.x + u.y * v.y) + u.z * v.z; };
  const Point3 n1 = cross(b1, b2);
  const Point3 n2 = cross(b2, b3);
  // A plane is undefined when its sine is no more than what the rounding of
  // the differences and the cross product leaves of a straight line; the
  // angle would then be noise rather than a measurement.
  const Extended tolerance = 64 * std::numeric_limits<Extended>::epsilon();
  // A pair of bonds is flat when |u×v|, which is |u||v|·sin, is at most tolerance·|u||v|, or when
  // either bond has zero length because two neighbours coincide.
  const auto flat = [&](const Point3& n, const Point3& u, const Point3& v) {
    const Extended lengths = std::sqrt(dot(u, u)) * std::sqrt(dot(v, v));
    return lengths == 0 || std::sqrt(dot(n, n)) <= tolerance * lengths;
  };
  if (flat(n1, b1, b2) || flat(n2, b2, b3)) return std::numeric_limits<Extended>::quiet_NaN();
  const Extended y = std::sqrt(dot(b2, b2)) * dot(b1, n2);
  const Extended x = dot(n1, n2);
  const Extended degrees = std::atan2(y, x) * (180 / std::numbers::pi_v<Extended>);
  // atan2 gives -180 for a negative zero sine; the range is half-open.
  return degrees <= -180 ? Extended(180) : degrees;
}

std::optional<MeasureKind> MeasureKindOf(std::size_t count)
{
  switch (count) {
    case 2:
      return MeasureKind::Distance;
    case 3:
      return MeasureKind::Angle;
    case 4:
      return MeasureKind::Dihedral;
    default:
      return std::nullopt;
  }
}

// The distance's value is the exact Euclidean length in extended precision, and its text comes
// separately from the calculator.
MeasureValue MeasureOf(const std::vector<MeasuredPoint>& points, char decimalSeparator)
{
  const std::optional<MeasureKind> kind = MeasureKindOf(points.size());
  if (!kind) throw std::invalid_argument("a measurement is between two, three or four points");
  MeasureValue result;
  if (*kind == MeasureKind::Distance) {
    const Point3 &a = points[0].position, &b = points[1].position;
    const Extended dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    result.value = std::sqrt((dx * dx + dy * dy) + dz * dz);
    try {
      result.text = MeasuredDistance(points[0], points[1], decimalSeparator);
    } catch (const FloatError& e) {
      result.value = std::numeric_limits<Extended>::infinity();
      result.text = e.what();
    }
    return result;
  }
  result.value =
      *kind == MeasureKind::Angle
          ? AngleDegrees(points[0].position, points[1].position, points[2].position)
          : DihedralDegrees(points[0].position, points[1].position, points[2].position, points[3].position);
  // The degree sign is set even for "undefined"; shown() drops it because NaN is not finite.
  result.text =
      std::isnan(result.value) ? std::string("undefined") : FormatGeneral(result.value, decimalSeparator);
  result.unit = "\u00B0";
  return result;
}

MeasureValue MeasureOf(const Measure& measure, const Configuration& c, char decimalSeparator)
{
  // The kind and count are checked before any slot, and each slot's range is checked before the
  // configuration is read, so a bad measure throws without reading any array.
  if (MeasureKindOf(measure.slotNumbers.size()) != measure.kind)
    throw std::invalid_argument("the measurement's slots do not suit its kind");
  std::vector<MeasuredPoint> points;
  for (int slot : measure.slotNumbers) {
    if (slot < 1 || slot > MaxSlots) throw std::invalid_argument("a measured slot is outside 1..60");
    points.push_back(MeasuredGravon(c, slot));
  }
  return MeasureOf(points, decimalSeparator);
}

std::string MeasurementText(const std::vector<MeasuredPoint>& picked, char decimalSeparator)
{
  const char sep = decimalSeparator;
  // Joins the slot numbers in pick order with the dash text, e.g. "5 – 7 – 9".
  const auto chain = [&picked] {
    std::string text;
    for (const MeasuredPoint& p : picked) text += (text.empty() ? "" : DashText) + std::to_string(p.slot);
    return text;
  };
  switch (picked.size()) {
    case 0:
      return {};
    case 1: {
      const MeasuredPoint& p = picked.front();
      static const char* const positions[3] = {"X", "Y", "Z"};
      static const char* const velocities[3] = {"u(x)", "u(y)", "u(z)"};
      // A point with a velocity is a gravon and reads "Slot"; one without a velocity is a figure
      // point and reads "Point".
      std::string text = (p.velocity ? "Slot " : "Point ") + std::to_string(p.slot) + ":" +
                         Triple(positions, p.position, sep);
      if (p.velocity) {
        const Point3& u = *p.velocity;
        // The speed is the Euclidean norm of the velocity, e.g. 1 for (0, 1, 0).
        const Extended speed = std::sqrt((u.x * u.x + u.y * u.y) + u.z * u.z);
        text += " " + Triple(velocities, u, sep) + "   speed " + FormatGeneral(speed, sep);
      }
      return text;
    }
    case 2:
      return "Distance " + chain() + ": " + MeasureOf(picked, sep).shown();
    case 3:
      // Names the second pick as the vertex, matching AngleDegrees' middle argument.
      return "Angle at " + std::to_string(picked[1].slot) + " (" + chain() +
             "): " + MeasureOf(picked, sep).shown();
    case 4:
      return "Dihedral " + chain() + ": " + MeasureOf(picked, sep).shown();
    default:
      // For more than four picks, only the first pick's velocity decides between "gravons" and
      // "points".
      return std::to_string(picked.size()) + (picked.front().velocity ? " gravons picked" : " points picked");
  }
}

}  // namespace korvaline
