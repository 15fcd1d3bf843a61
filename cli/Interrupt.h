#pragma once
// Ctrl-C (SIGINT) and SIGTERM for long commands: instead of ending the
// process at once they raise a flag that the command's loop polls; the
// command then finishes the step in progress, writes what it has and exits
// with 128 + the signal's number, as a shell expects of an interrupted
// program.

namespace korvaline::cli {

// While alive, SIGINT and SIGTERM only set the flag; the handlers before are
// restored on destruction.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// The signal that asked the command to stop (SIGINT or SIGTERM), or 0.
int InterruptSignal();

// The exit status for a command stopped by `signal`: 128 + signal.
constexpr int ExitForSignal(int signal)
{
  return 128 + signal;
}

}  // namespace korvaline::cli
