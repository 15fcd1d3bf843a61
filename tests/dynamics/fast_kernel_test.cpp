// The fast kernel against the literal force law: same bits, same errors, same
// state left behind, over random configurations that reach every term.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/Errors.h"
#include "core/dynamics/FastForces.h"
#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/Stepping.h"
#include "dynamics/DynamicsTestSupport.h"

namespace korvaline {
namespace {

using test::ConfigurationMaker;
using test::FirstDifference;

struct Outcome {
  State state;
  std::string error;  // empty: every pass completed
};

Outcome RunPasses(State s, const PassSwitches& sw, int passes, StepKernel kernel)
{
  Outcome out;
  std::int32_t counter = s.StepCount;
  try {
    for (int p = 0; p < passes; ++p) counter = RunPass(s, sw, counter, kernel);
  } catch (const FloatError& e) {
    out.error = e.what();
  }
  out.state = s;
  return out;
}

const StepKernel FastKernels[] = {StepKernel::FastOneThread, StepKernel::FastTwoThreads, StepKernel::Fast};

const char* NameOf(StepKernel k)
{
  switch (k) {
    case StepKernel::Literal:
      return "literal";
    case StepKernel::Fast:
      return "fast";
    case StepKernel::FastOneThread:
      return "fast, one thread";
    case StepKernel::FastTwoThreads:
      return "fast, two threads";
  }
  return "?";
}

// Runs `passes` passes with every kernel and expects the fast ones to end
// exactly where the literal one does. Returns the literal outcome.
Outcome ExpectSameAsLiteral(const State& start, const PassSwitches& sw, int passes, const std::string& what)
{
  const Outcome literal = RunPasses(start, sw, passes, StepKernel::Literal);
  for (const StepKernel k : FastKernels) {
    const Outcome fast = RunPasses(start, sw, passes, k);
    EXPECT_EQ(fast.error, literal.error) << what << " (" << NameOf(k) << ")";
    EXPECT_EQ(FirstDifference(fast.state, literal.state), "") << what << " (" << NameOf(k) << ")";
  }
  return literal;
}

PassSwitches SwitchesOf(int variant)
{
  PassSwitches sw;
  sw.Construction = variant & 1;
  sw.Cool = variant & 2;
  sw.Warm = variant & 4;
  sw.Taoscope = variant & 8;
  return sw;
}

std::string Describe(std::uint64_t seed, int gravons, int variant)
{
  return "seed " + std::to_string(seed) + ", " + std::to_string(gravons) + " gravons, variant " +
         std::to_string(variant);
}

// The kernel itself, without the fallback: on ordinary configurations it
// must succeed and give the literal forces.
TEST(FastKernel, GivesTheLiteralForcesWithoutFallingBack)
{
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    ConfigurationMaker maker(seed);
    const int gravons = maker.Pick(2, 20);
    const State s = maker.Make(gravons);
    const bool tao = seed % 2 == 0;
    const int n = seed % 3 == 0 ? 52 : 56;
    for (const KernelThreads threads : {KernelThreads::One, KernelThreads::Two}) {
      SlotForces f;
      ASSERT_TRUE(ComputeFastForces(s, n, tao, threads, f)) << "seed " << seed;
      for (int i = 1; i <= n; ++i) {
        if (!s.isPresent(i)) continue;
        EXPECT_SAME_BITS(f.X[i], ForceX(s, i, tao)) << "seed " << seed << " slot " << i;
        EXPECT_SAME_BITS(f.Y[i], ForceY(s, i, tao)) << "seed " << seed << " slot " << i;
        EXPECT_SAME_BITS(f.Z[i], ForceZ(s, i, tao)) << "seed " << seed << " slot " << i;
      }
    }
  }
}

// Without a pair nothing of the law is evaluated: a lone gravon with B3 = 0
// must not send the step to the literal law.
TEST(FastKernel, LoneGravonNeedsNoParameters)
{
  State s = test::EmptyState();
  s.B3 = 0;
  s.C3 = -1;
  test::Place(s, 9, 1, 2, 3);
  test::Place(s, 58, 1, 2, 3);  // fixed, and fixed slots do not pair with each other
  test::Place(s, 59, 1, 2, 3);
  SlotForces f;
  EXPECT_TRUE(ComputeFastForces(s, 8, false, KernelThreads::One, f));
  EXPECT_FALSE(ComputeFastForces(s, 56, false, KernelThreads::One, f));
}

// The kernel skips the short-range term from r = 0.2 to 1e4 and a range term
// from y = 1.6 to 1e30 when 1e−30 <= p <= 1e30, where it proves them zero.
// Both sides of each bound must give the literal bits without a redo.
TEST(FastKernel, VanishingTermBoundsFromBothSides)
{
  struct Case {
    const char* what;
    Extended r;  // distance of the pair
    Extended ranges[3];
  };
  const Extended usual[3] = {0.3L, 0.671L, 1.2L};
  const Extended up = 1 + 1e-12L, down = 1 - 1e-12L;
  const Extended yEdge = 1.6L * 1.2L / 1.029L;  // y = 1.6 for D3 = 1.2
  const Case cases[] = {
      {"short range computed", 0.15L, {usual[0], usual[1], usual[2]}},
      {"r just below 0.2", 0.2L * down, {usual[0], usual[1], usual[2]}},
      {"r = 0.2", 0.2L, {usual[0], usual[1], usual[2]}},
      {"r just above 0.2", 0.2L * up, {usual[0], usual[1], usual[2]}},
      {"r just below 1e4", 1e4L * down, {usual[0], usual[1], usual[2]}},
      {"r just above 1e4", 1e4L * up, {usual[0], usual[1], usual[2]}},
      {"y just below 1.6", yEdge * down, {usual[0], usual[1], usual[2]}},
      {"y just above 1.6", yEdge * up, {usual[0], usual[1], usual[2]}},
      {"y just below 1e30", 1e30L / 1.029L * down, {1, 1, 1}},
      {"y just above 1e30", 1e30L / 1.029L * up, {1, 1, 1}},
      {"p just below 1e-30", 1e-29L, {1e-30L * down, usual[1], usual[2]}},
      {"p just above 1e-30", 1e-29L, {1e-30L * up, usual[1], usual[2]}},
      {"p just below 1e30", 2e30L, {1e30L * down, 1e30L, 1e30L * up}},
      {"p a little larger", 2e30L, {1.01e30L, 1.01e30L, 1.01e30L}},
  };
  for (const Case& c : cases) {
    for (const bool tao : {false, true}) {
      for (const int other : {2, 3}) {
        State s = test::EmptyState();
        s.A3 = -1.3L;
        s.B3 = c.ranges[0];
        s.C3 = c.ranges[1];
        s.D3 = c.ranges[2];
        // Off the axes, so that every component carries the pair term, and
        // near the origin for tiny distances, where 0.5 + r would be 0.5.
        const Extended base = c.r < 1 ? c.r : 1;
        test::Place(s, 1, 0.5L * base, -0.25L * base, base);
        test::Place(s, other, 0.5L * base + c.r * 0.6L, -0.25L * base + c.r * 0.48L, base - c.r * 0.64L);
        SlotForces f;
        ASSERT_TRUE(ComputeFastForces(s, 56, tao, KernelThreads::One, f)) << c.what;
        for (const int i : {1, other}) {
          EXPECT_SAME_BITS(f.X[i], ForceX(s, i, tao)) << c.what << " slot " << i << " tao " << tao;
          EXPECT_SAME_BITS(f.Y[i], ForceY(s, i, tao)) << c.what << " slot " << i << " tao " << tao;
          EXPECT_SAME_BITS(f.Z[i], ForceZ(s, i, tao)) << c.what << " slot " << i << " tao " << tao;
        }
      }
    }
  }
}

// Every variant (Construction, Cool, Warm, mode) over configurations of 2 to
// 24 gravons, two passes each.
TEST(FastKernel, MatchesTheLiteralLawInEveryVariant)
{
  ConfigurationMaker maker(0x6b6f7276u);
  const int sizes[] = {2, 3, 4, 6, 9, 14, 24};
  int errors = 0;
  for (int variant = 0; variant < 16; ++variant) {
    for (const int gravons : sizes) {
      const std::uint64_t seed = maker.rng()();
      ConfigurationMaker one(seed);
      const State s = one.Make(gravons);
      const Outcome lit = ExpectSameAsLiteral(s, SwitchesOf(variant), 2, Describe(seed, gravons, variant));
      errors += !lit.error.empty();
    }
  }
  // The configurations must mostly run: a kernel that always fell back to
  // the literal step would pass the comparisons above without being tested.
  EXPECT_LT(errors, 10);
}

// Full houses: every slot present, so 53..60 or 57..60 are fixed gravons that
// still pull; and a few random sizes up to 60.
TEST(FastKernel, MatchesWithFixedSlotsAboveTheMovedRange)
{
  const std::uint64_t seeds[] = {11, 12, 13};
  for (const std::uint64_t seed : seeds) {
    ConfigurationMaker maker(seed);
    const int gravons = seed == 11 ? 60 : maker.Pick(30, 59);
    const State s = maker.Make(gravons);
    for (const int variant : {0, 1, 6, 15})
      ExpectSameAsLiteral(s, SwitchesOf(variant), 1, Describe(seed, gravons, variant));
  }
}

// A NaN runs through the literal law without raising anything; its sign and
// payload must come out as the literal law leaves them.
TEST(FastKernel, NaNCoordinatesAndParametersFollowTheLiteralLaw)
{
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  struct Case {
    const char* what;
    void (*apply)(State&, int slot);
  };
  const Case cases[] = {
      {"NaN x", [](State& s, int k) { s.X[k] = s.XNew[k] = std::numeric_limits<Extended>::quiet_NaN(); }},
      {"-NaN y", [](State& s, int k) { s.Y[k] = -std::numeric_limits<Extended>::quiet_NaN(); }},
      {"NaN velocity", [](State& s, int k) { s.UZNew[k] = std::numeric_limits<Extended>::quiet_NaN(); }},
      {"NaN A3", [](State& s, int) { s.A3 = std::numeric_limits<Extended>::quiet_NaN(); }},
      {"NaN C3", [](State& s, int) { s.C3 = -std::numeric_limits<Extended>::quiet_NaN(); }},
      {"NaN dt", [](State& s, int) { s.dt = std::numeric_limits<Extended>::quiet_NaN(); }},
  };
  (void)nan;
  for (const Case& c : cases) {
    for (const std::uint64_t seed : {21u, 22u}) {
      ConfigurationMaker maker(seed);
      State s = maker.Make(7);
      int slot = 1;
      while (!s.isPresent(slot)) ++slot;
      c.apply(s, slot);
      for (const int variant : {0, 8, 10}) {
        const Outcome lit = ExpectSameAsLiteral(s, SwitchesOf(variant), 1,
                                                std::string(c.what) + " " + Describe(seed, 7, variant));
        EXPECT_EQ(lit.error, "") << c.what;
      }
    }
  }
}

// The error cases: the message and the state left behind (working values of
// the slots already advanced, nothing committed, StepCount of the last
// completed pass) are the literal ones.
TEST(FastKernel, ErrorsLeaveTheLiteralState)
{
  struct Case {
    const char* what;
    void (*apply)(State&, int a, int b);
    const char* message;
    bool firstPair = false;  // apply to the first pair evaluated, not to late slots
  };
  const Case cases[] = {
      {"two gravons on one spot",
       [](State& s, int a, int b) {
         s.X[b] = s.X[a];
         s.Y[b] = s.Y[a];
         s.Z[b] = s.Z[a];
       },
       "Floating point division by zero"},
      {"B3 = 0", [](State& s, int, int) { s.B3 = 0; }, "Floating point division by zero"},
      {"D3 = -0", [](State& s, int, int) { s.D3 = -0.0L; }, "Floating point division by zero"},
      {"C3 < 0", [](State& s, int, int) { s.C3 = -0.5L; }, "Invalid floating point operation"},
      // The first failure in the written order wins: the short-range term of
      // a coincident pair comes before the ranges, B3 before C3.
      {"same spot and B3 < 0",
       [](State& s, int a, int b) {
         s.X[b] = s.X[a];
         s.Y[b] = s.Y[a];
         s.Z[b] = s.Z[a];
         s.B3 = -1;
       },
       "Floating point division by zero", true},
      {"B3 < 0 and C3 = 0",
       [](State& s, int, int) {
         s.B3 = -1;
         s.C3 = 0;
       },
       "Invalid floating point operation"},
      {"B3 = 0 and C3 < 0",
       [](State& s, int, int) {
         s.B3 = 0;
         s.C3 = -1;
       },
       "Floating point division by zero"},
      {"infinite strength", [](State& s, int, int) { s.A3 = std::numeric_limits<Extended>::infinity(); },
       "Invalid floating point operation"},
      {"huge dt", [](State& s, int, int) { s.dt = std::numeric_limits<Extended>::max(); },
       "Floating point overflow"},
  };
  for (const Case& c : cases) {
    for (const std::uint64_t seed : {31u, 32u, 33u}) {
      ConfigurationMaker maker(seed);
      State s = maker.Make(8);
      s.StepCount = 41;
      s.A3 = 1;
      s.dt = 0.001L;
      int present[8], k = 0;
      for (int i = 1; i <= 56 && k < 8; ++i)
        if (s.isPresent(i)) present[k++] = i;
      ASSERT_GE(k, 3);
      // Late slots, so that earlier ones are advanced before the failure.
      if (c.firstPair)
        c.apply(s, present[0], present[1]);
      else
        c.apply(s, present[k - 2], present[k - 1]);
      for (const int variant : {0, 2, 14}) {
        const Outcome lit = ExpectSameAsLiteral(s, SwitchesOf(variant), 2,
                                                std::string(c.what) + " " + Describe(seed, 8, variant));
        EXPECT_EQ(lit.error, c.message) << c.what;
        EXPECT_EQ(lit.state.StepCount, 41) << c.what;
      }
    }
  }
}

}  // namespace
}  // namespace korvaline
