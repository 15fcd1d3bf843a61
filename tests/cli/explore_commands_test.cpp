// korvaline-cli relax, search and merge as a user calls them: relax writes
// what the minimiser gives in process, a search gives the same folder however
// it is spread over threads, shards and machines, and merge puts shards
// together into exactly the whole search's folder.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "cli/CliTestSupport.h"
#include "cli/SearchFolderTestSupport.h"
#include "core/ConfigurationNumbers.h"
#include "core/Errors.h"
#include "core/explore/Relax.h"
#include "files/VarRecord.h"

namespace korvaline {
namespace {

namespace fs = std::filesystem;
using test::CliResult;

using test::ExpectSameFolders;

// Adds the inputs shared by the relax and search tests: a fixed cluster, an in-process relaxation
// to compare the command's file against, and the arguments of one small search.
class ExploreCommandsTest : public test::CliFixture {
 protected:
  // Three gravons near the 0.3 well, one more fixed in slot 58.
  static State Cluster()
  {
    State s;
    s.usedSlotCount = MaxSlots;
    s.dt = 0.002L;
    s.A1 = 5;  // unused by the dynamics, kept in the output
    SetStartUpLaw(s);
    const Extended at[4][3] = {{0, 0, 0}, {0.31L, 0, 0}, {0.14L, 0.27L, 0.02L}, {0.15L, 0.1L, 0.29L}};
    const int slots[4] = {1, 2, 3, 58};
    // Slot 58 gets k = 3 and so carries UX 0.03, like the others get 0, 0.01 and 0.02; the
    // search-from-file test later expects that UX to come back as 0.
    for (int k = 0; k < 4; ++k) {
      s.Present[slots[k]] = 1;
      s.X[slots[k]] = at[k][0];
      s.Y[slots[k]] = at[k][1];
      s.Z[slots[k]] = at[k][2];
      s.UX[slots[k]] = 0.01L * k;
    }
    SyncWorkingAndDisplay(s);
    return s;
  }

  // What relaxing the record `rec` in process gives, as the bytes of a file.
  static std::vector<std::uint8_t> RelaxedRecord(const std::vector<std::uint8_t>& rec,
                                                 const RelaxSettings& settings)
  {
    // The bytes go through the same conversions a file does (record, VarRecToState, Relax,
    // StateToVarRec), so the expected file starts from exactly the bytes the command reads.
    State s;
    s.usedSlotCount = MaxSlots;
    std::copy(rec.begin(), rec.end(), s.recordBytes.begin());
    VarRecToState(s);
    Relax(s, settings);
    StateToVarRec(s);
    return {s.recordBytes.begin(), s.recordBytes.end()};
  }

  // A search of four gravons, three walkers of six hops each, seed 2024, keeping four minima.
  // Extra options go after -o and may repeat one already given, e.g. --seed 7 below, because the
  // last value given counts.
  std::vector<std::string> SearchArgs(const std::string& out, std::vector<std::string> extra = {})
  {
    std::vector<std::string> args = {"search", "--gravons", "4",      "--walkers", "3",  "--hops", "6",
                                     "--seed", "2024",      "--keep", "4",         "-o", out};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

TEST_F(ExploreCommandsTest, RelaxWritesWhatTheMinimiserGivesInProcess)
{
  WriteVar("in.var", Cluster());
  std::vector<std::uint8_t> rec = test::ReadAll(dir.file("in.var"));
  // Because this byte changes after WriteVar, the file no longer equals RecordOf(Cluster()); that
  // is why the expectations are built from rec.
  rec[12] = 0x5A;  // padding, which the output keeps
  test::WriteAll(dir.file("in.var"), rec);

  struct Case {
    std::vector<std::string> flags;
    RelaxSettings settings;
  };
  // Each settings object keeps the defaults apart from what its flags set, so a flag mapped to the
  // wrong field makes the output differ; --dt sets startStep here.
  RelaxSettings plain, tao, loose, none;
  tao.taoscope = true;
  loose.fmax = 1e-4L;
  loose.startStep = 0.0005L;
  none.maxSteps = 0;
  const Case cases[] = {
      {{}, plain},
      {{"--taoscope"}, tao},
      {{"--fmax", "1e-4", "--dt=0.0005"}, loose},
      {{"--max-steps", "0"}, none},
  };
  for (const Case& c : cases) {
    // Every case writes out.var again, so each comparison sees only that run's output.
    std::vector<std::string> args = {"relax", dir.file("in.var"), "-o", dir.file("out.var")};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const CliResult r = Cli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(test::ReadAll(dir.file("out.var")) == RelaxedRecord(rec, c.settings))
        << testing::PrintToString(c.flags);
    // Only the first label is checked here; the full report of one run is read below.
    EXPECT_EQ(r.out.substr(0, r.out.find(':')), "energy before") << r.out;
  }
  // --max-steps 0 measures: the same energy before and after, the forces
  // left as they were, positions unchanged.
  const CliResult r = Cli({"relax", dir.file("in.var"), "--max-steps", "0", "-o", dir.file("out.var")});
  // The first five lines of the report are read in order: the two energies, the largest force, the
  // step count and the reason it stopped.
  std::istringstream lines(r.out);
  std::string before, after, force, steps, stopped;
  std::getline(lines, before);
  std::getline(lines, after);
  std::getline(lines, force);
  std::getline(lines, steps);
  std::getline(lines, stopped);
  // The comparison runs from the colon onward, so only the values are compared and the two lines'
  // different labels do not matter.
  EXPECT_EQ(before.substr(before.find(':')), after.substr(after.find(':')));
  EXPECT_EQ(steps, "steps: 0");
  EXPECT_EQ(stopped, "stopped by: step limit");
  EXPECT_EQ(force.substr(0, 15), "largest force: ");
}

TEST_F(ExploreCommandsTest, RelaxAfterAFloatingPointErrorWritesTheLastCompletedStep)
{
  State s = Cluster();
  s.A3 = 1e4000L;  // FIRE's first step throws the gravons out of range
  WriteVar("huge.var", s);
  const CliResult r = Cli({"relax", dir.file("huge.var"), "--method", "fire", "-o", dir.file("out.var")});
  // Status 3 goes with the floating-point error, against 1 for usage errors and 2 for file errors
  // in the tests below.
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "korvaline-cli: Floating point overflow\n");
  EXPECT_NE(r.out.find("steps: 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("stopped by: floating-point error\n"), std::string::npos) << r.out;
  RelaxSettings one;
  one.method = RelaxMethod::Fire;
  one.maxSteps = 1;
  // The file holds the state after the one completed FIRE step, so it equals an in-process FIRE
  // relaxation limited to one step.
  EXPECT_TRUE(test::ReadAll(dir.file("out.var")) == RelaxedRecord(RecordOf(s), one));
}

TEST_F(ExploreCommandsTest, RelaxUsageAndFileErrors)
{
  WriteVar("in.var", Cluster());
  const std::string in = dir.file("in.var"), out = dir.file("out.var");
  const test::CliErrorCase cases[] = {
      {{"relax", in}, 1, "korvaline-cli: -o OUT.var is required"},
      {{"relax", "-o", out}, 1, "korvaline-cli: no input file given"},
      {{"relax", in, "-o", in}, 1, "korvaline-cli: '" + in + "' is both the input and the output (-o)"},
      {{"relax", in, "--fmax", "0", "-o", out}, 1, "korvaline-cli: --fmax needs a positive number"},
      {{"relax", in, "--fmax", "x", "-o", out}, 1, "korvaline-cli: 'x' is not a valid floating point value"},
      {{"relax", in, "--max-steps", "-1", "-o", out},
       1,
       "korvaline-cli: --max-steps needs a number of 0 or more"},
      {{"relax", in, "--dt", "-0.1", "-o", out}, 1, "korvaline-cli: --dt needs a positive number"},
      {{"relax", in, "--cool", "-o", out}, 1, "korvaline-cli: unknown option '--cool'"},
      {{"relax", dir.file("missing.var"), "-o", out},
       2,
       "korvaline-cli: " + dir.file("missing.var") + ": File not found"},
  };
  // Every case except the missing input exits with 1; that one exits with 2.
  ExpectErrors(cases);
  // No failing case may leave an output file behind.
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(ExploreCommandsTest, ASearchIsTheSameWhateverTheThreadsAndRepeats)
{
  const std::string once = dir.file("once"), again = dir.file("again"), twoJobs = dir.file("jobs2");
  // The second run gives no --jobs at all, so it also checks that rerunning with the same seed
  // repeats the folder.
  CliResult r = Cli(SearchArgs(once, {"--jobs", "1"}));
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Cli(SearchArgs(again)).status, 0);
  ASSERT_EQ(Cli(SearchArgs(twoJobs, {"--jobs", "2"})).status, 0);
  ExpectSameFolders(once, again);
  ExpectSameFolders(once, twoJobs);

  // The table: a header and at most --keep minima, lowest first, each with
  // its configuration file of a whole record with the law of the easy square.
  const std::string table = test::ReadText(once + "/minima.csv");
  EXPECT_EQ(table.substr(0, table.find('\n')), "rank,energy,largest_force,walker,hop,file");
  EXPECT_NE(table.find("\n1,"), std::string::npos);
  // With --keep 4 the ranks stop at 4, so minimum-005.var must be absent, while minimum-001.var
  // shows that at least one minimum was found.
  EXPECT_TRUE(fs::exists(once + "/minimum-001.var"));
  EXPECT_FALSE(fs::exists(once + "/minimum-005.var"));
  State best;
  // 0 means the record was read; it is then decoded with every slot counted.
  ASSERT_EQ(ReadVarRecord(best.recordBytes, once + "/minimum-001.var", VarFileAccess::ReadOnly), 0);
  best.usedSlotCount = MaxSlots;
  VarRecToState(best);
  EXPECT_EQ(test::ReadAll(once + "/minimum-001.var").size(), VarRecSize);
  // B3 and D3 are the shell values the fixture gives for the usual three shells, and the time step
  // is 0.001, not Cluster's 0.002.
  EXPECT_EQ(best.B3, 0.3L);
  EXPECT_EQ(best.D3, 1.2L);
  EXPECT_EQ(best.dt, 0.001L);
  // Only slots 1 to 4 hold gravons, as --gravons 4 asks.
  for (int i = 1; i <= MaxSlots; ++i) EXPECT_EQ(best.isPresent(i), i <= 4) << i;

  // Another seed is another search.
  ASSERT_EQ(Cli(SearchArgs(dir.file("other"), {"--seed", "7"})).status, 0);
  EXPECT_NE(test::ReadText(once + "/minima.csv"), test::ReadText(dir.file("other") + "/minima.csv"));
}

TEST_F(ExploreCommandsTest, MergedShardsAreTheWholeSearchByteForByte)
{
  const std::string whole = dir.file("whole");
  ASSERT_EQ(Cli(SearchArgs(whole)).status, 0);
  // Splits of 2, 3 and 5 shards are each merged and compared against the one whole search.
  for (const std::string shards : {"2", "3", "5"}) {
    std::vector<std::string> mergeArgs = {"merge"};
    const int n = std::stoi(shards);
    for (int i = n; i >= 1; --i) {  // any order
      // Shard folders are named like shard2of3, so the splits never share a folder.
      const std::string out = dir.file("shard" + std::to_string(i) + "of" + shards);
      const CliResult r = Cli(SearchArgs(out, {"--shard", std::to_string(i) + "/" + shards}));
      ASSERT_EQ(r.status, 0) << r.err;
      mergeArgs.push_back(out);
    }
    const std::string merged = dir.file("merged" + shards);
    mergeArgs.insert(mergeArgs.end(), {"-o", merged});
    const CliResult r = Cli(mergeArgs);
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectSameFolders(whole, merged);
  }
}

// The count lines of a search.txt, by name.
std::map<std::string, std::int64_t> Counts(const std::string& folder)
{
  std::map<std::string, std::int64_t> counts;
  std::istringstream in(test::ReadText(folder + "/search.txt"));
  for (std::string line; std::getline(in, line);) {
    const std::string key = line.substr(0, line.find(' '));
    if (key == "relaxations" || key == "evaluations" || key == "accepted" || key.rfind("rejected-", 0) == 0)
      counts[key] = std::stoll(line.substr(key.size() + 1));
  }
  return counts;
}

TEST_F(ExploreCommandsTest, SearchTxtAccountsForEveryHop)
{
  const std::string whole = dir.file("whole"), grown = dir.file("grown"), merged = dir.file("merged");
  // --max-steps 200 caps each relaxation, so some hops end by the step limit, which the last check
  // of this test needs.
  ASSERT_EQ(Cli(SearchArgs(whole, {"--max-steps", "200"})).status, 0);
  ASSERT_EQ(Cli(SearchArgs(dir.file("s1"), {"--max-steps", "200", "--shard", "1/2"})).status, 0);
  ASSERT_EQ(Cli(SearchArgs(dir.file("s2"), {"--max-steps", "200", "--shard", "2/2"})).status, 0);
  ASSERT_EQ(Cli({"merge", dir.file("s2"), dir.file("s1"), "-o", merged}).status, 0);
  const std::string start = whole + "/minimum-001.var";
  // --grow starts from the whole search's best minimum of four gravons, so search.txt must then
  // report gravons 5.
  const CliResult r =
      Cli({"search", "--grow", start, "--walkers", "3", "--hops", "5", "--seed", "9", "-o", grown});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(test::ReadText(grown + "/search.txt").find("\ngravons 5\nstart grown from record "),
            std::string::npos);

  const struct {
    std::string folder;
    std::int64_t walkers, hops;
  } cases[] = {{whole, 3, 6}, {merged, 3, 6}, {grown, 3, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const auto counts = Counts(c.folder);
    ASSERT_EQ(counts.size(), 8u);  // relaxations, evaluations, accepted and five reasons
    std::int64_t hops = 0;
    for (const auto& [key, value] : counts)
      if (key == "accepted" || key.rfind("rejected-", 0) == 0) hops += value;
    EXPECT_EQ(hops, c.walkers * c.hops);
    EXPECT_EQ(counts.at("relaxations"), c.walkers * (c.hops + 1));
    EXPECT_GE(counts.at("evaluations"), counts.at("relaxations"));
  }
  EXPECT_GT(Counts(whole).at("rejected-step-limit"), 0);
}

TEST_F(ExploreCommandsTest, ShardsRunByGnuParallelMergeIntoTheWholeSearch)
{
  // A nonzero result means the shell found no parallel, so the test is skipped rather than failed.
  if (std::system("command -v parallel >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "GNU parallel is not installed";
  const std::string whole = dir.file("whole");
  ASSERT_EQ(Cli(SearchArgs(whole)).status, 0);
  // --halt now,fail=1 stops at the first failing job; {} takes 1 and 2 from ":::", giving shards
  // 1/2 and 2/2 in piece1 and piece2 with the same options as SearchArgs. Single quotes keep the
  // paths whole for the shell.
  const std::string command =
      std::string("parallel --will-cite --halt now,fail=1 '") + KORVALINE_CLI_PATH +
      "' search --gravons 4 --walkers 3 --hops 6 --seed 2024 --keep 4 --shard {}/2 -o '" + dir.file("piece") +
      "{}' ::: 1 2 >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const CliResult r = Cli({"merge", dir.file("piece1"), dir.file("piece2"), "-o", dir.file("merged")});
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectSameFolders(whole, dir.file("merged"));
}

TEST_F(ExploreCommandsTest, MergeTakesOnlyTheShardsOfOneCompleteSearch)
{
  // other differs only in --hops, so it is a shard of another search with the same seed and
  // gravons.
  const std::string s1 = dir.file("s1"), s2 = dir.file("s2"), other = dir.file("other");
  ASSERT_EQ(Cli(SearchArgs(s1, {"--shard", "1/2"})).status, 0);
  ASSERT_EQ(Cli(SearchArgs(s2, {"--shard", "2/2"})).status, 0);
  ASSERT_EQ(Cli(SearchArgs(other, {"--shard", "2/2", "--hops", "5"})).status, 0);
  fs::create_directory(dir.file("full"));
  test::WriteText(dir.file("full/x"), "");
  const std::string out = dir.file("out");
  // s2 + "/." names the same folder as s2 by another spelling, so duplicates are caught on the
  // folder itself and the message names both spellings; s1 given twice in the same spelling gets
  // the shorter message.
  const test::CliErrorCase cases[] = {
      {{"merge", s1, "-o", out}, 2, "korvaline-cli: shard 2/2 is missing"},
      {{"merge", s1, s2, s2 + "/.", "-o", out},
       1,
       "korvaline-cli: '" + s2 + "/.' is named twice (also as '" + s2 + "'): give each shard folder once"},
      {{"merge", s1, s1, s2, "-o", out}, 1, "korvaline-cli: '" + s1 + "' is named twice: give each"},
      {{"merge", s1, other, "-o", out},
       2,
       "korvaline-cli: " + other + ": not a shard of the same search as " + s1},
      {{"merge", s1, s2, "-o", dir.file("full")},
       1,
       "korvaline-cli: '" + dir.file("full") + "' is not an empty folder"},
      {{"merge", s1, dir.file("none"), "-o", out},
       2,
       "korvaline-cli: " + dir.file("none") + "/search.txt: File not found"},
      {{"merge", "-o", out}, 1, "korvaline-cli: no shard folder given"},
  };
  ExpectErrors(cases);
  // None of the refused merges may create the output folder.
  EXPECT_FALSE(fs::exists(out));

  // A shard stopped early is refused (its search.txt sealed again, as the
  // search would have written it); a shard whose records are cut short too.
  std::string text = test::ReadText(s2 + "/search.txt");
  // 15 is the length of "status complete", so only those words change; resealing keeps the seal
  // check from failing first, so merge reaches its status check.
  text.replace(text.find("status complete"), 15, "status interrupted");
  test::WriteText(s2 + "/search.txt", test::Resealed(text));
  CliResult r = Cli({"merge", s1, s2, "-o", out});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "korvaline-cli: " + s2 + ": the search of this shard was interrupted; run it again\n");
  auto records = test::ReadAll(s1 + "/walkers.rec");
  // Dropping the last byte leaves walkers.rec shorter than it was written; only the file named in
  // the message is checked.
  records.pop_back();
  test::WriteAll(s1 + "/walkers.rec", records);
  r = Cli({"merge", s1, s2, "-o", out});
  EXPECT_EQ(r.status, 2);
  // The search starts at index 16, past the colon of "korvaline-cli: " at index 13, so it finds
  // the colon that follows the file name.
  EXPECT_EQ(r.err.substr(0, r.err.find(':', 16)), "korvaline-cli: " + s1 + "/walkers.rec");
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(ExploreCommandsTest, SearchUsageErrors)
{
  fs::create_directory(dir.file("full"));
  test::WriteText(dir.file("full/x"), "");
  State empty;
  empty.usedSlotCount = MaxSlots;
  WriteVar("empty.var", empty);
  WriteVar("cluster.var", Cluster());
  const std::string out = dir.file("out");
  // args puts "search" in front of the given options; with also appends the walkers, hops and seed
  // every search needs, so each case leaves out or varies only what it tests.
  auto args = [&](std::vector<std::string> extra) {
    std::vector<std::string> a = {"search"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  };
  const std::vector<std::string> rest = {"--walkers", "2", "--hops", "1", "--seed", "1"};
  auto with = [&](std::vector<std::string> extra) {
    extra.insert(extra.end(), rest.begin(), rest.end());
    return args(extra);
  };
  // In the last case, 100000 walkers with the default --keep of 10 would keep 1000000 minima, so
  // the search is refused although each value is within its own bound.
  const test::CliErrorCase cases[] = {
      {with({"-o", out}), 1, "korvaline-cli: --gravons N, --from FILE.var or --grow FILE.var is required"},
      {args({"--gravons", "3", "--hops", "1", "--seed", "1", "-o", out}), 1,
       "korvaline-cli: --walkers W is required"},
      {args({"--gravons", "3", "--walkers", "1", "--seed", "1", "-o", out}), 1,
       "korvaline-cli: --hops H is required"},
      {args({"--gravons", "3", "--walkers", "1", "--hops", "1", "-o", out}), 1,
       "korvaline-cli: --seed S is required"},
      {with({"--gravons", "3"}), 1, "korvaline-cli: -o DIR is required"},
      {with({"--gravons", "57", "-o", out}), 1,
       "korvaline-cli: --gravons can be at most 56 (the slots a run moves)"},
      {with({"--gravons", "0", "-o", out}), 1, "korvaline-cli: --gravons needs a number of 1 or more"},
      {with({"--gravons", "3", "--density", "100", "-o", out}), 1, "korvaline-cli: --density can be at most"},
      {with({"--gravons", "3", "--shard", "3/2", "-o", out}), 1,
       "korvaline-cli: --shard needs I/N with 1 <= I <= N, not '3/2'"},
      {with({"--gravons", "3", "--temperature", "-1", "-o", out}), 1,
       "korvaline-cli: --temperature cannot be negative"},
      {with({"--gravons", "3", "--seed", "-4", "-o", out}), 1, "korvaline-cli: --seed needs a whole number"},
      {with({"--gravons", "3", "-o", dir.file("full")}), 1,
       "korvaline-cli: '" + dir.file("full") + "' is not an empty folder"},
      {with({"--from", dir.file("empty.var"), "-o", out}), 1,
       "korvaline-cli: " + dir.file("empty.var") + " has no gravon"},
      {with({"--from", dir.file("cluster.var"), "--gravons", "4", "-o", out}), 1,
       "korvaline-cli: --gravons 4 but " + dir.file("cluster.var") +
           " has 3 gravons in the slots a run moves"},
      {with({"--from", dir.file("missing.var"), "-o", out}), 2,
       "korvaline-cli: " + dir.file("missing.var") + ": File not found"},
      {with({"--gravons", "3", "extra", "-o", out}), 1, "korvaline-cli: unexpected argument 'extra'"},
      // Bounds that keep a search within the memory of the machine, told
      // before anything is allocated.
      {args({"--gravons", "3", "--walkers", "2147483647", "--hops", "1", "--seed", "1", "-o", out}), 1,
       "korvaline-cli: --walkers can be at most 100000 walkers"},
      {args({"--gravons", "3", "--walkers", "100001", "--hops", "1", "--seed", "1", "-o", out}), 1,
       "korvaline-cli: --walkers can be at most 100000 walkers"},
      {args({"--gravons", "3", "--walkers", "1", "--hops", "1000000001", "--seed", "1", "-o", out}), 1,
       "korvaline-cli: --hops can be at most 1000000000 hops"},
      {with({"--gravons", "3", "--keep", "10001", "-o", out}), 1,
       "korvaline-cli: --keep can be at most 10000 minima"},
      {args({"--gravons", "3", "--walkers", "100000", "--hops", "10", "--seed", "1", "-o", out}), 1,
       "korvaline-cli: --walkers 100000 with --keep 10 keep up to 1000000 minima; a search keeps at most "
       "100000"},
  };
  ExpectErrors(cases);
  // No refused search may create its output folder.
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(ExploreCommandsTest, ASearchFromAFileKeepsItsRecordAndItsFixedGravons)
{
  WriteVar("cluster.var", Cluster());
  const std::string out = dir.file("out");
  // The fixed gravon leaves a soft direction: fmax 1e-7 keeps the relaxations short.
  const CliResult r = Cli({"search", "--from", dir.file("cluster.var"), "--walkers", "2", "--hops", "3",
                           "--seed", "5", "--keep", "2", "--fmax", "1e-7", "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  State best;
  best.usedSlotCount = MaxSlots;
  // On failure, the walkers table and search.txt are printed to show why no minimum was written.
  ASSERT_EQ(ReadVarRecord(best.recordBytes, out + "/minimum-001.var", VarFileAccess::ReadOnly), 0)
      << test::ReadText(out + "/walkers.csv") << test::ReadText(out + "/search.txt");
  VarRecToState(best);
  const State start = Cluster();
  // A1 and dt come from the input record unchanged; the fixed slot 58 keeps its X and Z, while its
  // UX, 0.03 in Cluster, is 0 in the result.
  EXPECT_EQ(best.A1, 5);
  EXPECT_EQ(best.dt, 0.002L);
  EXPECT_EQ(best.X[58], start.X[58]);
  EXPECT_EQ(best.Z[58], start.Z[58]);
  EXPECT_EQ(best.UX[58], 0);
  const std::string description = test::ReadText(out + "/search.txt");
  // Only slots 1 to 3 are counted: slot 58 lies outside the slots a run moves, as the --gravons 4
  // usage error for this file shows.
  EXPECT_NE(description.find("\ngravons 3\nstart record "), std::string::npos) << description;
}

TEST_F(ExploreCommandsTest, AStoppedSearchWritesWhatItFound)
{
  const std::string out = dir.file("out");
  // exec makes the shell replace itself with korvaline-cli, so the pid from fork is the command's
  // own and SIGINT reaches it, not a waiting shell.
  const std::string command = std::string("exec '") + KORVALINE_CLI_PATH +
                              "' search --gravons 8 --walkers 2 --hops 100000 --seed 3 -o '" + out + "' >'" +
                              dir.file("stdout") + "' 2>'" + dir.file("stderr") + "'";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // _exit is reached only if execl fails; it ends the child without running the parent's exit
    // handlers.
    _exit(127);
  }
  // Stopped once it has claimed its folder, which it does after it listens
  // for Ctrl-C. A walker that has begun finishes its hop; one that has not
  // yet begun when the stop comes (on a busy machine, both) adds nothing.
  test::WaitForPath(out + "/.korvaline-claim", std::chrono::seconds(60));
  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  // 130 is 128 plus SIGINT's number 2, the shell convention for an interrupt, and nothing may be
  // printed on standard error.
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(test::ReadText(dir.file("stderr")), "");
  const std::string description = test::ReadText(out + "/search.txt");
  EXPECT_NE(description.find("status interrupted\n"), std::string::npos) << description;
  // What was found is written whole: a file for every minimum the table lists.
  const std::string table = test::ReadText(out + "/minima.csv");
  // The table has one header line, so the number of rows is the line count minus one, e.g. a
  // header and two rows give 2.
  const auto found = std::count(table.begin(), table.end(), '\n') - 1;
  ASSERT_GE(found, 0) << table;
  // Going to found + 1 also checks that no file exists for the rank just past the last one listed.
  for (int rank = 1; rank <= found + 1; ++rank) {
    char name[32];
    std::snprintf(name, sizeof name, "/minimum-%03d.var", rank);
    EXPECT_EQ(fs::exists(out + name), rank <= found) << name;
  }
}

}  // namespace
}  // namespace korvaline
