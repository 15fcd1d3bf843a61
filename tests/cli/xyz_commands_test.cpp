// korvaline-cli's energy series, trajectories, import and export, as a user
// would call them: the files must hold what the same passes give in process,
// another reader must see the same frames, and export/import must give the
// configuration back bit for bit.

#include <random>
#include <sstream>

#include "cli/CliTestSupport.h"
#include "core/ConfigurationNumbers.h"
#include "core/State.h"
#include "core/dynamics/Energy.h"
#include "core/dynamics/Stepping.h"
#include "files/ExtendedXyz.h"
#include "files/MiniXyz.h"
#include "files/VarRecord.h"

namespace korvaline {
namespace {

using test::CliResult;
using test::SameBits;

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class XyzCommandsTest : public test::CliFixture {
 protected:
  // Five gravons around the three shells, moving, with a fixed one in slot 58.
  static State Moving()
  {
    State s;
    s.usedSlotCount = MaxSlots;
    s.dt = 0.002L;
    // The start-up law sets the parameters, and then B1 alone is changed to -4.5.
    SetStartUpLaw(s);
    s.B1 = -4.5L;
    const Extended p[5][3] = {
        {0, 0, 0}, {0.3L, 0, 0}, {0, 0.68L, 0.1L}, {-0.2L, -0.3L, 0.5L}, {1.1L, 0.2L, -0.4L}};
    const int slots[5] = {1, 2, 7, 10, 58};
    for (int k = 0; k < 5; ++k) {
      s.Present[slots[k]] = 1;
      s.X[slots[k]] = p[k][0];
      s.Y[slots[k]] = p[k][1];
      s.Z[slots[k]] = p[k][2];
      // UY is 0.05 times k: the gravon in slot 1 is at rest, and slot 58 gets 0.2.
      s.UY[slots[k]] = 0.05L * k;
    }
    SyncWorkingAndDisplay(s);
    return s;
  }

  static State ReadVar(const std::string& path)
  {
    State s;
    s.usedSlotCount = MaxSlots;
    // A failed read is recorded as a test failure, but the state is still decoded from whatever
    // the bytes hold.
    EXPECT_EQ(ReadVarRecord(s.recordBytes, path, VarFileAccess::ReadOnly), 0) << path;
    VarRecToState(s);
    return s;
  }
};

TEST_F(XyzCommandsTest, RunRecordsEnergiesAndTrajectoryEveryKPasses)
{
  const State start = Moving();
  WriteVar("in.var", start);
  const CliResult r =
      Cli({"run", dir.file("in.var"), "--passes", "7", "--taoscope", "--energy-csv", dir.file("e.csv"),
           "--trajectory", dir.file("t.xyz"), "--every", "3", "-o", dir.file("out.var")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "7\n");

  // The same run in process: passes 0, 3 and 6 recorded, 7 not.
  PassSwitches sw;
  sw.Taoscope = true;
  State s = start;
  std::vector<State> recorded = {s};
  // Pass 0 is recorded before any pass runs: the header line, then the energies of the start.
  std::string csv = EnergyCsvHeader() + "\n" + EnergyCsvLine(0, ComputeEnergies(s, true)) + "\n";
  std::int32_t counter = 0;
  for (int p = 1; p <= 7; ++p) {
    counter = RunPass(s, sw, counter);
    // With --every 3 over 7 passes, passes 3 and 6 are recorded and 7 is not. That gives three
    // frames (0, 3, 6) and four CSV lines.
    if (p % 3 != 0) continue;
    recorded.push_back(s);
    csv += EnergyCsvLine(p, ComputeEnergies(s, true)) + "\n";
  }
  EXPECT_EQ(test::ReadText(dir.file("e.csv")), csv);

  bool ok = false;
  const auto frames = test::MiniReadXyz(test::ReadText(dir.file("t.xyz")), ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(frames.size(), 3u);
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const State& want = recorded[f];
    // Frame f must name pass 3f: 0, 3 and 6.
    EXPECT_NE(frames[f].comment.find(" pass=" + std::to_string(3 * f) + " dt=0.002 mode=Taoscope "),
              std::string::npos)
        << frames[f].comment;
    ASSERT_EQ(frames[f].atoms.size(), 5u);
    int argon = 0;
    for (const test::MiniAtom& a : frames[f].atoms) {
      argon += a.species == "Ar";
      const int i = static_cast<int>(a.slot);
      // Positions and velocities must match in every bit, not just be close.
      EXPECT_TRUE(SameBits(a.pos[0], want.X[i]) && SameBits(a.pos[1], want.Y[i]) &&
                  SameBits(a.pos[2], want.Z[i]) && SameBits(a.velo[0], want.UX[i]) &&
                  SameBits(a.velo[1], want.UY[i]) && SameBits(a.velo[2], want.UZ[i]))
          << "frame " << f << " slot " << i;
    }
    EXPECT_EQ(argon, 2);  // slots 1 and 7
  }

  // The last recorded frame, imported, is the configuration after pass 6.
  ASSERT_EQ(Cli({"import", dir.file("t.xyz"), "--frame", "-1", "-o", dir.file("six.var")}).status, 0);
  const State six = ReadVar(dir.file("six.var"));
  for (int i = 1; i <= MaxSlots; ++i) {
    ASSERT_EQ(six.isPresent(i), recorded[2].isPresent(i)) << i;
    if (!six.isPresent(i)) continue;
    EXPECT_TRUE(SameBits(six.X[i], recorded[2].X[i]) && SameBits(six.UY[i], recorded[2].UY[i])) << i;
  }
  // dt and the law's parameters come back from the trajectory unchanged.
  EXPECT_TRUE(SameBits(six.dt, start.dt) && SameBits(six.B1, start.B1) && SameBits(six.C3, start.C3));
}

TEST_F(XyzCommandsTest, RecordsEveryPassByDefaultAndWhatWasDoneBeforeAnError)
{
  // A gravon drifting onto a fixed one: the third pass fails.
  WriteVar("crash.var", DriftingOntoFixed());
  // The third pass fails, so passes 0, 1 and 2 are recorded: a header and three CSV lines, and
  // three trajectory frames. lines[2], pass 1, is not checked.
  const CliResult r = Cli({"run", dir.file("crash.var"), "--passes", "5", "--energy-csv", dir.file("e.csv"),
                           "--trajectory", dir.file("t.xyz"), "-o", dir.file("out.var")});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "korvaline-cli: Floating point division by zero\n");
  const auto lines = Lines(test::ReadText(dir.file("e.csv")));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "pass,kinetic,potential,total");
  EXPECT_EQ(lines[1], "0,0.5,0,0.5");
  EXPECT_EQ(lines[3], "2,0.5,0,0.5");
  EXPECT_EQ(CountXyzFrames(dir.file("t.xyz")), 3);
}

TEST_F(XyzCommandsTest, ExportThenImportGivesTheConfigurationBackBitForBit)
{
  // Random bits in every value of the present slots, as a file could hold
  // them; empty slots all zero, as import makes them.
  std::mt19937_64 rng(11);
  State s;
  s.usedSlotCount = MaxSlots;
  auto random = [&] {
    // The significand has its top bit set, and the exponent runs from 1 to 0x7ffe with a random
    // sign bit, avoiding both exponent ends.
    std::uint64_t m = rng() | (1ull << 63);
    std::uint16_t e = static_cast<std::uint16_t>(rng() % 0x7ffe + 1) | (rng() & 1 ? 0x8000 : 0);
    // One time in five, the top significand bit and the exponent are cleared, keeping the sign.
    if (rng() % 5 == 0) {  // denormal or zero
      m &= ~(1ull << 63);
      e &= 0x8000;
    }
    return test::FromParts(m, e);
  };
  for (int i = 1; i <= MaxSlots; ++i) {
    // About one slot in four stays empty and all zero.
    if (rng() % 4 == 0) continue;
    s.Present[i] = 1;
    for (ExtSlots* a : {&s.X, &s.Y, &s.Z, &s.UX, &s.UY, &s.UZ}) (*a)[i] = random();
  }
  // dt and all ten parameters get random bits too.
  for (Extended* p : {&s.dt, &s.A1, &s.B1, &s.A2, &s.B2, &s.C2, &s.D2, &s.A3, &s.B3, &s.C3, &s.D3})
    *p = random();
  WriteVar("a.var", s);

  CliResult r = Cli({"export", dir.file("a.var"), "-o", dir.file("a.xyz")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string text = test::ReadText(dir.file("a.xyz"));
  EXPECT_NE(text.find(" pass=0 "), std::string::npos);
  EXPECT_NE(text.find(" mode=Gravoscope "), std::string::npos);
  r = Cli({"import", dir.file("a.xyz"), "-o", dir.file("b.var")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The whole file is compared byte for byte, including the empty slots and every parameter.
  EXPECT_TRUE(test::ReadAll(dir.file("b.var")) == test::ReadAll(dir.file("a.var")));

  // The --output= form, with --taoscope placed before the input file, changes only the mode in the
  // comment line.
  ASSERT_EQ(Cli({"export", "--taoscope", dir.file("a.var"), "--output=" + dir.file("c.xyz")}).status, 0);
  EXPECT_NE(test::ReadText(dir.file("c.xyz")).find(" mode=Taoscope "), std::string::npos);
}

TEST_F(XyzCommandsTest, ImportOfAForeignFileStartsFromAnEmptyConfiguration)
{
  // A file with species and positions only, plus keys the reader must pass over. The atoms fill
  // slots 1 to 3 in order, so the O atom's z lands in Z[1] and the second H's x in X[3].
  test::WriteText(dir.file("w.xyz"),
                  "3\nProperties=species:S:1:pos:R:3 energy=-3.5 pbc=\"F F F\"\n"
                  "O 0 0 0.25\nH 0.75 0 0\nH -0.75 0 0\n");
  ASSERT_EQ(Cli({"import", dir.file("w.xyz"), "-o", dir.file("w.var")}).status, 0);
  const State s = ReadVar(dir.file("w.var"));
  EXPECT_EQ(s.dt, 0);
  EXPECT_EQ(s.A3, 0);
  int present = 0;
  for (int i = 1; i <= MaxSlots; ++i) present += s.isPresent(i);
  EXPECT_EQ(present, 3);
  EXPECT_EQ(s.Z[1], 0.25L);
  EXPECT_EQ(s.X[3], -0.75L);
}

TEST_F(XyzCommandsTest, UsageAndFileErrors)
{
  // An all-zero record of the full size as the input.
  test::WriteAll(dir.file("in.var"), std::vector<std::uint8_t>(VarRecSize, 0));
  test::WriteText(dir.file("bad.xyz"), "1\n\nAr 0 0 zero\n");
  test::WriteText(dir.file("one.xyz"), "1\n\nAr 0 0 0\n");
  const std::string in = dir.file("in.var"), out = dir.file("out.var"), ran = dir.file("ran.var");
  // Usage errors give status 1; errors reading or writing files give status 2.
  const test::CliErrorCase cases[] = {
      {{"run", in, "--passes", "1", "--every", "2", "-o", out},
       1,
       "korvaline-cli: --every needs --energy-csv or --trajectory"},
      {{"run", in, "--passes", "1", "--trajectory", dir.file("t.xyz"), "--every", "0", "-o", out},
       1,
       "korvaline-cli: --every needs a number of passes of 1 or more"},
      {{"run", in, "--passes", "1", "--energy-csv=", "-o", out},
       1,
       "korvaline-cli: the energy file name is empty"},
      {{"run", in, "--passes", "1", "--trajectory", dir.path().string(), "-o", ran},
       2,
       "korvaline-cli: " + dir.path().string() + ": File access denied"},
      {{"run", in, "--passes", "1", "--energy-csv", dir.file("no/e.csv"), "-o", ran},
       2,
       "korvaline-cli: " + dir.file("no/e.csv") + ": File not found"},
      {{"import", dir.file("bad.xyz"), "-o", out},
       2,
       "korvaline-cli: " + dir.file("bad.xyz") +
           ": Line 3: 'zero' is not a valid floating point value (z of atom 1)"},
      {{"import", dir.file("one.xyz"), "--frame", "1", "-o", out},
       2,
       "korvaline-cli: " + dir.file("one.xyz") +
           ": There is no frame 1: the file holds 1 frame, counted from 0"},
      {{"import", dir.file("missing.xyz"), "-o", out},
       2,
       "korvaline-cli: " + dir.file("missing.xyz") + ": File not found"},
      {{"import", dir.file("one.xyz"), "--frame", "x", "-o", out},
       1,
       "korvaline-cli: 'x' is not a valid integer value"},
      {{"import", dir.file("one.xyz")}, 1, "korvaline-cli: -o OUT.var is required"},
      {{"import", "-o", out}, 1, "korvaline-cli: no input file given"},
      {{"import", dir.file("one.xyz"), "--taoscope", "-o", out},
       1,
       "korvaline-cli: unknown option '--taoscope'"},
      {{"export", in}, 1, "korvaline-cli: -o OUT.xyz is required"},
      {{"export", in, "--frame", "1", "-o", out}, 1, "korvaline-cli: unknown option '--frame'"},
      {{"export", dir.file("missing.var"), "-o", dir.file("m.xyz")},
       2,
       "korvaline-cli: " + dir.file("missing.var") + ": File not found"},
      {{"export", in, "-o", dir.path().string()},
       2,
       "korvaline-cli: " + dir.path().string() + ": is a folder, not a file"},
  };
  ExpectErrors(cases);
  // A failed import writes nothing; a run whose recording cannot start still
  // writes the loaded state.
  EXPECT_FALSE(std::filesystem::exists(out));
  // The run fails before any pass, yet writes the state it loaded. Since in.var is all zeros,
  // ran.var must equal it byte for byte.
  EXPECT_EQ(test::ReadAll(ran), test::ReadAll(in));
}

TEST_F(XyzCommandsTest, HelpNamesTheNewCommandsAndOptions)
{
  CliResult r = Cli({"--help"});
  EXPECT_NE(r.out.find("import FILE.xyz -o OUT.var [--frame K]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("export FILE.var -o OUT.xyz"), std::string::npos) << r.out;
  r = Cli({"run", "--help"});
  for (const char* option : {"--energy-csv FILE", "--trajectory FILE", "--every K"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  r = Cli({"import", "--help"});
  // The import help must say that dt and all ten parameters start at 0, as the foreign-file test
  // shows.
  EXPECT_NE(r.out.find("dt and all\nten parameters 0"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace korvaline
