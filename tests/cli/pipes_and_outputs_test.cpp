// korvaline-cli and what it writes to: pipes whose reader quits or never
// comes, devices, and outputs that cannot be written, found before the work.

#include <sys/stat.h>

#include <filesystem>
#include <limits>

#include "cli/CliTestSupport.h"
#include "core/Errors.h"
#include "files/VarRecord.h"

namespace korvaline {
namespace {

class PipesAndOutputsTest : public test::CliFixture {
 protected:
  void SetUp() override
  {
    const Extended at[3][3] = {{0, 0, 0}, {0.5L, 0, 0}, {0.2L, 0.4L, 0.1L}};
    WriteVar("in.var", ThreeGravons(0.001L, at));
  }

  // Runs `script` with bash, "$CLI" naming korvaline-cli; returns what it
  // prints on standard output, its standard error going to the file "stderr".
  std::string Bash(const std::string& script)
  {
    const std::string file = dir.file("script.sh");
    test::WriteText(file, "CLI='" KORVALINE_CLI_PATH "'\ncd '" + dir.path().string() + "'\n" + script);
    const std::string command =
        "bash '" + file + "' >'" + dir.file("bash.out") + "' 2>'" + dir.file("stderr") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << script;
    return test::ReadText(dir.file("bash.out"));
  }

  // Gravon 1's x in a configuration file; NaN when it is none.
  Extended FirstX(const std::string& name)
  {
    try {
      State s;
      if (ReadVarFile(s, dir.file(name)) != 0) return std::numeric_limits<Extended>::quiet_NaN();
      VarRecToState(s);
      return s.X[1];
    } catch (const Error&) {
      return std::numeric_limits<Extended>::quiet_NaN();
    }
  }
};

TEST_F(PipesAndOutputsTest, AReaderThatQuitsEndsTheRecordingAndTheResultIsStillWritten)
{
  for (const std::string option : {"--trajectory", "--energy-csv"}) {
    SCOPED_TRACE(option);
    std::filesystem::remove(dir.file("o.var"));
    const std::string status = Bash("\"$CLI\" run in.var --passes 100000 -o o.var " + option +
                                    " /dev/stdout | head -c 100 >/dev/null\necho ${PIPESTATUS[0]}\n");
    EXPECT_EQ(status, "2\n") << "not killed by SIGPIPE (141), and the failure is reported";
    EXPECT_NE(test::ReadText(dir.file("stderr"))
                  .find("korvaline-cli: /dev/stdout: I/O error 32 (the program "
                        "reading it has quit)"),
              std::string::npos)
        << test::ReadText(dir.file("stderr"));
    EXPECT_EQ(FirstX("o.var"), FirstX("o.var")) << "a configuration file is written";
    EXPECT_NE(test::ReadText(dir.file("o.var")), test::ReadText(dir.file("in.var")))
        << "with the passes made";
  }
}

TEST_F(PipesAndOutputsTest, APipeThatNothingReadsIsRefusedInsteadOfWaitedFor)
{
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  // timeout: a tool that waits for a reader would wait for ever.
  const std::string status =
      Bash("timeout 60 \"$CLI\" run in.var --passes 10 -o o.var --trajectory fifo\necho $?\n");
  EXPECT_EQ(status, "2\n");
  EXPECT_EQ(test::ReadText(dir.file("stderr")),
            "korvaline-cli: " + std::string("fifo") + ": I/O error 6 (nothing reads the pipe)\n");
  EXPECT_EQ(FirstX("o.var"), 0) << "the loaded state is written all the same";
}

TEST_F(PipesAndOutputsTest, ANamedPipeThatIsReadAndDevicesTakeTheOutputs)
{
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  const std::string lines = Bash(
      "wc -l <fifo >lines &\n"
      "\"$CLI\" run in.var --passes 4 -o o.var --energy-csv fifo --trajectory /dev/null || exit\n"
      "wait\ncat lines\n"
      "\"$CLI\" run in.var --passes 4 -o /dev/null --energy-csv /dev/null --trajectory /dev/null\n");
  // The passes made, the header and passes 0 to 4, the passes made.
  EXPECT_EQ(lines, "4\n6\n4\n") << test::ReadText(dir.file("stderr"));
}

TEST_F(PipesAndOutputsTest, AnOutputThatCannotBeWrittenIsFoundBeforeTheWork)
{
  std::filesystem::create_directory(dir.file("folder"));
  test::WriteText(dir.file("file"), "");
  const std::string missing = dir.file("missing/sub/o.var");
  // Each would take hours if the output were checked only at its end.
  const test::CliErrorCase cases[] = {
      {{"run", dir.file("in.var"), "--passes", "2000000000", "-o", missing},
       2,
       "korvaline-cli: " + missing + ": the folder '" + dir.file("missing/sub") + "' does not exist"},
      {{"run", dir.file("in.var"), "--passes", "2000000000", "-o", dir.file("folder")},
       2,
       "korvaline-cli: " + dir.file("folder") + ": is a folder, not a file"},
      {{"run", dir.file("in.var"), "--passes", "2000000000", "-o", dir.file("file/o.var")},
       2,
       "korvaline-cli: " + dir.file("file/o.var") + ": '" + dir.file("file") + "' is not a folder"},
      {{"relax", dir.file("in.var"), "--max-steps", "2000000000", "--fmax", "1e-4000", "-o", missing},
       2,
       "korvaline-cli: " + missing + ": the folder '" + dir.file("missing/sub") + "' does not exist"},
  };
  ExpectErrors(cases);
}

TEST_F(PipesAndOutputsTest, AFolderThatMayNotBeWrittenIsFoundBeforeTheWork)
{
  if (test::RunningAsRoot()) GTEST_SKIP() << "root may write anywhere";
  std::filesystem::create_directory(dir.file("locked"));
  ::chmod(dir.file("locked").c_str(), 0500);
  const test::CliErrorCase cases[] = {
      {{"run", dir.file("in.var"), "--passes", "2000000000", "-o", dir.file("locked/o.var")},
       2,
       "korvaline-cli: " + dir.file("locked/o.var") + ": the folder '" + dir.file("locked") +
           "' may not be written"},
  };
  ExpectErrors(cases);
  ::chmod(dir.file("locked").c_str(), 0700);
}

TEST_F(PipesAndOutputsTest, AFrameCountedFromTheEndOfAPipeIsRefusedInWords)
{
  Bash(
      "\"$CLI\" export in.var -o one.xyz && cat one.xyz one.xyz | \"$CLI\" import /dev/stdin --frame -1 -o "
      "o.var\n"
      "echo $? >status\n");
  EXPECT_EQ(test::ReadText(dir.file("status")), "2\n");
  EXPECT_EQ(
      test::ReadText(dir.file("stderr")),
      "korvaline-cli: /dev/stdin: a frame counted from the end needs a file that can be read twice, and this "
      "one (a pipe) can be read once: count the frame from 0, or save the frames to a file first\n");
  Bash("cat one.xyz one.xyz | \"$CLI\" import /dev/stdin --frame 1 -o o.var\n");
  EXPECT_EQ(FirstX("o.var"), 0) << test::ReadText(dir.file("stderr"));
}

}  // namespace
}  // namespace korvaline
