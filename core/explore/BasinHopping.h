#pragma once
// Basin hopping (Wales and Doye, J. Phys. Chem. A 101, 5111, 1997): a walker
// relaxes its start to a minimum, then hop after hop changes the current
// minimum by a move, relaxes again and moves to the new minimum by the
// Metropolis rule at a temperature T. Every minimum it reaches is offered to
// the walker's own list of the lowest distinct ones (Minima.h).
//
// The lowest structures of this law stack gravons: inside StackRadius the
// pair potential is flat at −m (Gravoscope: −1 for every pair; Taoscope: −1
// for a pair of equal slot parity, +1 for the others), so a stack binds all
// its members to every neighbour of the site. Random displacements alone
// rarely make or break a stack, so besides them a hop may put a gravon onto
// another, take one off a stack, or swap two gravons of different parity.
//
// One walker, step by step (all random numbers from WalkerRandom(seed, walker)):
//   start    random: `gravons` gravons in slots 1..gravons (PlaceRandomStart);
//            from a configuration: its present gravons, the moved ones
//            moving, the others fixed; grown (`grow`): the configuration's
//            gravons and one more in the first free moved slot, put GrowOffset
//            beside a gravon of that slot's parity (Taoscope; any gravon in
//            Gravoscope) in a random direction — walker w takes the site
//            ranked w mod (number of sites) by the energy it gives (lowest
//            first, then by slot), so walker 0 adds it where it binds most.
//   hop 0    relaxes the start; the result is the walker's current minimum.
//   hop h    draws the move (MoveShare; a move that has nothing to work on
//            becomes a displacement):
//            displace  every moved present gravon by a point uniform in the
//                      ball of radius `step` (drawn again, up to
//                      ContainerTries times, while it would leave the
//                      container: the ball about the start's centre that
//                      holds the start ball of its number of gravons and the
//                      start itself, which keeps a cluster from evaporating
//                      into the region where the law is flat);
//            stack     a moved gravon, drawn uniformly, onto a gravon drawn
//                      uniformly among those at least StackRadius from it (of
//                      its own parity in Taoscope): the same position;
//            unstack   a moved gravon drawn among those with another within
//                      StackRadius, put at a distance uniform in
//                      [UnstackNear, UnstackFar] from a gravon drawn among
//                      those at least StackRadius from it, in a random
//                      direction, inside the container (else: no change);
//            swap      (Taoscope) an odd and an even moved gravon, each drawn
//                      uniformly, exchange positions;
//            then relaxes, draws u in [0, 1), and accepts when the relaxed
//            minimum is not the current one (SameMinimum) and E <= E_current
//            or u < exp(−(E − E_current)/T). A relaxation that ends other than
//            by reaching fmax is no minimum: the hop is rejected.
//   step     starts at StartHopStep; after every AdaptEvery displacements it
//            grows by StepFactor when more than half of them were accepted and
//            shrinks by it when fewer were, within [MinHopStep, 2·container
//            radius] (the acceptance ratio 1/2, as is usual for basin hopping).
// A minimum offered carries the walker's number and the hop that found it.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Extended.h"
#include "core/State.h"
#include "core/dynamics/FastForces.h"
#include "core/explore/Minima.h"
#include "core/explore/Relax.h"
#include "core/explore/WalkerRandom.h"

namespace korvaline {

constexpr Extended StartDistance = 0.2L;  // the short-range term vanishes from here on
constexpr Extended StartHopStep = 0.15L;
constexpr Extended MinHopStep = 0.005L;
constexpr int AdaptEvery = 10;
constexpr Extended StepFactor = 1.1L;
constexpr int ContainerTries = 100;
constexpr Extended GrowOffset = 0.001L;
constexpr Extended UnstackNear = 0.25L, UnstackFar = 1.25L;
// The share of each move among the hops: displace, stack, unstack, swap.
constexpr Extended MoveShareGravoscope[4] = {0.6L, 0.25L, 0.15L, 0};
constexpr Extended MoveShareTaoscope[4] = {0.5L, 0.2L, 0.15L, 0.15L};
// The densest start a random placement surely finishes: the balls of
// diameter StartDistance about the gravons fill at most a quarter of the
// start ball (random placement jams at about 0.38).
constexpr Extended MaxStartDensity = 0.25L / (3.14159265358979323846L / 6 * 0.2L * 0.2L * 0.2L);

struct SearchSettings {
  bool taoscope = false;
  bool randomStart = true;   // false: start from the given configuration
  bool grow = false;         // from the configuration with one gravon more (see above)
  int gravons = 0;           // random start: in slots 1..gravons (at most 56)
  Extended density = 1;      // gravons per unit volume of the start ball
  std::int32_t hops = 100;   // hops after the start's relaxation
  Extended temperature = 1;  // of the Metropolis rule, in energy units; 0: downhill only
  std::size_t keep = 10;     // the length of each list of lowest minima
  std::uint64_t seed = 0;
  Extended fmax = 1e-10L;  // a relaxation's end (Relax.h)
  std::int64_t maxSteps = 20000;
  RelaxMethod method = DefaultRelaxMethod;
  KernelThreads threads = KernelThreads::Auto;
};

// The radius of the ball that holds `gravons` at `density`.
Extended StartRadius(int gravons, Extended density);

// A random start: `gravons` gravons in slots 1..gravons of `s` (velocities 0),
// each uniform in the ball of radius StartRadius(gravons, density), drawn
// again until it is at least StartDistance from every one placed before.
// Throws Error when they cannot be placed.
void PlaceRandomStart(State& s, int gravons, Extended density, WalkerRandom& random);

// The slot a grown start adds its gravon to: the first free slot among
// those a plain pass moves; 0 when there is none.
int GrowSlot(const State& s);

struct WalkerHooks {
  // Asked before every hop; true ends the walk there (the hop in progress is
  // finished first). Called from the walker's thread.
  std::function<bool()> stopRequested;
  // Told after the start's relaxation (hop 0) and after every hop, with the
  // lowest energy the walker has found (NaN before any minimum). Called from
  // the walker's thread.
  std::function<void(std::int32_t hop, Extended lowestEnergy)> onHop;
};

// Why a hop was not accepted.
enum class Rejection {
  HigherEnergy,  // the Metropolis rule said no
  Duplicate,     // the relaxation came back to the current minimum
  StepLimit,     // the relaxation made maxSteps steps without converging
  FloatError,    // the relaxation ended in a floating-point error
  NotFinite,     // the relaxed energy is not a number
};
constexpr int RejectionCount = 5;
// "higher-energy", "duplicate", "step-limit", "float-error", "not-finite".
const char* RejectionName(Rejection why);

// What a walker did: every hop it made is accepted or rejected for one
// reason, so accepted + Σ rejected = hopsDone.
struct WalkCounts {
  std::int64_t relaxations = 0;  // the start's and one per hop
  std::int64_t evaluations = 0;  // force evaluations of all of them
  std::int64_t accepted = 0;
  std::array<std::int64_t, RejectionCount> rejected{};
  WalkCounts& operator+=(const WalkCounts& other);
};

struct WalkerReport {
  std::vector<Minimum> kept;  // the walker's lowest distinct minima, in the order Precedes
  std::int32_t hopsDone = 0;  // hops made after the start's
  WalkCounts counts;
  bool stopped = false;  // stopRequested ended the walk early
};

// Runs walker `walker` from `start` (the dt, the parameters, usedSlotCount and,
// for a start from a configuration, the gravons; a random start replaces
// slots 1..gravons). Throws Error when a random start cannot be placed or a
// grown one has no free moved slot or no gravon to grow beside.
WalkerReport RunWalker(const State& start, const SearchSettings& settings, std::int32_t walker,
                       const WalkerHooks& hooks);

}  // namespace korvaline
