// korvaline-cli relax: a configuration relaxed to a local minimum of its
// potential energy (core/explore/Relax.h), written as a configuration.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/NumberArgs.h"
#include "cli/Options.h"
#include "cli/Outputs.h"
#include "cli/Progress.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/State.h"
#include "core/dynamics/Energy.h"
#include "core/explore/Relax.h"
#include "files/VarRecord.h"

namespace korvaline::cli {
namespace {

struct RelaxOptions {
  std::string input;
  std::string output;
  RelaxSettings settings;
};

void DeclareRelaxOptions(CommandLine& line, RelaxOptions& o)
{
  line.real("--fmax", "X", RealRange::Positive, o.settings.fmax,
            "the largest force component to reach (default 1e-10)");
  line.whole("--max-steps", "N", {0, INT64_MAX}, o.settings.maxSteps,
             "the most steps (default 100000); 0 only measures");
  line.flag(
      "--taoscope", [&o] { o.settings.taoscope = true; },
      "\"Taoscope\" mode (--gravoscope, the default, the other)");
  line.flag(
      "--gravoscope", [&o] { o.settings.taoscope = false; }, "\"Gravoscope\" mode, the default");
  line.option(
      "--dt", "X",
      [&o](const std::string& v) {
        Extended dt = 0;
        const Problem p = SetReal(v, "--dt", RealRange::Positive, dt);
        if (!p) o.settings.startStep = dt;
        return p;
      },
      "sets the first step: FIRE's first time step, and lbfgs's first step per unit of force, (10 X)^2 "
      "(default: the file's dt when it is positive, else 0.001)");
  line.option(
      "--method", "M", [&o](const std::string& v) { return SetRelaxMethod(v, o.settings.method); },
      "lbfgs (the default): a quasi-Newton minimiser whose every step is one trial move, taken back at the "
      "next step when it went uphill; each evaluation also computes the energy. fire: FIRE as Bitzek et al. "
      "published it in 2006; fire2: FIRE 2.0 (Guenole et al. 2020). On this law lbfgs needs the fewest "
      "evaluations and reaches --fmax most often (docs/relax.md)");
  line.fileName("-o,--output", "OUT", "output", o.output, "the file to write");
}

Problem ParseRelaxArgs(const std::vector<std::string>& args, RelaxOptions& o)
{
  CommandLine line;
  DeclareRelaxOptions(line, o);
  if (const Problem p = line.parse(args)) return p;
  if (const Problem p = SetInputFile(line.operands(), o.input)) return p;
  if (o.output.empty()) return std::string("-o OUT.var is required");
  return DistinctFiles({{"the input", o.input}, {"the output (-o)", o.output}});
}

int RunRelax(const std::vector<std::string>& args)
{
  RelaxOptions o;
  if (const Problem problem = ParseRelaxArgs(args, o)) return UsageError(RelaxCommand, *problem);
  if (const Problem problem = UnusableOutputFile(o.output)) {
    PrintError(*problem);
    return ExitError;
  }

  State s;
  if (!ReadConfiguration(o.input, s)) return ExitError;
  const Extended before = ComputeEnergies(s, o.settings.taoscope).potential;

  RelaxResult result;
  int interrupted = 0;
  {
    InterruptGuard interruptible;
    Progress progress(o.settings.maxSteps, "steps");
    o.settings.stopRequested = [] { return InterruptSignal() != 0; };
    // A step of a few gravons costs little more than the note's text: only
    // every 64th step is shown.
    o.settings.onStep = [&](std::int64_t steps, Extended largest) {
      if (steps % 64 == 0) progress.update(steps, "largest force " + FormatGeneral(largest, '.'));
    };
    result = Relax(s, o.settings);
    progress.finish();
    interrupted = InterruptSignal();
  }

  std::cout << "energy before: " << ExactText(before) << "\n"
            << "energy after: " << ExactText(ComputeEnergies(s, o.settings.taoscope).potential) << "\n"
            << "largest force: " << ExactText(result.largestForce) << "\n"
            << "steps: " << result.steps << "\n"
            << "stopped by: " << RelaxStopName(result.stop) << "\n"
            << "evaluations: " << result.forceEvaluations << "\n";
  if (result.error) PrintError(result.error->what());

  try {
    WriteVarFile(s, o.output);
  } catch (const InOutError& e) {
    PrintError(FileErrorText(o.output, e.what(), true));
    return ExitError;
  }
  if (interrupted) return ExitForSignal(interrupted);
  return result.error ? ExitFloatError : ExitOk;
}

}  // namespace

const CommandInfo RelaxCommand = {
    "relax",
    "IN.var -o OUT.var [--fmax X] [--max-steps N] [--taoscope] [--dt X] [--method lbfgs|fire|fire2]",
    "relax a configuration to a local minimum of its energy",
    "Loads IN.var and moves its gravons downhill in the potential energy until the\n"
    "largest force component on a moved gravon is below --fmax. The slots a plain\n"
    "pass of a run moves (1..56 that are present) move; slots 57..60 stay where they\n"
    "are, as in a run. The forces are those of a run in the chosen mode, bit for bit;\n"
    "the energy is the potential of the energy plot, whose gradient they are.\n"
    "OUT.var is a copy of the input record with the relaxed positions and every\n"
    "velocity 0.\n\n"
    "Printed, one per line: the potential energy before and after, the largest force\n"
    "component left, the steps made, why it stopped (converged, step limit, stopped,\n"
    "floating-point error) and the force evaluations made: one before every step and\n"
    "one at the end, a failed one included, so always the steps plus one. Numbers\n"
    "are written with as many digits as reading back the exact value needs.\n\n",
    "Ctrl-C (or SIGTERM) stops after the step in progress and writes the positions\n"
    "reached. IN.var and OUT.var must be different files; where OUT.var goes is\n"
    "checked before the first step.\n\n"
    "Exit status: 0 done (converged or not: see \"stopped by\"), 1 wrong usage, 2 a\n"
    "file could not be read or written, 3 a floating-point error stopped it (OUT.var\n"
    "then holds the positions of the last completed step), 130 stopped by Ctrl-C,\n"
    "143 by SIGTERM.\n",
    DeclareForHelp<RelaxOptions, DeclareRelaxOptions>,
    RunRelax,
};

}  // namespace korvaline::cli
