// Energies of a configuration: the potential is the one whose gradient is the
// force law, a plain run keeps the total, and computing them disturbs no run.

#include "core/dynamics/Energy.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "core/NumberText.h"
#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/Stepping.h"
#include "core/dynamics/X87.h"
#include "dynamics/DynamicsTestSupport.h"

namespace korvaline {
namespace {

using test::EmptyState;
using test::Place;
using test::UsualLaw;

// Four gravons of both parities, 0.2 to 1.3 apart, so that every term of the
// law and both pair factors take part.
State FourGravons()
{
  State s = EmptyState();
  UsualLaw(s);
  s.A3 = 1.3L;
  Place(s, 1, 0, 0, 0);
  Place(s, 2, 0.31L, 0.05L, -0.02L);
  Place(s, 3, -0.1L, 0.62L, 0.2L);
  Place(s, 6, 0.4L, -0.5L, 0.95L);
  s.Present[4] = 0;  // an absent slot with a position on top of slot 1
  s.X[4] = s.Y[4] = s.Z[4] = 0;
  return s;
}

Extended& Coordinate(State& s, int slot, Axis axis)
{
  return axis == Axis::X ? s.X[slot] : axis == Axis::Y ? s.Y[slot] : s.Z[slot];
}

TEST(Energy, NegativeGradientOfThePotentialIsTheForce)
{
  for (const bool taoscope : {false, true}) {
    State s = FourGravons();
    for (const int slot : {1, 2, 3, 6}) {
      for (const Axis axis : {Axis::X, Axis::Y, Axis::Z}) {
        const Extended force = Force(s, slot, axis, taoscope);
        const Extended h = 1e-7L;
        State plus = s, minus = s;
        Coordinate(plus, slot, axis) += h;
        Coordinate(minus, slot, axis) -= h;
        const Extended slope =
            (ComputeEnergies(plus, taoscope).potential - ComputeEnergies(minus, taoscope).potential) /
            (2 * h);
        ASSERT_TRUE(std::isfinite(force));
        EXPECT_NEAR(static_cast<double>(-slope), static_cast<double>(force),
                    1e-6 * std::max(1.0, std::fabs(static_cast<double>(force))))
            << (taoscope ? "Taoscope" : "Gravoscope") << ", slot " << slot << ", axis "
            << static_cast<int>(axis);
      }
    }
  }
}

TEST(Energy, KineticEnergyCountsPresentSlotsOnly)
{
  State s = EmptyState();
  Place(s, 5, 0, 0, 0, 1, -2, 3);
  s.UX[7] = 100;  // absent
  // Slot 60 is beyond the moved range but present: it counts.
  Place(s, 60, 40, 0, 0, 0, 0, -0.5L);
  UsualLaw(s);
  s.A3 = 0;
  const Energies e = ComputeEnergies(s, false);
  EXPECT_EQ(e.kinetic, 7.125L);
  EXPECT_EQ(e.potential, 0);
  EXPECT_EQ(e.total, 7.125L);

  // usedSlotCount bounds the slots looked at, as it bounds the force law.
  s.usedSlotCount = 10;
  EXPECT_EQ(ComputeEnergies(s, false).kinetic, 7);
}

// The largest departure of the total energy from its start over `time` units
// of a plain run, and the largest kinetic energy reached on the way.
struct Drift {
  Extended maxDeviation = 0;
  Extended maxKinetic = 0;
};

Drift RunAndWatch(State s, bool taoscope, Extended dt, Extended time)
{
  s.dt = dt;
  PassSwitches plain;
  plain.Taoscope = taoscope;
  const Extended start = ComputeEnergies(s, taoscope).total;
  Drift d;
  const long passes = std::lround(static_cast<double>(time / dt));
  std::int32_t counter = 0;
  for (long p = 0; p < passes; ++p) {
    counter = RunPass(s, plain, counter);
    const Energies e = ComputeEnergies(s, taoscope);
    d.maxDeviation = std::max(d.maxDeviation, std::fabs(e.total - start));
    d.maxKinetic = std::max(d.maxKinetic, e.kinetic);
  }
  return d;
}

TEST(Energy, PlainRunKeepsTheTotalAndTheDriftShrinksWithTheStep)
{
  struct Case {
    const char* name;
    bool taoscope;
    int a, b;  // two slots, 0.3 apart at rest: they swing about the B3 shell
  };
  const Case cases[] = {
      {"Gravoscope, equal parity", false, 1, 3},
      {"Taoscope, opposite parity", true, 1, 2},
  };
  for (const Case& c : cases) {
    State s = EmptyState();
    UsualLaw(s);
    Place(s, c.a, -0.15L, 0, 0);
    Place(s, c.b, 0.15L, 0.01L, 0);
    const Drift coarse = RunAndWatch(s, c.taoscope, 1e-3L, 0.5L);
    const Drift fine = RunAndWatch(s, c.taoscope, 1e-4L, 0.5L);
    // It really moves: the energy it trades is far above the drift.
    EXPECT_GT(fine.maxKinetic, 1e-3L) << c.name;
    EXPECT_LT(fine.maxDeviation, 0.02L * fine.maxKinetic) << c.name;
    // First order in dt: a tenth of the step gives about a tenth of the drift.
    EXPECT_LT(fine.maxDeviation, coarse.maxDeviation / 5) << c.name;
  }
}

TEST(Energy, LeavesTheStatusFlagsAsTheyWere)
{
  // Two gravons on top of each other and a zero range: the potential has no
  // value, which on its own would raise every error flag.
  State s = FourGravons();
  Place(s, 9, 0, 0, 0);
  s.C3 = 0;

  x87::ClearFlags();
  std::feclearexcept(FE_ALL_EXCEPT);
  const Energies e = ComputeEnergies(s, true);
  EXPECT_FALSE(std::isfinite(e.potential));
  EXPECT_EQ(x87::ReadErrorFlags(), 0u);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);

  // A flag the run's last step left must still be there for the run to see.
  std::feraiseexcept(FE_DIVBYZERO);
  ComputeEnergies(FourGravons(), false);
  EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
  std::feclearexcept(FE_ALL_EXCEPT);
  x87::ClearFlags();
}

TEST(Energy, CsvLinesReadBackExactly)
{
  EXPECT_EQ(EnergyCsvHeader(), "pass,kinetic,potential,total");
  const Extended tiny = test::FromParts(0x0000000000000001ull, 0x0000);  // smallest denormal
  const Energies e{1.0L / 3, -0.3L, tiny};
  const std::string line = EnergyCsvLine(17, e);
  ASSERT_EQ(line.substr(0, 3), "17,");
  std::vector<std::string> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  ASSERT_EQ(fields.size(), 4u) << line;
  EXPECT_SAME_BITS(ParseExtended(fields[1]), e.kinetic);
  EXPECT_SAME_BITS(ParseExtended(fields[2]), e.potential);
  EXPECT_SAME_BITS(ParseExtended(fields[3]), e.total);

  const Extended inf = std::numeric_limits<Extended>::infinity();
  EXPECT_EQ(EnergyCsvLine(-1, {0, -inf, -std::numeric_limits<Extended>::quiet_NaN()}), "-1,0,-inf,nan");
  EXPECT_EQ(EnergyCsvLine(0, {inf, 2, 1e-5L}), "0,inf,2,1e-05");
}

}  // namespace
}  // namespace korvaline
