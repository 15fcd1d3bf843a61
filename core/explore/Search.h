#pragma once
// A search: walkers of basin hopping (BasinHopping.h) on several threads, and
// the lowest distinct minima of all of them.
//
// The search's list is defined from the walkers' lists alone: the minima of
// every walker's list, offered in the order Precedes (energy, walker, hop) to
// a MinimaList of the same length. Each walker's list depends only on the
// search's arguments and the walker's number, so the result does not depend
// on the number of threads or on timing, and a search split into shards (each
// running some of the walkers) gives the whole search's result exactly when
// the shards' walker lists are put together and ranked the same way
// (RankMinima). Ranking each shard's own lowest minima instead would not be
// exact: "the same" is not transitive, so a minimum that a shard drops for
// being the same as a lower one of its own may be needed once another shard's
// still lower minimum has taken that one's place.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/State.h"
#include "core/explore/BasinHopping.h"
#include "core/explore/Minima.h"

namespace korvaline {

struct SearchHooks {
  // Asked before every hop of every walker and before a walker starts;
  // called from the worker threads.
  std::function<bool()> stopRequested;
  // Told after every hop of every walker (hop 0 included) with the lowest
  // energy that walker has found; called from the worker threads, never two
  // at a time.
  std::function<void(std::int32_t walker, std::int32_t hop, Extended lowestEnergy)> onHop;
};

// Runs the walkers numbered in `walkers` on `threads` threads (1 or more)
// and returns their reports in the same order. A walker not started before
// stopRequested said so reports nothing, stopped. With more than one thread
// each relaxation keeps to one core. Throws what RunWalker throws (after
// every thread has ended).
std::vector<WalkerReport> RunWalkers(const State& start, const SearchSettings& settings,
                                     const std::vector<std::int32_t>& walkers, int threads,
                                     const SearchHooks& hooks);

// The lowest distinct minima of `candidates` (any order), at most `keep`:
// offered in the order Precedes to a MinimaList of that length.
std::vector<Minimum> RankMinima(std::vector<Minimum> candidates, std::size_t keep);

// The configuration of minimum `m` of a search from `start`: the start's,
// with the gravons the search placed present, the minimum's positions and
// every velocity 0. Its record is still the start's.
State MinimumConfiguration(const State& start, const SearchSettings& settings, const Minimum& m);

}  // namespace korvaline
