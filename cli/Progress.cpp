#include "cli/Progress.h"

#include <unistd.h>

#include <cstdio>

namespace korvaline::cli {

Progress::Progress(std::int64_t total, std::string unit)
    : m_total(total),
      m_unit(std::move(unit)),
      m_enabled(total > 0 && isatty(STDERR_FILENO)),
      m_start(Clock::now())
{
}

Progress::~Progress()
{
  finish();
}

void Progress::update(std::int64_t done, const std::string& note)
{
  if (!m_enabled) return;
  const auto now = Clock::now();
  if (!m_shown && now - m_start < std::chrono::seconds(2)) return;
  if (m_shown && now - m_last < std::chrono::milliseconds(100)) return;
  m_shown = true;
  m_last = now;
  constexpr int Width = 40;
  const int filled = static_cast<int>(done * Width / m_total);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(Width, ' ');
  std::fprintf(stderr, "\r[%s] %lld/%lld %s%s%s\033[K", bar.c_str(), static_cast<long long>(done),
               static_cast<long long>(m_total), m_unit.c_str(), note.empty() ? "" : "  ", note.c_str());
  std::fflush(stderr);
}

void Progress::finish()
{
  if (!m_shown) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  m_shown = false;
}

}  // namespace korvaline::cli
