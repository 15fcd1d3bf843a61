#pragma once
// The program's command line, read in two steps:
//
//   korvaline [FILE]          FILE opened at start-up (see StartUp in
//                             session/StartUp.h)
//   korvaline --help | -h     usage
//   korvaline --version       the version
//
// --help and --version are answered before the application object exists,
// so that they need no display. The application object then takes Qt's own
// options (-platform NAME, -style NAME, -reverse, ...) out of the arguments,
// and what it leaves is read with QCommandLineParser. `--` ends the options,
// so that a file whose name starts with '-' can be named.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/Errors.h"

namespace korvaline {

struct CommandLine {
  bool showHelp = false;
  bool showVersion = false;
  std::optional<std::string> file;  // as given, relative names included
};

// A command line the program does not understand; the message says why.
class CommandLineError : public Error {
 public:
  using Error::Error;
};

// Reads the arguments that follow the program's name, Qt's own options
// already taken out. Throws CommandLineError for an unknown option and a
// second file.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text that --help prints.
std::string UsageText();

// Before the application object: answers --help and --version (given before
// any "--") on `out` and returns 0; otherwise std::nullopt.
std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv, std::ostream& out);

// Reads argv as the application object left it: answers --help and
// --version on `out`, a wrong command line with a short message on `err`.
// Returns the exit status when the program ends here (0 after --help or
// --version, 1 after a wrong command line), otherwise std::nullopt with
// `into` filled and its file made absolute against the working folder, as
// the file dialogs give names, so that the start file names it from
// anywhere.
std::optional<int> ReadCommandLine(int argc, const char* const* argv, CommandLine& into, std::ostream& out,
                                   std::ostream& err);

}  // namespace korvaline
