#pragma once
// The sub-commands of korvaline-cli. Each lives in its own file cli/<Name>Command.cpp
// and is listed once in the command table of cli/main.cpp.

#include <optional>
#include <string>
#include <vector>

#include "files/XyzTrajectory.h"

namespace korvaline {
struct State;
}

namespace korvaline::cli {

// Exit codes shared by every sub-command.
constexpr int ExitOk = 0;
constexpr int ExitUsage = 1;  // wrong arguments: usage text on standard error
constexpr int ExitError = 2;  // the work failed: the message on standard error
// A floating-point error of the force law ended the work; the output still
// holds the state of the last completed step.
constexpr int ExitFloatError = 3;

class CommandLine;

// `korvaline-cli NAME --help` prints the usage line, `about`, the options as
// the command declares them, and `notes`.
struct CommandInfo {
  const char* name;     // as typed after korvaline-cli
  const char* args;     // argument synopsis for the usage line
  const char* summary;  // one line for the command list
  const char* about;    // what the command does
  const char* notes;    // after the options: what it writes, stopping, exit status
  // Declares the command's options on `line` (targets of its own), for the help.
  void (*declare)(CommandLine& line);
  // Runs the command on the arguments after its name ("--help" is handled before).
  int (*run)(const std::vector<std::string>& args);
};

// CommandInfo::declare for a command whose options `Declare` puts into an
// `Options`: the help needs the declaration, not the values.
template <class Options, void (*Declare)(CommandLine&, Options&)>
void DeclareForHelp(CommandLine& line)
{
  static Options unused;
  Declare(line, unused);
}

// `info FILE.var`: prints a configuration file as text.
extern const CommandInfo InfoCommand;
extern const CommandInfo RunCommand;  // `run IN.var --passes N ... -o OUT.var`: passes of the run loop
// `import FILE.xyz -o OUT.var [--frame K]`: one extended XYZ frame as a configuration file.
extern const CommandInfo ImportCommand;
// `export FILE.var -o OUT.xyz`: a configuration file as one extended XYZ frame.
extern const CommandInfo ExportCommand;
// `render IN -o OUT.png ...`, `render IN.xyz --frames -o DIR`: the 3-D viewer's
// picture of a configuration or of a trajectory's frames.
extern const CommandInfo RenderCommand;
// `relax IN.var -o OUT.var ...`: relaxed to a local minimum of the energy.
extern const CommandInfo RelaxCommand;
// `search --gravons N ... -o DIR`: basin hopping for the lowest minima.
extern const CommandInfo SearchCommand;
// `merge DIR... -o DIR`: the shards of one search as the whole search.
extern const CommandInfo MergeCommand;
// `measure IN.xyz --distance I,J ... [-o OUT.csv]`: measurements in every frame of a trajectory.
extern const CommandInfo MeasureCommand;

// "PATH: MESSAGE" for a file error, in the user's terms where the message
// alone would mislead: a folder or a device given as a file, an output that
// cannot be made in a folder that exists (/proc, /sys).
std::string FileErrorText(const std::string& path, const std::string& message, bool writing = false);

// Prints "korvaline-cli: MESSAGE" to standard error.
void PrintError(const std::string& message);
// Prints "korvaline-cli: warning: MESSAGE" to standard error: something the
// user should know about a command that goes on.
void PrintWarning(const std::string& message);
// Prints the usage line of `command` to standard error and returns ExitUsage.
int UsageError(const CommandInfo& command, const std::string& problem);

// Reads the configuration file `name` into the fresh state `s`, all 60 slots.
// On failure prints "NAME: MESSAGE" (as PrintError) and returns false.
bool ReadConfiguration(const std::string& name, State& s);

// Opens the trajectory `name` for reading its frames; a last frame cut short
// is warned about. On failure prints "NAME: MESSAGE" and returns nothing.
std::optional<XyzTrajectory> OpenTrajectory(const std::string& name);

}  // namespace korvaline::cli
