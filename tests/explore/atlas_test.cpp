// The atlas (docs/atlas.md, made by scripts/atlas.sh) against its files: every
// configuration must still have the energy its line shows and be a minimum
// of the law, so a change of the law or of the energies shows up here as an
// atlas to make again.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/State.h"
#include "core/dynamics/Energy.h"
#include "core/dynamics/Stepping.h"
#include "core/explore/Forces.h"
#include "files/VarRecord.h"

#ifndef KORVALINE_SOURCE_DIR
#error "KORVALINE_SOURCE_DIR must name the source tree"
#endif

namespace korvaline {
namespace {

struct AtlasLine {
  std::string mode;
  int gravons = 0;
  Extended energy = 0;
  std::string falls, grown, longer;  // the certificates
};

// The lines of the table: "| mode | N | energy | ...".
std::vector<AtlasLine> ReadAtlas()
{
  std::ifstream in(std::string(KORVALINE_SOURCE_DIR) + "/docs/atlas.md");
  std::vector<AtlasLine> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| gravoscope |", 0) != 0 && line.rfind("| taoscope |", 0) != 0) continue;
    // | mode | N | energy | largest force | walkers × hops | evaluations | falls | grown | longer | ...
    std::vector<std::string> cells;
    for (std::size_t at = 1, next; (next = line.find(" |", at)) != std::string::npos; at = next + 2)
      cells.push_back(line.substr(at + 1, next - at - 1));
    if (cells.size() < 9) continue;
    AtlasLine a;
    a.mode = cells[0];
    a.gravons = std::stoi(cells[1]);
    a.energy = std::stold(cells[2]);
    a.falls = cells[6];
    a.grown = cells[7];
    a.longer = cells[8];
    lines.push_back(a);
  }
  return lines;
}

TEST(Atlas, EveryFileHasItsEnergyAndIsAMinimum)
{
  const std::vector<AtlasLine> lines = ReadAtlas();
  ASSERT_FALSE(lines.empty());
  for (const AtlasLine& a : lines) {
    char name[64];
    std::snprintf(name, sizeof name, "/docs/atlas/%s-%02d.var", a.mode.c_str(), a.gravons);
    State s;
    s.usedSlotCount = MaxSlots;
    ASSERT_EQ(ReadVarRecord(s.recordBytes, KORVALINE_SOURCE_DIR + std::string(name), VarFileAccess::ReadOnly),
              0)
        << name;
    VarRecToState(s);
    const bool taoscope = a.mode == "taoscope";
    int present = 0;
    for (int i = 1; i <= MaxSlots; ++i) present += s.isPresent(i) ? 1 : 0;
    EXPECT_EQ(present, a.gravons) << name;
    // The table shows ten decimals.
    EXPECT_NEAR(static_cast<double>(ComputeEnergies(s, taoscope).potential), static_cast<double>(a.energy),
                0.6e-10)
        << name;
    SlotForces forces;
    const int n = MovedSlots(s, false);
    ComputeForces(s, n, taoscope, KernelThreads::One, forces);
    EXPECT_LT(LargestForceComponent(s, n, forces), 1e-10L) << name;
  }
}

// Each mode's entries run from 2 gravons up without a gap, fall strictly
// with N, and carry every certificate.
TEST(Atlas, EntriesFallWithNAndAreCertified)
{
  const std::vector<AtlasLine> lines = ReadAtlas();
  for (const std::string mode : {"gravoscope", "taoscope"}) {
    SCOPED_TRACE(mode);
    int expected = 2;
    Extended previous = 0;
    for (const AtlasLine& a : lines) {
      if (a.mode != mode) continue;
      ASSERT_EQ(a.gravons, expected);
      if (expected > 2) {
        EXPECT_LT(a.energy, previous) << a.gravons;
      }
      EXPECT_EQ(a.falls, "yes") << a.gravons;
      EXPECT_EQ(a.grown, expected > 2 ? "yes" : "-") << a.gravons;
      EXPECT_EQ(a.longer, "yes") << a.gravons;
      previous = a.energy;
      ++expected;
    }
    EXPECT_GE(expected, 14) << "the atlas reaches 13 gravons at least";
  }
}

}  // namespace
}  // namespace korvaline
