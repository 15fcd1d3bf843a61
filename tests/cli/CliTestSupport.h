#pragma once
// The fixture of the command-line tests: runs the built korvaline-cli as a
// user would, in a fresh temporary folder, and writes the configuration
// files it works on.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/State.h"
#include "support/TestSupport.h"

namespace korvaline::test {

// What one call of korvaline-cli gave.
struct CliResult {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out, err;
};

// A call of korvaline-cli that must fail: its exit status and how the first
// line on standard error starts ("" when only the status is checked).
struct CliErrorCase {
  std::vector<std::string> args;
  int status;
  std::string firstLine;
};

// Starts korvaline-cli with `args`, standard input empty and standard output
// and error into the files `out` and `err`, without waiting for it; for tests
// that signal it. Returns its process id, or -1 when it could not start.
pid_t StartCli(const std::vector<std::string>& args, const std::string& out, const std::string& err);

// An extended-XYZ trajectory of `frames` frames of three gravons (slots 1
// to 3) drifting apart along x, frame k at pass k.
std::string DriftingTrajectory(int frames);

// Waits until `path` exists, for at most `limit`: a command's sign that it
// has come so far, instead of a fixed sleep that a loaded machine outlasts.
void WaitForPath(const std::string& path, std::chrono::seconds limit);

class CliFixture : public ::testing::Test {
 protected:
  // Runs korvaline-cli with `args`, each passed as it is (no shell word
  // splitting), with empty standard input.
  CliResult Cli(const std::vector<std::string>& args);
  // Runs every case and checks its status and the start of its message.
  void ExpectErrors(std::span<const CliErrorCase> cases);

  // The bytes of a configuration file holding `s` (after StateToVarRec).
  static std::vector<std::uint8_t> RecordOf(State s);
  // Writes `s` as the configuration file `name` in `dir`.
  void WriteVar(const std::string& name, const State& s);

  // Three gravons at rest at `at` under the law of the usual three shells
  // (A3 = 1, B3 = 0.3, C3 = 0.671, D3 = 1.2), in slots 1, 1 + step and
  // 1 + 2 step, with time step `dt`.
  static State ThreeGravons(Extended dt, const Extended (&at)[3][3], int step = 1);

  // A gravon in slot 1 drifting (A3 = 0: no force) at speed 1 onto the fixed
  // one in slot 60, 2 away, with dt 1: the third pass fails with "Floating
  // point division by zero", the first two are completed.
  static State DriftingOntoFixed();

  TempDir dir;
};

}  // namespace korvaline::test
