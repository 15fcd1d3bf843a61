// When two minima are the same, and which ones a list keeps.

#include "core/explore/Minima.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/ConfigurationNumbers.h"
#include "core/explore/Search.h"
#include "dynamics/DynamicsTestSupport.h"

namespace korvaline {
namespace {

using test::EmptyState;
using test::Place;

// A minimum whose gravons have the bond labels `bonds` (one list per gravon).
Minimum Make(Extended energy, std::int32_t walker, std::int64_t hop,
             std::vector<std::vector<std::int32_t>> bonds = {{-79}, {-79}})
{
  Minimum m;
  m.energy = energy;
  m.walker = walker;
  m.hop = hop;
  m.signature.gravons = std::move(bonds);
  m.signature.secondKind = m.signature.gravons.size();
  return m;
}

std::string Names(const std::vector<Minimum>& list)
{
  std::string s;
  for (const Minimum& m : list) s += std::to_string(m.walker) + ":" + std::to_string(m.hop) + " ";
  return s;
}

TEST(SameMinimum, EnergiesWithinARelativeBillionthAndTheSameBonds)
{
  using Bonds = std::vector<std::vector<std::int32_t>>;
  struct Case {
    Extended e1, e2;
    Bonds b1, b2;
    bool same;
  };
  const Bonds pair = {{-79}, {-79}}, stacked = {{BondSignature::StackedLabel}, {BondSignature::StackedLabel}};
  const Case cases[] = {
      {-100, -100 - 0.9e-7L, pair, pair, true},    {-100, -100 - 1.1e-7L, pair, pair, false},
      {-0.5L, -0.5L - 0.9e-9L, pair, pair, true},  // below 1 the tolerance stays 1e-9
      {-0.5L, -0.5L - 1.1e-9L, pair, pair, false}, {-3, -3, pair, stacked, false},
      {-3, -3, pair, {{-79}, {-79}, {}}, false},  // one gravon more, bound to nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameMinimum(Make(c.e1, 0, 0, c.b1), Make(c.e2, 0, 1, c.b2)), c.same)
        << static_cast<double>(c.e1) << " " << static_cast<double>(c.e2);
    EXPECT_EQ(SameMinimum(Make(c.e2, 0, 1, c.b2), Make(c.e1, 0, 0, c.b1)), c.same);
  }
  Minimum a = Make(-3, 0, 0, {{-79}, {-79}}), b = a;
  b.signature.secondKind = 1;  // the same bonds between other kinds of gravon
  EXPECT_FALSE(SameMinimum(a, b));
}

// Three gravons bound in a chain (1–2 and 2–3 in the well near 1.1958, 1–3
// unbound) and a fourth bound to 1 alone.
State Chain()
{
  State s = EmptyState();
  SetStartUpLaw(s);
  Place(s, 1, 0, 0, 0);
  Place(s, 2, 1.1958L, 0, 0);
  Place(s, 3, 1.1958L + 0.9L, 0.8L, 0);
  Place(s, 4, -0.5L, -0.5L, 0.4L);
  return s;
}

// `s` turned by `angle` about the x axis, shifted, with slots 1 and 3 (equal
// parity) exchanged.
State Moved(const State& s, Extended angle)
{
  State m = s;
  const Extended c = std::cos(angle), sn = std::sin(angle);
  for (int i = 1; i <= 4; ++i) {
    const int j = i == 1 ? 3 : (i == 3 ? 1 : i);
    Place(m, j, s.X[i] + 5, c * s.Y[i] - sn * s.Z[i] + 2, sn * s.Y[i] + c * s.Z[i] - 1);
  }
  return m;
}

TEST(BondSignature, IgnoresPlaceTurnNumberingAndFlatDirectionsButNotBondsOrKinds)
{
  const State s = Chain();
  for (const bool taoscope : {false, true}) {
    SCOPED_TRACE(taoscope ? "Taoscope" : "Gravoscope");
    const BondSignature a = BondSignatureOf(s, taoscope);
    EXPECT_EQ(BondSignatureOf(Moved(s, 0.7L), taoscope), a);

    // Slot 3 turned about the axis through 2 parallel to z: its bond to 2
    // keeps its length, the unbound 1–3 and 3–4 pairs change theirs.
    State turned = s;
    const Extended dx = s.X[3] - s.X[2], dy = s.Y[3] - s.Y[2];
    Place(turned, 3, s.X[2] + std::cos(0.4L) * dx - std::sin(0.4L) * dy,
          s.Y[2] + std::sin(0.4L) * dx + std::cos(0.4L) * dy, 0);
    EXPECT_EQ(BondSignatureOf(turned, taoscope), a);

    // A gravon stacked on slot 1, or a hair beside it: one signature.
    State stacked = s, beside = s;
    Place(stacked, 5, 0, 0, 0);
    Place(beside, 5, 0.003L, 0, 0);
    EXPECT_NE(BondSignatureOf(stacked, taoscope), a);
    EXPECT_EQ(BondSignatureOf(beside, taoscope), BondSignatureOf(stacked, taoscope));

    // Breaking the bond 2–3 changes it.
    State broken = s;
    Place(broken, 3, 4, 4, 4);
    EXPECT_NE(BondSignatureOf(broken, taoscope), a);
  }
  // Exchanging slots of opposite parity matters in Taoscope alone: the pair
  // factors of their bonds change.
  State swapped = s;
  Place(swapped, 2, s.X[3], s.Y[3], s.Z[3]);
  Place(swapped, 3, s.X[2], s.Y[2], s.Z[2]);
  EXPECT_NE(BondSignatureOf(swapped, true), BondSignatureOf(s, true));
}

// Bonds that differ for every k.
std::vector<std::vector<std::int32_t>> Bonds(std::int32_t k)
{
  return {{-k}, {-k}};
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
       {Make(-1, 0, 1, Bonds(1)), Make(-3, 0, 2, Bonds(2)), Make(-2, 0, 3, Bonds(3))},
       5,
       "0:2 0:3 0:1 "},
      {"a later same one is dropped", {Make(-1, 0, 1), Make(-1, 0, 2)}, 5, "0:1 "},
      {"a lower same one takes the place", {Make(-1, 0, 1), Make(-1 - 1e-10L, 0, 2)}, 5, "0:2 "},
      {"equal energies: the earlier walker, then hop, first",
       {Make(-1, 2, 1, Bonds(1)), Make(-1, 1, 7, Bonds(2)), Make(-1, 1, 3, Bonds(3))},
       5,
       "1:3 1:7 2:1 "},
      {"the last goes when full",
       {Make(-1, 0, 1, Bonds(1)), Make(-2, 0, 2, Bonds(2)), Make(-3, 0, 3, Bonds(3))},
       2,
       "0:3 0:2 "},
      {"one above a full list is not kept",
       {Make(-2, 0, 1, Bonds(1)), Make(-3, 0, 2, Bonds(2)), Make(-1, 0, 3, Bonds(3))},
       2,
       "0:2 0:1 "},
      {"one lower removes the kept one it is the same as, and no other",
       {Make(-1, 0, 1, Bonds(1)), Make(-1, 0, 2, Bonds(2)), Make(-1 - 1e-10L, 0, 3, Bonds(1))},
       5,
       "0:3 0:2 "},
      {"capacity 0 keeps nothing", {Make(-1, 0, 1)}, 0, ""},
  };
  for (const Case& c : cases) {
    MinimaList list(c.capacity);
    for (const Minimum& m : c.offered) list.offer(m);
    EXPECT_EQ(Names(list.minima()), c.kept) << c.what;
  }
}

// "The same" is not transitive: A ~ B and B ~ C with A, C apart (energies
// 0.7e-9 apart in turn, the tolerance 1e-9). In the order of Precedes the
// rule is greedy (C kept, B dropped, A kept); in another order the list may
// keep less, which is why a search ranks the union of the walkers' lists in
// that order.
TEST(MinimaList, RankingIsTheGreedyRuleInTheOrderOfPrecedes)
{
  const Minimum a = Make(-1, 0, 1), b = Make(-1 - 0.7e-9L, 0, 2), c = Make(-1 - 1.4e-9L, 0, 3);
  ASSERT_TRUE(SameMinimum(a, b) && SameMinimum(b, c) && !SameMinimum(a, c));
  MinimaList forwards(5);
  for (const Minimum& m : {a, b, c}) forwards.offer(m);
  EXPECT_EQ(Names(forwards.minima()), "0:3 ");
  std::vector<std::vector<Minimum>> orders = {{a, b, c}, {c, b, a}, {b, c, a}, {b, a, c}};
  for (const auto& order : orders) EXPECT_EQ(Names(RankMinima(order, 5)), "0:3 0:1 ");
  EXPECT_EQ(Names(RankMinima({a, b, c}, 1)), "0:3 ");
}

}  // namespace
}  // namespace korvaline
