/*
 * Reads the command line in two passes. AnswerHelpOrVersion scans raw argv for --help, -h or
 * --version before any parsing. ReadCommandLine calls it first, then hands the remaining arguments
 * to ParseCommandLine, which uses QCommandLineParser and throws CommandLineError for anything it
 * rejects. That error is printed with a hint and exit status 1, and an accepted file name is made
 * absolute.
 */
#include "qt/main/CommandLine.h"

#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <filesystem>

#include "core/Version.h"

namespace korvaline {

namespace {

const char* const kProgram = "korvaline";

// The option as the user typed it, for the message: QCommandLineParser
// names an unknown option without its dashes and value.
std::string AsTyped(const std::vector<std::string>& arguments, const QString& name)
{
  for (const std::string& arg : arguments) {
    if (arg == "--") break;
    const std::string body = arg.substr(arg.find_first_not_of('-'));
    if (arg.size() > 1 && arg[0] == '-' && body.substr(0, body.find('=')) == name.toStdString()) return arg;
  }
  return name.toStdString();
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
  QCommandLineParser parser;
  // In this mode a single-dash word such as "-version" is read as the long option, not as the
  // letters v, e, r and so on.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{"h", "help"}), version("version");
  parser.addOptions({help, version});
  parser.addPositionalArgument("FILE", "a configuration or an extended XYZ file", "[FILE]");
  // parse() treats the first element as the program's name, so one is put in front of arguments
  // that already lack it.
  QStringList given{kProgram};  // the parser skips the program's name
  for (const std::string& arg : arguments) given << QString::fromLocal8Bit(arg.c_str());
  // Unknown options are reported in the form the user typed them, through AsTyped; every other
  // parse failure passes on Qt's own message.
  if (!parser.parse(given)) {
    if (!parser.unknownOptionNames().isEmpty())
      throw CommandLineError("unknown option '" + AsTyped(arguments, parser.unknownOptionNames().front()) +
                             "'");
    throw CommandLineError(parser.errorText().toStdString());
  }
  CommandLine result;
  result.showHelp = parser.isSet(help);
  result.showVersion = parser.isSet(version);
  const QStringList files = parser.positionalArguments();
  // Only the first two positional arguments are named in the message, however many were given.
  if (files.size() > 1)
    throw CommandLineError("one file at most, not both '" + files[0].toLocal8Bit().toStdString() + "' and '" +
                           files[1].toLocal8Bit().toStdString() + "'");
  // Converted back with toLocal8Bit, mirroring the fromLocal8Bit above, so the name returns to
  // local 8-bit bytes.
  if (!files.isEmpty()) result.file = files.front().toLocal8Bit().toStdString();
  return result;
}

std::string UsageText()
{
  const std::string program = kProgram;
  return "Usage: " + program + " [FILE]\n" +  //
         "       " + program + " --help | --version\n\n" +
         "Simulates and shows up to 60 interacting gravons in three dimensions.\n\n"
         "  FILE           a configuration (.var) to open at start-up, as File > Open\n"
         "                 opens it, or an extended XYZ file (.xyz) to import, as\n"
         "                 File > \"Import XYZ\xE2\x80\xA6\" imports it, and to play in the\n"
         "                 3-D View; without FILE the last configuration is opened again\n"
         "  -h, --help     print this help and end\n"
         "  --version      print the version and end\n\n"
         "Qt's own options (-platform NAME, -style NAME, -reverse, ...) are passed on\n"
         "to Qt. Exit status: 1 for a wrong command line.\n";
}

std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv, std::ostream& out)
{
  // Starts at 1 to skip the program's name. Whichever of help or version comes first wins, and
  // nothing after "--" counts, so "-- --help" names a file.
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      out << UsageText();
      return 0;
    }
    if (arg == "--version") {
      out << kProgram << " " << ProgramVersion() << "\n";
      return 0;
    }
  }
  return std::nullopt;
}

std::optional<int> ReadCommandLine(int argc, const char* const* argv, CommandLine& into, std::ostream& out,
                                   std::ostream& err)
{
  if (const std::optional<int> status = AnswerHelpOrVersion(argc, argv, out)) return status;
  // min(argc, 1) keeps both ends at argv when argc is 0, which gives an empty list instead of a
  // range that runs backwards.
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  try {
    into = ParseCommandLine(arguments);
  } catch (const CommandLineError& e) {
    err << kProgram << ": " << e.what() << "\nTry '" << kProgram << " --help'.\n";
    return 1;
  }
  if (into.file) {
    std::error_code failed;
    // The error_code form does not throw; if making the name absolute fails, the file is kept as
    // given.
    const std::filesystem::path absolute = std::filesystem::absolute(*into.file, failed);
    // lexically_normal drops "." and ".." parts as text only: "/work/./a/../b.var" becomes
    // "/work/b.var".
    if (!failed) into.file = absolute.lexically_normal().string();
  }
  return std::nullopt;
}

}  // namespace korvaline
