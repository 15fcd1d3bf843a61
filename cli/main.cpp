// korvaline-cli: the command-line companion of Korvaline. It shares the core
// library with the program and works on its files without a window.
//
// To add a sub-command: write cli/<Name>Command.cpp defining a CommandInfo,
// declare it in cli/Commands.h, and add one line to kCommands below.

#include <sys/stat.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "core/Errors.h"
#include "core/Version.h"
#include "files/FileIo.h"

namespace korvaline::cli {
namespace {

const CommandInfo* const kCommands[] = {
    &InfoCommand,  &RunCommand,    &ImportCommand, &ExportCommand,  &RenderCommand,
    &RelaxCommand, &SearchCommand, &MergeCommand,  &MeasureCommand,
};

const char* const kProgram = "korvaline-cli";

bool IsHelpFlag(const std::string& arg)
{
  return arg == "--help" || arg == "-h";
}

void PrintOverview(std::ostream& out)
{
  out << "Usage: " << kProgram << " COMMAND [ARGUMENTS]\n"
      << "       " << kProgram << " COMMAND --help\n"
      << "       " << kProgram << " --version\n\n"
      << "Works on Korvaline's files from the command line.\n\n"
      << "Commands:\n";
  for (const CommandInfo* c : kCommands) {
    std::string head = std::string(c->name) + " " + c->args;
    // A long synopsis gets a line of its own, the summary goes below it.
    if (head.size() > 24)
      head += "\n" + std::string(2 + 24, ' ');
    else
      head.resize(24, ' ');
    out << "  " << head << "  " << c->summary << "\n";
  }
  out << "\nExit status: 0 success, 1 wrong usage, 2 the command failed (the reason on standard error),\n"
         "3 a floating-point error of the force law stopped the work (run, relax, search; the result\n"
         "so far is written), 130 stopped by Ctrl-C, 143 by SIGTERM. Each command's --help says which\n"
         "it gives.\n";
}

const CommandInfo* FindCommand(const std::string& name)
{
  for (const CommandInfo* c : kCommands)
    if (name == c->name) return c;
  return nullptr;
}

}  // namespace

std::string FileErrorText(const std::string& path, const std::string& message, bool writing)
{
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return path + ": is a folder, not a file";
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))
      return path + ": is a device or socket, not a file (" + message + ")";
    return path + ": " + message;
  }
  const std::string folder = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/') + 1);
  struct stat parent {};
  if (writing && message == "File not found" && ::stat(folder.empty() ? "/" : folder.c_str(), &parent) == 0 &&
      S_ISDIR(parent.st_mode))
    return path + ": no file can be made there (the system refuses it)";
  return path + ": " + message;
}

void PrintError(const std::string& message)
{
  std::cerr << kProgram << ": " << message << "\n";
}

void PrintWarning(const std::string& message)
{
  std::cerr << kProgram << ": warning: " << message << "\n";
}

int UsageError(const CommandInfo& command, const std::string& problem)
{
  PrintError(problem);
  std::cerr << "Usage: " << kProgram << " " << command.name << " " << command.args << "\n"
            << "Try '" << kProgram << " " << command.name << " --help'.\n";
  return ExitUsage;
}

int Main(int argc, char** argv)
{
  // Pipes read as Unix tools read them: korvaline-cli info <(...), /dev/stdin.
  AllowStreamsForReading(true);
  // Every file the tool writes is one its user named: a pipe or /dev/stdout
  // named as an output is written as such (a search folder's files are its
  // own, made new). A reader that quits fails the write, with words for it;
  // the command then ends as after any failed write, its result kept.
  AllowStreamsForWriting(true);
  IgnoreBrokenPipeSignal();
  InOutError::ExplainSystemErrors(true);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintOverview(std::cerr);
    return ExitUsage;
  }
  if (IsHelpFlag(args[0]) || args[0] == "help") {
    PrintOverview(std::cout);
    return ExitOk;
  }
  if (args[0] == "--version") {
    std::cout << kProgram << " " << ProgramVersion() << "\n";
    return ExitOk;
  }
  const CommandInfo* command = FindCommand(args[0]);
  if (!command) {
    PrintError("unknown command '" + args[0] + "'");
    PrintOverview(std::cerr);
    return ExitUsage;
  }
  args.erase(args.begin());
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (IsHelpFlag(arg)) {
      std::cout << "Usage: " << kProgram << " " << command->name << " " << command->args << "\n\n"
                << command->about;
      if (command->declare) {
        CommandLine line;
        command->declare(line);
        std::cout << line.optionsHelp() << "\n";
      }
      std::cout << command->notes;
      return ExitOk;
    }
  }
  const int status = command->run(args);
  std::cout.flush();
  if (!std::cout) {
    PrintError("cannot write the output");
    return ExitError;
  }
  return status;
}

}  // namespace korvaline::cli

int main(int argc, char** argv)
{
  try {
    return korvaline::cli::Main(argc, argv);
  } catch (const std::exception& e) {
    korvaline::cli::PrintError(e.what());
    return korvaline::cli::ExitError;
  }
}
