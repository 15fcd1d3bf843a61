/*
 * Test helpers that run the korvaline-cli executable, whose path the build supplies in
 * KORVALINE_CLI_PATH. StartCli launches it in the background with posix_spawn, and WaitForPath
 * polls for a file it writes. CliFixture::Cli runs it to completion through /bin/sh and collects
 * the exit status, stdout and stderr from files in the fixture's directory. The remaining helpers
 * build States, record bytes and XYZ text to feed it.
 */
#include "cli/CliTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/ConfigurationNumbers.h"
#include "files/ExtendedXyz.h"
#include "files/VarRecord.h"

#ifndef KORVALINE_CLI_PATH
#error "KORVALINE_CLI_PATH must name the korvaline-cli executable"
#endif

extern char** environ;

namespace korvaline::test {
namespace {

// `arg` as one word for /bin/sh, whatever characters it holds.
std::string Quoted(const std::string& arg)
{
  std::string q = "'";
  // Each single quote becomes '\'' (close, escaped quote, reopen), so it's turns into 'it'\''s' as
  // one shell word.
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

pid_t StartCli(const std::vector<std::string>& args, const std::string& out, const std::string& err)
{
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdin reads from /dev/null so the child gets end of input at once; stdout and stderr go to
  // truncated files.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all = {KORVALINE_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, KORVALINE_CLI_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Returns -1 when the spawn failed; the file actions are destroyed in either case.
  return rc == 0 ? pid : -1;
}

void WaitForPath(const std::string& path, std::chrono::seconds limit)
{
  const auto end = std::chrono::steady_clock::now() + limit;
  // Polls every 10 ms and returns quietly on timeout, so callers must check the path themselves
  // afterwards.
  while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

CliResult CliFixture::Cli(const std::vector<std::string>& args)
{
  std::string cmd = Quoted(KORVALINE_CLI_PATH);
  for (const auto& a : args) cmd += " " + Quoted(a);
  cmd += " >" + Quoted(dir.file("stdout")) + " 2>" + Quoted(dir.file("stderr")) + " </dev/null";
  const int raw = std::system(cmd.c_str());
  CliResult r;
  // A shell that did not exit normally, for example one ended by a signal, gives status -1;
  // otherwise the status is the exit code.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadText(dir.file("stdout"));
  r.err = ReadText(dir.file("stderr"));
  return r;
}

void CliFixture::ExpectErrors(std::span<const CliErrorCase> cases)
{
  for (const CliErrorCase& c : cases) {
    const CliResult r = Cli(c.args);
    EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args) << r.err;
    // Only the first line of stderr is compared, cut to the expected length, so longer messages
    // that begin with firstLine still pass.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')).substr(0, c.firstLine.size()), c.firstLine)
        << testing::PrintToString(c.args);
  }
}

State CliFixture::ThreeGravons(Extended dt, const Extended (&at)[3][3], int step)
{
  State s;
  s.usedSlotCount = MaxSlots;
  s.dt = dt;
  SetStartUpLaw(s);
  for (int k = 0; k < 3; ++k) {
    // Bodies go into slots 1, 1+step and 1+2*step: step 5 uses slots 1, 6 and 11.
    const int slot = 1 + step * k;
    s.Present[slot] = 1;
    s.X[slot] = at[k][0];
    s.Y[slot] = at[k][1];
    s.Z[slot] = at[k][2];
  }
  return s;
}

std::vector<std::uint8_t> CliFixture::RecordOf(State s)
{
  StateToVarRec(s);
  return std::vector<std::uint8_t>(s.recordBytes.begin(), s.recordBytes.end());
}

void CliFixture::WriteVar(const std::string& name, const State& s)
{
  WriteAll(dir.file(name), RecordOf(s));
}

State CliFixture::DriftingOntoFixed()
{
  State s;
  s.usedSlotCount = MaxSlots;
  s.A3 = 0;
  s.B3 = 0.3L;
  s.C3 = 0.671L;
  s.D3 = 1.2L;
  s.dt = 1;
  s.Present[1] = s.Present[60] = 1;
  s.X[1] = -2;
  s.UX[1] = 1;
  s.X[60] = 0;
  SyncWorkingAndDisplay(s);
  return s;
}

std::string DriftingTrajectory(int frames)
{
  std::string text;
  for (int k = 0; k < frames; ++k) {
    State s;
    s.usedSlotCount = MaxSlots;
    for (int i : {1, 2, 3}) {
      s.Present[i] = 1;
      // Frame k stretches x by 1+0.1k while z stays fixed: body 2 sits at x=2 in frame 0 and x=2.4
      // in frame 4.
      s.X[i] = i * (1 + 0.1L * k);
      s.Z[i] = 0.3L * i;
    }
    text += XyzFrame(s, {k, 0.01L, false});
  }
  return text;
}

}  // namespace korvaline::test
