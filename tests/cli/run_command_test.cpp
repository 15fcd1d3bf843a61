// korvaline-cli run, as a user would call it: its output file must be the
// configuration that the same passes give in process, byte for byte.

#include <cstring>
#include <limits>
#include <optional>
#include <random>

#include "cli/CliTestSupport.h"
#include "core/Errors.h"
#include "core/State.h"
#include "core/dynamics/Stepping.h"
#include "files/VarRecord.h"

namespace korvaline {
namespace {

using test::CliResult;

class RunCommandTest : public test::CliFixture {
 protected:
  // A record of `count` gravons in a loose cluster, with stray padding
  // bytes (which a save must keep) and an empty slot with values.
  std::vector<std::uint8_t> Record(int count, std::uint64_t seed, Extended B3 = 0.3L)
  {
    State s;
    s.usedSlotCount = MaxSlots;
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
    std::vector<std::uint8_t> rec = RecordOf(s);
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
    s.usedSlotCount = MaxSlots;
    std::copy(rec.begin(), rec.end(), s.recordBytes.begin());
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
    return {std::vector<std::uint8_t>(s.recordBytes.begin(), s.recordBytes.end()), error};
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

  // A gravon that drifts onto a fixed one after two passes: the third
  // fails, the first two are kept.
  const std::vector<std::uint8_t> crash = RecordOf(DriftingOntoFixed());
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
  const test::CliErrorCase cases[] = {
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
  ExpectErrors(cases);
}

}  // namespace
}  // namespace korvaline
