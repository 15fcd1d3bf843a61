// The 3-D View's status line for picked gravons: the distance is the
// editor's calculator's text for the same pair, digit for digit, in either
// decimal separator; one gravon's values, the angle, and what a bad pair
// says.

#include "session/Measurement.h"

#include <gtest/gtest.h>

#include <cmath>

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
  EXPECT_EQ(MeasurementText({a, b, right, a}, '.'), "4 gravons picked");
}

}  // namespace
}  // namespace korvaline
