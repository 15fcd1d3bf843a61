#include "qt/main/CommandLine.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

#include "core/Version.h"

namespace korvaline {

namespace {

const char* const kProgram = "korvaline";

// The options Qt's application object reads itself (with one dash or two);
// the first ones take a value, as the next argument or after '='.
constexpr std::array<std::string_view, 14> kQtOptionsWithValue = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "name",          "title",
    "style",           "stylesheet"};
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

bool Contains(const auto& names, std::string_view name)
{
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
  CommandLine result;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (result.file)
        throw CommandLineError("one file at most, not both '" + *result.file + "' and '" + arg + "'");
      result.file = arg;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      result.showHelp = true;
    } else if (arg == "--version") {
      result.showVersion = true;
    } else {
      const std::string_view body = std::string_view(arg).substr(arg[1] == '-' ? 2 : 1);
      const std::string_view name = body.substr(0, body.find('='));
      const bool valueAttached = name.size() < body.size();
      if (Contains(kQtOptionsWithValue, name)) {
        if (!valueAttached && ++i == arguments.size())
          throw CommandLineError("option '" + arg + "' needs a value");
      } else if (!Contains(kQtFlags, name) || valueAttached) {
        throw CommandLineError("unknown option '" + arg + "'");
      }
    }
  }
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

std::optional<int> ReadCommandLine(int argc, const char* const* argv, CommandLine& into, std::ostream& out,
                                   std::ostream& err)
{
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  try {
    into = ParseCommandLine(arguments);
  } catch (const CommandLineError& e) {
    err << kProgram << ": " << e.what() << "\nTry '" << kProgram << " --help'.\n";
    return 1;
  }
  if (into.showHelp) {
    out << UsageText();
    return 0;
  }
  if (into.showVersion) {
    out << kProgram << " " << ProgramVersion() << "\n";
    return 0;
  }
  if (into.file) {
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(*into.file, failed);
    if (!failed) into.file = absolute.lexically_normal().string();
  }
  return std::nullopt;
}

}  // namespace korvaline
