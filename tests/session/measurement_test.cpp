// The 3-D View's status line for picked gravons: the distance is the
// editor's calculator's text for the same pair, digit for digit, in either
// decimal separator; one gravon's values, the angle, the dihedral with its
// sign and where it is undefined, and what a bad pair says.

#include "session/Measurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "session/DistanceCalculator.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

// The editor's grid as its position mode fills it for `c`.
GridCellText EditorGrid(const Configuration& c, char sep)
{
  return [&c, sep](int column, int row) -> std::string {
    if (row == 0) return column == 1 ? "X" : column == 2 ? "Y" : "Z";
    if (row > MaxSlots || !c.isPresent(row)) return {};
    const Extended values[3] = {c.X[row], c.Y[row], c.Z[row]};
    return column == 0 ? std::to_string(row) : FormatGeneral(values[column - 1], sep);
  };
}

Configuration Pair(Point3 a, Point3 b)
{
  Configuration c;
  c.usedSlotCount = MaxSlots;
  c.Present[4] = c.Present[11] = 1;
  c.X[4] = a.x, c.Y[4] = a.y, c.Z[4] = a.z;
  c.X[11] = b.x, c.Y[11] = b.y, c.Z[11] = b.z;
  return c;
}

TEST(Measurement, DistanceIsTheEditorCalculatorsTextForThePair)
{
  const struct {
    Point3 a, b;
  } pairs[] = {
      {{0, 0, 0}, {0.3L, 0, 0}},
      {{1.0L / 3, -2.0L / 7, 0.1L}, {-0.123456789012345678L, 5.5L, 1e-7L}},
      // Beyond the 15 digits the grid shows: both work on the rounded texts.
      {{0.1000000000000000001L, 0, 0}, {0.2000000000000000003L, 0, 0}},
      {{1e300L, 0, 0}, {-1e300L, 1, 0}},
      {{-4e-9L, 7, 7}, {4e-9L, 7, 7}},
  };
  for (const char sep : {'.', ','}) {
    for (const auto& p : pairs) {
      const Configuration c = Pair(p.a, p.b);
      const std::string expected = CalculateDistance("4", "11", EditorGrid(c, sep), sep);
      EXPECT_EQ(MeasuredDistance(MeasuredGravon(c, 4), MeasuredGravon(c, 11), sep), expected);
      EXPECT_EQ(MeasurementText({MeasuredGravon(c, 4), MeasuredGravon(c, 11)}, sep),
                "Distance 4 \u2013 11: " + expected);
    }
  }
}

TEST(Measurement, AnOverflowingDistanceSaysWhatTheCalculatorWouldReport)
{
  const Configuration c = Pair({1e4000L, 0, 0}, {-1e4000L, 0, 0});
  EXPECT_THROW(MeasuredDistance(MeasuredGravon(c, 4), MeasuredGravon(c, 11), '.'), FloatError);
  EXPECT_EQ(MeasurementText({MeasuredGravon(c, 4), MeasuredGravon(c, 11)}, '.'),
            std::string("Distance 4 \u2013 11: ") + FloatError(FloatError::Kind::Overflow).what());
}

TEST(Measurement, OneGravonShowsItsPositionVelocityAndSpeed)
{
  Configuration c = Pair({0.5L, -1, 0}, {});
  c.UX[4] = 3, c.UY[4] = 0, c.UZ[4] = -4;
  EXPECT_EQ(MeasurementText({MeasuredGravon(c, 4)}, ','),
            "Slot 4:  X 0,5  Y -1  Z 0   u(x) 3  u(y) 0  u(z) -4   speed 5");
  EXPECT_EQ(MeasurementText({MeasuredPoint{9, {1, 2, 3}, std::nullopt}}, '.'), "Point 9:  X 1  Y 2  Z 3");
  EXPECT_EQ(MeasurementText({}, '.'), "");
}

TEST(Measurement, AngleAtTheMiddleGravon)
{
  const struct {
    Point3 a, b, c;
    Extended degrees;
  } cases[] = {
      {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, 90},
      {{2, 2, 2}, {1, 1, 1}, {0, 0, 0}, 180},
      {{1, 0, 0}, {0, 0, 0}, {2, 0, 0}, 0},
      {{1, 0, 0}, {0, 0, 0}, {1, std::sqrt(3.0L), 0}, 60},
  };
  for (const auto& c : cases) EXPECT_NEAR(AngleDegrees(c.a, c.b, c.c), c.degrees, 1e-15L);
  EXPECT_TRUE(std::isnan(AngleDegrees({1, 0, 0}, {1, 0, 0}, {0, 1, 0}))) << "a coincides with b";

  const MeasuredPoint a{1, {1, 0, 0}, Point3{}}, b{2, {0, 0, 0}, Point3{}}, right{3, {0, 5, 0}, Point3{}};
  EXPECT_EQ(MeasurementText({a, b, right}, '.'), "Angle at 2 (1 \u2013 2 \u2013 3): 90\u00B0");
  EXPECT_EQ(MeasurementText({a, a, right}, '.'), "Angle at 1 (1 \u2013 1 \u2013 3): undefined");
  EXPECT_EQ(MeasurementText({a, b, right, a, b}, '.'), "5 gravons picked");
}

// b = origin, c on +z; a on +x; d turned by the angle about +z.
Point3 Turned(Extended degrees)
{
  const Extended r = degrees * std::numbers::pi_v<Extended> / 180;
  return {std::cos(r), std::sin(r), 1};
}

TEST(Measurement, DihedralSignedAsLookingAlongTheMiddleBond)
{
  const Point3 a{1, 0, 0}, b{0, 0, 0}, c{0, 0, 1};
  const struct {
    Point3 a, b, c, d;
    Extended degrees;
  } cases[] = {
      {a, b, c, Turned(0), 0},  // eclipsed
      {a, b, c, Turned(60), 60},
      {a, b, c, Turned(90), 90},  // looking from b up +z, a turns clockwise onto d
      {a, b, c, Turned(-90), -90},
      {a, b, c, Turned(-120), -120},
      {a, b, c, {-1, 0, 1}, 180},          // anti: +180, never -180
      {{1, 0, 1}, b, c, {-1, 0, 1}, 180},  // a sine of -0: still +180
      // Reversing the chain keeps the sign; mirroring it flips it.
      {Turned(90), c, b, a, 90},
      {{1, 0, 0}, b, c, {0, -1, 1}, -90},
      // Away from the origin, long bonds, a chain off the axes.
      {{101, 50, 50}, {100, 50, 50}, {100, 50, 53}, {100, 50 + 0.5L, 55}, 90},
      {{1, 1, 0}, {0, 0, 0}, {0, 0, 2}, {-1, 1, 3}, 90},
  };
  for (const auto& k : cases) {
    const Extended got = DihedralDegrees(k.a, k.b, k.c, k.d);
    EXPECT_NEAR(got, k.degrees, 1e-13L) << k.degrees;
    EXPECT_GT(got, -180);
  }
}

TEST(Measurement, DihedralIsUndefinedWithoutTwoPlanes)
{
  const Point3 b{0, 0, 0}, c{0, 0, 1}, d{1, 0, 1};
  const struct {
    const char* why;
    Point3 a, b, c, d;
  } cases[] = {
      {"a on the line b-c", {0, 0, -2}, b, c, d},
      {"d on the line b-c", {1, 0, 0}, b, c, {0, 0, 5}},
      {"a coincides with b", b, b, c, d},
      {"b coincides with c", {1, 0, 0}, b, b, d},
      {"c coincides with d", {1, 0, 0}, b, c, c},
      // Collinear points that are not exact in binary: the rounding of the
      // differences leaves no plane worth measuring.
      {"a, b, c in 0.1 steps", {0.1L, 0.2L, 0.3L}, {0.2L, 0.4L, 0.6L}, {0.3L, 0.6L, 0.9L}, {1, 0, 0}},
  };
  for (const auto& k : cases) EXPECT_TRUE(std::isnan(DihedralDegrees(k.a, k.b, k.c, k.d))) << k.why;
}

TEST(Measurement, FourPicksGiveTheDihedral)
{
  const MeasuredPoint a{5, {1, 0, 0}, Point3{}}, b{7, {0, 0, 0}, Point3{}}, c{9, {0, 0, 1}, Point3{}};
  const MeasuredPoint d{11, Turned(63.2L), Point3{}};
  EXPECT_EQ(MeasurementText({a, b, c, d}, '.'), "Dihedral 5 \u2013 7 \u2013 9 \u2013 11: 63.2\u00B0");
  EXPECT_EQ(MeasurementText({a, b, c, d}, ','), "Dihedral 5 \u2013 7 \u2013 9 \u2013 11: 63,2\u00B0");
  EXPECT_EQ(MeasurementText({a, b, c, MeasuredPoint{11, {0, 0, 4}, {}}}, '.'),
            "Dihedral 5 \u2013 7 \u2013 9 \u2013 11: undefined");
}

// The value the scene's label and a series over frames use is what the status
// line shows, split into number and unit.
TEST(Measurement, MeasureValueIsTheStatusLinesNumberAndUnit)
{
  const Configuration c = [] {
    Configuration c = Pair({1.0L / 3, 0, 0}, {0, 2.0L / 7, 0});
    c.Present[20] = c.Present[21] = 1;
    c.Z[20] = 1;
    c.X[21] = 1, c.Y[21] = 1, c.Z[21] = 1;
    return c;
  }();
  const struct {
    Measure measure;
    const char* statusStart;
    const char* unit;
  } cases[] = {
      {{MeasureKind::Distance, {4, 11}}, "Distance 4 \u2013 11: ", ""},
      {{MeasureKind::Angle, {4, 11, 20}}, "Angle at 11 (4 \u2013 11 \u2013 20): ", "\u00B0"},
      {{MeasureKind::Dihedral, {4, 11, 20, 21}}, "Dihedral 4 \u2013 11 \u2013 20 \u2013 21: ", "\u00B0"},
  };
  for (const char sep : {'.', ','}) {
    for (const auto& k : cases) {
      const MeasureValue v = MeasureOf(k.measure, c, sep);
      std::vector<MeasuredPoint> points;
      for (int slot : k.measure.slotNumbers) points.push_back(MeasuredGravon(c, slot));
      EXPECT_EQ(MeasurementText(points, sep), k.statusStart + v.text + k.unit);
      EXPECT_EQ(v.unit, k.unit);
      EXPECT_EQ(v.shown(), v.text + k.unit);
      EXPECT_EQ(MeasureKindOf(k.measure.slotNumbers.size()), k.measure.kind);
      // The value agrees with its text to the digits shown.
      EXPECT_NEAR(v.value, ParseExtended(v.text, sep), 1e-14L * std::fabs(v.value));
    }
  }
  EXPECT_EQ(MeasureOf(Measure{MeasureKind::Distance, {4, 11}}, c, '.').value,
            std::sqrt(1.0L / 9 + 4.0L / 49));

  const MeasureValue overflow =
      MeasureOf(Measure{MeasureKind::Distance, {4, 11}}, Pair({1e4000L, 0, 0}, {-1e4000L, 0, 0}), '.');
  EXPECT_TRUE(std::isinf(overflow.value));
  EXPECT_EQ(overflow.shown(), FloatError(FloatError::Kind::Overflow).what());
  const MeasureValue flat = MeasureOf(Measure{MeasureKind::Angle, {4, 4, 11}}, c, '.');
  EXPECT_TRUE(std::isnan(flat.value));
  EXPECT_EQ(flat.shown(), "undefined");
}

TEST(Measurement, MeasureOfRejectsSlotsThatDoNotSuitTheKind)
{
  const Configuration c = Pair({0, 0, 0}, {1, 0, 0});
  for (std::size_t count : {0, 1, 5}) EXPECT_FALSE(MeasureKindOf(count)) << count;
  EXPECT_THROW(MeasureOf(Measure{MeasureKind::Angle, {4, 11}}, c, '.'), std::invalid_argument);
  EXPECT_THROW(MeasureOf(Measure{MeasureKind::Distance, {4, 61}}, c, '.'), std::invalid_argument);
  EXPECT_THROW(MeasureOf(Measure{MeasureKind::Distance, {0, 4}}, c, '.'), std::invalid_argument);
  EXPECT_THROW(MeasureOf(std::vector<MeasuredPoint>{MeasuredGravon(c, 4)}, '.'), std::invalid_argument);
}

}  // namespace
}  // namespace korvaline
