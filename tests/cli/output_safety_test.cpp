// korvaline-cli never writes over its input or one output with another, and
// a run stopped by Ctrl-C or SIGTERM keeps the passes it made.

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/CliTestSupport.h"
#include "core/dynamics/Stepping.h"
#include "files/VarRecord.h"

namespace korvaline {
namespace {

class OutputSafetyTest : public test::CliFixture {
 protected:
  // Three gravons at rest in a bound cluster: a run of them goes on for as
  // many passes as it is given.
  static State Cluster()
  {
    const Extended at[3][3] = {{0, 0, 0}, {0.5L, 0, 0}, {0.2L, 0.4L, 0.1L}};
    return ThreeGravons(0.001L, at, 2);
  }
};

TEST_F(OutputSafetyTest, OneFileInTwoRolesIsRefusedBeforeAnythingIsWritten)
{
  WriteVar("in.var", Cluster());
  const std::string in = dir.file("in.var"), out = dir.file("out.var");
  std::filesystem::create_symlink(in, dir.file("link.var"));
  test::WriteText(dir.file("one.xyz"), "1\n\nAr 0 0 0\n");
  const auto before = test::ReadAll(in);
  const std::string respelled = (dir.path() / "." / "in.var").string();
  const test::CliErrorCase cases[] = {
      {{"run", in, "--passes", "1", "--trajectory", in, "-o", out},
       1,
       "korvaline-cli: '" + in + "' is both the input and the trajectory (--trajectory)"},
      {{"run", in, "--passes", "1", "-o", in},
       1,
       "korvaline-cli: '" + in + "' is both the input and the output (-o)"},
      {{"run", in, "--passes", "1", "--energy-csv", respelled, "-o", out},
       1,
       "korvaline-cli: '" + respelled + "' is both the input and the energy file (--energy-csv)"},
      {{"run", in, "--passes", "1", "--trajectory", dir.file("link.var"), "-o", out},
       1,
       "korvaline-cli: '" + dir.file("link.var") + "' is both the input and the trajectory (--trajectory)"},
      {{"run", in, "--passes", "1", "--trajectory", out, "-o", out},
       1,
       "korvaline-cli: '" + out + "' is both the output (-o) and the trajectory (--trajectory)"},
      {{"run", in, "--passes", "1", "--energy-csv", dir.file("e.csv"), "--trajectory", dir.file("./e.csv"),
        "-o", out},
       1,
       "korvaline-cli: '" + dir.file("./e.csv") +
           "' is both the energy file (--energy-csv) and the trajectory (--trajectory)"},
      {{"import", dir.file("one.xyz"), "-o", dir.file("one.xyz")},
       1,
       "korvaline-cli: '" + dir.file("one.xyz") + "' is both the input and the output (-o)"},
      {{"export", dir.file("link.var"), "-o", in},
       1,
       "korvaline-cli: '" + in + "' is both the input and the output (-o)"},
  };
  ExpectErrors(cases);
  EXPECT_EQ(test::ReadAll(in), before);
  EXPECT_EQ(test::ReadText(dir.file("one.xyz")), "1\n\nAr 0 0 0\n");
  for (const char* written : {"out.var", "e.csv"}) EXPECT_FALSE(std::filesystem::exists(dir.file(written)));
}

TEST_F(OutputSafetyTest, AStoppedRunKeepsThePassesItMade)
{
  const State start = Cluster();
  WriteVar("in.var", start);
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::string out = dir.file("out.var"), csv = dir.file("e.csv");
    const pid_t pid = test::StartCli({"run", dir.file("in.var"), "--passes", "2000000000", "--energy-csv",
                                      csv, "--every", "100", "-o", out},
                                     dir.file("stdout"), dir.file("stderr"));
    ASSERT_GT(pid, 0);
    // Once pass 0 is recorded the signals are taken; some passes later, stop.
    for (int wait = 0; wait < 3000 && test::ReadText(csv).find("\n0,") == std::string::npos; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the process must end by itself, not by the signal";
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_EQ(test::ReadText(dir.file("stderr")), "");

    // The printed count is the passes made, and the output their state.
    const std::string printed = test::ReadText(dir.file("stdout"));
    ASSERT_FALSE(printed.empty());
    const std::int32_t passes = std::stoi(printed);
    EXPECT_GT(passes, 0);
    State expected = start;
    SyncWorkingAndDisplay(expected);  // as loading does
    std::int32_t counter = 0;
    for (std::int32_t p = 0; p < passes; ++p) counter = RunPass(expected, PassSwitches{}, counter);
    EXPECT_EQ(test::ReadAll(out), RecordOf(expected));

    // The energy file is whole: every hundredth pass up to the last one made.
    std::istringstream lines(test::ReadText(csv));
    std::string line, last;
    int count = 0;
    while (std::getline(lines, line)) {
      last = line;
      ++count;
    }
    EXPECT_EQ(count, 1 + passes / 100 + 1);  // header, pass 0, then every hundredth
    EXPECT_EQ(last.substr(0, last.find(',')), std::to_string(passes / 100 * 100));
    EXPECT_EQ(test::ReadText(csv).back(), '\n');
  }
}

}  // namespace
}  // namespace korvaline
