// The step, the commit, the pass of the run loop and the velocity reset,
// checked against values worked out by hand: factors and products rounded to
// 64 bits on paper, updates of numbers that binary arithmetic holds exactly,
// and relations that hold whatever the force law gives.

#include "core/dynamics/Stepping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/Errors.h"
#include "dynamics/DynamicsTestSupport.h"

namespace korvaline {
namespace {

using test::EmptyState;
using test::FirstDifference;
using test::Place;
using test::SameBits;
using test::UsualLaw;

constexpr StepKernel Kernels[] = {StepKernel::Literal, StepKernel::FastOneThread, StepKernel::FastTwoThreads};

// The pass factors in 64-bit significands, worked out by hand. 0.8 rounds to
// 0xCCCCCCCCCCCCCCCD·2^-64 and 0.19 to 0x30A3D70A3D70A3D7·2^-64; their sum,
// 0xFD70A3D70A3D70A4·2^-64, needs no rounding and is 0.99 rounded. 1.001 −
// 0.001 is exactly 1, and 1 + 0.005 (0xA3D70A3D70A3D70A·2^-71) rounds to
// 0x80A3D70A3D70A3D7·2^-63, which is 1.005 rounded.
constexpr Extended Cooling = 0xFD70A3D70A3D70A4p-64L;  // 0.99
constexpr Extended Warming = 0x80A3D70A3D70A3D7p-63L;  // 1.005

// No forces: with strength A3 = 0 every pair term is an exact zero (the usual
// ranges keep the other factors finite), so a step is the update's arithmetic
// alone.
State WithoutForces()
{
  State s = EmptyState();
  UsualLaw(s);
  s.A3 = 0;
  return s;
}

PassSwitches Switches(bool construction, bool cool, bool warm, bool taoscope = false)
{
  PassSwitches sw;
  sw.Construction = construction;
  sw.Cool = cool;
  sw.Warm = warm;
  sw.Taoscope = taoscope;
  return sw;
}

TEST(Factors, AreTheDecimalFactorsRoundedToExtended)
{
  EXPECT_SAME_BITS(CoolFactor(true), 0.8L);
  EXPECT_SAME_BITS(CoolFactor(false), 1.0L);
  EXPECT_SAME_BITS(WarmFactor(true), 1.001L);
  EXPECT_SAME_BITS(WarmFactor(false), 1.0L);
  // With Construction the check boxes' factors are used as they are.
  EXPECT_SAME_BITS(CoolingFactor(Switches(true, true, false)), 0.8L);
  EXPECT_SAME_BITS(WarmingFactor(Switches(true, false, true)), 1.001L);
  EXPECT_SAME_BITS(CoolingFactor(Switches(false, true, false)), Cooling);
  EXPECT_SAME_BITS(WarmingFactor(Switches(false, false, true)), Warming);
  // Double constants would be different numbers.
  EXPECT_FALSE(SameBits(CoolingFactor(Switches(false, true, false)), static_cast<Extended>(0.99)));
  EXPECT_FALSE(SameBits(WarmingFactor(Switches(false, false, true)), static_cast<Extended>(1.005)));
}

// A lone gravon feels no force; with dt = 0 a pass only scales its velocity
// by the factors of the steps it makes. The velocity 1/2 is scaled exactly,
// so the outcome is the factor, or the product of both factors rounded once
// (worked out by hand), halved.
TEST(Pass, VariantsScaleTheVelocityStepByStep)
{
  struct Case {
    bool construction, cool, warm;
    Extended factor;
  };
  const Case cases[] = {
      {false, false, false, 1},
      {false, true, false, Cooling},
      {false, false, true, Warming},
      {false, true, true, 0xFEB50B0F27BB2FECp-64L},  // 1.005 · 0.99 = 0.99495 rounded
      {true, true, false, 0.8L},
      {true, false, true, 1.001L},
      {true, true, true, 0xCD013A92A3055327p-64L},  // 1.001 · 0.8 = 0.8008 rounded
  };
  for (const StepKernel kernel : Kernels) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.construction << c.cool << c.warm);
      State s = EmptyState();
      UsualLaw(s);
      s.dt = 0;
      Place(s, 10, 1, 2, 3, 0.5L, -0.5L, 0);
      s.passCount = 7;
      EXPECT_EQ(RunPass(s, Switches(c.construction, c.cool, c.warm), 7, kernel), 8);
      EXPECT_EQ(s.passCount, 8);
      EXPECT_SAME_BITS(s.UX[10], std::ldexp(c.factor, -1));
      EXPECT_SAME_BITS(s.UXNew[10], std::ldexp(c.factor, -1));
      EXPECT_SAME_BITS(s.UY[10], -std::ldexp(c.factor, -1));
      EXPECT_SAME_BITS(s.UZ[10], 0.0L);
      EXPECT_SAME_BITS(s.X[10], 1.0L);
      EXPECT_SAME_BITS(s.DisplayZ[10], 3.0L);
    }
  }
}

TEST(Pass, ZeroTimeStepChangesNothingWithoutFactors)
{
  for (const StepKernel kernel : Kernels) {
    State s = EmptyState();
    UsualLaw(s);
    s.dt = 0;
    Place(s, 1, 0, 0, 0, 0.1L, 0, 0);
    Place(s, 3, 0.3L, 0, 0);
    Place(s, 8, 0.1L, 0.4L, -0.2L, 0, 0.2L, 0);
    const State before = s;
    std::int32_t counter = 0;
    for (int p = 0; p < 3; ++p) counter = RunPass(s, Switches(false, false, false), counter, kernel);
    EXPECT_EQ(counter, 3);
    State expected = before;
    expected.passCount = 3;
    EXPECT_EQ(FirstDifference(s, expected), "");
  }
}

// The pass counter is a 32-bit integer and wraps like one.
TEST(Pass, CounterWrapsLikeA32BitInteger)
{
  const std::int32_t max = std::numeric_limits<std::int32_t>::max();
  const std::int32_t min = std::numeric_limits<std::int32_t>::min();
  State s = WithoutForces();
  EXPECT_EQ(RunPass(s, Switches(false, false, false), max), min);
  EXPECT_EQ(s.passCount, min);
  EXPECT_EQ(RunPass(s, Switches(false, false, false), -1), 0);
  EXPECT_EQ(s.passCount, 0);
}

TEST(Pass, LoneGravonAtRestStaysPut)
{
  for (const bool tao : {false, true}) {
    State s = EmptyState();
    UsualLaw(s);
    s.dt = 0.01L;
    Place(s, 17, 4, -5, 6);
    RunPass(s, Switches(false, false, false, tao), 0);
    EXPECT_SAME_BITS(s.X[17], 4.0L);
    EXPECT_SAME_BITS(s.Y[17], -5.0L);
    EXPECT_SAME_BITS(s.UX[17], 0.0L);
    EXPECT_SAME_BITS(s.UZ[17], 0.0L);
  }
}

// Slots 1 and 3, 0.3 apart, "Gravoscope", dt = 0.001: after one pass the left
// one moves right with UX ≈ 0.0120957 and has moved by ≈ 1.20957e−5; the
// other mirrors it bit for bit.
TEST(Pass, PairAtPointThreeAfterOnePass)
{
  for (const StepKernel kernel : Kernels) {
    State s = EmptyState();
    UsualLaw(s);
    s.dt = 0.001L;
    Place(s, 1, 0, 0, 0);
    Place(s, 3, 0.3L, 0, 0);
    RunPass(s, Switches(false, false, false), 0, kernel);
    EXPECT_NEAR(static_cast<double>(s.UX[1]), 0.0120957, 1e-7);
    EXPECT_NEAR(static_cast<double>(s.X[1]), 1.20957e-5, 1e-10);
    EXPECT_SAME_BITS(s.UX[3], -s.UX[1]);
    EXPECT_NEAR(static_cast<double>(s.X[3]), 0.3 - 1.20957e-5, 1e-10);
    EXPECT_SAME_BITS(s.DisplayX[1], s.X[1]);
    EXPECT_SAME_BITS(s.UY[1], 0.0L);
    EXPECT_EQ(s.passCount, 1);
  }
}

// From rest at the origin a step gives u = F·dt and x = u·dt. Doubling dt is
// exact in binary, so whatever F is, the velocity doubles and the distance
// quadruples bit for bit.
TEST(Pass, DoublingTheTimeStepDoublesTheVelocityAndQuadruplesTheDistance)
{
  for (const StepKernel kernel : Kernels) {
    for (const Extended dt : {0.001L, 0.0003L}) {
      SCOPED_TRACE(static_cast<double>(dt));
      State single = EmptyState();
      UsualLaw(single);
      Place(single, 1, 0, 0, 0);
      Place(single, 3, 0.2L, 0.2L, -0.1L);  // 0.3 away, as in the pair above
      State twice = single;
      single.dt = dt;
      twice.dt = 2 * dt;
      RunPass(single, Switches(false, false, false), 0, kernel);
      RunPass(twice, Switches(false, false, false), 0, kernel);
      EXPECT_GT(single.UX[1], 0);  // pulled towards slot 3
      EXPECT_GT(single.UY[1], 0);
      EXPECT_LT(single.UZ[1], 0);
      EXPECT_SAME_BITS(twice.UX[1], 2 * single.UX[1]);
      EXPECT_SAME_BITS(twice.UY[1], 2 * single.UY[1]);
      EXPECT_SAME_BITS(twice.UZ[1], 2 * single.UZ[1]);
      EXPECT_SAME_BITS(twice.X[1], 4 * single.X[1]);
      EXPECT_SAME_BITS(twice.Y[1], 4 * single.Y[1]);
      EXPECT_SAME_BITS(twice.Z[1], 4 * single.Z[1]);
    }
  }
}

// The moved range ends at 56 (52 with Construction); a gravon above it does
// not move but still pulls.
TEST(Pass, MovedRangeBoundaries)
{
  struct Case {
    bool construction;
    int moved, fixed;
  };
  const Case cases[] = {{false, 56, 57}, {true, 52, 53}};
  for (const StepKernel kernel : Kernels) {
    for (const Case& c : cases) {
      State s = EmptyState();
      UsualLaw(s);
      s.dt = 0.001L;
      Place(s, c.moved, 0, 0, 0);
      Place(s, c.fixed, 0.3L, 0, 0);
      s.DisplayX[c.fixed] = 99;  // a run never writes the display point of a fixed slot
      EXPECT_EQ(MovedSlots(s, c.construction), c.moved);
      RunPass(s, Switches(c.construction, true, true), 0, kernel);
      EXPECT_GT(s.X[c.moved], 0) << c.moved;
      EXPECT_SAME_BITS(s.X[c.fixed], 0.3L);
      EXPECT_SAME_BITS(s.XNew[c.fixed], 0.3L);
      EXPECT_SAME_BITS(s.UX[c.fixed], 0.0L);
      EXPECT_SAME_BITS(s.UXNew[c.fixed], 0.0L);
      EXPECT_SAME_BITS(s.DisplayX[c.fixed], 99.0L);
    }
  }
}

// Without forces, dt = 1/2 and factor 3/4, everything below is exact:
// velocity first, then the position from the new velocity, each from the
// working values; the committed ones wait for Commit.
TEST(Step, WorkedExampleAdvancesWorkingValuesAndCommitCopiesThem)
{
  struct Case {
    std::optional<Extended> factor;
    Extended u[3], x[3];  // of slot 1 after the step
  };
  const Case cases[] = {
      // u = (2, −1, 3); x = (1, −3, 0) + u/2
      {std::nullopt, {2, -1, 3}, {2, -3.5L, 1.5L}},
      // u = 3/4 · (2, −1, 3); x = (1, −3, 0) + u/2
      {0.75L, {1.5L, -0.75L, 2.25L}, {1.75L, -3.375L, 1.125L}},
  };
  for (const StepKernel kernel : Kernels) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.factor ? "factor 3/4" : "no factor");
      State s = WithoutForces();
      s.dt = 0.5L;
      Place(s, 1, 1, -3, 0, 2, -1, 3);
      s.X[1] = 7;  // committed values that differ from the working ones
      s.UY[1] = 9;
      s.XNew[2] = 6;  // an absent slot's stray working values
      s.UXNew[2] = 1;
      Place(s, 3, 0.25L, 0, 0, 0, 0, -4);  // a second moving gravon
      Place(s, 5, 2, 2, 2, 1, 1, 1);       // present, above the moved range
      const State before = s;

      Step(s, 3, c.factor, false, kernel);
      State expected = before;  // nothing committed yet
      expected.UXNew[1] = c.u[0];
      expected.UYNew[1] = c.u[1];
      expected.UZNew[1] = c.u[2];
      expected.XNew[1] = c.x[0];
      expected.YNew[1] = c.x[1];
      expected.ZNew[1] = c.x[2];
      expected.UZNew[3] = c.factor ? -3 : -4;
      expected.ZNew[3] = c.factor ? -1.5L : -2;
      EXPECT_EQ(FirstDifference(s, expected), "");

      Commit(s, 3);
      for (const int i : {1, 3}) {
        expected.X[i] = expected.DisplayX[i] = expected.XNew[i];
        expected.Y[i] = expected.DisplayY[i] = expected.YNew[i];
        expected.Z[i] = expected.DisplayZ[i] = expected.ZNew[i];
        expected.UX[i] = expected.UXNew[i];
        expected.UY[i] = expected.UYNew[i];
        expected.UZ[i] = expected.UZNew[i];
      }
      EXPECT_EQ(FirstDifference(s, expected), "");
    }
  }
}

// The forces come from the committed positions: stray working positions of
// the partner and a stray committed velocity of the moved slot change nothing
// of its step.
TEST(Step, ForcesComeFromTheCommittedPositions)
{
  for (const StepKernel kernel : Kernels) {
    State clean = EmptyState();
    UsualLaw(clean);
    clean.dt = 0.001L;
    Place(clean, 1, 0, 0, 0);
    Place(clean, 3, 0.3L, 0, 0);
    State stray = clean;
    stray.XNew[3] = 0.75L;
    stray.YNew[3] = -2;
    stray.UX[1] = 5;
    Step(clean, 1, std::nullopt, false, kernel);
    Step(stray, 1, std::nullopt, false, kernel);
    EXPECT_GT(clean.UXNew[1], 0);
    stray.XNew[3] = clean.XNew[3];
    stray.YNew[3] = clean.YNew[3];
    stray.UX[1] = clean.UX[1];
    EXPECT_EQ(FirstDifference(stray, clean), "");
  }
}

TEST(Step, OneGravonWithZeroRangeRaisesNothing)
{
  for (const StepKernel kernel : Kernels) {
    State s = EmptyState();
    s.A3 = 1;
    s.B3 = 0;
    s.C3 = -1;
    s.dt = 0.01L;
    Place(s, 4, 1, 1, 1, 0.5L, 0, 0);
    EXPECT_NO_THROW(RunPass(s, Switches(false, true, true), 0, kernel));
    EXPECT_GT(s.X[4], 1);
  }
}

// Slots 2 and 5 share a place, so the force on slot 2 fails. Slot 1 before it
// has advanced exactly as a step of slot 1 alone advances it; 2 and 5 have
// not; nothing is committed and the counter keeps the last completed pass.
TEST(Step, FailureLeavesAdvancedSlotsAndCommitsNothing)
{
  for (const StepKernel kernel : Kernels) {
    State s = EmptyState();
    UsualLaw(s);
    s.dt = 0.001L;
    Place(s, 1, 0, 0, 0, 0.25L, 0, 0);
    Place(s, 2, 0.4L, 0.1L, 0);
    Place(s, 5, 0.4L, 0.1L, 0);  // on top of slot 2
    s.passCount = 12;
    State expected = s;
    Step(expected, 1, std::nullopt, false, StepKernel::Literal);
    EXPECT_FALSE(SameBits(expected.XNew[1], s.XNew[1]));  // slot 1 does move
    EXPECT_THROW_MSG(RunPass(s, Switches(false, false, false), 12, kernel), FloatError,
                     "Floating point division by zero");
    EXPECT_EQ(FirstDifference(s, expected), "");
  }
}

// The same without forces, worked out by hand: slot 1 moves by u·dt.
TEST(Step, FailureAfterAWorkedExample)
{
  for (const StepKernel kernel : Kernels) {
    State s = WithoutForces();
    s.dt = 0.5L;
    Place(s, 1, 0, 0, 0, 0.25L, -0.5L, 0);
    Place(s, 2, 0.4L, 0.1L, 0);
    Place(s, 5, 0.4L, 0.1L, 0);
    State expected = s;
    expected.XNew[1] = 0.125L;
    expected.YNew[1] = -0.25L;
    EXPECT_THROW_MSG(RunPass(s, Switches(false, false, false), 0, kernel), FloatError,
                     "Floating point division by zero");
    EXPECT_EQ(FirstDifference(s, expected), "");
  }
}

// The failure can come between the components of one slot, or in the update
// itself; the assignment that fails is not made, the ones before it are.
TEST(Step, FailureWithinASlot)
{
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended big = std::numeric_limits<Extended>::max();
  for (const StepKernel kernel : Kernels) {
    {
      // A3 infinite: the x term is infinite, the y term is 0 · ∞.
      State s = EmptyState();
      UsualLaw(s);
      s.A3 = inf;
      s.dt = 0.001L;
      Place(s, 1, 0, 0, 0);
      Place(s, 2, 0.5L, 0, 0);
      EXPECT_THROW_MSG(Step(s, 56, std::nullopt, false, kernel), FloatError,
                       "Invalid floating point operation");
      EXPECT_EQ(s.UXNew[1], -inf);
      EXPECT_EQ(s.XNew[1], -inf);
      EXPECT_SAME_BITS(s.UYNew[1], 0.0L);
      EXPECT_SAME_BITS(s.X[1], 0.0L);
    }
    {
      // dt too large: the velocity of the first slot overflows.
      State s = EmptyState();
      UsualLaw(s);
      s.dt = big;
      Place(s, 1, 0, 0, 0, 0.5L, 0, 0);
      Place(s, 2, 0.3L, 0, 0);
      EXPECT_THROW_MSG(Step(s, 56, std::nullopt, false, kernel), FloatError, "Floating point overflow");
      EXPECT_SAME_BITS(s.UXNew[1], 0.5L);
      EXPECT_SAME_BITS(s.XNew[1], 0.0L);
    }
    {
      // A lone gravon at M/2 with velocity M, M = 2^16383 (the largest finite
      // value is just under 2M), dt = 1. The cooled step gives u = 0.99·M and
      // x = (0.5 + 0.99)·M, both exact (0.99's last two bits are 0), and
      // commits; the plain step keeps u and overflows x = (0.5 + 2·0.99)·M:
      // the velocity is assigned, the position is not.
      const Extended m = std::ldexp(1.0L, 16383);
      State s = EmptyState();
      UsualLaw(s);
      s.dt = 1;
      Place(s, 1, m / 2, 0, 0, m, 0, 0);
      EXPECT_THROW_MSG(RunPass(s, Switches(false, true, false), 0, kernel), FloatError,
                       "Floating point overflow");
      const Extended u1 = std::ldexp(Cooling, 16383);
      const Extended x1 = std::ldexp(0xBEB851EB851EB852p-63L, 16383);  // 0.5 + 0.99
      EXPECT_SAME_BITS(s.X[1], x1);
      EXPECT_SAME_BITS(s.UX[1], u1);
      EXPECT_SAME_BITS(s.UXNew[1], u1);
      EXPECT_SAME_BITS(s.XNew[1], x1);
      EXPECT_EQ(s.passCount, 0);
    }
  }
}

TEST(ZeroVelocities, ClearsEverySlotPresentOrNot)
{
  State s = EmptyState();
  Place(s, 1, 1, 2, 3, 4, 5, 6);
  s.UX[60] = 7;
  s.UZNew[33] = -8;
  s.XNew[33] = 9;
  ZeroVelocities(s);
  for (int i = 1; i <= MaxSlots; ++i) {
    for (const Extended v : {s.UX[i], s.UY[i], s.UZ[i], s.UXNew[i], s.UYNew[i], s.UZNew[i]})
      EXPECT_SAME_BITS(v, 0.0L);
  }
  EXPECT_SAME_BITS(s.X[1], 1.0L);
  EXPECT_SAME_BITS(s.XNew[33], 9.0L);
}

}  // namespace
}  // namespace korvaline
