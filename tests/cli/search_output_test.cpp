// The folder of korvaline-cli search and merge is theirs from the start:
// claimed before any work, so a second command into it is refused at once;
// written whole, so a failure part way leaves it as it was; and an output
// that cannot be written is told before the work, not after it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <thread>

#include "cli/CliTestSupport.h"
#include "cli/SearchFolderTestSupport.h"
#include "core/dynamics/Stepping.h"

namespace korvaline {
namespace {

namespace fs = std::filesystem;
using test::CliResult;
using test::TemporaryFoldersBeside;

// The exit status of `pid`, waiting at most `limit`; -1 when it is still running.
int WaitFor(pid_t pid, std::chrono::seconds limit)
{
  // Polls with WNOHANG every 20 ms against a deadline fixed before the loop, so the wait lasts at
  // most about `limit` plus one sleep. A process that is still running is neither reaped nor
  // killed.
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // A normal exit gives its exit code (0 to 255). Death by a signal gives 1000 plus the signal
    // number, so an uncaught SIGINT gives 1002 and can never be mistaken for the 130 of a process
    // that handled Ctrl-C and exited by itself.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class SearchOutputTest : public test::CliFixture {
 protected:
  static std::vector<std::string> SearchArgs(const std::string& out, std::vector<std::string> extra = {})
  {
    // A short search that ends by itself; its fixed seed makes it repeat exactly. `extra` goes
    // after "-o OUT", so options such as --shard follow the output.
    std::vector<std::string> args = {"search", "--gravons", "4",      "--walkers", "3",  "--hops", "6",
                                     "--seed", "2024",      "--keep", "4",         "-o", out};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  // A search that runs until it is stopped.
  static std::vector<std::string> EndlessSearch(const std::string& out)
  {
    // A billion hops keeps it going until a signal arrives. A test using it must stop it, or must
    // expect it to be refused before any work begins.
    return {"search", "--gravons", "8", "--walkers", "2", "--hops", "1000000000", "--seed", "3", "-o", out};
  }

  // Runs `args` under a limit of about 4 to 8 KB per file written (the
  // shell's blocks): a configuration file fits, walkers.rec of 3 walkers
  // does not, so the write fails part way as on a full disk.
  CliResult CliWithSmallFiles(const std::vector<std::string>& args)
  {
    // The shell ignores SIGXFSZ, and the program it execs inherits that. Going past the 8-block
    // limit then makes the write fail with an error the program reports, rather than a signal that
    // ends it. exec replaces the shell, so the forked pid is the program's own.
    std::string command = "trap '' XFSZ; ulimit -f 8; exec '" + std::string(KORVALINE_CLI_PATH) + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " >'" + dir.file("stdout") + "' 2>'" + dir.file("stderr") + "'";
    const pid_t pid = fork();
    if (pid == 0) {
      // If execl fails, the child leaves with _exit(127). That skips the parent's exit handlers
      // and buffers, which the child inherited.
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    CliResult r;
    // The status follows WaitFor's encoding, and is -1 if the program is still running after 120
    // s. Only stderr is read back.
    r.status = WaitFor(pid, std::chrono::seconds(120));
    r.err = test::ReadText(dir.file("stderr"));
    return r;
  }

  // Three gravons near the 0.3 well.
  static State Cluster()
  {
    const Extended at[3][3] = {{0, 0, 0}, {0.31L, 0, 0}, {0.14L, 0.27L, 0.02L}};
    State s = ThreeGravons(0.002L, at);
    SyncWorkingAndDisplay(s);
    return s;
  }
};

TEST_F(SearchOutputTest, OfTwoSearchesIntoOneFolderTheSecondIsRefusedAtOnce)
{
  // Both searches start at once with the same output folder, so only the claim can decide between
  // them.
  const std::string out = dir.file("out");
  const pid_t first = test::StartCli(EndlessSearch(out), dir.file("out1"), dir.file("err1"));
  const pid_t second = test::StartCli(EndlessSearch(out), dir.file("out2"), dir.file("err2"));
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  // One of them claims the folder; the other is told so and ends.
  int refused = -1;
  pid_t winner = -1;
  std::string message;
  // Up to 500 rounds of 20 ms, about 10 s, until one of the two exits. The one still running is
  // taken to be the holder, and the exited one's stderr is kept.
  for (int k = 0; k < 500 && refused < 0; ++k) {
    for (const pid_t pid : {first, second}) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        // A death by signal gives -2. The assertion below then fails, rather than counting it as a
        // refusal.
        refused = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        winner = pid == first ? second : first;
        message = test::ReadText(dir.file(pid == first ? "err1" : "err2"));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(refused, 1) << "neither search was refused";
  // Only the part before " (" is compared exactly, because the rest names the holder's pid and
  // host. The next check looks for that pid.
  EXPECT_EQ(message.substr(0, message.find(" (")),
            "korvaline-cli: '" + out + "' is claimed by another search or merge")
      << message;
  EXPECT_NE(message.find("(process " + std::to_string(winner) + " on "), std::string::npos) << message;

  // A merge is refused too, naming the folder, before it reads its shards.
  const CliResult merge = Cli({"merge", dir.file("none1"), dir.file("none2"), "-o", out});
  EXPECT_EQ(merge.status, 1);
  EXPECT_EQ(merge.err.substr(0, merge.err.find(" (")),
            "korvaline-cli: '" + out + "' is claimed by another search or merge");

  // The search that has it is stopped: its folder is complete and marked.
  ::kill(winner, SIGINT);
  // The holder must handle SIGINT itself: exit status 130, a finished folder marked interrupted,
  // its claim file removed and no temporary folder left beside it.
  EXPECT_EQ(WaitFor(winner, std::chrono::seconds(60)), 130);
  EXPECT_NE(test::ReadText(out + "/search.txt").find("status interrupted\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(out + "/walkers.rec"));
  EXPECT_FALSE(fs::exists(out + "/.korvaline-claim"));
  EXPECT_TRUE(TemporaryFoldersBeside(out).empty());
}

TEST_F(SearchOutputTest, AClaimLeftByAKilledSearchSaysWhatToDelete)
{
  const std::string out = dir.file("out");
  // A process that has been run and reaped gives a pid known to have ended, which the refusal
  // message must call ended.
  const pid_t ended = test::StartCli({"--version"}, dir.file("o"), dir.file("e"));
  ASSERT_EQ(WaitFor(ended, std::chrono::seconds(30)), 0);
  // The buffer is zeroed and gethostname gets one byte less than its size, so the name stays
  // terminated even when cut short.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  fs::create_directory(out);
  const std::string temporary = dir.file(".out.korvaline-AbC123");
  fs::create_directory(temporary);
  // A hand-written claim in the format the program reads: a header line, then process, host and
  // temporary lines.
  test::WriteText(out + "/.korvaline-claim", "korvaline claim\nprocess " + std::to_string(ended) + "\nhost " +
                                                 host + "\ntemporary " + temporary + "\n");
  CliResult r = Cli(SearchArgs(out));
  EXPECT_EQ(r.status, 1);
  // The message gives the claim file by its resolved path, but the folder as typed on the command
  // line.
  const std::string claim = fs::canonical(out).string() + "/.korvaline-claim";
  EXPECT_EQ(
      r.err.substr(0, r.err.find('\n')),
      "korvaline-cli: '" + out + "' is claimed by another search or merge (process " + std::to_string(ended) +
          " on " + host +
          ", which has ended); if none is running (one stopped by kill -9 or a crash leaves its claim), "
          "delete '" +
          claim + "' and the folder '" + temporary + "' and try again");
  // Once the claim file and the temporary folder named in it are deleted, the same folder is
  // accepted and the search completes.
  fs::remove(out + "/.korvaline-claim");
  fs::remove(temporary);
  r = Cli(SearchArgs(out));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(out + "/search.txt"));
}

TEST_F(SearchOutputTest, AnOutputThatCannotBeWrittenIsToldBeforeAnyWork)
{
  // "full" holds one file, "file" is a plain file, and "missing/sub" has no parent folder.
  fs::create_directory(dir.file("full"));
  test::WriteText(dir.file("full/x"), "");
  test::WriteText(dir.file("file"), "");
  const std::string sub = dir.file("missing/sub");
  // Every search here would run for ever if it started: the output is
  // checked first.
  auto search = [&](const std::string& out) { return EndlessSearch(out); };
  auto merge = [&](const std::string& out) {
    return std::vector<std::string>{"merge", dir.file("none1"), dir.file("none2"), "-o", out};
  };
  const test::CliErrorCase cases[] = {
      {search(sub), 1,
       "korvaline-cli: '" + sub + "' cannot be made: there is no folder '" + dir.file("missing") + "'"},
      {merge(sub), 1,
       "korvaline-cli: '" + sub + "' cannot be made: there is no folder '" + dir.file("missing") + "'"},
      {search("/proc/korvaline-test"), 1,
       "korvaline-cli: '/proc/korvaline-test' cannot be made: the system refuses a folder in '/proc'"},
      {merge("/sys/korvaline-test"), 1, "korvaline-cli: '/sys/korvaline-test' cannot be made: "},
      {search(dir.file("file")), 1, "korvaline-cli: '" + dir.file("file") + "' is not an empty folder"},
      {merge(dir.file("full")), 1, "korvaline-cli: '" + dir.file("full") + "' is not an empty folder"},
  };
  ExpectErrors(cases);
  // Nothing was created along the way: no "missing" folder, and "full" still holds only x.
  EXPECT_FALSE(fs::exists(dir.file("missing")));
  EXPECT_EQ(test::FolderContents(dir.file("full")).size(), 1u);
}

TEST_F(SearchOutputTest, AWriteThatFailsPartWayLeavesTheFolderAsItWas)
{
  const std::string s1 = dir.file("s1"), s2 = dir.file("s2");
  // Two shards are made normally, without the file size limit, to give the merges below real
  // input.
  ASSERT_EQ(Cli(SearchArgs(s1, {"--shard", "1/2"})).status, 0);
  ASSERT_EQ(Cli(SearchArgs(s2, {"--shard", "2/2"})).status, 0);
  const std::string missing = dir.file("new"), empty = dir.file("empty");
  fs::create_directory(empty);
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {SearchArgs(missing), missing},
      {SearchArgs(empty), empty},
      {{"merge", s1, s2, "-o", missing}, missing},
      {{"merge", s1, s2, "-o", empty}, empty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CliResult r = CliWithSmallFiles(c.args);
    // Status 2, and the message names walkers.rec, the first file too large for the limit.
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("walkers.rec: "), std::string::npos) << r.err;
    // Missing or empty as before, no temporary folder left, and claimable again.
    if (c.out == missing)
      EXPECT_FALSE(fs::exists(missing));
    else
      EXPECT_TRUE(fs::is_empty(empty));
    EXPECT_TRUE(TemporaryFoldersBeside(c.out).empty());
    // The same command without the limit succeeds, so the failed attempt left no claim behind.
    const CliResult again = Cli(c.args);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(fs::exists(c.out + "/search.txt"));
    // The output is reset for the next case: the new folder is deleted, and the empty one is
    // emptied but kept.
    if (c.out == missing)
      fs::remove_all(missing);
    else
      for (const auto& entry : fs::directory_iterator(empty)) fs::remove(entry.path());
  }
}

TEST_F(SearchOutputTest, CtrlCStopsASearchOfManyWalkersAtOnce)
{
  const std::string out = dir.file("out");
  const pid_t pid = test::StartCli({"search", "--gravons", "20", "--walkers", "100000", "--keep", "1",
                                    "--hops", "1000", "--max-steps", "200", "--seed", "1", "-o", out},
                                   dir.file("o"), dir.file("e"));
  ASSERT_GT(pid, 0);
  // The claim file appears before any work, so its presence shows the search has started. Ctrl-C
  // must then end 100000 walkers within 20 s.
  test::WaitForPath(out + "/.korvaline-claim", std::chrono::seconds(60));
  ::kill(pid, SIGINT);
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(20)), 130) << test::ReadText(dir.file("e"));
  EXPECT_NE(test::ReadText(out + "/search.txt").find("status interrupted\n"), std::string::npos);
}

TEST_F(SearchOutputTest, AStartThatRelaxRefusesIsRefusedAsRelaxRefusesIt)
{
  State nan = Cluster();
  // A NaN coordinate in slot 2.
  nan.X[2] = std::numeric_limits<Extended>::quiet_NaN();
  State huge = Cluster();
  huge.A3 = 1e4000L;  // FIRE's first step throws the gravons out of range
  struct Case {
    std::string name;
    State start;
    std::vector<std::string> flags;
  };
  const Case cases[] = {
      {"nan.var", nan, {}},
      {"huge.var", huge, {"--method", "fire"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteVar(c.name, c.start);
    const std::string in = dir.file(c.name), out = dir.file("out");
    std::vector<std::string> relax = {"relax", in, "-o", dir.file("relaxed.var")};
    relax.insert(relax.end(), c.flags.begin(), c.flags.end());
    // Each start is checked first with relax alone, which must fail with status 3.
    ASSERT_EQ(Cli(relax).status, 3);
    std::vector<std::string> search = {"search", "--from", in,  "--walkers", "2", "--hops",
                                       "2",      "--seed", "1", "-o",        out};
    search.insert(search.end(), c.flags.begin(), c.flags.end());
    const CliResult r = Cli(search);
    EXPECT_EQ(r.status, 3);
    // Only the text before " after" is fixed. The search must leave neither an output folder nor a
    // temporary one.
    EXPECT_EQ(r.err.substr(0, r.err.find(" after")),
              "korvaline-cli: " + in + ": relaxing it ends in an error");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(TemporaryFoldersBeside(out).empty());
  }
}

}  // namespace
}  // namespace korvaline
