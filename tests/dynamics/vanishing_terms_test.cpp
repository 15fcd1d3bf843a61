// The claims behind the terms that the fast kernel skips: wherever it skips
// one, the literal term is exactly the zero it substitutes, and computing it
// raises no flag that counts.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/VanishingTerms.h"
#include "core/dynamics/X87.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

// The term and the flags its computation raised.
template <class Fn>
std::pair<Extended, unsigned> WithFlags(Fn fn)
{
  x87::ClearFlags();
  Extended v = fn();
  x87::Settle(v);
  return {v, x87::ReadErrorFlags()};
}

Extended LogUniform(std::mt19937_64& rng, Extended lo, Extended hi)
{
  const double t = std::uniform_real_distribution<double>(0, 1)(rng);
  return std::exp(std::log(lo) + (std::log(hi) - std::log(lo)) * static_cast<Extended>(t));
}

TEST(VanishingTerms, ShortRangeTermIsSignedZeroWhereSkipped)
{
  std::mt19937_64 rng(7);
  int inside = 0;
  for (int k = 0; k < 4000; ++k) {
    const Extended r = LogUniform(rng, 0.05L, 1e6L);
    if (!ShortRangeVanishes(r)) continue;
    ++inside;
    for (const bool tao : {false, true}) {
      const auto [t1, flags] = WithFlags([&] { return ShortRangeTerm(r, tao); });
      EXPECT_EQ(flags, 0u) << static_cast<double>(r);
      EXPECT_SAME_BITS(t1, tao ? -0.0L : 0.0L) << static_cast<double>(r);
    }
  }
  EXPECT_GT(inside, 1000);
}

TEST(VanishingTerms, RangeTermIsPlusZeroWhereSkipped)
{
  std::mt19937_64 rng(8);
  int inside = 0;
  for (int k = 0; k < 6000; ++k) {
    const Extended p = LogUniform(rng, 1e-33L, 1e33L);
    const Extended r = LogUniform(rng, 0.3L, 3e31L) * p / 1.029L;
    const Extended y = (1.029L / p) * r;  // as the kernel computes it
    if (!RangeMayVanish(p) || !RangeVanishes(y)) continue;
    ++inside;
    const auto [tp, flags] = WithFlags([&] { return RangeTerm(r, p); });
    EXPECT_EQ(flags, 0u) << "p=" << static_cast<double>(p) << " y=" << static_cast<double>(y);
    EXPECT_SAME_BITS(tp, 0.0L) << "p=" << static_cast<double>(p) << " y=" << static_cast<double>(y);
  }
  EXPECT_GT(inside, 1000);
}

// Each bound from both sides: the predicate changes exactly there, and on
// the inner side the claim holds.
TEST(VanishingTerms, BoundsFromBothSides)
{
  const Extended up = 1 + 1e-15L, down = 1 - 1e-15L;
  EXPECT_FALSE(ShortRangeVanishes(0.2L * down));
  EXPECT_TRUE(ShortRangeVanishes(0.2L));
  EXPECT_TRUE(ShortRangeVanishes(1e4L));
  EXPECT_FALSE(ShortRangeVanishes(1e4L * up));
  EXPECT_FALSE(ShortRangeVanishes(std::nan("")));
  for (const Extended r : {0.2L, 1e4L}) {
    const auto [t1, flags] = WithFlags([&] { return ShortRangeTerm(r, true); });
    EXPECT_EQ(flags, 0u);
    EXPECT_SAME_BITS(t1, -0.0L);
  }
  // Just below the lower bound the term is still zero, but at 0.15 it is not:
  // the skip is not allowed to reach that far.
  EXPECT_NE(ShortRangeTerm(0.15L, false), 0);

  EXPECT_FALSE(RangeVanishes(1.6L * down));
  EXPECT_TRUE(RangeVanishes(1.6L));
  EXPECT_TRUE(RangeVanishes(1e30L));
  EXPECT_FALSE(RangeVanishes(1e30L * up));
  EXPECT_FALSE(RangeMayVanish(1e-30L * down));
  EXPECT_TRUE(RangeMayVanish(1e-30L));
  EXPECT_TRUE(RangeMayVanish(1e30L));
  EXPECT_FALSE(RangeMayVanish(1e30L * up));
  EXPECT_FALSE(RangeMayVanish(-1));
  EXPECT_FALSE(RangeVanishes(std::nan("")));
  struct Corner {
    Extended p, y;
  };
  const Corner corners[] = {{1e-30L, 1.6L}, {1e-30L, 1e30L}, {1e30L, 1.6L}, {1e30L, 1e30L}, {1.2L, 1.6L}};
  for (const Corner& c : corners) {
    const Extended r = c.y * c.p / 1.029L;
    const auto [tp, flags] = WithFlags([&] { return RangeTerm(r, c.p); });
    EXPECT_EQ(flags, 0u) << static_cast<double>(c.p) << " " << static_cast<double>(c.y);
    EXPECT_SAME_BITS(tp, 0.0L) << static_cast<double>(c.p) << " " << static_cast<double>(c.y);
  }
  // Closer in, the range term is not zero.
  EXPECT_NE(RangeTerm(1.3L * 1.2L / 1.029L, 1.2L), 0);
}

}  // namespace
}  // namespace korvaline
