#include "core/dynamics/PairWorker.h"

#include <chrono>

namespace korvaline::detail {

namespace {

// How long a thread spins before it sleeps. A run asks for step after step
// with little between them; a short spin saves the wake-up, a long one would
// only burn the second core while the window draws.
constexpr auto SpinTime = std::chrono::microseconds(200);

}  // namespace

void PairWorker::Pause()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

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

// The sleeping flags and the counters they guard are written and read in
// sequentially consistent order: a thread that is about to sleep either sees
// the other's new counter, or the other sees it sleeping and wakes it under
// the mutex.

void PairWorker::Post(Job job, void* context)
{
  m_job.store(job, std::memory_order_relaxed);
  m_context.store(context, std::memory_order_relaxed);
  m_posted.store(m_posted.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
  if (m_sleeping.load(std::memory_order_seq_cst)) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
    }
    m_wake.notify_one();
  }
}

bool PairWorker::Withdraw()
{
  const unsigned ticket = m_posted.load(std::memory_order_relaxed);
  unsigned expected = ticket - 1;
  return m_claimed.compare_exchange_strong(expected, ticket, std::memory_order_acq_rel);
}

void PairWorker::Wait()
{
  const unsigned ticket = m_posted.load(std::memory_order_relaxed);
  const auto until = std::chrono::steady_clock::now() + SpinTime;
  while (m_finished.load(std::memory_order_acquire) != ticket) {
    if (std::chrono::steady_clock::now() < until) {
      Pause();
      continue;
    }
    m_waiting.store(true, std::memory_order_seq_cst);
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_done.wait(lock, [&] { return m_finished.load(std::memory_order_seq_cst) == ticket; });
    }
    m_waiting.store(false, std::memory_order_relaxed);
  }
}

void PairWorker::Loop()
{
  unsigned seen = 0;
  for (;;) {
    const auto until = std::chrono::steady_clock::now() + SpinTime;
    while (m_posted.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until)
      for (int k = 0; k < 16; ++k) Pause();

    if (m_posted.load(std::memory_order_acquire) == seen) {
      m_sleeping.store(true, std::memory_order_seq_cst);
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [&] { return m_quit || m_posted.load(std::memory_order_seq_cst) != seen; });
      m_sleeping.store(false, std::memory_order_relaxed);
      if (m_quit) return;
    }

    seen = m_posted.load(std::memory_order_acquire);
    const Job job = m_job.load(std::memory_order_relaxed);
    void* const context = m_context.load(std::memory_order_relaxed);
    unsigned expected = seen - 1;
    if (!m_claimed.compare_exchange_strong(expected, seen, std::memory_order_acq_rel)) continue;

    job(context, 1);

    m_finished.store(seen, std::memory_order_seq_cst);
    if (m_waiting.load(std::memory_order_seq_cst)) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
      }
      m_done.notify_one();
    }
  }
}

}  // namespace korvaline::detail
