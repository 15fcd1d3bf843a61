#include "cli/Interrupt.h"

#include <signal.h>

#include <csignal>

namespace korvaline::cli {
namespace {

volatile std::sig_atomic_t g_signal = 0;
struct sigaction g_oldInt, g_oldTerm;

extern "C" void OnSignal(int signal)
{
  // The first signal counts; a second Ctrl-C does not change the answer.
  if (g_signal == 0) g_signal = signal;
}

}  // namespace

InterruptGuard::InterruptGuard()
{
  g_signal = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // reads and writes in progress go on
  sigaction(SIGINT, &action, &g_oldInt);
  sigaction(SIGTERM, &action, &g_oldTerm);
}

InterruptGuard::~InterruptGuard()
{
  sigaction(SIGINT, &g_oldInt, nullptr);
  sigaction(SIGTERM, &g_oldTerm, nullptr);
}

int InterruptSignal()
{
  return g_signal;
}

}  // namespace korvaline::cli
