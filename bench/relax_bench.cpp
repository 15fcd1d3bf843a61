// korvaline-relax-bench: the force evaluations a relaxation needs, by
// method, from the random starts of a search, printed as a Markdown table.
//
//   korvaline-relax-bench [--gravons 13,30,60] [--starts 25] [--fmax 1e-6,1e-10]
//                         [--methods lbfgs,fire,fire2] [--modes gravoscope,taoscope]
//                         [--seed 1] [--max-steps 100000] [--export DIR]
//
// A start is what `korvaline-cli search` relaxes first: the easy square's
// parameters with every slot cleared, usedSlotCount 60, dt 0.001, and N gravons
// placed by PlaceRandomStart at density 1 with the random numbers of walker k
// (k = 0 .. starts − 1) of the seed; with 60 gravons slots 57..60 stay fixed.
// Every method relaxes the same starts with the default settings but fmax.
// The count of evaluations does not depend on the machine: the relaxation is
// the same bits everywhere its force law is. The time is the wall time of all
// relaxations of a row, on one core.
//
// A row gives the starts that converged out of those relaxed, the median and
// the largest evaluations over the converged ones, and how many ended
// otherwise (step limit, floating-point error). --export writes every start
// as DIR/start-N-MODE-K.xyz (korvaline-cli import reads it back exactly) and
// every relaxation as a line of DIR/relaxations.csv, for bench/relax_vs_ase.py.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/State.h"
#include "core/dynamics/Energy.h"
#include "core/explore/BasinHopping.h"
#include "core/explore/Relax.h"
#include "core/explore/WalkerRandom.h"
#include "figures/Figures.h"
#include "files/ExtendedXyz.h"

namespace {

using namespace korvaline;
using Clock = std::chrono::steady_clock;

struct Options {
  std::vector<int> gravons = {13, 30, 60};
  int starts = 25;
  std::vector<Extended> fmax = {1e-6L, 1e-10L};
  std::vector<RelaxMethod> methods = {std::begin(RelaxMethods), std::end(RelaxMethods)};
  std::vector<bool> modes = {false, true};  // taoscope
  std::uint64_t seed = 1;
  std::int64_t maxSteps = 100000;
  std::string exportDir;
};

std::vector<std::string> SplitList(const std::string& text)
{
  std::vector<std::string> items;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) items.push_back(item);
  return items;
}

[[noreturn]] void Usage(const std::string& problem)
{
  std::cerr << "korvaline-relax-bench: " << problem << "\n"
            << "usage: korvaline-relax-bench [--gravons 13,30,60] [--starts 25] [--fmax 1e-6,1e-10]\n"
            << "       [--methods lbfgs,fire,fire2] [--modes gravoscope,taoscope] [--seed 1]\n"
            << "       [--max-steps 100000] [--export DIR]\n";
  std::exit(1);
}

Options ParseOptions(int argc, char** argv)
{
  Options o;
  for (int k = 1; k < argc; ++k) {
    const std::string name = argv[k];
    if (k + 1 >= argc) Usage(name + " needs a value");
    const std::string value = argv[++k];
    try {
      if (name == "--gravons") {
        o.gravons.clear();
        for (const std::string& g : SplitList(value)) o.gravons.push_back(std::stoi(g));
      } else if (name == "--starts") {
        o.starts = std::stoi(value);
      } else if (name == "--fmax") {
        o.fmax.clear();
        for (const std::string& f : SplitList(value)) o.fmax.push_back(ParseExtended(f));
      } else if (name == "--methods") {
        o.methods.clear();
        for (const std::string& m : SplitList(value)) {
          const std::optional<RelaxMethod> method = RelaxMethodNamed(m);
          if (!method) Usage("unknown method '" + m + "'");
          o.methods.push_back(*method);
        }
      } else if (name == "--modes") {
        o.modes.clear();
        for (const std::string& m : SplitList(value)) {
          if (m != "gravoscope" && m != "taoscope") Usage("unknown mode '" + m + "'");
          o.modes.push_back(m == "taoscope");
        }
      } else if (name == "--seed") {
        o.seed = std::stoull(value);
      } else if (name == "--max-steps") {
        o.maxSteps = std::stoll(value);
      } else if (name == "--export") {
        o.exportDir = value;
      } else {
        Usage("unknown option '" + name + "'");
      }
    } catch (const std::exception&) {
      Usage("'" + value + "' is no value for " + name);
    }
  }
  for (const int g : o.gravons)
    if (g < 1 || g > MaxSlots) Usage("--gravons must lie in 1.." + std::to_string(MaxSlots));
  if (o.starts < 1) Usage("--starts must be at least 1");
  return o;
}

// The start of `korvaline-cli search` without --from, with the gravons of
// walker `k`.
State RandomStart(int gravons, std::uint64_t seed, int k)
{
  State s = EmptyStateWithEasySquareLaw(0.001L);
  WalkerRandom random(seed, static_cast<std::uint64_t>(k));
  PlaceRandomStart(s, gravons, 1, random);
  return s;
}

const char* ModeName(bool taoscope)
{
  return taoscope ? "taoscope" : "gravoscope";
}

const char* StopName(RelaxStop stop)
{
  switch (stop) {
    case RelaxStop::Converged:
      return "converged";
    case RelaxStop::StepLimit:
      return "step-limit";
    case RelaxStop::Stopped:
      return "stopped";
    case RelaxStop::FloatError:
      return "float-error";
  }
  return "";
}

std::string Text(Extended value)
{
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.21Lg", value);
  return buffer;
}

// The median of `values` (the mean of the middle two when there are an even
// number of them); 0 for none.
double Median(std::vector<std::int64_t> values)
{
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t m = values.size() / 2;
  return values.size() % 2 ? static_cast<double>(values[m])
                           : (static_cast<double>(values[m - 1]) + static_cast<double>(values[m])) / 2;
}

// Relaxes every start with `method` in the mode and to the fmax given,
// prints the row of the table and, when `csv` is open, a line per start.
void RelaxRow(const Options& o, int gravons, bool taoscope, Extended fmax, RelaxMethod method,
              const std::vector<State>& starts, std::ofstream& csv)
{
  std::vector<std::int64_t> evaluations;
  std::int64_t most = 0;
  int stepLimits = 0, floatErrors = 0;
  const auto t0 = Clock::now();
  for (std::size_t k = 0; k < starts.size(); ++k) {
    State s = starts[k];
    RelaxSettings settings;
    settings.method = method;
    settings.taoscope = taoscope;
    settings.fmax = fmax;
    settings.maxSteps = o.maxSteps;
    settings.threads = KernelThreads::One;
    const RelaxResult r = Relax(s, settings);
    if (r.stop == RelaxStop::Converged) {
      evaluations.push_back(r.forceEvaluations);
      most = std::max(most, r.forceEvaluations);
    }
    stepLimits += r.stop == RelaxStop::StepLimit;
    floatErrors += r.stop == RelaxStop::FloatError;
    if (csv.is_open())
      csv << gravons << "," << ModeName(taoscope) << "," << k << "," << Text(fmax) << ","
          << RelaxMethodName(method) << "," << StopName(r.stop) << "," << r.steps << "," << r.forceEvaluations
          << "," << Text(ComputeEnergies(s, taoscope).potential) << "," << Text(r.largestForce) << "\n";
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::string others;
  if (stepLimits) others = std::to_string(stepLimits) + " step limit";
  if (floatErrors) others += (others.empty() ? "" : ", ") + std::to_string(floatErrors) + " float error";
  if (others.empty()) others = "-";
  std::printf("| %d | %s | %s | %s | %zu/%zu | %.1f | %lld | %s | %.1f |\n", gravons, ModeName(taoscope),
              FormatGeneral(fmax).c_str(), RelaxMethodName(method), evaluations.size(), starts.size(),
              Median(evaluations), static_cast<long long>(most), others.c_str(), seconds);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
  const Options o = ParseOptions(argc, argv);
  std::ofstream csv;
  if (!o.exportDir.empty()) {
    std::filesystem::create_directories(o.exportDir);
    csv.open(o.exportDir + "/relaxations.csv");
    csv << "gravons,mode,start,fmax,method,stop,steps,evaluations,energy,largest_force\n";
  }

  std::printf(
      "| N | mode | fmax | method | converged | median evaluations | most evaluations | other ends | "
      "time (s) |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (const int gravons : o.gravons) {
    std::vector<State> starts;
    for (int k = 0; k < o.starts; ++k) starts.push_back(RandomStart(gravons, o.seed, k));
    for (const bool taoscope : o.modes) {
      for (int k = 0; k < o.starts && !o.exportDir.empty(); ++k) {
        const std::string name =
            "start-" + std::to_string(gravons) + "-" + ModeName(taoscope) + "-" + std::to_string(k) + ".xyz";
        std::ofstream(o.exportDir + "/" + name)
            << XyzFrame(starts[k], XyzFrameInfo{0, starts[k].dt, taoscope});
      }
      for (const Extended fmax : o.fmax)
        for (const RelaxMethod method : o.methods) RelaxRow(o, gravons, taoscope, fmax, method, starts, csv);
    }
  }
  return 0;
}
