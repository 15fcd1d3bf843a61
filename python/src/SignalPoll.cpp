/*
 * Lets long work that runs without the GIL notice Ctrl-C. stopRequested throttles polling to the
 * calling thread and to 20 ms intervals. check fetches the pending Python exception into m_error
 * and sets the stop flag, and raise rethrows that exception after the work with one attribute set.
 */
#include "python/src/SignalPoll.h"

namespace korvaline::python {
namespace {

constexpr auto CheckEvery = std::chrono::milliseconds(20);

}  // namespace

SignalPoll::SignalPoll() : m_caller(std::this_thread::get_id()), m_lastCheck(std::chrono::steady_clock::now())
{
}

bool SignalPoll::stopRequested()
{
  if (m_stop.load()) return true;
  if (std::this_thread::get_id() != m_caller) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now - m_lastCheck < CheckEvery) return false;
  m_lastCheck = now;
  check();
  return m_stop.load();
}

void SignalPoll::check()
{
  if (m_stop.load()) return;
  py::gil_scoped_acquire gil;
  if (PyErr_CheckSignals() != 0) {
    m_error.emplace();
    m_stop.store(true);
  }
}

void SignalPoll::raise(const char* attribute, py::object value)
{
  // Needs a stop recorded by check, the only place m_error gets a value.
  py::error_already_set error = std::move(*m_error);
  m_error.reset();
  py::setattr(error.value(), attribute, value);
  throw error;
}

}  // namespace korvaline::python
