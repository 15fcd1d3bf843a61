#pragma once
// Basin hopping (Wales and Doye, J. Phys. Chem. A 101, 5111, 1997): a walker
// relaxes its start to a minimum, then hop after hop displaces every moved
// gravon at random, relaxes again and moves to the new minimum by the
// Metropolis rule at a temperature T. Every minimum it reaches is offered to
// the walker's own list of the lowest distinct ones (Minima.h).
//
// One walker, step by step (all random numbers from WalkerRandom(seed, walker)):
//   start    random: `gravons` gravons in slots 1..gravons, each uniform in the
//            ball of radius StartRadius(gravons, density) about the origin,
//            drawn again until it is at least StartDistance from every
//            gravon placed before; from a configuration: its present
//            gravons, the moved ones moving, the others fixed.
//   hop 0    relaxes the start; the result is the walker's current minimum.
//   hop h    displaces every moved present gravon by a point uniform in the
//            ball of radius `step` (drawn again, up to ContainerTries times,
//            while it would leave the container: the ball of radius
//            ContainerRadius about the start's centre, which keeps a cluster
//            from evaporating into the region where the law is flat), relaxes,
//            draws u in [0, 1), and accepts when E ≤ E_current or
//            u < exp(−(E − E_current)/T). A relaxation that ends other than
//            by reaching fmax is no minimum: the hop is rejected.
//   step     starts at StartHopStep; after every AdaptEvery hops it grows by
//            StepFactor when more than half of them were accepted and shrinks
//            by it when fewer were, within [MinHopStep, 2·container radius].
// A minimum offered carries the walker's number and the hop that found it.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Extended.h"
#include "core/State.h"
#include "core/dynamics/FastForces.h"
#include "core/explore/Minima.h"

namespace korvaline {

constexpr Extended StartDistance = 0.2L;  // the short-range term vanishes from here on
constexpr Extended StartHopStep = 0.15L;
constexpr Extended MinHopStep = 0.005L;
constexpr int AdaptEvery = 10;
constexpr Extended StepFactor = 1.1L;
constexpr int ContainerTries = 100;
// The densest start a random placement surely finishes: the balls of
// diameter StartDistance about the gravons fill at most a quarter of the
// start ball (random placement jams at about 0.38).
constexpr Extended MaxStartDensity = 0.25L / (3.14159265358979323846L / 6 * 0.2L * 0.2L * 0.2L);

struct SearchSettings {
  bool taoscope = false;
  bool randomStart = true;   // false: start from the given configuration
  int gravons = 0;           // random start: in slots 1..gravons (at most 56)
  Extended density = 1;      // gravons per unit volume of the start ball
  std::int32_t hops = 100;   // hops after the start's relaxation
  Extended temperature = 1;  // of the Metropolis rule, in energy units; 0: downhill only
  std::size_t keep = 10;     // the length of each list of lowest minima
  std::uint64_t seed = 0;
  Extended fmax = 1e-10L;  // a relaxation's end (Relax.h)
  std::int64_t maxSteps = 20000;
  KernelThreads threads = KernelThreads::Auto;
};

// The radius of the ball that holds `gravons` at `density`.
Extended StartRadius(int gravons, Extended density);

struct WalkerHooks {
  // Asked before every hop; true ends the walk there (the hop in progress is
  // finished first). Called from the walker's thread.
  std::function<bool()> stopRequested;
  // Told after the start's relaxation (hop 0) and after every hop, with the
  // lowest energy the walker has found (NaN before any minimum). Called from
  // the walker's thread.
  std::function<void(std::int32_t hop, Extended lowestEnergy)> onHop;
};

struct WalkerReport {
  std::vector<Minimum> kept;  // the walker's lowest distinct minima, in the order Precedes
  std::int32_t hopsDone = 0;  // hops made after the start's
  std::int32_t accepted = 0;
  bool stopped = false;  // stopRequested ended the walk early
};

// Runs walker `walker` from `start` (the dt, the parameters, BodyCount and,
// for a start from a configuration, the gravons; a random start replaces
// slots 1..gravons). Throws Error when a random start cannot be placed.
WalkerReport RunWalker(const State& start, const SearchSettings& settings, std::int32_t walker,
                       const WalkerHooks& hooks);

}  // namespace korvaline
