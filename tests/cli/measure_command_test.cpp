// korvaline-cli measure, as a user would call it: every frame's measurements
// must read as the 3-D View's status line reads for the same gravons, the
// energies as `run --energy-csv` writes them, and a failure must leave no
// output behind.

#include <filesystem>
#include <set>

#include "cli/CliTestSupport.h"
#include "core/State.h"
#include "core/dynamics/Energy.h"
#include "files/ExtendedXyz.h"
#include "session/Measurement.h"
#include "session/StartUp.h"

namespace korvaline {
namespace {

using test::CliResult;

class MeasureCommandTest : public test::CliFixture {
 protected:
  // Writes a trajectory of `frames` frames of gravons 1, 2, 3 and 5 drifting
  // apart, the odd frames in Taoscope mode; returns each frame's state. The
  // distance 1-2 of frame 2 is one where the View's digits are not those of
  // the exact distance, slot 3 is absent from frame 3, and gravon 2 lies on
  // gravon 1 in frame 4.
  std::vector<State> WriteDrift(const std::string& name, int frames)
  {
    std::vector<State> states;
    std::string text;
    for (int k = 0; k < frames; ++k) {
      State s;
      s.usedSlotCount = MaxSlots;
      s.dt = 0.01L;
      SetStartUpLaw(s);
      for (int i : {1, 2, 3, 5}) {
        s.Present[i] = i != 3 || k != 3;
        s.X[i] = i * (1 + 0.1L * k);
        s.Y[i] = i == 5 ? 1 + 0.01L * k : 0.2L * (i == 2);
        s.Z[i] = 0.3L * i - 0.2L * k * (i == 5);
        s.UX[i] = 0.1L * i;
        s.UZ[i] = -0.05L * k;
      }
      if (k == 2) {
        // Positions whose text in the editor's grid rounds away digits that
        // the distance would show: the grid's distance differs from the
        // exact one in its last digit.
        s.X[1] = 10.0000000000000049L;
        s.X[2] = 4.51e-14L;
        s.Y[2] = s.Z[1] = s.Z[2] = 0;
      }
      if (k == 4) {
        s.X[2] = s.X[1];
        s.Y[2] = s.Y[1];
        s.Z[2] = s.Z[1];
      }
      text += XyzFrame(s, {k, s.dt, k % 2 == 1});
      states.push_back(s);
    }
    test::WriteText(dir.file(name), text);
    return states;
  }

  // The number the View's status line shows for `slots` picked in `s`, less
  // its degree sign; empty where it shows none.
  static std::string StatusNumber(const State& s, const std::vector<int>& slots)
  {
    std::vector<MeasuredPoint> picked;
    for (const int slot : slots) {
      if (!s.isPresent(slot)) return "";
      picked.push_back(MeasuredGravon(s, slot));
    }
    std::string text = MeasurementText(picked, '.');
    text = text.substr(text.rfind(": ") + 2);
    if (text == "undefined") return "";
    const std::string degrees = "\u00B0";
    if (text.size() > degrees.size() && text.ends_with(degrees)) text.resize(text.size() - degrees.size());
    return text;
  }
};

TEST_F(MeasureCommandTest, EveryFrameReadsAsTheViewShowsIt)
{
  const std::vector<State> states = WriteDrift("t.xyz", 5);
  const CliResult r = Cli({"measure", dir.file("t.xyz"), "--distance", "1,2", "--angle", "1,2,3",
                           "--dihedral", "1,2,3,5", "--distance", "5,3", "--energies"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  std::string expected =
      "frame,distance 1-2,angle 1-2-3,dihedral 1-2-3-5,distance 5-3,kinetic,potential,total\n";
  for (int k = 0; k < 5; ++k) {
    const State& s = states[k];
    expected += std::to_string(k);
    for (const std::vector<int>& slots : {std::vector<int>{1, 2}, {1, 2, 3}, {1, 2, 3, 5}, {5, 3}})
      expected += "," + StatusNumber(s, slots);
    const std::string energies = EnergyCsvLine(k, ComputeEnergies(s, k % 2 == 1));
    expected += energies.substr(energies.find(',')) + "\n";
  }
  EXPECT_EQ(r.out, expected);

  // The cases the table must show: the View's digits where the exact
  // distance has others, empty cells for an absent slot and for a vertex on
  // its neighbour.
  EXPECT_EQ(StatusNumber(states[2], {1, 2}), "9.99999999999995");
  EXPECT_EQ(StatusNumber(states[3], {5, 3}), "");
  EXPECT_EQ(StatusNumber(states[4], {1, 2, 3}), "");
  EXPECT_EQ(StatusNumber(states[4], {1, 2}), "0");
}

TEST_F(MeasureCommandTest, TheOutputFileIsWrittenWholeOrNotAtAll)
{
  WriteDrift("t.xyz", 3);
  const std::string out = dir.file("out.csv");
  test::WriteText(out, "old\n");
  const CliResult toStdout = Cli({"measure", dir.file("t.xyz"), "--angle", "5,1,2"});
  ASSERT_EQ(toStdout.status, 0) << toStdout.err;

  // A frame that cannot be read, after frames that can: nothing is written.
  std::string text = test::ReadText(dir.file("t.xyz"));
  std::string broken = text;
  broken.replace(broken.rfind("Ne "), 3, "Ne zero ");
  test::WriteText(dir.file("broken.xyz"), broken);
  const CliResult failed = Cli({"measure", dir.file("broken.xyz"), "--angle", "5,1,2", "-o", out});
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.err.rfind("korvaline-cli: " + dir.file("broken.xyz") + ": Line ", 0), 0u) << failed.err;
  EXPECT_EQ(test::ReadText(out), "old\n");

  const CliResult written = Cli({"measure", dir.file("t.xyz"), "--angle", "5,1,2", "-o", out});
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(test::ReadText(out), toStdout.out);
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"t.xyz", "broken.xyz", "out.csv", "stdout", "stderr"}))
      << "no temporary file is left";
}

TEST_F(MeasureCommandTest, ATrajectoryCutShortIsMeasuredInItsWholeFrames)
{
  WriteDrift("t.xyz", 3);
  std::string text = test::ReadText(dir.file("t.xyz"));
  text.resize(text.rfind('\n', text.size() - 2) - 10);  // inside frame 2's last atom line
  test::WriteText(dir.file("t.xyz"), text);
  WriteDrift("whole.xyz", 2);
  const CliResult r = Cli({"measure", dir.file("t.xyz"), "--distance", "1,5"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.rfind("korvaline-cli: warning: " + dir.file("t.xyz") + ": frame 2 (line ", 0), 0u) << r.err;
  EXPECT_EQ(r.out, Cli({"measure", dir.file("whole.xyz"), "--distance", "1,5"}).out);
}

TEST_F(MeasureCommandTest, WrongUsageAndFailures)
{
  WriteDrift("t.xyz", 2);
  const std::string t = dir.file("t.xyz");
  const std::string usage = "korvaline-cli: ";
  const test::CliErrorCase cases[] = {
      {{"measure", "--distance", "1,2"}, 1, usage + "no input file given"},
      {{"measure", t, t, "--distance", "1,2"}, 1, usage + "too many files given"},
      {{"measure", t}, 1, usage + "nothing to measure: give --distance, --angle, --dihedral or --energies"},
      {{"measure", t, "--distance", "1"}, 1, usage + "--distance needs two slots I,J, each 1 to 60, not '1'"},
      {{"measure", t, "--distance", "1,2,"},
       1,
       usage + "--distance needs two slots I,J, each 1 to 60, not '1,2,'"},
      {{"measure", t, "--angle", "1,2,3,4"},
       1,
       usage + "--angle needs three slots I,J,K, each 1 to 60, not '1,2,3,4'"},
      {{"measure", t, "--dihedral", "1,2,3,61"},
       1,
       usage + "--dihedral needs four slots I,J,K,L, each 1 to 60, not '1,2,3,61'"},
      {{"measure", t, "--dihedral", "0,1,2,3"},
       1,
       usage + "--dihedral needs four slots I,J,K,L, each 1 to 60, not '0,1,2,3'"},
      {{"measure", t, "--distance", "a,b"},
       1,
       usage + "--distance needs two slots I,J, each 1 to 60, not 'a,b'"},
      {{"measure", t, "--distance", "3,3"}, 1, usage + "--distance needs two different slots, not '3,3'"},
      {{"measure", t, "--angle", "1,2,1"}, 1, usage + "--angle needs three different slots, not '1,2,1'"},
      {{"measure", t, "--distance"}, 1, usage + "option '--distance' needs a value"},
      {{"measure", t, "--energies=yes"}, 1, usage + "option '--energies' takes no value"},
      {{"measure", t, "--frame", "1"}, 1, usage + "unknown option '--frame'"},
      {{"measure", t, "--energies", "--output="}, 1, usage + "the output file name is empty"},
      {{"measure", t, "--energies", "-o", t}, 1, usage + "'" + t + "' is both the input and the output (-o)"},
      {{"measure", dir.file("missing.xyz"), "--energies"},
       2,
       usage + dir.file("missing.xyz") + ": File not found"},
      {{"measure", dir.path().string(), "--energies"},
       2,
       usage + dir.path().string() + ": is a folder, not a file"},
      {{"measure", t, "--energies", "-o", dir.file("no/out.csv")},
       2,
       usage + dir.file("no/out.csv") + ": the folder"},
  };
  ExpectErrors(cases);
  EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
}

TEST_F(MeasureCommandTest, TheHelpNamesEveryOptionAndTheOverviewTheCommand)
{
  const CliResult help = Cli({"measure", "--help"});
  ASSERT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: korvaline-cli measure IN.xyz ", 0), 0u);
  for (const char* option :
       {"--distance I,J", "--angle I,J,K", "--dihedral I,J,K,L", "--energies", "-o, --output"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_NE(help.out.find("Exit status: 0 written, 1 wrong usage, 2 "), std::string::npos);
  EXPECT_NE(Cli({"--help"}).out.find("\n  measure IN.xyz "), std::string::npos);
}

}  // namespace
}  // namespace korvaline
