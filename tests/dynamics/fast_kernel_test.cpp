// The fast kernel against the literal force law: same bits, same errors, same
// state left behind, over random configurations that reach every term.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/dynamics/FastForces.h"
#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/Stepping.h"
#include "core/dynamics/X87.h"
#include "dynamics/DynamicsTestSupport.h"

namespace korvaline {
namespace {

using test::ConfigurationMaker;
using test::FirstDifference;
using test::SameBits;

struct Outcome {
  State state;
  std::string error;  // empty: every pass completed
};

Outcome RunPasses(State s, const PassSwitches& sw, int passes, StepKernel kernel)
{
  Outcome out;
  std::int32_t counter = s.passCount;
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
// the slots already advanced, nothing committed, passCount of the last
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
      s.passCount = 41;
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
        EXPECT_EQ(lit.state.passCount, 41) << c.what;
      }
    }
  }
}

// Dense configurations: up to 60 gravons in a small cube, pairs down to 0.05
// apart (where the short-range term counts), the start-up law or random
// ranges, strengths of either sign and zero (−0 included).
State DenseState(std::uint64_t seed, int gravons, Extended side, Extended minApart, bool randomRanges)
{
  ConfigurationMaker maker(seed);
  State s = test::EmptyState();
  test::UsualLaw(s);
  Extended* const unused[] = {&s.A1, &s.B1, &s.A2, &s.B2, &s.C2, &s.D2};
  for (Extended* v : unused) *v = maker.Uniform(-2, 3);
  if (randomRanges) {
    s.B3 = maker.Uniform(0.1L, 2);
    s.C3 = maker.Uniform(0.1L, 2);
    s.D3 = maker.Uniform(0.1L, 2);
  }
  const Extended strengths[] = {1, -2.5L, 0, -0.0L, maker.Uniform(-3, 3)};
  s.A3 = strengths[maker.Pick(0, 4)];
  s.dt = 0.001L;
  for (int i = 1; i <= gravons; ++i) {
    for (;;) {
      const Extended x = maker.Uniform(-side / 2, side / 2), y = maker.Uniform(-side / 2, side / 2),
                     z = maker.Uniform(-side / 2, side / 2);
      bool clear = true;
      for (int j = 1; j < i && clear; ++j) {
        const Extended dx = x - s.X[j], dy = y - s.Y[j], dz = z - s.Z[j];
        clear = dx * dx + dy * dy + dz * dz >= minApart * minApart;
      }
      if (!clear) continue;
      const Extended u = maker.Chance(0.3) ? -0.0L : maker.Uniform(-0.2L, 0.2L);
      test::Place(s, i, x, y, z, u, -u, 0);
      break;
    }
  }
  return s;
}

TEST(FastKernel, DenseConfigurationsInEveryVariant)
{
  struct Case {
    std::uint64_t seed;
    int gravons;
    Extended side, minApart;
    bool randomRanges;
  };
  const Case cases[] = {
      {101, 60, 1.5L, 0.2L, false},  // the benchmark's kind of state
      {102, 60, 1.5L, 0.05L, false},
      {103, 40, 1.0L, 0.05L, true},
      {104, 24, 0.6L, 0.05L, true},
  };
  int errors = 0, runs = 0;
  for (const Case& c : cases) {
    const State s = DenseState(c.seed, c.gravons, c.side, c.minApart, c.randomRanges);
    for (const int variant : {0, 1, 6, 8, 11, 15}) {
      const Outcome lit =
          ExpectSameAsLiteral(s, SwitchesOf(variant), 1, Describe(c.seed, c.gravons, variant));
      errors += !lit.error.empty();
      ++runs;
    }
    SlotForces f;
    EXPECT_TRUE(ComputeFastForces(s, 56, false, KernelThreads::One, f)) << "seed " << c.seed;
  }
  EXPECT_LT(errors, runs / 2);
}

// Strengths and ranges at and beyond the edges of what the kernel's usual
// path takes: A3 <= 0, ranges outside [1e−30, 1e30], positions that no pair
// of doubles holds (the kernel then keeps 80-bit values throughout).
TEST(FastKernel, ParametersAndPositionsBeyondTheUsualPath)
{
  struct Case {
    const char* what;
    void (*apply)(State&);
  };
  const Case cases[] = {
      {"A3 = -0", [](State& s) { s.A3 = -0.0L; }},
      {"A3 < 0", [](State& s) { s.A3 = -1.75L; }},
      {"B3 tiny", [](State& s) { s.B3 = 1e-31L; }},
      {"D3 huge", [](State& s) { s.D3 = 1e31L; }},
      {"C3 = 1e-30", [](State& s) { s.C3 = 1e-30L; }},
      {"A3 beyond the doubles", [](State& s) { s.A3 = 1e-4000L; }},
      {"a gravon beyond the doubles", [](State& s) { test::Place(s, 7, 1e400L, 0, 0); }},
      {"two gravons 1e-4000 apart",
       [](State& s) {
         test::Place(s, 8, 0.25L, 0.5L, 0);
         test::Place(s, 9, 0.25L + 1e-4000L, 0.5L, 0);
       }},
      {"a tiny coordinate", [](State& s) { test::Place(s, 10, 1e-320L, -0.0L, 0.3L); }},
  };
  for (const Case& c : cases) {
    for (const std::uint64_t seed : {41u, 42u}) {
      State s = DenseState(seed, 14, 1.2L, 0.05L, false);
      c.apply(s);
      for (const int variant : {0, 9}) {
        const PassSwitches sw = SwitchesOf(variant);
        const std::string what = std::string(c.what) + " " + Describe(seed, 14, variant);
        const Outcome lit = ExpectSameAsLiteral(s, sw, 1, what);
        // Where the literal step succeeds, the kernel must not have needed it.
        SlotForces f;
        if (lit.error.empty()) {
          EXPECT_TRUE(
              ComputeFastForces(s, MovedSlots(s, sw.Construction), sw.Taoscope, KernelThreads::One, f))
              << what;
        }
      }
    }
  }
}

// The kernel decides from r alone whether a pair takes its usual path and
// which range terms vanish, from the least r that puts y = (1.029 / p) · r
// at 2^−20, 1.6 or beyond 1e30 and from r = 0.2 and 1e4. Pairs on the x
// axis have exactly the distance wanted (sqrt of x² rounded is |x|); each
// decision is met at its r and one unit in the last place to either side.
TEST(FastKernel, DecisionsFromTheDistanceAtTheirExactBounds)
{
  const auto least = [](Extended q, Extended target, bool strictly) {
    const auto reaches = [&](Extended r) { return strictly ? q * r > target : q * r >= target; };
    Extended r = target / q;
    while (reaches(std::nextafter(r, Extended{0}))) r = std::nextafter(r, Extended{0});
    while (!reaches(r)) r = std::nextafter(r, Extended{1e300L});
    return r;
  };
  const Extended ranges[3] = {0.3L, 0.671L, 1.2L};
  std::vector<Extended> bounds = {0.2L, 1e4L};
  for (const Extended p : ranges) {
    const Extended q = 1.029L / p;
    bounds.push_back(least(q, 1.6L, false));
    bounds.push_back(least(q, 0x1p-20L, false));
  }
  bounds.push_back(least(1.029L / 1e-27L, 1e30L, true));  // y > 1e30 within the usual r for p = 1e−27
  int checked = 0;
  for (const Extended bound : bounds) {
    for (const Extended r :
         {std::nextafter(bound, Extended{0}), bound, std::nextafter(bound, Extended{1e300L})}) {
      if (!SameBits(x87::Sqrt(r * r), r)) continue;
      for (const bool tao : {false, true}) {
        State s = test::EmptyState();
        test::UsualLaw(s);
        if (bound == bounds.back()) s.B3 = 1e-27L;
        s.A3 = -0.7L;
        test::Place(s, 1, 0, 0, 0);
        test::Place(s, 2, r, 0, 0);
        test::Place(s, 5, 0, 3, 0);  // a third gravon, so that every slot sums two terms
        SlotForces f;
        ASSERT_TRUE(ComputeFastForces(s, 56, tao, KernelThreads::One, f)) << static_cast<double>(r);
        for (const int i : {1, 2, 5}) {
          EXPECT_SAME_BITS(f.X[i], ForceX(s, i, tao)) << "r " << static_cast<double>(r) << " slot " << i;
          EXPECT_SAME_BITS(f.Y[i], ForceY(s, i, tao)) << "r " << static_cast<double>(r) << " slot " << i;
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 30);
}

// Just below y = 1.6 a range term is not zero but tiny (about 2^u with u
// down to −16445); where the other ranges vanish and the long-range term is
// tinier still (r near 0.5), it alone makes R. A kernel that skipped it
// below its bound would be caught here.
TEST(FastKernel, RangeTermsJustInsideTheirBound)
{
  int nonzero = 0;
  for (int step = 0; step <= 60; ++step) {
    const Extended y = 1.3L + step * (0.3L / 60);  // up to 1.6
    for (const Extended r : {0.42L, 0.5L, 0.61L}) {
      for (int second = 0; second < 3; ++second) {
        State s = test::EmptyState();
        s.A3 = 1;
        s.B3 = 1.029L * r / y;  // y for B3
        // The others vanish (y >= 2.8), or one more is just inside its bound
        // too, so that R is a sum of tiny terms from two ranges.
        s.C3 = second == 1 ? 1.029L * r / (y + 0.0031L) : 0.15L;
        s.D3 = second == 2 ? 1.029L * r / (1.6L - (y - 1.3L)) : 0.12L;
        test::Place(s, 1, 0, 0, 0);
        test::Place(s, 2, r, 0, 0);
        SlotForces f;
        ASSERT_TRUE(ComputeFastForces(s, 56, false, KernelThreads::One, f)) << static_cast<double>(y);
        const Extended literal = ForceX(s, 1, false);
        EXPECT_SAME_BITS(f.X[1], literal) << "y " << static_cast<double>(y) << " r " << static_cast<double>(r)
                                          << " second range " << second;
        nonzero += literal != 0;
      }
    }
  }
  EXPECT_GT(nonzero, 180);
}

// Terms far below the double range, from a pair whose R is of ordinary size
// (the long-range term alone, about 2^−184 at r = 5.6): a strength of
// 2^−900, or a coordinate difference of 2^−900, takes them below 2^−1074.
// Held as doubles they would read back as 0 or lose their last bits.
TEST(FastKernel, TermsBelowTheDoubleRangeKeepTheirBits)
{
  struct Case {
    const char* what;
    Extended A3, offset;  // offset: the second gravon's y
  };
  const Case cases[] = {
      {"strength 2^-900", 0x1p-900L, 0},
      {"strength -2^-900", -0x1p-900L, 0.25L},
      {"strength 2^-201", 0x1p-201L, 0},
      {"coordinate difference 2^-900", 1, 0x1p-900L},
      {"coordinate difference -2^-1000", 1, -0x1p-1000L},
      {"coordinate difference 2^-201", 1, 0x1p-201L},
  };
  for (const Case& c : cases) {
    for (int step = 0; step <= 20; ++step) {
      const Extended r = 5 + step * 0.05L;
      State s = test::EmptyState();
      s.A3 = c.A3;
      s.B3 = s.C3 = s.D3 = 0.1L;  // every range vanishes at these distances
      test::Place(s, 1, 0, 0, 0);
      test::Place(s, 2, r, c.offset, 0);
      test::Place(s, 3, -r, 0, 0.25L);  // so that a tiny y term is all of its sum
      SlotForces f;
      ASSERT_TRUE(ComputeFastForces(s, 56, false, KernelThreads::One, f)) << c.what;
      for (int i = 1; i <= 3; ++i) {
        EXPECT_SAME_BITS(f.X[i], ForceX(s, i, false))
            << c.what << " r " << static_cast<double>(r) << " slot " << i;
        EXPECT_SAME_BITS(f.Y[i], ForceY(s, i, false))
            << c.what << " r " << static_cast<double>(r) << " slot " << i;
        EXPECT_SAME_BITS(f.Z[i], ForceZ(s, i, false))
            << c.what << " r " << static_cast<double>(r) << " slot " << i;
      }
    }
  }
}

// Many pairs on two threads: the pairs and the sums are shared out, and the
// results must not depend on who computed what.
TEST(FastKernel, TwoThreadsOnFullConfigurations)
{
  for (const std::uint64_t seed : {51u, 52u, 53u}) {
    const State s = DenseState(seed, 60, 1.5L + seed % 3, 0.05L, seed == 52);
    const bool tao = seed % 2 == 1;
    SlotForces one, two;
    ASSERT_TRUE(ComputeFastForces(s, 56, tao, KernelThreads::One, one)) << seed;
    for (int repeat = 0; repeat < 5; ++repeat) {
      ASSERT_TRUE(ComputeFastForces(s, 56, tao, KernelThreads::Two, two)) << seed;
      for (int i = 1; i <= 56; ++i) {
        ASSERT_TRUE(SameBits(one.X[i], two.X[i]) && SameBits(one.Y[i], two.Y[i]) &&
                    SameBits(one.Z[i], two.Z[i]))
            << "seed " << seed << " slot " << i;
      }
    }
    for (const int i : {1, 17, 56})
      EXPECT_SAME_BITS(one.Z[i], ForceZ(s, i, tao)) << "seed " << seed << " slot " << i;
  }
}

// Where the two threads meet decides which thread begins and which ends
// each sum; every meeting point must give the one-thread bits: at a row's
// first or last pair, inside a column, with fixed slots (rows end before the
// last present slot) and without (the last slot has no row), on usual and on
// general pairs.
TEST(FastKernel, TwoThreadsAgreeWhereverTheyMeet)
{
  struct Case {
    std::uint64_t seed;
    int gravons, n;
    bool wide;  // a coordinate beyond the double range: every pair in the general form
  };
  const Case cases[] = {{61, 14, 60, false}, {62, 17, 52, false}, {63, 9, 56, false}, {64, 12, 60, true}};
  for (const Case& c : cases) {
    ConfigurationMaker maker(c.seed);
    State s = maker.Make(c.gravons);
    if (c.wide) s.X[s.isPresent(1) ? 1 : 2] = 0x1p-16000L;
    const bool tao = c.seed % 2 == 0;
    SlotForces one;
    const bool ok = ComputeFastForces(s, c.n, tao, KernelThreads::One, one);
    int pairs = 0;
    for (int a = 1; a <= std::min(c.n, MaxSlots); ++a)
      for (int b = a + 1; b <= MaxSlots; ++b) pairs += s.isPresent(a) && s.isPresent(b);
    ASSERT_GT(pairs, 20) << c.seed;
    for (int meet = 0; meet <= pairs + 1; ++meet) {
      SlotForces split;
      ASSERT_EQ(detail::ComputeFastForcesMeetingAt(s, c.n, tao, meet, split), ok) << c.seed << " at " << meet;
      if (!ok) continue;
      for (int i = 1; i <= c.n; ++i) {
        if (!s.isPresent(i)) continue;
        ASSERT_TRUE(SameBits(one.X[i], split.X[i]) && SameBits(one.Y[i], split.Y[i]) &&
                    SameBits(one.Z[i], split.Z[i]))
            << "seed " << c.seed << " meeting at " << meet << " slot " << i;
      }
    }
  }
}

}  // namespace
}  // namespace korvaline
