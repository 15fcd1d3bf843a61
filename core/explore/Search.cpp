/*
 * Runs a search's walkers on a pool of threads, ranks candidate minima, and rebuilds a full State
 * from one minimum. RunWalkers hands out walker indices through a shared atomic counter, so each
 * report lands at its walker's own index whichever thread ran it.
 */
#include "core/explore/Search.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "core/dynamics/Stepping.h"

namespace korvaline {

std::vector<WalkerReport> RunWalkers(const State& start, const SearchSettings& settings,
                                     const std::vector<std::int32_t>& walkers, int threads,
                                     const SearchHooks& hooks)
{
  // Example: 8 threads for 3 walkers gives 3, and an empty list gives 1, whose worker returns at
  // once.
  threads = std::max(1, std::min<int>(threads, static_cast<int>(walkers.size())));
  SearchSettings each = settings;
  if (threads > 1) each.threads = KernelThreads::One;

  std::vector<WalkerReport> reports(walkers.size());
  std::atomic<std::size_t> next{0};
  std::mutex hookMutex;
  std::exception_ptr failure;
  std::mutex failureMutex;

  auto work = [&] {
    for (;;) {
      const std::size_t k = next.fetch_add(1);
      if (k >= walkers.size()) return;
      // Once a stop is requested, every walker not yet claimed is marked stopped, not run.
      if (hooks.stopRequested && hooks.stopRequested()) {
        reports[k].stopped = true;
        continue;
      }
      const std::int32_t walker = walkers[k];
      WalkerHooks walkerHooks;
      walkerHooks.stopRequested = hooks.stopRequested;
      if (hooks.onHop)
        walkerHooks.onHop = [&, walker](std::int32_t hop, Extended lowest) {
          // Serialised so that onHop never runs on two threads at once.
          std::lock_guard lock(hookMutex);
          hooks.onHop(walker, hop, lowest);
        };
      try {
        reports[k] = RunWalker(start, each, walker, walkerHooks);
      } catch (...) {
        std::lock_guard lock(failureMutex);
        // Only the first failure is kept and rethrown after every thread joins; the others keep
        // claiming walkers.
        if (!failure) failure = std::current_exception();
        return;
      }
    }
  };

  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  // The calling thread works too, so `threads` counts it.
  work();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
  return reports;
}

std::vector<Minimum> RankMinima(std::vector<Minimum> candidates, std::size_t keep)
{
  std::sort(candidates.begin(), candidates.end(), Precedes);
  MinimaList list(keep);
  for (Minimum& m : candidates) list.offer(std::move(m));
  return list.minima();
}

State MinimumConfiguration(const State& start, const SearchSettings& settings, const Minimum& m)
{
  State s = start;
  // Marks present the slots the search filled, so the copied positions belong to present slots.
  if (settings.randomStart)
    for (int i = 1; i <= settings.gravons; ++i) s.Present[i] = 1;
  if (settings.grow) s.Present[GrowSlot(start)] = 1;
  s.X = m.X;
  s.Y = m.Y;
  s.Z = m.Z;
  for (int i : UsedSlots(s)) SyncSlot(s, i);
  ZeroVelocities(s);
  return s;
}

}  // namespace korvaline
