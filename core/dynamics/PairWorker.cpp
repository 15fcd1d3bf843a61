#include "core/dynamics/PairWorker.h"

#include <chrono>

namespace korvaline::detail {

namespace {

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// How long a thread spins before it sleeps. A run asks for step after step
// with little between them; a short spin saves the wake-up, a long one would
// only burn the second core while the window draws.
constexpr auto SpinTime = std::chrono::microseconds(200);

}  // namespace

PairWorker::PairWorker() : m_thread([this] { Loop(); }) {}

PairWorker::~PairWorker()
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_quit = true;
  }
  m_wake.notify_one();
  m_thread.join();
}

PairWorker* PairWorker::TryAcquire()
{
  static PairWorker worker;
  bool expected = false;
  if (!worker.m_busy.compare_exchange_strong(expected, true, std::memory_order_acquire)) return nullptr;
  return &worker;
}

void PairWorker::Release()
{
  m_busy.store(false, std::memory_order_release);
}

void PairWorker::Run(Job job, void* context)
{
  unsigned ticket;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_job = job;
    m_context = context;
    ticket = m_posted.load(std::memory_order_relaxed) + 1;
    m_posted.store(ticket, std::memory_order_release);
  }
  m_wake.notify_one();

  job(context, 0);

  unsigned expected = ticket - 1;
  if (m_claimed.compare_exchange_strong(expected, ticket, std::memory_order_acq_rel)) return;

  const auto until = std::chrono::steady_clock::now() + SpinTime;
  while (m_finished.load(std::memory_order_acquire) != ticket) {
    if (std::chrono::steady_clock::now() < until) {
      CpuRelax();
      continue;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return m_finished.load(std::memory_order_acquire) == ticket; });
  }
}

void PairWorker::Loop()
{
  unsigned seen = 0;
  for (;;) {
    const auto until = std::chrono::steady_clock::now() + SpinTime;
    while (m_posted.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until)
      CpuRelax();

    Job job;
    void* context;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [&] { return m_quit || m_posted.load(std::memory_order_relaxed) != seen; });
      if (m_quit) return;
      seen = m_posted.load(std::memory_order_relaxed);
      job = m_job;
      context = m_context;
    }

    unsigned expected = seen - 1;
    if (!m_claimed.compare_exchange_strong(expected, seen, std::memory_order_acq_rel)) continue;

    job(context, 1);

    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_finished.store(seen, std::memory_order_release);
    }
    m_done.notify_one();
  }
}

}  // namespace korvaline::detail
