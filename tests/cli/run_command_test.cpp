// korvaline-cli run, as a user would call it: its output file must be the
// configuration that the same passes give in process, byte for byte.

#include <sys/wait.h>

#include <cstring>
#include <limits>
#include <optional>
#include <random>

#include "core/Errors.h"
#include "core/State.h"
#include "core/dynamics/Stepping.h"
#include "files/VarRecord.h"
#include "support/TestSupport.h"

#ifndef KORVALINE_CLI_PATH
#error "KORVALINE_CLI_PATH must name the korvaline-cli executable"
#endif

namespace korvaline {
namespace {

struct CliResult {
  int status = -1;
  std::string out, err;
};

std::string Quoted(const std::string& arg)
{
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class RunCommandTest : public ::testing::Test {
 protected:
  CliResult Cli(const std::vector<std::string>& args)
  {
    std::string cmd = Quoted(KORVALINE_CLI_PATH);
    for (const auto& a : args) cmd += " " + Quoted(a);
    cmd += " >" + Quoted(dir.file("stdout")) + " 2>" + Quoted(dir.file("stderr")) + " </dev/null";
    const int raw = std::system(cmd.c_str());
    CliResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = test::ReadText(dir.file("stdout"));
    r.err = test::ReadText(dir.file("stderr"));
    return r;
  }

  // A record of `count` gravons in a loose cluster, with stray padding
  // bytes (which a save must keep) and an empty slot with values.
  std::vector<std::uint8_t> Record(int count, std::uint64_t seed, Extended B3 = 0.3L)
  {
    State s;
    s.BodyCount = MaxSlots;
    s.dt = 0.002L;
    s.A3 = 1;
    s.B3 = B3;
    s.C3 = 0.671L;
    s.D3 = 1.2L;
    s.A1 = 7;  // not used by the dynamics, kept by the save
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> coord(-1.5, 1.5);
    for (int k = 0; k < count; ++k) {
      const int slot = k < count - 1 ? 2 * k + 1 : 58;  // the last one fixed
      s.Present[slot] = 1;
      s.X[slot] = coord(rng);
      s.Y[slot] = coord(rng);
      s.Z[slot] = coord(rng) * 0.5;
      s.UX[slot] = coord(rng) * 0.01;
    }
    s.X[2] = 9;  // empty slot
    StateToVarRec(s);
    std::vector<std::uint8_t> rec(s.VarRec.begin(), s.VarRec.end());
    for (const std::size_t pad : {10u, 15u, 116u, 3783u}) rec[pad] = 0xA5;
    return rec;
  }

  // What the same passes give in process, with the literal law: the bytes of
  // the output file and the error message, if any.
  std::pair<std::vector<std::uint8_t>, std::string> Expected(const std::vector<std::uint8_t>& rec, int passes,
                                                             const PassSwitches& sw,
                                                             std::optional<Extended> dt = std::nullopt)
  {
    State s;
    s.BodyCount = MaxSlots;
    std::copy(rec.begin(), rec.end(), s.VarRec.begin());
    VarRecToState(s);
    if (dt) s.dt = *dt;
    std::string error;
    std::int32_t counter = 0;
    try {
      for (int p = 0; p < passes; ++p) counter = RunPass(s, sw, counter, StepKernel::Literal);
    } catch (const FloatError& e) {
      error = e.what();
    }
    StateToVarRec(s);
    return {std::vector<std::uint8_t>(s.VarRec.begin(), s.VarRec.end()), error};
  }

  test::TempDir dir;
};

TEST_F(RunCommandTest, OutputIsTheLiteralRunByteForByte)
{
  struct Case {
    std::vector<std::string> flags;
    PassSwitches sw;
  };
  auto sw = [](bool construction, bool cool, bool warm, bool tao) {
    PassSwitches s;
    s.Construction = construction;
    s.Cool = cool;
    s.Warm = warm;
    s.Taoscope = tao;
    return s;
  };
  const Case cases[] = {
      {{}, sw(false, false, false, false)},
      {{"--taoscope"}, sw(false, false, false, true)},
      {{"--cool"}, sw(false, true, false, false)},
      {{"--warm", "--taoscope"}, sw(false, false, true, true)},
      {{"--construction", "--cool", "--warm"}, sw(true, true, true, false)},
  };
  const auto rec = Record(12, 5);
  test::WriteAll(dir.file("in.var"), rec);
  for (const Case& c : cases) {
    std::vector<std::string> args = {"run", dir.file("in.var"), "--passes", "4"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    args.insert(args.end(), {"-o", dir.file("out.var")});
    const CliResult r = Cli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4\n");
    const auto [want, error] = Expected(rec, 4, c.sw);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(test::ReadAll(dir.file("out.var")) == want) << testing::PrintToString(c.flags);
  }
}

TEST_F(RunCommandTest, TimeStepCanBeGivenAndZeroPassesCopy)
{
  const auto rec = Record(5, 9);
  test::WriteAll(dir.file("in.var"), rec);
  CliResult r =
      Cli({"run", dir.file("in.var"), "--passes=2", "--dt", "-0.0125", "--output", dir.file("out.var")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(test::ReadAll(dir.file("out.var")) == Expected(rec, 2, {}, -0.0125L).first);

  r = Cli({"run", dir.file("in.var"), "--passes", "0", "-o", dir.file("copy.var")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0\n");
  EXPECT_TRUE(test::ReadAll(dir.file("copy.var")) == rec);
}

// A floating-point error: its message, status 3, and the output holds the
// committed state of the last completed step.
TEST_F(RunCommandTest, FloatingPointErrorStillWritesTheCommittedState)
{
  auto rec = Record(6, 3, /*B3=*/0);
  test::WriteAll(dir.file("zero.var"), rec);
  CliResult r = Cli({"run", dir.file("zero.var"), "--passes", "3", "--cool", "-o", dir.file("out.var")});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "0\n");
  EXPECT_EQ(r.err, "korvaline-cli: Floating point division by zero\n");
  EXPECT_TRUE(test::ReadAll(dir.file("out.var")) == Expected(rec, 3, {}).first);

  // A gravon that drifts (A3 = 0: no force) onto a fixed one after two
  // passes: the third fails, the first two are kept.
  State s;
  s.BodyCount = MaxSlots;
  s.A3 = 0;
  s.B3 = 0.3L;
  s.C3 = 0.671L;
  s.D3 = 1.2L;
  s.dt = 1;
  s.Present[1] = s.Present[60] = 1;
  s.X[1] = -2;
  s.UX[1] = 1;
  s.X[60] = 0;
  StateToVarRec(s);
  std::vector<std::uint8_t> crash(s.VarRec.begin(), s.VarRec.end());
  test::WriteAll(dir.file("crash.var"), crash);
  r = Cli({"run", dir.file("crash.var"), "--passes", "5", "-o", dir.file("crashed.var")});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "2\n");
  EXPECT_EQ(r.err, "korvaline-cli: Floating point division by zero\n");
  PassSwitches plain;
  const auto [want, error] = Expected(crash, 5, plain);
  EXPECT_EQ(error, "Floating point division by zero");
  EXPECT_TRUE(test::ReadAll(dir.file("crashed.var")) == want);
}

TEST_F(RunCommandTest, UsageAndFileErrors)
{
  test::WriteAll(dir.file("in.var"), Record(3, 1));
  const std::string in = dir.file("in.var"), out = dir.file("out.var");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string firstLine;
  };
  const Case cases[] = {
      {{"run", in, "-o", out}, 1, "korvaline-cli: --passes N is required"},
      {{"run", in, "--passes", "2"}, 1, "korvaline-cli: -o OUT.var is required"},
      {{"run", "--passes", "2", "-o", out}, 1, "korvaline-cli: no input file given"},
      {{"run", in, "--passes", "-1", "-o", out}, 1, "korvaline-cli: the number of passes cannot be negative"},
      {{"run", in, "--passes", "x", "-o", out}, 1, "korvaline-cli: 'x' is not a valid integer value"},
      {{"run", in, "--passes", "2", "--dt", "0,5", "-o", out},
       1,
       "korvaline-cli: '0,5' is not a valid floating point value"},
      {{"run", in, "--passes", "2", "--fast", "-o", out}, 1, "korvaline-cli: unknown option '--fast'"},
      {{"run", in, "--passes"}, 1, "korvaline-cli: option '--passes' needs a value"},
      {{"run", dir.file("missing.var"), "--passes", "1", "-o", out},
       2,
       "korvaline-cli: " + dir.file("missing.var") + ": File not found"},
      {{"run", in, "--passes", "1", "-o", dir.file("no/such/folder.var")}, 2, ""},
  };
  for (const Case& c : cases) {
    const CliResult r = Cli(c.args);
    EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args) << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')).substr(0, c.firstLine.size()), c.firstLine)
        << testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace korvaline
