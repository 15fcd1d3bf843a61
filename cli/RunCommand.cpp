// korvaline-cli run: passes of the run loop on a configuration file, without
// a window, written back as a configuration file.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/State.h"
#include "core/dynamics/Stepping.h"
#include "files/VarRecord.h"

namespace korvaline::cli {
namespace {

// A run that ended in a floating-point error; the output file still holds
// the state of the last completed step.
constexpr int ExitFloatError = 3;

struct RunOptions {
  std::string input;
  std::string output;
  std::int32_t passes = -1;
  PassSwitches switches;
  std::optional<Extended> dt;
};

// Parses the arguments; returns an error text for a usage error.
std::optional<std::string> ParseRunArgs(const std::vector<std::string>& args, RunOptions& o)
{
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Options with a value: "--name VALUE" or "--name=VALUE".
    std::string name = arg, value;
    bool hasValue = false;
    if (const auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    const bool takesValue = name == "--passes" || name == "--dt" || name == "-o" || name == "--output";
    if (takesValue && !hasValue) {
      if (k + 1 >= args.size()) return "option '" + name + "' needs a value";
      value = args[++k];
    } else if (!takesValue && hasValue) {
      return "option '" + name + "' takes no value";
    }

    if (name == "--passes") {
      try {
        o.passes = ParseInteger(value);
      } catch (const ConvertError& e) {
        return std::string(e.what());
      }
      if (o.passes < 0) return "the number of passes cannot be negative";
    } else if (name == "--dt") {
      try {
        o.dt = ParseExtended(value, '.');
      } catch (const ConvertError& e) {
        return std::string(e.what());
      }
    } else if (name == "-o" || name == "--output") {
      if (value.empty()) return "the output file name is empty";
      o.output = value;
    } else if (name == "--construction") {
      o.switches.Construction = true;
    } else if (name == "--cool") {
      o.switches.Cool = true;
    } else if (name == "--warm") {
      o.switches.Warm = true;
    } else if (name == "--taoscope") {
      o.switches.Taoscope = true;
    } else if (name == "--gravoscope") {
      o.switches.Taoscope = false;
    } else {
      return "unknown option '" + arg + "'";
    }
  }
  if (files.empty()) return std::string("no input file given");
  if (files.size() > 1) return std::string("too many files given");
  o.input = files.front();
  if (o.passes < 0) return std::string("--passes N is required");
  if (o.output.empty()) return std::string("-o OUT.var is required");
  return std::nullopt;
}

// A progress bar on standard error, shown only when that is a terminal and
// only once the run has taken a couple of seconds.
class Progress {
 public:
  explicit Progress(std::int32_t total)
      : m_total(total), m_enabled(total > 0 && isatty(STDERR_FILENO)), m_start(Clock::now())
  {
  }
  ~Progress() { Finish(); }

  void Update(std::int32_t done)
  {
    if (!m_enabled) return;
    const auto now = Clock::now();
    if (!m_shown && now - m_start < std::chrono::seconds(2)) return;
    if (m_shown && now - m_last < std::chrono::milliseconds(100)) return;
    m_shown = true;
    m_last = now;
    constexpr int Width = 40;
    const int filled = static_cast<int>(static_cast<long long>(done) * Width / m_total);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(Width, ' ');
    std::fprintf(stderr, "\r[%s] %d/%d passes", bar.c_str(), done, m_total);
    std::fflush(stderr);
  }

  void Finish()
  {
    if (!m_shown) return;
    std::fprintf(stderr, "\r%*s\r", 70, "");
    std::fflush(stderr);
    m_shown = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::int32_t m_total;
  bool m_enabled;
  bool m_shown = false;
  Clock::time_point m_start, m_last;
};

int RunRun(const std::vector<std::string>& args)
{
  RunOptions o;
  if (const auto problem = ParseRunArgs(args, o)) return UsageError(RunCommand, *problem);

  State s;
  s.BodyCount = MaxSlots;
  try {
    // Read-only: the input is not written, so a write-protected one will do.
    if (const int code = ReadVarRecord(s.VarRec, o.input, VarFileAccess::ReadOnly)) throw InOutError(code);
  } catch (const InOutError& e) {
    PrintError(o.input + ": " + e.what());
    return ExitError;
  }
  VarRecToState(s);
  s.StepCount = 0;  // as after Open
  if (o.dt) s.dt = *o.dt;

  // The window's run loop: the counter starts at StepCount and every pass
  // writes it back; an error ends the run with the committed state of the
  // last completed step.
  std::optional<std::string> floatError;
  {
    Progress progress(o.passes);
    std::int32_t counter = s.StepCount;
    try {
      for (std::int32_t p = 0; p < o.passes; ++p) {
        counter = RunPass(s, o.switches, counter);
        progress.Update(p + 1);
      }
    } catch (const FloatError& e) {
      floatError = e.what();
    }
  }
  std::cout << s.StepCount << "\n";
  if (floatError) PrintError(*floatError);

  try {
    WriteVarFile(s, o.output);
  } catch (const InOutError& e) {
    PrintError(o.output + ": " + e.what());
    return ExitError;
  }
  return floatError ? ExitFloatError : ExitOk;
}

}  // namespace

const CommandInfo RunCommand = {
    "run",
    "IN.var --passes N [OPTIONS] -o OUT.var",
    "run passes of the simulation and save the result",
    "Loads IN.var, runs N passes exactly as the window's run loop does and writes\n"
    "the committed state to OUT.var (a copy of the input record with the state\n"
    "replaced), then prints the number of passes made.\n\n"
    "  --passes N        the number of passes (0 or more)\n"
    "  --construction    moves slots 1..52 only, factors 0.8 and 1.001\n"
    "  --cool            a cooled step before the other one in every pass\n"
    "  --warm            the second step warmed instead of plain\n"
    "  --taoscope        \"Taoscope\" mode (--gravoscope, the default, the other)\n"
    "  --dt X            time step instead of the file's ('.' as decimal separator)\n"
    "  -o, --output OUT  the file to write\n\n"
    "A run longer than a couple of seconds shows a progress bar on standard error\n"
    "when that is a terminal.\n\n"
    "Exit status: 0 done, 1 wrong usage, 2 a file could not be read or written,\n"
    "3 a floating-point error stopped the run (its message on standard error;\n"
    "OUT.var then holds the state of the last completed step).\n",
    RunRun,
};

}  // namespace korvaline::cli
