// The energy plot's scale, on series whose axes are worked out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "session/EnergySeries.h"

namespace korvaline {
namespace {

Energies E(Extended kinetic, Extended potential, Extended total)
{
  Energies e;
  e.kinetic = kinetic;
  e.potential = potential;
  e.total = total;
  return e;
}

// The passes of the held points.
std::vector<std::int32_t> Passes(const EnergySeries& series)
{
  std::vector<std::int32_t> passes;
  for (const auto& p : series.points()) passes.push_back(p.pass);
  return passes;
}

TEST(EnergySeries, ThinsALongRunToItsLimitAndStartsAgainWhenTheCountDoes)
{
  EnergySeries series(8);
  int computed = 0;
  for (std::int32_t pass = 1; pass <= 100; ++pass) {
    if (!series.wants(pass)) continue;
    ++computed;
    series.add(pass, Energies{});
  }
  const std::vector<std::int32_t> passes = Passes(series);
  ASSERT_LE(passes.size(), 8u);
  ASSERT_GE(passes.size(), 4u);
  EXPECT_EQ(passes.front(), 1) << "the start of the run stays";
  EXPECT_GE(passes.back(), 100 - series.spacing()) << "the end of the run is there";
  for (std::size_t i = 1; i < passes.size(); ++i) {
    EXPECT_LT(passes[i - 1], passes[i]);
    EXPECT_LE(passes[i] - passes[i - 1], series.spacing()) << "evenly thinned";
  }
  EXPECT_LT(computed, 40) << "skipped passes are not computed";

  series.add(3, Energies{});  // the count went back: a new configuration
  EXPECT_EQ(Passes(series), std::vector<std::int32_t>{3});
  EXPECT_EQ(series.spacing(), 1);
}

TEST(EnergyPlotScale, CoversEveryFiniteValueOnWholeTicks)
{
  struct Case {
    const char* what;
    std::vector<EnergySeries::Point> points;
    PlotAxis pass, energy;
  };
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  const Extended huge = std::numeric_limits<Extended>::max();  // beyond the double range
  const Case cases[] = {
      // Energies −4..2 (step 1 for a range of 6 in five parts); passes 0..10
      // (step 2 for a range of 10 in six parts).
      {"two points", {{0, E(1, -3, -2)}, {10, E(2, -4, -2)}}, {0, 10, 2}, {-4, 2, 1}},
      // Values that are not finite as doubles are left out.
      {"NaN and huge", {{0, E(nan, 1, huge)}, {4, E(3, nan, nan)}}, {0, 4, 1}, {1, 3, 0.5}},
      // A flat curve is padded by 1 % of its value: 4.95..5.05 widened to
      // ticks of 0.02.
      {"flat", {{3, E(5, 5, 5)}}, {3, 4, 1}, {4.94, 5.06, 0.02}},
      // Flat at zero: padded by 1 on each side, ticks of 0.5.
      {"zero", {{0, E(0, 0, 0)}, {100, E(0, 0, 0)}}, {0, 100, 20}, {-1, 1, 0.5}},
  };
  for (const Case& c : cases) {
    EnergySeries series;
    for (const auto& p : c.points) series.add(p.pass, p.energies);
    const PlotScale s = AutoScale(series);
    EXPECT_TRUE(s.any) << c.what;
    EXPECT_DOUBLE_EQ(s.pass.lo, c.pass.lo) << c.what;
    EXPECT_DOUBLE_EQ(s.pass.hi, c.pass.hi) << c.what;
    EXPECT_DOUBLE_EQ(s.pass.step, c.pass.step) << c.what;
    EXPECT_NEAR(s.energy.lo, c.energy.lo, 1e-12) << c.what;
    EXPECT_NEAR(s.energy.hi, c.energy.hi, 1e-12) << c.what;
    EXPECT_NEAR(s.energy.step, c.energy.step, 1e-15) << c.what;
  }
}

TEST(EnergyPlotScale, NothingPlottable)
{
  EnergySeries series;
  EXPECT_FALSE(AutoScale(series).any);
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  series.add(0, E(nan, nan, nan));
  EXPECT_FALSE(AutoScale(series).any);
}

TEST(EnergyPlotScale, NiceStepsAreOneTwoOrFiveTimesAPowerOfTen)
{
  const struct {
    double range;
    int ticks;
    double step;
  } cases[] = {{6, 5, 1},      {10, 6, 2},      {35, 6, 5}, {900, 6, 200},
               {0.1, 5, 0.02}, {1e-6, 5, 2e-7}, {80, 6, 10}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NiceStep(c.range, c.ticks), c.step) << c.range;
}

}  // namespace
}  // namespace korvaline
