// The step, the commit, the pass of the run loop and the velocity reset.

#include "core/dynamics/Stepping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Errors.h"
#include "core/dynamics/ForceLaw.h"
#include "dynamics/DynamicsTestSupport.h"

namespace korvaline {
namespace {

using test::EmptyState;
using test::FirstDifference;
using test::Place;
using test::SameBits;
using test::UsualLaw;

constexpr StepKernel Kernels[] = {StepKernel::Literal, StepKernel::FastOneThread, StepKernel::FastTwoThreads};

PassSwitches Switches(bool construction, bool cool, bool warm, bool taoscope = false)
{
  PassSwitches sw;
  sw.Construction = construction;
  sw.Cool = cool;
  sw.Warm = warm;
  sw.Taoscope = taoscope;
  return sw;
}

TEST(Factors, AreComputedInTheWrittenForm)
{
  EXPECT_SAME_BITS(CoolFactor(true), 0.8L);
  EXPECT_SAME_BITS(CoolFactor(false), 1.0L);
  EXPECT_SAME_BITS(WarmFactor(true), 1.001L);
  EXPECT_SAME_BITS(WarmFactor(false), 1.0L);
  EXPECT_SAME_BITS(CoolingFactor(Switches(true, true, false)), 0.8L);
  EXPECT_SAME_BITS(CoolingFactor(Switches(false, true, false)), 0.8L + 0.19L);
  EXPECT_SAME_BITS(WarmingFactor(Switches(true, false, true)), 1.001L);
  EXPECT_SAME_BITS(WarmingFactor(Switches(false, false, true)), (1.001L - 0.001L) + 0.005L);
  // Double constants would be a different number.
  EXPECT_FALSE(SameBits(CoolingFactor(Switches(false, true, false)), static_cast<Extended>(0.99)));
}

// A lone gravon feels no force; with dt = 0 a pass only scales its velocity
// by the factors of the steps it makes, in order.
TEST(Pass, VariantsScaleTheVelocityStepByStep)
{
  struct Case {
    bool construction, cool, warm;
    Extended velocity;
  };
  const Extended u = 0.75L;
  const Case cases[] = {
      {false, false, false, u},
      {false, true, false, (0.8L + 0.19L) * u},
      {false, false, true, ((1.001L - 0.001L) + 0.005L) * u},
      {false, true, true, ((1.001L - 0.001L) + 0.005L) * ((0.8L + 0.19L) * u)},
      {true, true, false, 0.8L * u},
      {true, false, true, 1.001L * u},
      {true, true, true, 1.001L * (0.8L * u)},
  };
  for (const StepKernel kernel : Kernels) {
    for (const Case& c : cases) {
      State s = EmptyState();
      UsualLaw(s);
      s.dt = 0;
      Place(s, 10, 1, 2, 3, u, -u, 0);
      s.StepCount = 7;
      EXPECT_EQ(RunPass(s, Switches(c.construction, c.cool, c.warm), 7, kernel), 8);
      EXPECT_EQ(s.StepCount, 8);
      EXPECT_SAME_BITS(s.UX[10], c.velocity);
      EXPECT_SAME_BITS(s.UXNew[10], c.velocity);
      EXPECT_SAME_BITS(s.UY[10], -c.velocity);
      EXPECT_SAME_BITS(s.UZ[10], 0.0L);
      EXPECT_SAME_BITS(s.X[10], 1.0L);
      EXPECT_SAME_BITS(s.DispZ[10], 3.0L);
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
    expected.StepCount = 3;
    EXPECT_EQ(FirstDifference(s, expected), "");
  }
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
    EXPECT_SAME_BITS(s.DispX[1], s.X[1]);
    EXPECT_SAME_BITS(s.UY[1], 0.0L);
    EXPECT_EQ(s.StepCount, 1);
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
      s.DispX[c.fixed] = 99;  // a run never writes the display point of a fixed slot
      EXPECT_EQ(MovedSlots(s, c.construction), c.moved);
      RunPass(s, Switches(c.construction, true, true), 0, kernel);
      EXPECT_GT(s.X[c.moved], 0) << c.moved;
      EXPECT_SAME_BITS(s.X[c.fixed], 0.3L);
      EXPECT_SAME_BITS(s.XNew[c.fixed], 0.3L);
      EXPECT_SAME_BITS(s.UX[c.fixed], 0.0L);
      EXPECT_SAME_BITS(s.UXNew[c.fixed], 0.0L);
      EXPECT_SAME_BITS(s.DispX[c.fixed], 99.0L);
    }
  }
}

// A step advances the working values from themselves, not from the
// committed ones, and the forces see only committed positions.
TEST(Step, AdvancesWorkingValuesAndCommitCopiesThem)
{
  for (const StepKernel kernel : Kernels) {
    State s = EmptyState();
    UsualLaw(s);
    s.dt = 0.01L;
    Place(s, 1, 0, 0, 0);
    Place(s, 2, 0.5L, 0.1L, 0);
    s.UXNew[1] = 2;    // differs from UX[1] = 0
    s.XNew[2] = 0.7L;  // differs from X[2] = 0.5
    const Extended f1 = ForceX(s, 1, false);
    const Extended f2 = ForceX(s, 2, false);
    Step(s, 56, std::nullopt, false, kernel);
    EXPECT_SAME_BITS(s.UXNew[1], 2 + f1 * 0.01L);
    EXPECT_SAME_BITS(s.XNew[1], 0 + s.UXNew[1] * 0.01L);
    EXPECT_SAME_BITS(s.XNew[2], 0.7L + (0 + f2 * 0.01L) * 0.01L);
    EXPECT_SAME_BITS(s.X[1], 0.0L);  // not committed yet
    Commit(s, 56);
    EXPECT_SAME_BITS(s.X[2], s.XNew[2]);
    EXPECT_SAME_BITS(s.UX[1], s.UXNew[1]);
    EXPECT_SAME_BITS(s.DispX[2], s.XNew[2]);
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

// The state after a failed step, written out by hand.
TEST(Step, FailureLeavesAdvancedSlotsAndCommitsNothing)
{
  for (const StepKernel kernel : Kernels) {
    State s = EmptyState();
    UsualLaw(s);
    s.dt = 0.001L;
    Place(s, 1, 0, 0, 0, 0.25L, 0, 0);
    Place(s, 2, 0.4L, 0.1L, 0);
    Place(s, 5, 0.4L, 0.1L, 0);  // on top of slot 2
    s.StepCount = 12;
    const State before = s;
    const Extended f[3] = {ForceX(s, 1, false), ForceY(s, 1, false), ForceZ(s, 1, false)};
    EXPECT_THROW_MSG(RunPass(s, Switches(false, false, false), 12, kernel), FloatError,
                     "Floating point division by zero");

    State expected = before;  // slot 1 advanced, 2 and 5 not, nothing committed
    expected.UXNew[1] = 0.25L + f[0] * 0.001L;
    expected.XNew[1] = 0 + expected.UXNew[1] * 0.001L;
    expected.UYNew[1] = 0 + f[1] * 0.001L;
    expected.YNew[1] = 0 + expected.UYNew[1] * 0.001L;
    expected.UZNew[1] = 0 + f[2] * 0.001L;
    expected.ZNew[1] = 0 + expected.UZNew[1] * 0.001L;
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
      // The cooled step commits; the plain one then overflows the position:
      // the velocity is assigned, the position is not.
      State s = EmptyState();
      UsualLaw(s);
      s.dt = 1;
      Place(s, 1, 0.9L * big, 0, 0, 0.06L * big, 0, 0);
      EXPECT_THROW_MSG(RunPass(s, Switches(false, true, false), 0, kernel), FloatError,
                       "Floating point overflow");
      const Extended u1 = (0.8L + 0.19L) * (0.06L * big) + 0;
      const Extended x1 = 0.9L * big + u1;
      EXPECT_SAME_BITS(s.X[1], x1);
      EXPECT_SAME_BITS(s.UX[1], u1);
      EXPECT_SAME_BITS(s.UXNew[1], u1);
      EXPECT_SAME_BITS(s.XNew[1], x1);
      EXPECT_EQ(s.StepCount, 0);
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
