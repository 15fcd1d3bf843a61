// The program's command line: what it asks for, and what the program
// answers before any window exists.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <sstream>

#include "core/Version.h"
#include "qt/main/CommandLine.h"

namespace korvaline {
namespace {

// Each case gives the arguments without the program name. It then gives either the flags and file
// the parse must yield, or the exact message of the CommandLineError it must throw.
TEST(CommandLine, ParsesWhatTheUserAsksFor)
{
  struct Case {
    std::vector<std::string> arguments;
    bool help, version;
    std::optional<std::string> file;
    const char* error;
  };
  // A null error pointer marks a case that must parse; the file is nullopt whenever none is named
  // or the line is refused.
  const Case cases[] = {
      {{}, false, false, std::nullopt, nullptr},
      {{"--help"}, true, false, std::nullopt, nullptr},
      {{"-h"}, true, false, std::nullopt, nullptr},
      {{"--version"}, false, true, std::nullopt, nullptr},
      {{"a.var"}, false, false, "a.var", nullptr},
      {{"/t/b.xyz"}, false, false, "/t/b.xyz", nullptr},
      {{"a.var", "b.var"}, false, false, std::nullopt, "one file at most, not both 'a.var' and 'b.var'"},
      {{"--bogus"}, false, false, std::nullopt, "unknown option '--bogus'"},
      {{"-x", "a.var"}, false, false, std::nullopt, "unknown option '-x'"},
      // What Qt leaves of its own options is the user's mistake.
      {{"-reverse=yes"}, false, false, std::nullopt, "unknown option '-reverse=yes'"},
      {{"a.var", "--style"}, false, false, std::nullopt, "unknown option '--style'"},
      // After "--", and alone, '-' starts a file name.
      {{"--", "-a.var"}, false, false, "-a.var", nullptr},
      {{"-"}, false, false, "-", nullptr},
  };
  // A case passes by one of two routes: a successful parse whose case has no error, or a throw
  // whose message matches the case's text exactly.
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += " " + a;
    SCOPED_TRACE("korvaline" + shown);
    try {
      const CommandLine line = ParseCommandLine(c.arguments);
      // Comparing the case's error pointer with nullptr makes a successful parse of a case that
      // expects a refusal fail here, since no catch runs.
      EXPECT_EQ(c.error, nullptr) << "no error";
      EXPECT_EQ(line.showHelp, c.help);
      EXPECT_EQ(line.showVersion, c.version);
      EXPECT_EQ(line.file, c.file);
    } catch (const CommandLineError& e) {
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

// ReadCommandLine takes argc and argv with the program name first, and writes its answers to the
// two streams given. It returns an exit status only when the program should end at once; nullopt
// means the program goes on with `line`.
TEST(CommandLine, AnswersHelpVersionAndMistakesAndMakesTheFileAbsolute)
{
  const std::string cwd = std::filesystem::current_path().string();
  const std::string version = "korvaline " + std::string(ProgramVersion()) + "\n";
  struct Case {
    std::vector<const char*> argv;
    std::optional<int> status;
    std::string out, err;
    std::optional<std::string> file;
  };
  // An argv without even the program name is taken as no arguments. A relative file is made
  // absolute against the current folder and normalised, so "x/../y/./a.var" run from /w gives
  // /w/y/a.var.
  const Case cases[] = {
      {{"korvaline"}, std::nullopt, "", "", std::nullopt},
      {{}, std::nullopt, "", "", std::nullopt},
      {{"korvaline", "--version"}, 0, version, "", std::nullopt},
      {{"korvaline", "--help"}, 0, UsageText(), "", std::nullopt},
      {{"korvaline", "--nope"},
       1,
       "",
       "korvaline: unknown option '--nope'\nTry 'korvaline --help'.\n",
       std::nullopt},
      {{"korvaline", "a.var"}, std::nullopt, "", "", cwd + "/a.var"},
      {{"korvaline", "x/../y/./a.var"}, std::nullopt, "", "", cwd + "/y/a.var"},
      {{"korvaline", "/abs/a.var"}, std::nullopt, "", "", "/abs/a.var"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "no arguments");
    CommandLine line;
    std::ostringstream out, err;
    // The argv vector is passed as its data pointer and its size, as main would receive them.
    EXPECT_EQ(ReadCommandLine(static_cast<int>(c.argv.size()), c.argv.data(), line, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
    // The file is checked only when no status came back, since a status ends the program before
    // any file is used.
    if (!c.status) {
      EXPECT_EQ(line.file, c.file);
    }
  }
  // rfind from position 0 returning 0 means the usage text begins with that line.
  EXPECT_EQ(UsageText().rfind("Usage: korvaline [FILE]\n", 0), 0u);
}

// The program itself, with no display at all: Qt would end the program at
// once if it were asked for a window.
TEST(CommandLine, TheProgramAnswersWithoutADisplay)
{
  // The two display variables are removed and the platform is set to a name no plugin has, so any
  // attempt to open a window fails. These cases pass only if the answer comes before that.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.insert("QT_QPA_PLATFORM", "no-such-platform");
  struct Case {
    QStringList arguments;
    int status;
    QByteArray out;
    QByteArray errStart;
  };
  // The "-style fusion --help" case shows that a Qt option and its value ahead of --help do not
  // keep the program from answering.
  const Case cases[] = {
      {{"--version"},
       0,
       QByteArray("korvaline ") + QByteArray::fromStdString(std::string(ProgramVersion())) + "\n",
       ""},
      {{"--help"}, 0, QByteArray::fromStdString(UsageText()), ""},
      {{"-style", "fusion", "--help"}, 0, QByteArray::fromStdString(UsageText()), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    QProcess program;
    program.setProcessEnvironment(environment);
    // The macro gives the path of the built program that the test runs as a child process.
    program.start(QStringLiteral(KORVALINE_PROGRAM_PATH), c.arguments);
    // waitForFinished returns false if the child has not ended within 60 seconds; the ASSERT then
    // stops this case.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.status);
    EXPECT_EQ(program.readAllStandardOutput(), c.out);
    // Every errStart here is empty, so any output on standard error is accepted.
    EXPECT_TRUE(program.readAllStandardError().startsWith(c.errStart));
  }
}

// A wrong command line is told once the application object has taken Qt's
// own options and their values out of the arguments, before any window.
TEST(CommandLine, TheProgramRefusesWhatQtLeaves)
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the application object be made without a display, so Qt's own
  // options are taken out before the program judges what is left.
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  // In the second case "-style fusion" and "-reverse" are taken by Qt, which leaves "--nope" as
  // the first unknown option; in the third case two files remain after Qt's option.
  const std::pair<QStringList, QByteArray> cases[] = {
      {{"--unknown-option", "a.var"}, "korvaline: unknown option '--unknown-option'\n"},
      {{"-style", "fusion", "-reverse", "--nope", "a.var"}, "korvaline: unknown option '--nope'\n"},
      {{"-style", "fusion", "a.var", "b.var"}, "korvaline: one file at most, not both 'a.var' and 'b.var'\n"},
  };
  for (const auto& [arguments, errStart] : cases) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KORVALINE_PROGRAM_PATH), arguments);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // A refused line ends with status 1 and writes nothing to standard output.
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.readAllStandardOutput(), "");
    EXPECT_TRUE(program.readAllStandardError().contains(errStart));  // after Qt's own warnings
  }
}

}  // namespace
}  // namespace korvaline
