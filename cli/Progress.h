#pragma once
// A progress bar on standard error for long commands, shown only when that is
// a terminal and only once the work has taken a couple of seconds.

#include <chrono>
#include <cstdint>
#include <string>

namespace korvaline::cli {

class Progress {
 public:
  // `unit` names what is counted ("passes", "hops").
  Progress(std::int64_t total, std::string unit);
  ~Progress();

  // `done` of the total are done; `note` is shown after the count.
  void update(std::int64_t done, const std::string& note = {});
  // Clears the line (the destructor does it too).
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  std::int64_t m_total;
  std::string m_unit;
  bool m_enabled;
  bool m_shown = false;
  Clock::time_point m_start, m_last;
};

}  // namespace korvaline::cli
