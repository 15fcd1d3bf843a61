// The conventions every sub-command's declared options share, in process:
// where a value comes from, which problem is reported, what the help shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandLine.h"

namespace korvaline::cli {
namespace {

// A command with one option of each kind.
struct Declared {
  std::string output;
  std::int32_t count = 0;
  Extended dt = 0;
  bool taoscope = false;
  CommandLine line;

  // Each declaration binds a member, so parse writes straight into these fields; the flag lambdas
  // capture this and so set the fields of the object they were declared in.
  Declared()
  {
    line.fileName("-o,--output", "OUT", "output", output, "the file to write");
    // {1, 99} is the accepted range: the problem cases show 0 reported as needing 1 or more, and
    // 100 as too large.
    line.whole("--count", "N", {1, 99}, count, "how many");
    line.real("--dt", "X", RealRange::Any, dt, "the time step");
    line.flag(
        "--taoscope", [this] { taoscope = true; }, "Taoscope mode");
    line.flag(
        "--gravoscope", [this] { taoscope = false; }, "Gravoscope mode");
  }
};

TEST(CommandLineTest, ValuesComeFromTheNextArgumentOrAfterTheEqualsSign)
{
  struct Case {
    std::vector<std::string> args;
    std::string output;
    std::int32_t count;
    Extended dt;
    bool taoscope;
    std::vector<std::string> operands;
  };
  // In the third case, "-0.5" and "--count" are both taken as values because they follow options
  // that need one, so count stays 0 and output becomes "--count".
  const Case cases[] = {
      {{"in", "-o", "out", "--count", "3"}, "out", 3, 0, false, {"in"}},
      {{"--output=out", "--count=3", "in"}, "out", 3, 0, false, {"in"}},
      // A value is taken whatever it looks like.
      {{"--dt", "-0.5", "--output", "--count"}, "--count", 0, -0.5L, false, {}},
      // The last one given counts, flags included.
      {{"--count", "2", "--count", "5", "--taoscope", "--gravoscope"}, "", 5, 0, false, {}},
      {{"--gravoscope", "--taoscope"}, "", 0, 0, true, {}},
      // "--" ends the options; "-" is an operand.
      {{"-", "--", "--count", "-o"}, "", 0, 0, false, {"-", "--count", "-o"}},
  };
  for (const Case& c : cases) {
    // A fresh Declared for each case, so values parsed in one case cannot carry into the next.
    Declared d;
    const Problem p = d.line.parse(c.args);
    // p is empty on success; the streamed *p is only evaluated when the expectation fails, so it
    // never dereferences an empty result.
    EXPECT_FALSE(p) << *p;
    // The first argument identifies the case in failure messages.
    EXPECT_EQ(d.output, c.output) << c.args.front();
    EXPECT_EQ(d.count, c.count) << c.args.front();
    EXPECT_EQ(d.dt, c.dt) << c.args.front();
    EXPECT_EQ(d.taoscope, c.taoscope) << c.args.front();
    EXPECT_EQ(d.line.operands(), c.operands) << c.args.front();
  }
}

TEST(CommandLineTest, TheFirstProblemIsReportedInTheToolsWords)
{
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"in", "--bold"}, "unknown option '--bold'"},
      {{"--bold=3"}, "unknown option '--bold=3'"},
      {{"-x"}, "unknown option '-x'"},
      {{"in", "--count"}, "option '--count' needs a value"},
      {{"--count="}, "'' is not a valid integer value"},
      {{"-o"}, "option '-o' needs a value"},
      {{"--taoscope=1"}, "option '--taoscope' takes no value"},
      {{"--count=2", "--gravoscope="}, "option '--gravoscope' takes no value"},
      {{"--output="}, "the output file name is empty"},
      {{"--count", "0"}, "--count needs a number of 1 or more"},
      {{"--count", "100"}, "--count is too large"},
      {{"--count", "99999999999999999999"}, "--count is too large"},
      {{"--count", "+3"}, "'+3' is not a valid integer value"},
      {{"--dt", "1,5"}, "'1,5' is not a valid floating point value"},
      // In the order given.
      {{"--count", "x", "--dt", "y"}, "'x' is not a valid integer value"},
      {{"--dt", "y", "--count", "x"}, "'y' is not a valid floating point value"},
  };
  for (const auto& [args, problem] : cases) {
    Declared d;
    // value_or turns a parse that wrongly succeeds into "(none)", so it shows up as a visible
    // mismatch.
    EXPECT_EQ(d.line.parse(args).value_or("(none)"), problem) << args.front();
  }
}

TEST(CommandLineTest, TheHelpListsTheOptionsAsDeclared)
{
  Declared d;
  // The help column starts two spaces after the widest entry, "-o, --output OUT" (16 characters),
  // so every text starts at column 20 and shorter names such as "--count N" are padded to match.
  EXPECT_EQ(d.line.optionsHelp(),
            "  -o, --output OUT  the file to write\n"
            "  --count N         how many\n"
            "  --dt X            the time step\n"
            "  --taoscope        Taoscope mode\n"
            "  --gravoscope      Gravoscope mode\n");

  // A second CommandLine with a single option, to show the layout when the names are wider than
  // the column.
  CommandLine wide;
  std::string target;
  wide.fileName("--a-long-option-name", "FILE", "long", target,
                "a help text long enough to need a second line below the first one, both beside the names");
  // When the names are wider than the column, the text moves to the next line, indented by 20
  // spaces, and wraps within 80 columns: the first text line ends at 75, and adding " first" would
  // make it 81.
  EXPECT_EQ(wide.optionsHelp(),
            "  --a-long-option-name FILE\n"
            "                    a help text long enough to need a second line below the\n"
            "                    first one, both beside the names\n");
}

}  // namespace
}  // namespace korvaline::cli
