// When two minima are the same, and which ones a list keeps.

#include "core/explore/Minima.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/explore/Search.h"
#include "dynamics/DynamicsTestSupport.h"

namespace korvaline {
namespace {

using test::EmptyState;
using test::Place;

Minimum Make(Extended energy, std::int32_t walker, std::int64_t hop, std::vector<Extended> distances = {1})
{
  Minimum m;
  m.energy = energy;
  m.walker = walker;
  m.hop = hop;
  m.fingerprint.distances = std::move(distances);
  m.fingerprint.firstNegative = 0;
  return m;
}

std::string Names(const std::vector<Minimum>& list)
{
  std::string s;
  for (const Minimum& m : list) s += std::to_string(m.walker) + ":" + std::to_string(m.hop) + " ";
  return s;
}

TEST(SameMinimum, EnergiesWithinARelativeBillionthAndDistancesWithinAMillionth)
{
  struct Case {
    Extended e1, e2;
    std::vector<Extended> d1, d2;
    bool same;
  };
  const Case cases[] = {
      {-100, -100 - 0.9e-7L, {1, 2}, {1, 2}, true},
      {-100, -100 - 1.1e-7L, {1, 2}, {1, 2}, false},
      {-0.5L, -0.5L - 0.9e-9L, {1}, {1}, true},  // below 1 the tolerance stays 1e-9
      {-0.5L, -0.5L - 1.1e-9L, {1}, {1}, false},
      {-3, -3, {0.3L, 1.2L}, {0.3L + 0.9e-6L, 1.2L}, true},
      {-3, -3, {0.3L, 1.2L}, {0.3L, 1.2L - 1.1e-6L}, false},
      {-3, -3, {0.3L}, {0.3L, 0.3L}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameMinimum(Make(c.e1, 0, 0, c.d1), Make(c.e2, 0, 1, c.d2)), c.same)
        << static_cast<double>(c.e1) << " " << static_cast<double>(c.e2);
    EXPECT_EQ(SameMinimum(Make(c.e2, 0, 1, c.d2), Make(c.e1, 0, 0, c.d1)), c.same);
  }
  Minimum a = Make(-3, 0, 0, {0.3L, 0.3L}), b = a;
  b.fingerprint.firstNegative = 1;  // the same distances between other kinds of pair
  EXPECT_FALSE(SameMinimum(a, b));
}

TEST(Fingerprint, IgnoresPlaceTurnAndNumberingButNotTheKindOfPair)
{
  State s = EmptyState();
  Place(s, 1, 0, 0, 0);
  Place(s, 2, 0.3L, 0, 0);
  Place(s, 3, 0, 0.7L, 0);
  State moved = EmptyState();  // turned a quarter about z, shifted, 1 and 3 swapped (equal parity)
  Place(moved, 3, 5, 5, 1);
  Place(moved, 2, 5, 5.3L, 1);
  Place(moved, 1, 4.3L, 5, 1);
  for (const bool taoscope : {false, true}) {
    const Fingerprint a = PairDistanceFingerprint(s, taoscope), b = PairDistanceFingerprint(moved, taoscope);
    ASSERT_EQ(a.distances.size(), 3u);
    EXPECT_EQ(a.firstNegative, b.firstNegative);
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(static_cast<double>(a.distances[k]), static_cast<double>(b.distances[k]), 1e-15);
  }
  // Gravoscope: every pair has the factor −1. Taoscope: 1-3 has +1.
  EXPECT_EQ(PairDistanceFingerprint(s, false).firstNegative, 0u);
  const Fingerprint t = PairDistanceFingerprint(s, true);
  EXPECT_EQ(t.firstNegative, 1u);
  EXPECT_NEAR(static_cast<double>(t.distances[0]), 0.7, 1e-15);
  // Swapping slots of opposite parity changes it in Taoscope.
  State swapped = s;
  std::swap(swapped.X[2], swapped.X[3]);
  std::swap(swapped.Y[2], swapped.Y[3]);
  EXPECT_NEAR(static_cast<double>(PairDistanceFingerprint(swapped, true).distances[0]), 0.3, 1e-15);
}

TEST(MinimaList, KeepsTheLowestDistinctOnes)
{
  struct Case {
    const char* what;
    std::vector<Minimum> offered;
    std::size_t capacity;
    std::string kept;
  };
  const Case cases[] = {
      {"sorted by energy",
       {Make(-1, 0, 1, {1}), Make(-3, 0, 2, {2}), Make(-2, 0, 3, {3})},
       5,
       "0:2 0:3 0:1 "},
      {"a later same one is dropped", {Make(-1, 0, 1), Make(-1, 0, 2)}, 5, "0:1 "},
      {"a lower same one takes the place", {Make(-1, 0, 1), Make(-1 - 1e-10L, 0, 2)}, 5, "0:2 "},
      {"equal energies: the earlier walker, then hop, first",
       {Make(-1, 2, 1, {1}), Make(-1, 1, 7, {2}), Make(-1, 1, 3, {3})},
       5,
       "1:3 1:7 2:1 "},
      {"the last goes when full",
       {Make(-1, 0, 1, {1}), Make(-2, 0, 2, {2}), Make(-3, 0, 3, {3})},
       2,
       "0:3 0:2 "},
      {"one above a full list is not kept",
       {Make(-2, 0, 1, {1}), Make(-3, 0, 2, {2}), Make(-1, 0, 3, {3})},
       2,
       "0:2 0:1 "},
      {"one lower removes every kept one it is the same as",
       {Make(-1, 0, 1, {1.0L}), Make(-1, 0, 2, {1.0L + 1.5e-6L}), Make(-1 - 1e-10L, 0, 3, {1.0L + 0.8e-6L})},
       5,
       "0:3 "},
      {"capacity 0 keeps nothing", {Make(-1, 0, 1)}, 0, ""},
  };
  for (const Case& c : cases) {
    MinimaList list(c.capacity);
    for (const Minimum& m : c.offered) list.offer(m);
    EXPECT_EQ(Names(list.minima()), c.kept) << c.what;
  }
}

// "The same" is not transitive: A ~ B and B ~ C with A, C apart. In the order
// of Precedes the rule is greedy (A kept, B dropped, C kept); in another
// order the list may keep less, which is why a search ranks the union of
// the walkers' lists in that order.
TEST(MinimaList, RankingIsTheGreedyRuleInTheOrderOfPrecedes)
{
  const Minimum a = Make(-1, 0, 1, {1.0L}), b = Make(-1, 0, 2, {1.0L + 0.7e-6L}),
                c = Make(-1, 0, 3, {1.0L + 1.4e-6L});
  ASSERT_TRUE(SameMinimum(a, b) && SameMinimum(b, c) && !SameMinimum(a, c));
  MinimaList backwards(5);
  for (const Minimum& m : {c, b, a}) backwards.offer(m);
  EXPECT_EQ(Names(backwards.minima()), "0:1 ");
  std::vector<std::vector<Minimum>> orders = {{a, b, c}, {c, b, a}, {b, c, a}, {b, a, c}};
  for (const auto& order : orders) EXPECT_EQ(Names(RankMinima(order, 5)), "0:1 0:3 ");
  EXPECT_EQ(Names(RankMinima({c, b, a}, 1)), "0:1 ");
}

}  // namespace
}  // namespace korvaline
