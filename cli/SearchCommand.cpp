// korvaline-cli search: basin hopping for the lowest distinct minima of a
// number of gravons (core/explore/Search.h), on the cores of one machine, or
// as one shard of a search spread over several (see cli/SearchFolder.h and
// docs/search.md).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/NumberArgs.h"
#include "cli/Options.h"
#include "cli/Progress.h"
#include "cli/SearchFolder.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/State.h"
#include "core/dynamics/Stepping.h"
#include "core/explore/Relax.h"
#include "core/explore/Search.h"
#include "figures/Figures.h"
#include "files/FolderClaim.h"
#include "files/VarRecord.h"

namespace korvaline::cli {
namespace {

// The time step of a random start's configurations: the one a run of them
// takes, and what sets a relaxation's first step.
constexpr Extended DefaultSearchDt = 0.001L;

// The parsed arguments of one search. `settings` goes to RunWalkers, and the other fields choose
// the start, the shard and the output folder. The *Given flags let ParseSearchArgs tell a missing
// required option from one given with its default value.
struct SearchOptions {
  SearchSettings settings;
  bool gravonsGiven = false;
  std::string from;  // empty: random start
  std::string output;
  // Stays 0 until --walkers is given, and ParseSearchArgs refuses a search without it.
  std::int32_t walkers = 0;
  std::int32_t jobs = 1;
  std::int32_t shard = 1, shards = 1;
  // Held here as a whole number and copied into settings.keep only after ParseSearchArgs has
  // checked its bound together with walkers and hops.
  std::int32_t keep = 10;
  bool walkersGiven = false, hopsGiven = false, seedGiven = false;
};

// Parses "I/N" by splitting at the first slash, so "3" and "3/2" are refused, the latter because I
// > N. Every failure returns the one message that quotes the whole value, rather than the message
// SetWhole would give for a half.
Problem SetShard(const std::string& value, std::int32_t& index, std::int32_t& count)
{
  const std::size_t slash = value.find('/');
  const Problem wrong = "--shard needs I/N with 1 <= I <= N, not '" + value + "'";
  if (slash == std::string::npos) return wrong;
  if (SetWhole(value.substr(0, slash), "--shard", {1, INT32_MAX}, index) ||
      SetWhole(value.substr(slash + 1), "--shard", {1, INT32_MAX}, count))
    return wrong;
  if (index > count) return wrong;
  return std::nullopt;
}

// The bounds of --walkers, --hops and --keep name the limit: a search of more
// would not fit in memory (SearchFolder.h).
void DeclareSearchOptions(CommandLine& line, SearchOptions& o)
{
  SearchSettings& s = o.settings;
  line.option(
      "--gravons", "N",
      [&o](const std::string& v) {
        // Recorded so that ParseSearchArgs can require a start, and RunSearch can compare N with
        // the gravons of a --from or --grow file.
        o.gravonsGiven = true;
        return SetWhole(v, "--gravons", {1, INT32_MAX}, o.settings.gravons);
      },
      "start each walker from N gravons at random in slots 1..N (at most 56), at least 0.2 apart in a ball "
      "of --density, with the parameters of the easy square and dt 0.001");
  // Builds the handler for --from (grow false) and --grow (grow true). Both write the same `from`,
  // so giving either option twice, or both, is refused by the check below.
  const auto start = [&o](bool grow) {
    return [&o, grow](const std::string& v) {
      if (!o.from.empty()) return Problem("--from and --grow name one start: give one of them once");
      o.settings.grow = grow;
      return SetFileName(v, "start", o.from);
    };
  };
  line.option("--from", "FILE.var", start(false),
              "start each walker from this configuration instead (its gravons in slots 57..60 stay fixed)");
  line.option(
      "--grow", "FILE.var", start(true),
      "start from this configuration with one gravon more, in its first free slot, put 0.001 beside a "
      "gravon (of that slot's parity in Taoscope): walker w beside the gravon ranked w (counted round) "
      "by the energy that gives, walker 0 where it binds most");
  line.flag(
      "--taoscope", [&s] { s.taoscope = true; }, "\"Taoscope\" mode (--gravoscope, the default, the other)");
  line.flag(
      "--gravoscope", [&s] { s.taoscope = false; }, "\"Gravoscope\" mode, the default");
  line.option(
      "--walkers", "W",
      [&o](const std::string& v) {
        // Recorded because --walkers has no usable default and is required.
        o.walkersGiven = true;
        return SetWhole(v, "--walkers", AtMost("--walkers", 1, MaxWalkers, "walkers"), o.walkers);
      },
      "the number of walkers (at most 100000)");
  line.option(
      "--hops", "H",
      [&o](const std::string& v) {
        o.hopsGiven = true;
        // H may be 0: each walker then only relaxes its start.
        return SetWhole(v, "--hops", AtMost("--hops", 0, MaxHops, "hops"), o.settings.hops);
      },
      "hops per walker after the start's relaxation (at most 1000000000)");
  line.real("--temperature", "T", RealRange::NonNegative, s.temperature,
            "of the Metropolis rule (default 1; 0: downhill only)");
  line.whole(
      "--keep", "K", AtMost("--keep", 1, MaxKeep, "minima"), o.keep,
      "the number of minima kept (default 10, at most 10000); the walkers' lists together, W x the "
      "lesser of K and H + 1, hold at most 100000 minima, which keeps the memory a search needs within "
      "about 4.5 GB");
  line.option(
      "--seed", "S",
      [&o](const std::string& v) {
        // Recorded because a value read into the seed cannot show whether --seed was given.
        o.seedGiven = true;
        return SetSeed(v, o.settings.seed);
      },
      "the seed; walker w's random numbers come from S and w alone");
  line.real("--density", "D", RealRange::Positive, s.density,
            "gravons per unit volume of the start ball (default 1); hops keep the gravons in a ball of that "
            "size");
  line.real("--fmax", "X", RealRange::Positive, s.fmax,
            "a relaxation's end (default 1e-10; see 'relax --help')");
  line.whole(
      "--max-steps", "N", {1, INT64_MAX}, s.maxSteps,
      "the most steps of one relaxation (default 20000); a hop whose relaxation does not end sooner is "
      "rejected");
  line.option(
      "--method", "M", [&s](const std::string& v) { return SetRelaxMethod(v, s.method); },
      "how relaxations go: lbfgs (the default), fire or fire2 (see 'relax --help')");
  line.whole("--jobs", "J", {1, INT32_MAX}, o.jobs,
             "walkers run on J threads (default 1); the result is the same");
  line.option(
      "--shard", "I/N", [&o](const std::string& v) { return SetShard(v, o.shard, o.shards); },
      "run only the walkers w with w mod N = I - 1 (walkers are numbered from 0); 'korvaline-cli merge' puts "
      "the N folders together into exactly the whole search's folder");
  line.fileName(
      "-o,--output", "DIR", "output", o.output,
      "the folder to write: new or empty. It is claimed before the search starts (made, with a claim "
      "file in it), so a second search or merge into it is refused at once, and the files are put "
      "together in a temporary folder beside it that takes its place when they are complete: DIR is "
      "empty or complete, never a part. A search that fails leaves DIR as it was.");
}

// The checks run in order (parse, stray operands, required options, then bounds), and the first
// failure is returned. randomStart and settings.keep are set only when every check before them has
// passed.
Problem ParseSearchArgs(const std::vector<std::string>& args, SearchOptions& o)
{
  SearchSettings& s = o.settings;
  CommandLine line;
  DeclareSearchOptions(line, o);
  if (const Problem p = line.parse(args)) return p;
  if (!line.operands().empty()) return "unexpected argument '" + line.operands().front() + "'";
  if (!o.gravonsGiven && o.from.empty())
    return std::string("--gravons N, --from FILE.var or --grow FILE.var is required");
  if (!o.walkersGiven) return std::string("--walkers W is required");
  if (!o.hopsGiven) return std::string("--hops H is required");
  if (!o.seedGiven) return std::string("--seed S is required");
  if (o.output.empty()) return std::string("-o DIR is required");
  // The four top slots stay fixed, as the --from help says, so random gravons may fill only the
  // slots below them.
  const int movable = MaxSlots - 4;
  if (o.gravonsGiven && s.gravons > movable)
    return "--gravons can be at most " + std::to_string(movable) + " (the slots a run moves)";
  if (s.density > MaxStartDensity)
    return "--density can be at most " + FormatGeneral(MaxStartDensity, '.') +
           " (gravons start at least 0.2 apart)";
  // Example: 1000 walkers with keep 10 and hops 5 keep 1000 x min(10, 6) = 6000 minima, which is
  // allowed; 100000 walkers with keep 10 and hops 1000 would keep 1000000 and are refused.
  if (WalkerMinimaBound(o.walkers, o.keep, s.hops) > MaxWalkerMinima)
    return "--walkers " + std::to_string(o.walkers) + " with --keep " + std::to_string(o.keep) +
           " keep up to " + std::to_string(WalkerMinimaBound(o.walkers, o.keep, s.hops)) +
           " minima; a search keeps at most " + std::to_string(MaxWalkerMinima) +
           " (walkers x the lesser of keep and hops + 1)";
  s.keep = static_cast<std::size_t>(o.keep);
  s.randomStart = o.from.empty();
  return DistinctFiles(
      {{s.grow ? "the start (--grow)" : "the start (--from)", o.from}, {"the output (-o)", o.output}});
}

// 64-bit FNV-1a of a record: the start configuration in search.txt, whatever
// its file is called on each machine.
std::string RecordHash(const VarRecBytes& record)
{
  // The hash covers the record's bytes, so search.txt names the start by content, whatever the
  // file is called on each machine. `text` holds 16 zero-padded hex digits and the terminator.
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const std::uint8_t b : record) h = (h ^ b) * 0x100000001b3ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// The configuration the walkers start from: the file's, or no gravons with
// the parameters of the easy square and the default time step.
bool StartState(const SearchOptions& o, State& start)
{
  // On failure RunSearch returns ExitError at once, before anything is claimed.
  if (!o.from.empty()) return ReadConfiguration(o.from, start);
  start = EmptyStateWithEasySquareLaw(DefaultSearchDt);
  return true;
}

// Builds what search.txt says. The settings stay in this order as key and value, and reals are
// given by ExactText so that reading them back gives the same number. A file start appears as its
// record hash, not its path. `complete` is false when any walker stopped early.
SearchDescription Describe(const SearchOptions& o, const State& start, const WalkCounts& counts,
                           bool complete)
{
  const SearchSettings& s = o.settings;
  SearchDescription d;
  d.settings = {
      {"gravons", std::to_string(s.gravons)},
      {"start", s.randomStart ? std::string("random")
                              : (s.grow ? "grown from record " : "record ") + RecordHash(start.recordBytes)},
      {"mode", s.taoscope ? "taoscope" : "gravoscope"},
      {"walkers", std::to_string(o.walkers)},
      {"hops", std::to_string(s.hops)},
      {"temperature", ExactText(s.temperature)},
      {"keep", std::to_string(s.keep)},
      {"seed", std::to_string(s.seed)},
      {"density", ExactText(s.density)},
      {"fmax", ExactText(s.fmax)},
      {"max-steps", std::to_string(s.maxSteps)},
      {"method", RelaxMethodName(s.method)},
  };
  d.counts = CountLines(counts);
  d.shard = o.shard;
  d.shards = o.shards;
  d.complete = complete;
  return d;
}

// The record of a minimum: the start's record with the minimum's positions
// and every velocity 0.
VarRecBytes RecordOf(const State& start, const SearchSettings& settings, const Minimum& m)
{
  State s = MinimumConfiguration(start, settings, m);
  StateToVarRec(s);
  return s.recordBytes;
}

// Counts the present gravons in the moved slots 1..MovedSlots(s, false). For example, slots 1, 2
// and 4 present, with 5 moved slots, give 3.
int CountMoved(const State& s)
{
  int count = 0;
  for (int i = 1; i <= MovedSlots(s, false); ++i) count += s.isPresent(i) ? 1 : 0;
  return count;
}

// Hops done and the lowest energy so far, from the worker threads to the
// progress bar.
class SearchProgress {
 public:
  explicit SearchProgress(std::int64_t total) : m_bar(total, "hops") {}

  // Called from the worker threads, so the mutex serializes the counters and the bar. Hop 0, the
  // start's relaxation, reports its energy but is not counted, so m_done ends at the walkers x
  // hops total the bar was made with. Non-finite energies never become the lowest.
  void hop(std::int32_t hop, Extended lowest)
  {
    std::lock_guard lock(m_mutex);
    if (hop > 0) ++m_done;
    if (std::isfinite(lowest) && (!m_haveLowest || lowest < m_lowest)) {
      m_lowest = lowest;
      m_haveLowest = true;
    }
    m_bar.update(m_done, m_haveLowest ? "lowest energy " + FormatGeneral(m_lowest, '.') : std::string());
  }
  void finish()
  {
    std::lock_guard lock(m_mutex);
    m_bar.finish();
  }

 private:
  std::mutex m_mutex;
  Progress m_bar;
  std::int64_t m_done = 0;
  // Meaningful only once m_haveLowest is set.
  Extended m_lowest = 0;
  bool m_haveLowest = false;
};

// A start that `korvaline-cli relax` would end in a floating-point error (a
// position that is not a number, a law that overflows at once) is refused as
// relax refuses it, with exit status 3, before anything is claimed: every
// walker would begin with that relaxation, and a search of nothing but
// rejected hops would look like a complete one. Returns 0 when it relaxes;
// the exit status otherwise.
int CheckStartRelaxes(const SearchOptions& o, const State& start)
{
  // Relaxes a copy, so `start` stays unrelaxed for the walkers, which each relax it themselves.
  State s = start;
  RelaxSettings relax;
  relax.taoscope = o.settings.taoscope;
  relax.fmax = o.settings.fmax;
  relax.maxSteps = o.settings.maxSteps;
  relax.method = o.settings.method;
  relax.stopRequested = [] { return InterruptSignal() != 0; };
  const RelaxResult r = Relax(s, relax);
  // The signal is checked before the error, so a Ctrl-C during this relaxation exits with the
  // signal's status instead of being reported as a failed start.
  if (const int signal = InterruptSignal()) return ExitForSignal(signal);
  if (!r.error) return 0;
  PrintError(o.from + ": relaxing it ends in an error after " + std::to_string(r.steps) + " steps (" +
             r.error->what() + "), as 'korvaline-cli relax' would; no search is made from it");
  return ExitFloatError;
}

// The order matters: the arguments and the start file are checked and the start is test-relaxed
// before the folder is claimed, so these refusals leave DIR untouched. The search runs only after
// the claim, and the folder is written into the claim's staging folder, then published.
int RunSearch(const std::vector<std::string>& args)
{
  SearchOptions o;
  if (const Problem problem = ParseSearchArgs(args, o)) return UsageError(SearchCommand, *problem);

  State start;
  if (!StartState(o, start)) return ExitError;
  if (!o.settings.randomStart) {
    // Example: a file with 5 gravons in the moved slots, with --grow, gives 6. A --gravons that
    // was given must then be 6.
    const int moved = CountMoved(start);
    if (moved == 0) return UsageError(SearchCommand, o.from + " has no gravon in the slots a run moves");
    const int gravons = moved + (o.settings.grow ? 1 : 0);
    if (o.gravonsGiven && gravons != o.settings.gravons)
      return UsageError(SearchCommand, "--gravons " + std::to_string(o.settings.gravons) + " but " + o.from +
                                           " has " + std::to_string(moved) +
                                           " gravons in the slots a run moves" +
                                           (o.settings.grow ? " and --grow adds one" : ""));
    // GrowSlot returns 0 when there is no free moved slot for the extra gravon.
    if (o.settings.grow && GrowSlot(start) == 0)
      return UsageError(SearchCommand, o.from + " leaves no slot a run moves to grow into");
    // Replaced by the file's count, so that Describe writes the number of gravons actually
    // searched.
    o.settings.gravons = gravons;
  }

  // From here on Ctrl-C asks the search to stop rather than ending it, so
  // that a claim once taken is always given up or used.
  InterruptGuard interruptible;
  // Only a file start is checked here. A random start has no configuration to relax until each
  // walker places its gravons.
  if (!o.settings.randomStart) {
    if (const int status = CheckStartRelaxes(o, start)) return status;
  }
  // Optional because the claim's constructor may throw. Its Error becomes a usage error with
  // status 1, as the help promises for a taken, non-empty or unmakeable folder.
  std::optional<FolderClaim> claim;
  try {
    claim.emplace(o.output);
  } catch (const Error& e) {
    return UsageError(SearchCommand, e.what());
  }

  std::vector<std::int32_t> mine;
  // Example: 10 walkers and shard 2/3 give walkers 1, 4 and 7. A shard index above the walker
  // count gives no walkers, and an empty folder is still written. w is 64-bit so that adding
  // `shards` cannot overflow.
  for (std::int64_t w = o.shard - 1; w < o.walkers; w += o.shards)
    mine.push_back(static_cast<std::int32_t>(w));

  std::vector<WalkerReport> reports;
  int interrupted = 0;
  {
    // The product is 64-bit because walkers x hops can reach 100000 x 1000000000.
    SearchProgress progress(static_cast<std::int64_t>(mine.size()) * o.settings.hops);
    SearchHooks hooks;
    hooks.stopRequested = [] { return InterruptSignal() != 0; };
    hooks.onHop = [&](std::int32_t, std::int32_t hop, Extended lowest) { progress.hop(hop, lowest); };
    // On an Error the bar is finished before the message, so the message is not printed into the
    // bar's line.
    try {
      reports = RunWalkers(start, o.settings, mine, o.jobs, hooks);
    } catch (const Error& e) {
      progress.finish();
      PrintError(e.what());
      return ExitError;
    }
    progress.finish();
    // A signal from here on finds the folder complete: it is written as such.
    interrupted = InterruptSignal();
  }

  // One stopped walker makes the whole folder "interrupted", which merge refuses.
  bool complete = true;
  WalkCounts counts;
  std::vector<FoundMinimum> found;
  for (WalkerReport& report : reports) {
    complete = complete && !report.stopped;
    counts += report.counts;
    // Each kept minimum becomes a full record at once: the start's record with the minimum's
    // positions.
    for (const Minimum& m : report.kept)
      found.push_back({m.walker, m.hop, m.energy, m.largestForce, RecordOf(start, o.settings, m)});
    report.kept = {};  // what the folder is written from is in `found` now
  }
  try {
    // Every file goes into staging first. publish runs only after they are all written, so DIR
    // never shows a part.
    WriteSearchFolder(claim->staging(), Describe(o, start, counts, complete), found, o.settings.taoscope,
                      o.settings.keep);
    claim->publish();
  } catch (const Error& e) {
    PrintError(e.what());
    return ExitError;
  }
  // The folder is already published; the exit status still tells that a signal came.
  if (interrupted) return ExitForSignal(interrupted);
  return ExitOk;
}

}  // namespace

// The command's name, usage line, one-line summary, help text, option declaration for the help,
// and the function that runs it.
const CommandInfo SearchCommand = {
    "search",
    "(--gravons N | --from FILE.var | --grow FILE.var) --walkers W --hops H --seed S [OPTIONS] -o DIR",
    "search for the lowest minima by basin hopping",
    "Basin hopping: W walkers each relax a start, then H times change it by a move,\n"
    "relax again and move to the new minimum by the Metropolis rule at temperature\n"
    "T. A move displaces every moved gravon at random (the step adapts so that about\n"
    "half of these are accepted), puts one gravon onto another (in Taoscope one of\n"
    "the same slot parity), takes one off a stack, or in Taoscope swaps an odd and\n"
    "an even one. The lowest K distinct minima are written to DIR (two minima are\n"
    "the same when their energies agree to a relative 1e-9 and they have the same\n"
    "bonds: see docs/search.md).\n\n",
    "DIR receives minima.csv (rank,energy,largest_force,walker,hop,file; energies\n"
    "are the energy plot's potential, numbers with all the digits that read back\n"
    "exactly), minimum-001.var ... (full configuration files, velocities 0),\n"
    "search.txt (the arguments that define the search, then what it did:\n"
    "relaxations, force evaluations, accepted hops and the rejected ones by reason —\n"
    "higher-energy, duplicate, step-limit, float-error, not-finite — which add up to\n"
    "walkers x hops, and the CRC-32 digests of walkers.csv, walkers.rec and itself,\n"
    "which merge checks), and walkers.csv and walkers.rec (every walker's own lowest\n"
    "minima, what merge needs). The result depends on the arguments alone, never on\n"
    "--jobs or on timing.\n\n"
    "A search longer than a couple of seconds shows a progress bar on standard error\n"
    "when that is a terminal, and a progress line every 10 seconds when it is not.\n"
    "Ctrl-C (or SIGTERM) lets every walker finish its hop, then writes what was\n"
    "found (search.txt then says 'status interrupted', and merge refuses the\n"
    "folder). A search killed outright (kill -9) leaves its claim file\n"
    "DIR/.korvaline-claim behind; the next search into DIR says so and which files\n"
    "to delete.\n\n"
    "Exit status: 0 done; 1 wrong usage, or an output folder that is taken, not\n"
    "empty or cannot be made (told before any work); 2 a file could not be read or\n"
    "written; 3 relaxing the start (--from, --grow) ends in a floating-point error,\n"
    "as 'korvaline-cli relax' would (nothing is written); 130 stopped by Ctrl-C,\n"
    "143 by SIGTERM.\n",
    DeclareForHelp<SearchOptions, DeclareSearchOptions>,
    RunSearch,
};

}  // namespace korvaline::cli
