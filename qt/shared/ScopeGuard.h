#pragma once
// Work that must happen when a scope ends: `onExit` runs it however the scope
// is left, `onFailure` only when it is left by an exception. A handler that
// must put the window right before an error is reported (end a run, show a
// partial result) does so through one of these and lets the error go on to
// the guard that reports it.
//
// The cleanup runs inside a destructor, possibly while an exception is on its
// way: it must not throw.

#include <exception>
#include <utility>

namespace korvaline {

template <class Cleanup>
class [[nodiscard]] ScopeGuard {
 public:
  enum class When { Always, OnFailure };

  ScopeGuard(When when, Cleanup cleanup)
      : m_cleanup(std::move(cleanup)), m_when(when), m_exceptionsAtStart(std::uncaught_exceptions())
  {
  }
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

  ~ScopeGuard()
  {
    const bool failing = std::uncaught_exceptions() > m_exceptionsAtStart;
    if (m_when == When::Always || failing) m_cleanup();
  }

 private:
  Cleanup m_cleanup;
  When m_when;
  int m_exceptionsAtStart;
};

template <class Cleanup>
ScopeGuard<Cleanup> onExit(Cleanup cleanup)
{
  return ScopeGuard<Cleanup>(ScopeGuard<Cleanup>::When::Always, std::move(cleanup));
}

template <class Cleanup>
ScopeGuard<Cleanup> onFailure(Cleanup cleanup)
{
  return ScopeGuard<Cleanup>(ScopeGuard<Cleanup>::When::OnFailure, std::move(cleanup));
}

}  // namespace korvaline
