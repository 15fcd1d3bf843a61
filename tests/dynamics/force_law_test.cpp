// Power, the signs and the literal force law.

#include <gtest/gtest.h>

#include <cmath>

#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/X87.h"
#include "dynamics/DynamicsTestSupport.h"

namespace korvaline {
namespace {

using test::EmptyState;
using test::Place;
using test::SameBits;
using test::UsualLaw;

#if KORVALINE_X87_ASM
// The whole instruction sequence of `Power` as one block, written
// independently of the helpers that the program composes it from.
Extended PowerInOneBlock(Extended b, Extended e)
{
  Extended r;
  asm("fldt %1\n\t"
      "fldln2\n\t"
      "fxch %%st(1)\n\t"
      "fyl2x\n\t"  // ln b = ln 2 · log2 b
      "fldt %2\n\t"
      "fmulp\n\t"  // t = e · ln b
      "fldl2e\n\t"
      "fmulp\n\t"  // u = t · log2 e
      "fld %%st(0)\n\t"
      "frndint\n\t"             // n, u
      "fxch %%st(1)\n\t"        // u, n
      "fsub %%st(1), %%st\n\t"  // u − n, n
      "f2xm1\n\t"
      "fld1\n\t"
      "faddp\n\t"  // 2^(u−n) − 1 + 1, n
      "fscale\n\t"
      "fstp %%st(1)\n\t"
      : "=t"(r)
      : "m"(b), "m"(e)
      : "st(1)", "st(2)");
  return r;
}

TEST(Power, IsTheX87SequenceBitForBit)
{
  const Extended cases[][2] = {
      {2, 10},      {10, -14},      {9.45L * 0.3L, 18}, {2.835L, -2.835L * 2.835L},
      {0.027L, -2}, {0.027L, -1},   {0.027L, 2777.7L},  {1.0000001L, 1e7L},
      {3.43L, 20},  {0.9L, -55.3L}, {1e-300L, 3},       {123.456L, 0.5L},
      {1, 12345},   {0.5L, -1},     {1e30L, -1e30L},    {1.5L, 1e-20L},
  };
  for (const auto& c : cases)
    EXPECT_SAME_BITS(Power(c[0], c[1]), PowerInOneBlock(c[0], c[1]))
        << static_cast<double>(c[0]) << " ^ " << static_cast<double>(c[1]);
}
#endif

TEST(Power, IsCloseToThePowerFunction)
{
  const Extended cases[][2] = {{2, 10}, {10, -14}, {2.835L, 18}, {0.027L, -2}, {3.43L, 20}, {123.456L, 0.5L}};
  for (const auto& c : cases) {
    const Extended want = std::pow(c[0], c[1]);
    EXPECT_NEAR(static_cast<double>(Power(c[0], c[1]) / want), 1.0, 1e-16);
  }
  EXPECT_SAME_BITS(Ln(1), 0.0L);
  EXPECT_NEAR(static_cast<double>(Ln(10)), 2.302585092994046, 1e-15);
}

TEST(Power, FlagsTellItsFailures)
{
  struct Case {
    Extended b, e;
    unsigned flags;
  };
  const Extended huge = std::numeric_limits<Extended>::max();
  const Case cases[] = {
      {0, 18, x87::FlagDivideByZero},  // the logarithm of zero
      {-1, 2, x87::FlagInvalid},
      {10, 5000, x87::FlagOverflow},
      {10, -5000, 0},  // too small: 0, silently
      {0.5L, 1e30L, 0},
      {2, 0.5L, 0},
      {10, huge, x87::FlagOverflow},
  };
  for (const Case& c : cases) {
    x87::ClearFlags();
    Extended r = Power(c.b, c.e);
    x87::Settle(r);
    const unsigned flags = x87::ReadErrorFlags();
    EXPECT_EQ(flags & c.flags, c.flags) << static_cast<double>(c.b) << " ^ " << static_cast<double>(c.e);
    if (c.flags == 0) {
      EXPECT_EQ(flags, 0u) << static_cast<double>(c.b) << " ^ " << static_cast<double>(c.e);
    }
  }
  x87::ClearFlags();
  EXPECT_SAME_BITS(Power(10, -5000), 0.0L);
}

TEST(Signs, ModeAndPairFactors)
{
  EXPECT_EQ(ModeSign(false), -1);
  EXPECT_EQ(ModeSign(true), 1);
  struct Case {
    int i, j;
    bool taoscope;
    int pair;
  };
  const Case cases[] = {{1, 3, false, 1},  {1, 3, true, 1},   {1, 2, false, 1}, {1, 2, true, -1},
                        {60, 1, true, -1}, {7, 60, false, 1}, {4, 2, true, 1}};
  for (const Case& c : cases) EXPECT_EQ(PairSign(c.i, c.j, c.taoscope), c.pair) << c.i << "," << c.j;
}

// Two gravons 0.3 apart on the x axis with the usual law: R ≈ 12.0957, and
// the force on the one with the smaller x is −c · R.
TEST(ForceLaw, PairAtPointThreeInBothModesAndParities)
{
  struct Case {
    int other;
    bool taoscope;
    double force;
  };
  const Case cases[] = {{3, false, 12.0957}, {3, true, -12.0957}, {2, false, 12.0957}, {2, true, 12.0957}};
  for (const Case& c : cases) {
    State s = EmptyState();
    UsualLaw(s);
    Place(s, 1, 0, 0, 0);
    Place(s, c.other, 0.3L, 0, 0);
    const Extended f = ForceX(s, 1, c.taoscope);
    EXPECT_NEAR(static_cast<double>(f), c.force, 5e-5) << c.other << " " << c.taoscope;
    EXPECT_SAME_BITS(ForceX(s, c.other, c.taoscope), -f);
    // The other two components see a zero difference; whatever the sign of
    // that term, the sum starts at +0 and stays +0.
    EXPECT_SAME_BITS(ForceY(s, 1, c.taoscope), 0.0L);
    EXPECT_SAME_BITS(ForceZ(s, 1, c.taoscope), 0.0L);
  }
}

TEST(ForceLaw, OnlyPresentOthersCount)
{
  State s = EmptyState();
  UsualLaw(s);
  Place(s, 5, 1, 2, 3);
  for (const bool tao : {false, true}) {
    EXPECT_SAME_BITS(ForceX(s, 5, tao), 0.0L);
    EXPECT_SAME_BITS(ForceY(s, 5, tao), 0.0L);
    EXPECT_SAME_BITS(ForceZ(s, 5, tao), 0.0L);
  }

  Place(s, 9, 1.4L, 2.1L, 2.9L);
  const Extended alone = ForceX(s, 5, false);
  // An absent slot on top of slot 5 and another one elsewhere change nothing
  // and raise nothing.
  s.X[6] = 1;
  s.Y[6] = 2;
  s.Z[6] = 3;
  s.X[40] = 1.2L;
  x87::ClearFlags();
  Extended f = ForceX(s, 5, false);
  x87::Settle(f);
  EXPECT_EQ(x87::ReadErrorFlags(), 0u);
  EXPECT_SAME_BITS(f, alone);
}

TEST(ForceLaw, ZeroStrengthGivesZeroWithoutError)
{
  State s = EmptyState();
  UsualLaw(s);
  s.A3 = 0;
  Place(s, 1, 0, 0, 0);
  Place(s, 2, 0.2L, 0.1L, 0);
  Place(s, 3, 0.05L, 0, 0.01L);
  x87::ClearFlags();
  Extended f = ForceX(s, 1, true) + ForceY(s, 2, false) + ForceZ(s, 3, true);
  x87::Settle(f);
  EXPECT_EQ(x87::ReadErrorFlags(), 0u);
  EXPECT_EQ(f, 0);
}

// Moving a gravon to a slot of the other parity flips its pair factor with
// everyone in "Taoscope" and changes nothing in "Gravoscope".
TEST(ForceLaw, SlotParityMattersInTaoscopeOnly)
{
  State odd = EmptyState();
  UsualLaw(odd);
  Place(odd, 1, 0, 0, 0);
  Place(odd, 3, 0.5L, 0.2L, -0.1L);
  Place(odd, 5, -0.4L, 0.3L, 0.6L);
  State even = odd;
  even.Present[3] = 0;
  Place(even, 4, 0.5L, 0.2L, -0.1L);

  EXPECT_SAME_BITS(ForceX(odd, 1, false), ForceX(even, 1, false));
  EXPECT_SAME_BITS(ForceY(odd, 4 - 1, false), ForceY(even, 4, false));

  // In "Taoscope" the pair term of 1 and 3 changes sign; the term of 1 and 5
  // does not.
  State only13 = odd;
  only13.Present[5] = 0;
  State only14 = even;
  only14.Present[5] = 0;
  EXPECT_SAME_BITS(ForceX(only13, 1, true), -ForceX(only14, 1, true));
  EXPECT_FALSE(SameBits(ForceX(odd, 1, true), ForceX(even, 1, true)));
}

// R is minus the derivative of the pair potential
//   U(r) = −m x1^(−x1^19) + 1.25e−12 x2^(75/x2) + Σp y^(10 (2.5 − y^20) / y),
// checked by central differences at distances that reach each term: the
// short-range term below 0.2, the range shells near p / 1.029, the
// long-range term at tens of units.
TEST(ForceLaw, RadialFactorIsMinusTheSlopeOfThePotential)
{
  const Extended B = 0.3L, C = 0.671L, D = 1.2L;
  auto U = [&](Extended r, int m) {
    auto pw = [](Extended b, Extended e) { return std::exp(e * std::log(b)); };
    const Extended x1 = 9.45L * r, x2 = 0.09L * r;
    Extended u = -m * pw(x1, -pw(x1, 19)) + 1.25e-12L * pw(x2, 75 / x2);
    for (const Extended p : {B, C, D}) {
      const Extended y = 1.029L / p * r;
      u += pw(y, 10 * (2.5L - pw(y, 20)) / y);
    }
    return u;
  };
  const Extended distances[] = {0.05L, 0.08L, 0.1L, 0.12L, 0.25L, 0.3L, 0.5L, 0.7L, 1.1L, 1.3L, 12, 30, 60};
  for (const bool tao : {false, true}) {
    const int m = tao ? 1 : -1;
    for (const Extended r : distances) {
      State s = EmptyState();
      s.A3 = 1;
      s.B3 = B;
      s.C3 = C;
      s.D3 = D;
      Place(s, 1, 0, 0, 0);
      Place(s, 3, r, 0, 0);                       // c = m for equal parity
      const Extended R = -ForceX(s, 1, tao) / m;  // F = ((c · (−r)) / r) · R
      const Extended h = r * 1e-6L;
      const Extended slope = (U(r + h, m) - U(r - h, m)) / (2 * h);
      const Extended scale = std::max<Extended>(std::fabs(R), 1e-9L);
      EXPECT_NEAR(static_cast<double>((R + slope) / scale), 0.0, 1e-6)
          << "r=" << static_cast<double>(r) << " tao=" << tao << " R=" << static_cast<double>(R);
    }
  }
}

}  // namespace
}  // namespace korvaline
