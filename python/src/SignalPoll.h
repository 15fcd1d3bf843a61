#pragma once
// Ctrl-C during long work. The engine works with the GIL released; at its
// own boundaries (between passes, steps, hops) it asks stopRequested(),
// which now and then takes the GIL back for a moment and lets Python run its
// signal handlers. When one raises (KeyboardInterrupt), the work stops at
// that boundary and the exception is kept to be raised once the work has
// ended, with what was done attached.

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "python/src/Bindings.h"

namespace korvaline::python {

class SignalPoll {
 public:
  // Made on the thread that called into the module, with the GIL held.
  SignalPoll();

  // Called with the GIL released. On the calling thread it looks at Python's
  // signals at most every 20 ms; from any other thread it only reports a
  // stop already seen.
  bool stopRequested();

  // Waits, with the GIL released, until `done` says so, looking at the
  // signals every 20 ms; a raised signal sets the stop flag (the work then
  // ends at its next boundary) and the waiting goes on until it has.
  template <class Done>
  void waitFor(Done&& done)
  {
    while (!done(std::chrono::milliseconds(20))) check();
  }

  bool interrupted() const { return m_stop.load(); }

  // With the GIL held, after the work: raises the kept exception with
  // `attribute` = `value` on it.
  [[noreturn]] void raise(const char* attribute, py::object value);

 private:
  void check();

  std::thread::id m_caller;
  std::chrono::steady_clock::time_point m_lastCheck;
  std::atomic<bool> m_stop{false};
  std::optional<py::error_already_set> m_error;
};

}  // namespace korvaline::python
