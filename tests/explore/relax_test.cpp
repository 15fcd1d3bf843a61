// Relaxation against values found without the minimiser: the distance at
// which the literal pair force vanishes, found by bisection on the law's own
// terms, for every well that binds two gravons.

#include "core/explore/Relax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/dynamics/Energy.h"
#include "core/dynamics/ForceLaw.h"
#include "core/explore/BasinHopping.h"
#include "core/explore/Forces.h"
#include "core/explore/WalkerRandom.h"
#include "dynamics/DynamicsTestSupport.h"
#include "figures/Figures.h"

namespace korvaline {
namespace {

using test::EmptyState;
using test::Place;
using test::UsualLaw;

// The usual parameters, as a relaxation sees them.
constexpr Extended B3 = 0.3L, C3 = 0.671L, D3 = 1.2L;

// The radial force between two gravons whose pair factor is `c` (A3 = 1):
// positive pushes them apart. Written from the literal terms, in the law's
// order of summation.
Extended PairForce(Extended r, bool taoscope, int c)
{
  Extended R = ShortRangeTerm(r, taoscope) - LongRangeTerm(r);
  R = R + RangeTerm(r, B3);
  R = R + RangeTerm(r, C3);
  R = R + RangeTerm(r, D3);
  return c * R;
}

struct Well {
  bool taoscope;
  int c;               // the pair factor of the gravons it binds
  Extended r0;         // where the pair force vanishes
  Extended stiffness;  // −d(pair force)/dr there
  Extended room;       // distance to the nearest other zero of the pair force
};

std::string Describe(const Well& w)
{
  return std::string(w.taoscope ? "Taoscope" : "Gravoscope") + ", pair factor " + std::to_string(w.c) +
         ", well at " + std::to_string(static_cast<double>(w.r0));
}

// Every distance where the pair force turns from pushing apart to pulling
// together, for both modes and both pair factors, scanned on a grid and then
// bisected to 1e-13. Only wells whose stiffness is at least 1e-2 are kept: a
// flatter well pins the distance only to fmax / stiffness, and some of the
// law's wells are flat to 1e-400 (their forces are below any fmax over a
// wide range).
std::vector<Well> FindWells()
{
  std::vector<Well> wells;
  for (const bool taoscope : {false, true}) {
    for (const int c : {1, -1}) {
      std::vector<Extended> zeros;
      std::vector<bool> binding;
      const Extended step = 5e-4L;
      Extended previous = PairForce(0.02L, taoscope, c);
      for (Extended r = 0.02L + step; r < 40; r += step) {
        const Extended f = PairForce(r, taoscope, c);
        if ((previous > 0) != (f > 0) && previous != 0 && f != 0) {
          Extended lo = r - step, hi = r;
          while (hi - lo > 1e-13L) {
            const Extended mid = (lo + hi) / 2;
            ((PairForce(mid, taoscope, c) > 0) == (previous > 0) ? lo : hi) = mid;
          }
          zeros.push_back((lo + hi) / 2);
          binding.push_back(previous > 0);
        }
        previous = f;
      }
      for (std::size_t k = 0; k < zeros.size(); ++k) {
        if (!binding[k]) continue;
        const Extended r0 = zeros[k], h = 1e-7L;
        const Extended stiffness =
            -(PairForce(r0 + h, taoscope, c) - PairForce(r0 - h, taoscope, c)) / (2 * h);
        Extended room = r0;
        if (k > 0) room = std::min(room, r0 - zeros[k - 1]);
        if (k + 1 < zeros.size()) room = std::min(room, zeros[k + 1] - r0);
        if (stiffness >= 1e-2L) wells.push_back({taoscope, c, r0, stiffness, room});
      }
    }
  }
  return wells;
}

const std::vector<Well>& Wells()
{
  static const std::vector<Well> wells = FindWells();
  return wells;
}

// `count` slots whose pairs all have the factor `c` of the well: slots of
// equal parity have the factor m, slots of opposite parity −1. In
// "Taoscope" only two gravons can all be of opposite parity; then empty.
std::vector<int> SlotsFor(const Well& w, int count)
{
  const bool equalParity = w.c == ModeSign(w.taoscope);
  if (!equalParity && w.taoscope && count > 2) return {};
  std::vector<int> slots;
  for (int k = 0; k < count; ++k) slots.push_back(equalParity ? 1 + 2 * k : 1 + k);
  return slots;
}

Extended Distance(const State& s, int a, int b)
{
  const Extended dx = s.X[a] - s.X[b], dy = s.Y[a] - s.Y[b], dz = s.Z[a] - s.Z[b];
  return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

State Law()
{
  State s = EmptyState();
  UsualLaw(s);
  s.dt = 0.001L;
  return s;
}

// The fmax that pins a well's distance to well below 1e-12.
Extended FmaxFor(const Well& w)
{
  return std::min(1e-10L, 1e-14L * w.stiffness);
}

TEST(RelaxWells, TheScanFindsTheWellsOfTheUsualLaw)
{
  // Gravoscope binds every pair at the peaks of the pair potential (near
  // 0.1, 0.3, 0.67, 1.2 and, through the long-range term, 30); Taoscope
  // binds pairs of opposite parity there too, except near 0.1, where it binds
  // pairs of equal parity instead.
  int gravoscope = 0, taoscopeSame = 0, taoscopeOpposite = 0;
  for (const Well& w : Wells()) {
    (w.taoscope ? (w.c == 1 ? taoscopeSame : taoscopeOpposite) : gravoscope) += 1;
    EXPECT_GT(w.room, 0.01L) << Describe(w);
  }
  EXPECT_EQ(gravoscope, 5);
  EXPECT_EQ(taoscopeOpposite, 4);
  EXPECT_GE(taoscopeSame, 1);
}

TEST(RelaxWells, TwoGravonsSettleWhereThePairForceVanishes)
{
  for (const RelaxMethod method : RelaxMethods) {
    for (const Well& w : Wells()) {
      const std::vector<int> slots = SlotsFor(w, 2);
      ASSERT_EQ(slots.size(), 2u);
      for (const Extended side : {-1.0L, 1.0L}) {
        const Extended start = w.r0 + side * std::min(0.02L * w.r0, 0.2L * w.room);
        State s = Law();
        Place(s, slots[0], 0.1L, -0.2L, 0.05L);
        Place(s, slots[1], 0.1L + start * 0.6L, -0.2L + start * 0.8L, 0.05L);
        RelaxSettings settings;
        settings.method = method;
        settings.taoscope = w.taoscope;
        settings.fmax = FmaxFor(w);
        settings.maxSteps = 200000;
        const RelaxResult r = Relax(s, settings);
        EXPECT_EQ(r.stop, RelaxStop::Converged) << RelaxMethodName(method) << ", " << Describe(w);
        EXPECT_LT(r.largestForce, settings.fmax) << RelaxMethodName(method) << ", " << Describe(w);
        EXPECT_NEAR(static_cast<double>(Distance(s, slots[0], slots[1])), static_cast<double>(w.r0), 1e-12)
            << RelaxMethodName(method) << ", " << Describe(w) << " from " << static_cast<double>(start);
      }
    }
  }
}

// In "Taoscope" the factor of a pair depends on the parity of its slots: a
// pair that the other parity binds in a well is pushed out of it.
TEST(RelaxWells, TaoscopePairsOfTheOtherParityLeaveTheWell)
{
  int checked = 0;
  for (const Well& w : Wells()) {
    if (!w.taoscope) continue;
    const bool equalParity = w.c == ModeSign(true);
    const int other = equalParity ? 2 : 3;  // slot 1 with this has the other factor
    State s = Law();
    Place(s, 1, 0, 0, 0);
    Place(s, other, w.r0 + std::min(0.002L * w.r0, 0.1L * w.room), 0, 0);
    RelaxSettings settings;
    settings.taoscope = true;
    settings.maxSteps = 20000;
    Relax(s, settings);
    EXPECT_GT(std::fabs(Distance(s, 1, other) - w.r0), 0.01L * w.room) << Describe(w);
    ++checked;
  }
  EXPECT_GE(checked, 5);
}

// Corners of an equilateral triangle (3) or a regular tetrahedron (4) of
// side `a`, each moved off by up to 0.3 % of the side.
std::vector<std::array<Extended, 3>> Shape(int count, Extended a)
{
  const Extended h = a * std::sqrt(3.0L) / 2;
  std::vector<std::array<Extended, 3>> p = {
      {0, 0, 0}, {a, 0, 0}, {a / 2, h, 0}, {a / 2, h / 3, a * std::sqrt(2.0L / 3.0L)}};
  p.resize(static_cast<std::size_t>(count));
  const Extended nudge[4][3] = {
      {0.003L, -0.001L, 0.002L}, {-0.002L, 0.003L, 0}, {0.001L, 0.002L, -0.003L}, {-0.003L, 0, 0.001L}};
  for (std::size_t k = 0; k < p.size(); ++k)
    for (int d = 0; d < 3; ++d) p[k][d] += nudge[k][d] * a;
  return p;
}

TEST(RelaxWells, ThreeAndFourGravonsBoundInOneWellFormRegularShapes)
{
  for (const RelaxMethod method : RelaxMethods) {
    int shapes = 0;
    for (const Well& w : Wells()) {
      for (const int count : {3, 4}) {
        const std::vector<int> slots = SlotsFor(w, count);
        if (slots.empty()) continue;  // pairs of opposite parity only: no third gravon fits
        State s = Law();
        const auto corners = Shape(count, w.r0);
        for (int k = 0; k < count; ++k) Place(s, slots[k], corners[k][0], corners[k][1], corners[k][2]);
        RelaxSettings settings;
        settings.method = method;
        settings.taoscope = w.taoscope;
        settings.fmax = FmaxFor(w);
        settings.maxSteps = 200000;
        const std::string what = std::string(RelaxMethodName(method)) + ", " + Describe(w) + ", " +
                                 std::to_string(count) + " gravons";
        const RelaxResult r = Relax(s, settings);
        EXPECT_EQ(r.stop, RelaxStop::Converged) << what;
        EXPECT_LT(r.largestForce, settings.fmax) << what;
        for (int a = 0; a < count; ++a)
          for (int b = a + 1; b < count; ++b)
            EXPECT_NEAR(static_cast<double>(Distance(s, slots[a], slots[b])), static_cast<double>(w.r0),
                        1e-12)
                << what << ", pair " << slots[a] << "-" << slots[b];
        ++shapes;
      }
    }
    EXPECT_GE(shapes, 12);  // both shapes in every Gravoscope well and the Taoscope one of equal parity
  }
}

TEST(Relax, FixedAndEmptySlotsStayAndTheMovedOnesReachFmax)
{
  State s = Law();
  // A bent chain bound in the 0.3 well, held at one end by a fixed gravon.
  Place(s, 1, 0, 0, 0);
  Place(s, 2, 0.31L, 0.02L, 0);
  Place(s, 5, 0.33L, 0.31L, 0.01L);
  Place(s, 58, -0.29L, 0.03L, 0.02L);  // fixed, and pulling slot 1
  Place(s, 60, -3, 0, 0, 1, 2, 3);     // fixed, far away, with a velocity
  s.X[10] = 0.2L;                      // an empty slot with a position
  const State before = s;
  RelaxSettings settings;
  const RelaxResult r = Relax(s, settings);
  ASSERT_EQ(r.stop, RelaxStop::Converged);
  EXPECT_LT(r.largestForce, settings.fmax);
  EXPECT_GT(r.steps, 10);
  EXPECT_EQ(r.forceEvaluations, r.steps + 1);
  for (const int slot : {10, 58, 60}) {
    EXPECT_SAME_BITS(s.X[slot], before.X[slot]);
    EXPECT_SAME_BITS(s.Y[slot], before.Y[slot]);
    EXPECT_SAME_BITS(s.Z[slot], before.Z[slot]);
  }
  EXPECT_FALSE(test::SameBits(s.X[2], before.X[2]));
  // Velocities are 0 and working and display positions are the committed ones.
  for (int i = 1; i <= MaxSlots; ++i) {
    EXPECT_EQ(s.UX[i], 0);
    EXPECT_EQ(s.UZNew[i], 0);
    if (s.isPresent(i)) {
      EXPECT_SAME_BITS(s.XNew[i], s.X[i]);
      EXPECT_SAME_BITS(s.DisplayZ[i], s.Z[i]);
    }
  }
  // The energy went down, and the forces left are those of the law.
  EXPECT_LT(ComputeEnergies(s, false).potential, ComputeEnergies(before, false).potential);
  for (const int slot : {1, 2, 5})
    for (const Axis axis : {Axis::X, Axis::Y, Axis::Z})
      EXPECT_LT(std::fabs(Force(s, slot, axis, false)), settings.fmax);
}

// Every turn measures the forces once before it steps or ends, so a
// relaxation makes one evaluation more than it makes steps, however it ends.
TEST(Relax, StopsAtTheStepLimitAndWhenAsked)
{
  for (const RelaxMethod method : RelaxMethods) {
    SCOPED_TRACE(RelaxMethodName(method));
    State s = Law();
    Place(s, 1, 0, 0, 0);
    Place(s, 2, 0.32L, 0, 0);
    RelaxSettings settings;
    settings.method = method;
    settings.maxSteps = 0;
    State measured = s;
    RelaxResult r = Relax(measured, settings);
    EXPECT_EQ(r.stop, RelaxStop::StepLimit);
    EXPECT_EQ(r.steps, 0);
    EXPECT_EQ(r.forceEvaluations, 1);
    EXPECT_SAME_BITS(measured.X[2], s.X[2]);
    EXPECT_SAME_BITS(r.largestForce, std::fabs(ForceX(s, 2, false)));

    settings.maxSteps = 7;
    r = Relax(measured, settings);
    EXPECT_EQ(r.stop, RelaxStop::StepLimit);
    EXPECT_EQ(r.steps, 7);
    EXPECT_EQ(r.forceEvaluations, 8);

    int asked = 0;
    settings.maxSteps = 1000;
    settings.stopRequested = [&] { return ++asked > 3; };
    r = Relax(s, settings);
    EXPECT_EQ(r.stop, RelaxStop::Stopped);
    EXPECT_EQ(r.steps, 3);
    EXPECT_EQ(r.forceEvaluations, 4);
    EXPECT_EQ(asked, 4);
  }
}

TEST(Relax, AStartBelowFmaxCostsOneEvaluationAndNoStep)
{
  for (const RelaxMethod method : RelaxMethods) {
    // A lone gravon feels no force; a pair far beyond every range, none
    // that counts.
    for (const Extended apart : {-1.0L, 4.0L}) {
      State s = Law();
      Place(s, 1, 0.1L, 0.2L, 0.3L);
      if (apart > 0) Place(s, 2, 0.1L + apart, 0.2L, 0.3L);
      const State before = s;
      RelaxSettings settings;
      settings.method = method;
      const RelaxResult r = Relax(s, settings);
      EXPECT_EQ(r.stop, RelaxStop::Converged) << RelaxMethodName(method);
      EXPECT_EQ(r.steps, 0) << RelaxMethodName(method);
      EXPECT_EQ(r.forceEvaluations, 1) << RelaxMethodName(method);
      EXPECT_EQ(test::FirstDifference(s, before), "") << RelaxMethodName(method);
    }
  }
}

TEST(Relax, FloatingPointErrorsKeepTheLastCompletedStep)
{
  for (const RelaxMethod method : RelaxMethods) {
    SCOPED_TRACE(RelaxMethodName(method));
    // A range of 0: the law divides by zero at once. (Gravons on one spot are
    // no error to a relaxation: see the flat limit's tests.) The failed
    // evaluation counts.
    State s = Law();
    s.C3 = 0;
    Place(s, 1, 0.5L, 0.5L, 0.5L);
    Place(s, 3, 0.5L, 0.7L, 0.5L);
    Place(s, 4, 0.8L, 0.5L, 0.5L);
    const State before = s;
    RelaxSettings settings;
    settings.method = method;
    RelaxResult r = Relax(s, settings);
    EXPECT_EQ(r.stop, RelaxStop::FloatError);
    ASSERT_TRUE(r.error);
    EXPECT_STREQ(r.error->what(), "Floating point division by zero");
    EXPECT_EQ(r.steps, 0);
    EXPECT_EQ(r.forceEvaluations, 1);
    EXPECT_TRUE(std::isnan(r.largestForce));
    EXPECT_EQ(test::FirstDifference(s, before), "");

    // A strength near the top of the range. Fire's first step throws the
    // gravons so far apart that the squared distance overflows when the
    // second turn computes its forces; Fire2 turns the velocity in the very
    // first step, and the square of its length overflows there. Either way
    // the positions of the last completed step are what is left.
    s = Law();
    s.A3 = 1e4000L;
    Place(s, 1, 0, 0, 0);
    Place(s, 2, 0.31L, 0, 0);
    State lastCompleted = s;
    settings.onStep = [&](std::int64_t, Extended) { lastCompleted = s; };
    r = Relax(s, settings);
    EXPECT_EQ(r.stop, RelaxStop::FloatError);
    ASSERT_TRUE(r.error);
    EXPECT_STREQ(r.error->what(), "Floating point overflow");
    const std::int64_t steps = method == RelaxMethod::Fire ? 1 : 0;
    EXPECT_EQ(r.steps, steps);
    EXPECT_EQ(r.forceEvaluations, steps + 1);
    if (steps == 1) {
      EXPECT_GT(std::fabs(s.X[2]), 1e3000L);
    }
    EXPECT_EQ(test::FirstDifference(s, lastCompleted), "");
  }
}

// A relaxation advanced a turn at a time carries everything it needs from
// turn to turn: two of them advanced alternately (as the window's event loop
// might, with other work between the turns) end exactly where each ends
// alone, and an ended one changes nothing more.
void AdvancedInTurnsItEndsWhereRelaxEnds(RelaxMethod method)
{
  State a = Law();
  Place(a, 1, 0, 0, 0);
  Place(a, 2, 0.31L, 0.02L, 0, 0.5L);  // a velocity, which the relaxation drops
  Place(a, 5, 0.33L, 0.31L, 0.01L);
  State b = Law();
  Place(b, 1, 0.1L, 0, 0);
  Place(b, 3, 0.1L, 0.69L, 0.02L);
  Place(b, 4, 0.75L, 0.3L, -0.01L);
  RelaxSettings gravoscope, taoscope;
  gravoscope.method = taoscope.method = method;
  taoscope.taoscope = true;
  // Fire2 creeps along the flat tails of this law's wells (docs/relax.md):
  // a step limit ends it as well as convergence ends the others.
  gravoscope.maxSteps = taoscope.maxSteps = 20000;
  State aAlone = a, bAlone = b;
  const RelaxResult expectedA = Relax(aAlone, gravoscope);
  const RelaxResult expectedB = Relax(bAlone, taoscope);
  if (method != RelaxMethod::Fire2) {
    ASSERT_EQ(expectedA.stop, RelaxStop::Converged);
    ASSERT_EQ(expectedB.stop, RelaxStop::Converged);
  }
  // Long enough for the turns to interleave well into each relaxation.
  ASSERT_GT(expectedA.steps, 20);
  ASSERT_GT(expectedB.steps, 20);

  Relaxation ra(a, gravoscope), rb(b, taoscope);
  EXPECT_EQ(a.UX[2], 0) << "velocities are 0 from the start";
  bool goesOnA = true, goesOnB = true;
  std::int64_t turnsA = 0;
  while (goesOnA || goesOnB) {
    if (goesOnA) {
      goesOnA = ra.advance();
      ++turnsA;
      EXPECT_EQ(ra.result().steps, goesOnA ? turnsA : turnsA - 1);
      EXPECT_EQ(ra.result().forceEvaluations, turnsA);
    }
    if (goesOnB) goesOnB = rb.advance();
  }
  EXPECT_TRUE(ra.finished());
  for (const auto& [relaxation, expected] : {std::pair(&ra, expectedA), std::pair(&rb, expectedB)}) {
    EXPECT_EQ(relaxation->result().stop, expected.stop);
    EXPECT_EQ(relaxation->result().steps, expected.steps);
    EXPECT_EQ(relaxation->result().forceEvaluations, expected.forceEvaluations);
    EXPECT_SAME_BITS(relaxation->result().largestForce, expected.largestForce);
  }
  EXPECT_EQ(test::FirstDifference(a, aAlone), "");
  EXPECT_EQ(test::FirstDifference(b, bAlone), "");

  EXPECT_FALSE(ra.advance());
  EXPECT_EQ(ra.result().forceEvaluations, expectedA.forceEvaluations);
  EXPECT_EQ(test::FirstDifference(a, aAlone), "");
}

TEST(Relaxation, AdvancedInTurnsItEndsWhereRelaxEnds)
{
  for (const RelaxMethod method : RelaxMethods) {
    SCOPED_TRACE(RelaxMethodName(method));
    AdvancedInTurnsItEndsWhereRelaxEnds(method);
  }
}

// The start walker `walker` of `korvaline-cli search --gravons N --seed 1`
// relaxes first: the easy square's parameters, every slot cleared, 60 slots,
// dt 0.001, and N gravons at random at density 1.
State SearchStart(int gravons, int walker)
{
  State s = EmptyStateWithEasySquareLaw(0.001L);
  WalkerRandom random(1, static_cast<std::uint64_t>(walker));
  PlaceRandomStart(s, gravons, 1, random);
  return s;
}

// What korvaline-cli relax --fmax 1e-6 does with the starts of a search, by
// the default method. Walker 2's 13-gravon Taoscope start brings two gravons
// onto one spot, where the law itself cannot be evaluated.
TEST(RelaxRandomStarts, ReachFmax1e6InBothModes)
{
  struct Case {
    int gravons;
    bool taoscope;
    int walkers;  // walkers 0 .. walkers − 1
  };
  const Case cases[] = {{13, false, 5}, {13, true, 5},  {30, false, 2},
                        {30, true, 2},  {60, false, 1}, {60, true, 1}};
  for (const Case& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
    // Unoptimised and instrumented, the large starts would take minutes; the
    // sanitizers look for faults of memory and behaviour, which the small
    // ones reach as well.
    if (c.gravons > 13) continue;
#endif
    for (int walker = 0; walker < c.walkers; ++walker) {
      State s = SearchStart(c.gravons, walker);
      const Extended before = ComputeEnergies(s, c.taoscope).potential;
      RelaxSettings settings;
      settings.taoscope = c.taoscope;
      settings.fmax = 1e-6L;
      const RelaxResult r = Relax(s, settings);
      const std::string what = std::to_string(c.gravons) + (c.taoscope ? " Taoscope" : " Gravoscope") +
                               ", walker " + std::to_string(walker);
      EXPECT_EQ(r.stop, RelaxStop::Converged) << what << (r.error ? std::string(": ") + r.error->what() : "");
      EXPECT_LT(r.largestForce, settings.fmax) << what;
      EXPECT_LT(ComputeEnergies(s, c.taoscope).potential, before) << what;
    }
  }
}

TEST(Relax, StartStepIsThePositiveDtOrTheDefault)
{
  Configuration c;
  struct Case {
    Extended dt, expected;
  };
  const Case cases[] = {{0.002L, 0.002L},
                        {0, DefaultFireStep},
                        {-0.001L, DefaultFireStep},
                        {std::numeric_limits<Extended>::infinity(), DefaultFireStep},
                        {std::numeric_limits<Extended>::quiet_NaN(), DefaultFireStep}};
  for (const Case& k : cases) {
    c.dt = k.dt;
    EXPECT_SAME_BITS(FireStartStep(c), k.expected) << static_cast<double>(k.dt);
  }
}

}  // namespace
}  // namespace korvaline
