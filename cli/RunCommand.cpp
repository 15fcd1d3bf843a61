// korvaline-cli run: passes of the run loop on a configuration file, without
// a window, written back as a configuration file; on request the energies and
// the trajectory of the run on the way.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/Options.h"
#include "cli/Outputs.h"
#include "cli/Progress.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/State.h"
#include "core/dynamics/Stepping.h"
#include "files/VarRecord.h"
#include "session/RunRecorder.h"

namespace korvaline::cli {
namespace {

struct RunOptions {
  std::string input;
  std::string output;
  std::int32_t passes = -1;
  PassSwitches switches;
  std::optional<Extended> dt;
  std::string energyCsv;   // empty: none
  std::string trajectory;  // empty: none
  std::int32_t every = 1;
  bool everyGiven = false;
};

void DeclareRunOptions(CommandLine& line, RunOptions& o)
{
  line.whole("--passes", "N", {0, INT32_MAX, "the number of passes cannot be negative"}, o.passes,
             "the number of passes (0 or more)");
  line.flag(
      "--construction", [&o] { o.switches.Construction = true; },
      "moves slots 1..52 only, factors 0.8 and 1.001");
  line.flag(
      "--cool", [&o] { o.switches.Cool = true; }, "a cooled step before the other one in every pass");
  line.flag(
      "--warm", [&o] { o.switches.Warm = true; }, "the second step warmed instead of plain");
  line.flag(
      "--taoscope", [&o] { o.switches.Taoscope = true; },
      "\"Taoscope\" mode (--gravoscope, the default, the other)");
  line.flag(
      "--gravoscope", [&o] { o.switches.Taoscope = false; }, "\"Gravoscope\" mode, the default");
  line.option(
      "--dt", "X",
      [&o](const std::string& v) {
        Extended dt = 0;
        const Problem p = SetReal(v, "--dt", RealRange::Any, dt);
        if (!p) o.dt = dt;
        return p;
      },
      "time step instead of the file's ('.' as decimal separator)");
  line.fileName("-o,--output", "OUT", "output", o.output, "the file to write");
  line.fileName("--energy-csv", "FILE", "energy", o.energyCsv,
                "write the energies to FILE as CSV: the header pass,kinetic,potential,total and one line per "
                "recorded pass");
  line.fileName("--trajectory", "FILE", "trajectory", o.trajectory,
                "write the present gravons to FILE in extended XYZ, one frame per recorded pass (see "
                "'korvaline-cli export --help')");
  line.option(
      "--every", "K",
      [&o](const std::string& v) {
        o.everyGiven = true;
        return SetWhole(v, "--every", {1, INT32_MAX, "--every needs a number of passes of 1 or more"},
                        o.every);
      },
      "record every K-th pass (default 1); pass 0, the state as loaded, is always recorded");
}

// Parses the arguments; returns an error text for a usage error.
Problem ParseRunArgs(const std::vector<std::string>& args, RunOptions& o)
{
  CommandLine line;
  DeclareRunOptions(line, o);
  if (const Problem p = line.parse(args)) return p;
  if (const Problem p = SetInputFile(line.operands(), o.input)) return p;
  if (o.passes < 0) return std::string("--passes N is required");
  if (o.output.empty()) return std::string("-o OUT.var is required");
  if (o.everyGiven && o.energyCsv.empty() && o.trajectory.empty())
    return std::string("--every needs --energy-csv or --trajectory");
  return DistinctFiles({{"the input", o.input},
                        {"the output (-o)", o.output},
                        {"the energy file (--energy-csv)", o.energyCsv},
                        {"the trajectory (--trajectory)", o.trajectory}});
}

// The energy series and the trajectory of a run: the state after every K-th
// pass, pass 0 (the loaded state) included. Both files are written as the
// run goes, so a run that fails leaves what it recorded so far. An error
// names the file it concerns.
RecordingFiles RecordingOf(const RunOptions& o)
{
  return {.energyCsv = o.energyCsv, .trajectory = o.trajectory, .every = o.every, .namesFileInErrors = true};
}

int RunRun(const std::vector<std::string>& args)
{
  RunOptions o;
  if (const Problem problem = ParseRunArgs(args, o)) return UsageError(RunCommand, *problem);
  if (const Problem problem = UnusableOutputFile(o.output)) {
    PrintError(*problem);
    return ExitError;
  }

  // From here on Ctrl-C and SIGTERM end the run after the pass in progress
  // (before the first one, if they come that early).
  InterruptGuard interruptible;
  State s;
  if (!ReadConfiguration(o.input, s)) return ExitError;
  s.passCount = 0;  // as after Open
  if (o.dt) s.dt = *o.dt;

  // A recording that cannot start ends the command before the first pass,
  // with the loaded state written all the same.
  std::optional<RunRecorder> recorder;
  std::optional<std::string> recordError;
  const auto record = [&](std::int32_t pass) { recorder->record(s, {pass, s.dt, o.switches.Taoscope}); };
  try {
    recorder.emplace(RecordingOf(o));
    record(s.passCount);
  } catch (const InOutError& e) {
    recordError = e.what();
  }

  // The window's run loop: the counter starts at passCount and every pass
  // writes it back; an error ends the run with the committed state of the
  // last completed step. So does a failure to record, after which the run
  // would go on unseen, and Ctrl-C or SIGTERM, after the pass in progress.
  std::optional<std::string> floatError;
  int interrupted = 0;
  if (!recordError) {
    Progress progress(o.passes, "passes");
    std::int32_t counter = s.passCount;
    try {
      for (std::int32_t p = 0; p < o.passes; ++p) {
        if ((interrupted = InterruptSignal())) break;
        counter = RunPass(s, o.switches, counter);
        record(counter);
        progress.update(p + 1);
      }
    } catch (const FloatError& e) {
      floatError = e.what();
    } catch (const InOutError& e) {
      recordError = e.what();
    }
    progress.finish();
    if (!interrupted) interrupted = InterruptSignal();
    std::cout << s.passCount << "\n";
    if (floatError) PrintError(*floatError);
    if (!recordError) {
      try {
        recorder->close();
      } catch (const InOutError& e) {
        recordError = e.what();
      }
    }
  }
  if (recordError) PrintError(*recordError);

  try {
    WriteVarFile(s, o.output);
  } catch (const InOutError& e) {
    PrintError(FileErrorText(o.output, e.what(), true));
    return ExitError;
  }
  if (recordError) return ExitError;
  if (interrupted) return ExitForSignal(interrupted);
  return floatError ? ExitFloatError : ExitOk;
}

}  // namespace

const CommandInfo RunCommand = {
    "run",
    "IN.var --passes N [OPTIONS] -o OUT.var",
    "run passes of the simulation and save the result",
    "Loads IN.var, runs N passes exactly as the window's run loop does and writes\n"
    "the committed state to OUT.var (a copy of the input record with the state\n"
    "replaced), then prints the number of passes made.\n\n",
    "Kinetic energy is the sum of |u|^2/2 over the present gravons, potential energy\n"
    "the sum over present pairs of the pair energy whose gradient is the force law.\n"
    "Numbers are written with as many digits as reading back the exact value needs.\n\n"
    "A run longer than a couple of seconds shows a progress bar on standard error\n"
    "when that is a terminal. Ctrl-C (or SIGTERM) stops the run after the pass in\n"
    "progress: OUT.var, the energy and the trajectory files then hold the passes\n"
    "made, whose number is printed as after a whole run.\n\n"
    "IN.var, OUT.var and the recording files must be different files (devices such\n"
    "as /dev/null excepted). Where OUT.var goes is checked before the first pass.\n"
    "The recordings may go to a pipe or /dev/stdout; a named pipe must find its\n"
    "reader within three seconds, and a reader that quits ends the recording.\n\n"
    "Exit status: 0 done, 1 wrong usage, 2 a file could not be read or written\n"
    "(a failure to record stops the run; OUT.var is still written), 3 a\n"
    "floating-point error stopped the run (its message on standard error; OUT.var\n"
    "then holds the state of the last completed step, and the energy and\n"
    "trajectory files what was recorded before), 130 stopped by Ctrl-C, 143 by\n"
    "SIGTERM.\n",
    DeclareForHelp<RunOptions, DeclareRunOptions>,
    RunRun,
};

}  // namespace korvaline::cli
