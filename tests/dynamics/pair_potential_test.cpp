// The pair potential U(r): its derivative is the force law's radial factor.

#include <gtest/gtest.h>
#include <math.h>  // powl, logl

#include <cfenv>
#include <cmath>
#include <limits>

#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/PairPotential.h"
#include "dynamics/DynamicsTestSupport.h"

namespace korvaline {
namespace {

const PotentialParameters Usual[] = {{-1, 0.3L, 0.671L, 1.2L}, {+1, 0.3L, 0.671L, 1.2L}};

// The radial factor R of the force law, term by term as the law writes it,
// with the C library's powl and logl.
Extended ReferenceR(Extended r, const PotentialParameters& p)
{
  const Extended m = p.modeSign;
  const Extended x1 = 9.45L * r;
  const Extended t1 = (-m) * 9.45L * powl(x1, 18) * (19 * logl(x1) + 1) * powl(x1, -powl(x1, 19));
  const Extended x2 = 0.09L * r;
  const Extended k = powl(10, -14) * 125 * 0.09L * 75;
  const Extended t2 = k * powl(x2, -2) * (1 - logl(x2)) * powl(x2, 75 * powl(x2, -1));
  Extended sum = t1 - t2;
  for (const Extended range : {p.B3, p.C3, p.D3}) {
    const Extended y = (1.029L / range) * r;
    const Extended a = powl(0.1029L / range, -1) * powl(r, -2) * (2.5L - powl(y, 20)) * (1 - logl(y));
    const Extended b = powl(y, 18) * (205.8L / range) * logl(y);
    const Extended e = (2.5L - powl(y, 20)) * powl((0.1029L / range) * r, -1);
    sum += -(a - b) * powl(y, e);
  }
  return sum;
}

// −dU/dr by a central difference.
Extended MinusSlope(Extended r, const PotentialParameters& p)
{
  const Extended h = 1e-7L * r;
  return -(PairPotential(r + h, p) - PairPotential(r - h, p)) / (2 * h);
}

TEST(PairPotential, NegativeSlopeIsTheRadialFactorOfTheForceLaw)
{
  // Inside the core (0.1), on and between the three shells, and where only
  // the long-range term is left (25, 40).
  for (const PotentialParameters& p : Usual) {
    for (const Extended r : {0.1L, 0.105L, 0.2L, 0.3L, 0.5L, 0.66L, 0.9L, 1.17L, 1.3L, 25.0L, 40.0L}) {
      const Extended expected = ReferenceR(r, p);
      ASSERT_TRUE(std::isfinite(expected)) << "r = " << static_cast<double>(r);
      EXPECT_NEAR(static_cast<double>(MinusSlope(r, p)), static_cast<double>(expected),
                  1e-6 * std::max(1.0, std::fabs(static_cast<double>(expected))))
          << "r = " << static_cast<double>(r) << ", mode " << p.modeSign;
    }
  }
}

TEST(PairPotential, ReferenceMatchesTheForceOfTwoGravons)
{
  // Ties the reference above to the program's force law: slots 1 and 3 lie
  // on the x axis, so ForceX on slot 1 is −c · A3 · R with c = m.
  for (const PotentialParameters& p : Usual) {
    for (const Extended r : {0.1L, 0.3L, 0.9L, 25.0L}) {
      State s = test::EmptyState();
      test::UsualLaw(s);
      test::Place(s, 1, 0, 0, 0);
      test::Place(s, 3, r, 0, 0);
      const bool taoscope = p.modeSign > 0;
      const Extended force = ForceX(s, 1, taoscope);
      EXPECT_NEAR(static_cast<double>(force), static_cast<double>(-p.modeSign * ReferenceR(r, p)),
                  1e-12 * std::max(1.0, std::fabs(static_cast<double>(force))))
          << "r = " << static_cast<double>(r);
    }
  }
  // The value the force law's own description gives at 0.3.
  EXPECT_NEAR(static_cast<double>(ReferenceR(0.3L, Usual[0])), 12.0957, 5e-4);
}

TEST(PairPotential, KnownValues)
{
  for (const PotentialParameters& p : Usual) {
    // At r = 0 only the short-range term is left, and it is −m.
    EXPECT_EQ(PairPotential(0, p), -static_cast<Extended>(p.modeSign));
    EXPECT_EQ(ShortRangePotential(0, p.modeSign), -static_cast<Extended>(p.modeSign));
  }
  // Each range potential is 1 at its shell radius.
  for (const Extended range : {0.3L, 0.671L, 1.2L, 7.0L}) {
    EXPECT_NEAR(static_cast<double>(RangePotential(ShellRadius(range), range)), 1.0, 1e-15);
    EXPECT_LT(RangePotential(0.5L * ShellRadius(range), range), 1e-6L);
  }
  // The long-range term peaks at x2 = e with about 1.2.
  const Extended peak = std::exp(1.0L) / 0.09L;
  EXPECT_NEAR(static_cast<double>(LongRangePotential(peak)), 1.25e-12 * std::exp(75 / std::exp(1.0)), 1e-12);
  EXPECT_GT(LongRangePotential(peak), LongRangePotential(0.9L * peak));
  EXPECT_GT(LongRangePotential(peak), LongRangePotential(1.1L * peak));
}

TEST(PairPotential, BadRangesGiveNaNWithoutError)
{
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  const PotentialParameters bad[] = {
      {-1, 0, 0.671L, 1.2L}, {1, 0.3L, -0.671L, 1.2L}, {-1, 0.3L, 0.671L, nan}};
  for (const PotentialParameters& p : bad) {
    for (const Extended r : {0.0L, 0.3L, 10.0L}) EXPECT_TRUE(std::isnan(PairPotential(r, p)));
  }
  EXPECT_TRUE(std::isnan(RangePotential(0.3L, 0)));
  EXPECT_TRUE(std::isnan(PairPotential(nan, Usual[0])));
}

TEST(PairPotential, LeavesTheStatusFlagsAsTheyWere)
{
  // The force law finds its errors in the status flags: a plot between two
  // passes must neither clear nor add any.
  std::feclearexcept(FE_ALL_EXCEPT);
  for (const Extended r : {0.0L, 0.3L, 5.0L, 1e4L}) (void)PairPotential(r, Usual[1]);
  (void)PairPotential(0.3L, {-1, 0, -1, 1});
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);

  std::feraiseexcept(FE_OVERFLOW);
  (void)PairPotential(0.3L, Usual[0]);
  EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
}  // namespace korvaline

namespace korvaline {
namespace {

// The skipped terms are those that powl itself gives as exactly zero.
TEST(PairPotentialSkips, SkippedTermsAreExactlyWhatPowGives)
{
  for (const Extended x1 : {1.89L, 1.9L, 3.0L, 50.0L, 1e6L}) {
    EXPECT_EQ(std::pow(x1, -std::pow(x1, 19.0L)), 0.0L) << static_cast<double>(x1);
    EXPECT_EQ(ShortRangePotential(x1 / 9.45L, -1), 0.0L);
  }
  for (const Extended y : {1.6L, 1.7L, 2.0L, 40.0L, 1e9L}) {
    EXPECT_EQ(std::pow(y, 10.0L * (2.5L - std::pow(y, 20.0L)) / y), 0.0L) << static_cast<double>(y);
    EXPECT_EQ(RangePotential(y / 1.029L, 1), 0.0L);
  }
  // Below the bounds the terms are computed; where powl is not yet zero
  // neither are they.
  EXPECT_EQ(ShortRangePotential(1.2L / 9.45L, -1), std::pow(1.2L, -std::pow(1.2L, 19.0L)));
  EXPECT_GT(RangePotential(1.2L / 1.029L, 1), 0.0L);
}

}  // namespace
}  // namespace korvaline
