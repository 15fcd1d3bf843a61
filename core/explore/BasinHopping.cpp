/*
 * Runs one basin-hopping walker over the gravons that a run moves. It takes a random start or
 * grows the given start by one gravon, relaxes it, and then, for each hop, copies the current
 * state and applies one drawn move to the copy: a stack, an unstack, a swap or a displacement. It
 * then closes any stacks, relaxes the copy, and accepts or rejects it against the current energy
 * by a Metropolis test. Every random draw comes from one WalkerRandom built from the settings'
 * seed and the walker's number. Converged minima are offered to a MinimaList, whose contents the
 * report returns.
 */
#include "core/explore/BasinHopping.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>

#include "core/Errors.h"
#include "core/dynamics/Energy.h"
#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/Stepping.h"
#include "core/explore/Relax.h"
#include "core/explore/WalkerRandom.h"

namespace korvaline {
namespace {

// Enough for any density up to MaxStartDensity many times over.
constexpr int PlacementTries = 1000000;
// How often, in steps of the current relaxation, RelaxClosingStacks looks for an open stack.
constexpr int CloseStacksEvery = 100;

// The container the moves keep gravons in. holds compares squared distances, so no root is taken,
// and a point exactly on the surface is inside.
struct Ball {
  Extended x = 0, y = 0, z = 0, radius = 0;
  bool holds(Extended px, Extended py, Extended pz) const
  {
    const Extended dx = px - x, dy = py - y, dz = pz - z;
    return (dx * dx + dy * dy) + dz * dz <= radius * radius;
  }
};

}  // namespace

// Rejection sampling: each gravon 1..gravons is redrawn in the start ball until it is at least
// StartDistance from every earlier one, with distances compared as squares. It gets zero velocity.
// PlacementTries failed draws for one gravon throw.
void PlaceRandomStart(State& s, int gravons, Extended density, WalkerRandom& random)
{
  const Extended radius = StartRadius(gravons, density);
  for (int i = 1; i <= gravons; ++i) {
    for (int tries = 0;; ++tries) {
      if (tries == PlacementTries)
        throw Error("cannot place " + std::to_string(gravons) + " gravons " +
                    "at least 0.2 apart at this density");
      const Offset p = RandomInBall(random, radius);
      bool clear = true;
      for (int j = 1; j < i && clear; ++j) {
        const Extended dx = p.x - s.X[j], dy = p.y - s.Y[j], dz = p.z - s.Z[j];
        clear = (dx * dx + dy * dy) + dz * dz >= StartDistance * StartDistance;
      }
      if (!clear) continue;
      s.Present[i] = 1;
      s.X[i] = p.x;
      s.Y[i] = p.y;
      s.Z[i] = p.z;
      s.UX[i] = s.UY[i] = s.UZ[i] = 0;
      SyncSlot(s, i);
      break;
    }
  }
}

namespace {

// The container: about the start's moved gravons' centre, large enough for
// the start ball of their number and for the start itself.
Ball ContainerOf(const State& s, const SearchSettings& settings)
{
  // Only the moved slots count. With none present, the result is a ball of radius 0 at the origin.
  const int n = MovedSlots(s, false);
  Ball b;
  int count = 0;
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    b.x += s.X[i];
    b.y += s.Y[i];
    b.z += s.Z[i];
    ++count;
  }
  if (count == 0) return b;
  b.x /= count;
  b.y /= count;
  b.z /= count;
  // The radius is at least the start radius for this count, and is widened to the farthest moved
  // gravon, so the start itself fits. For example, 10 gravons at density 0.3 give cbrt(30 /
  // (1.2π)) ≈ 2.0.
  b.radius = StartRadius(count, settings.density);
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    const Extended dx = s.X[i] - b.x, dy = s.Y[i] - b.y, dz = s.Z[i] - b.z;
    b.radius = std::max(b.radius, std::sqrt((dx * dx + dy * dy) + dz * dz));
  }
  return b;
}

void MoveGravon(State& s, int i, Extended x, Extended y, Extended z)
{
  s.X[i] = x;
  s.Y[i] = y;
  s.Z[i] = z;
  SyncSlot(s, i);
}

// Each present moved gravon, in slot order, tries up to ContainerTries offsets within `step` and
// takes the first one that stays in the container. If every try falls outside, it stays put. No
// spacing between gravons is checked.
void Displace(State& s, Extended step, const Ball& container, WalkerRandom& random)
{
  const int n = MovedSlots(s, false);
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    for (int tries = 0; tries < ContainerTries; ++tries) {
      const Offset d = RandomInBall(random, step);
      const Extended x = s.X[i] + d.x, y = s.Y[i] + d.y, z = s.Z[i] + d.z;
      if (!container.holds(x, y, z)) continue;
      MoveGravon(s, i, x, y, z);
      break;
    }
  }
}

Extended Distance(const State& s, int i, int j)
{
  const Extended dx = s.X[i] - s.X[j], dy = s.Y[i] - s.Y[j], dz = s.Z[i] - s.Z[j];
  return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

std::vector<int> PresentSlots(const State& s, int last)
{
  std::vector<int> slots;
  for (int i = 1; i <= last; ++i)
    if (s.isPresent(i)) slots.push_back(i);
  return slots;
}

// One of `items`, uniformly; `items` is not empty.
int Draw(const std::vector<int>& items, WalkerRandom& random)
{
  // unit() · size is truncated. The min keeps the index valid should the product round up to size.
  const auto k = static_cast<std::size_t>(random.unit() * static_cast<Extended>(items.size()));
  return items[std::min(k, items.size() - 1)];
}

// A direction uniform on the unit sphere.
Offset RandomDirection(WalkerRandom& random)
{
  // Normalises a point from the unit ball. Points within 0.01 of the centre are redrawn, so the
  // division never uses a near-zero length.
  for (;;) {
    const Offset p = RandomInBall(random, 1);
    const Extended length = std::sqrt((p.x * p.x + p.y * p.y) + p.z * p.z);
    if (length > 0.01L) return {p.x / length, p.y / length, p.z / length};
  }
}

bool SameKind(int i, int j, bool taoscope)
{
  // In Gravoscope every pair is of one kind. In Taoscope the kind is the parity, so slots 3 and 7
  // match but 3 and 4 do not. (i − j) % 2 is 0 for an even difference of either sign.
  return !taoscope || (i - j) % 2 == 0;
}

// The gravons at least StackRadius from slot i (of its kind when `ownKind`).
std::vector<int> OtherSites(const State& s, int i, bool ownKind, bool taoscope)
{
  std::vector<int> out;
  // Looks at every present slot up to usedSlotCount, so a site can be a gravon that the run never
  // moves.
  for (const int j : PresentSlots(s, UsedSlotCount(s)))
    if (j != i && Distance(s, i, j) >= StackRadius && (!ownKind || SameKind(i, j, taoscope)))
      out.push_back(j);
  return out;
}

// Puts a random moved gravon exactly onto a random same-kind gravon at least StackRadius away. It
// returns false when there is no moved gravon or no such target, and ApplyMove then displaces
// instead.
bool Stack(State& s, bool taoscope, WalkerRandom& random)
{
  const std::vector<int> moved = PresentSlots(s, MovedSlots(s, false));
  if (moved.empty()) return false;
  const int i = Draw(moved, random);
  const std::vector<int> targets = OtherSites(s, i, true, taoscope);
  if (targets.empty()) return false;
  const int j = Draw(targets, random);
  MoveGravon(s, i, s.X[j], s.Y[j], s.Z[j]);
  return true;
}

bool Unstack(State& s, bool taoscope, const Ball& container, WalkerRandom& random)
{
  std::vector<int> stacked;
  const std::vector<int> all = PresentSlots(s, UsedSlotCount(s));
  // A candidate is a moved gravon within StackRadius of any present gravon, of whatever kind.
  for (const int i : PresentSlots(s, MovedSlots(s, false)))
    for (const int j : all)
      if (j != i && Distance(s, i, j) < StackRadius) {
        stacked.push_back(i);
        break;
      }
  if (stacked.empty()) return false;
  const int i = Draw(stacked, random);
  const std::vector<int> sites = OtherSites(s, i, false, taoscope);
  if (sites.empty()) return false;
  const int k = Draw(sites, random);
  // One distance is drawn for all tries, and only the direction is redrawn. If no try lands in the
  // container, nothing moves and the result is false.
  const Extended distance = random.between(UnstackNear, UnstackFar);
  for (int tries = 0; tries < ContainerTries; ++tries) {
    const Offset d = RandomDirection(random);
    const Extended x = s.X[k] + distance * d.x, y = s.Y[k] + distance * d.y, z = s.Z[k] + distance * d.z;
    if (!container.holds(x, y, z)) continue;
    MoveGravon(s, i, x, y, z);
    return true;
  }
  return false;
}

bool Swap(State& s, WalkerRandom& random)
{
  std::vector<int> odd, even;
  // Parity is the kind, so each swap exchanges the places of an odd and an even moved gravon.
  // ApplyMove calls this only in Taoscope.
  for (const int i : PresentSlots(s, MovedSlots(s, false))) (i % 2 ? odd : even).push_back(i);
  if (odd.empty() || even.empty()) return false;
  const int i = Draw(odd, random), j = Draw(even, random);
  // Slot i's position is saved first, because the first MoveGravon overwrites it.
  const Extended x = s.X[i], y = s.Y[i], z = s.Z[i];
  MoveGravon(s, i, s.X[j], s.Y[j], s.Z[j]);
  MoveGravon(s, j, x, y, z);
  return true;
}

// A moved gravon within StackRadius of another of its kind (Taoscope: its
// parity), but not on it. Inside StackRadius the pair force is all but zero
// (it falls like r^18), so a relaxation takes such a pair together only at a
// crawl, or leaves it apart on a flat slope; on one point it is a stack.
std::optional<std::pair<int, int>> OpenStack(const State& s, bool taoscope)
{
  const std::vector<int> all = PresentSlots(s, UsedSlotCount(s));
  for (const int i : PresentSlots(s, MovedSlots(s, false)))
    for (const int j : all) {
      if (j == i || !SameKind(i, j, taoscope)) continue;
      const Extended r = Distance(s, i, j);
      // r > 0 leaves out gravons already on one point, which form a closed stack. The first pair
      // in slot order is returned.
      if (r > 0 && r < StackRadius) return std::pair{i, j};
    }
  return std::nullopt;
}

// Every open stack closed: gravons of one kind linked by distances below
// StackRadius form a cluster, and every moved one goes onto the cluster's
// gravon of the lowest slot.
void CloseStacks(State& s, bool taoscope)
{
  const std::vector<int> all = PresentSlots(s, UsedSlotCount(s));
  // Union-find over slot numbers.
  std::vector<int> root(MaxSlots + 1);
  for (int i = 0; i <= MaxSlots; ++i) root[i] = i;
  const auto find = [&](int i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  for (std::size_t a = 0; a < all.size(); ++a)
    for (std::size_t b = a + 1; b < all.size(); ++b) {
      const int i = all[a], j = all[b];
      if (!SameKind(i, j, taoscope) || !(Distance(s, i, j) < StackRadius)) continue;
      const int ri = find(i), rj = find(j);
      // The smaller root wins, so find always returns the lowest slot of a cluster. Clusters link
      // through chains: with 5 near 9 and 9 near 2, slots 2, 5 and 9 form one cluster rooted at 2,
      // even if 2 and 5 are far apart.
      root[std::max(ri, rj)] = std::min(ri, rj);
    }
  // A root has find(j) == j, so it never moves in this loop. Every member therefore lands on the
  // position its root had.
  for (const int i : PresentSlots(s, MovedSlots(s, false))) {
    const int j = find(i);
    if (j != i) MoveGravon(s, i, s.X[j], s.Y[j], s.Z[j]);
  }
}

enum class Move { Displace, Stack, Unstack, Swap };

Move DrawMove(bool taoscope, WalkerRandom& random)
{
  // The shares are taken in the order Displace, Stack, Unstack, and what is left of [0, 1) is
  // Swap. With shares 0.5, 0.3 and 0.1, u = 0.85 passes the first two shares, leaving 0.35 and
  // then 0.05, and gives Unstack.
  const Extended* share = taoscope ? MoveShareTaoscope : MoveShareGravoscope;
  Extended u = random.unit();
  for (int k = 0; k < 3; ++k) {
    if (u < share[k]) return static_cast<Move>(k);
    u -= share[k];
  }
  return Move::Swap;
}

// Applies a drawn move; false when it became a displacement.
bool ApplyMove(State& s, Move move, bool taoscope, Extended step, const Ball& container, WalkerRandom& random)
{
  bool done = false;
  switch (move) {
    case Move::Stack:
      done = Stack(s, taoscope, random);
      break;
    case Move::Unstack:
      done = Unstack(s, taoscope, container, random);
      break;
    case Move::Swap:
      // In Gravoscope a drawn Swap becomes a displacement.
      done = taoscope && Swap(s, random);
      break;
    case Move::Displace:
      break;
  }
  if (!done) Displace(s, step, container, random);
  // Runs after every move, displacements included.
  CloseStacks(s, taoscope);
  return done;
}

// The grown start: one gravon more, beside the site the walker's rank picks.
void Grow(State& s, bool taoscope, std::int32_t walker, WalkerRandom& random)
{
  // GrowSlot gives 0 when every moved slot is taken.
  const int slot = GrowSlot(s);
  if (slot == 0) throw Error("no free slot to grow into: every slot a run moves is taken");
  std::vector<int> sites;
  for (const int j : PresentSlots(s, UsedSlotCount(s)))
    if (SameKind(slot, j, taoscope)) sites.push_back(j);
  if (sites.empty()) sites = PresentSlots(s, UsedSlotCount(s));
  if (sites.empty()) throw Error("no gravon to grow beside");

  // One direction serves every candidate site, so the candidates differ only in which gravon they
  // sit beside.
  const Offset d = RandomDirection(random);
  struct Site {
    Extended energy;
    int slot;
  };
  std::vector<Site> ranked;
  // The candidates are tried on a copy, so `s` changes only once a site is chosen.
  State trial = s;
  trial.Present[slot] = 1;
  trial.UX[slot] = trial.UY[slot] = trial.UZ[slot] = 0;
  for (const int j : sites) {
    MoveGravon(trial, slot, s.X[j] + GrowOffset * d.x, s.Y[j] + GrowOffset * d.y, s.Z[j] + GrowOffset * d.z);
    const Extended e = ComputeEnergies(trial, taoscope).potential;
    // A NaN energy ranks as +∞, so it sorts last.
    ranked.push_back({std::isnan(e) ? std::numeric_limits<Extended>::infinity() : e, j});
  }
  // Ties are broken by slot, which makes the ranking a strict order. Walker 0 takes the
  // lowest-energy site and walker 1 the next, wrapping modulo the number of sites.
  std::sort(ranked.begin(), ranked.end(), [](const Site& a, const Site& b) {
    return a.energy != b.energy ? a.energy < b.energy : a.slot < b.slot;
  });
  const int j = ranked[static_cast<std::size_t>(walker) % ranked.size()].slot;
  s.Present[slot] = 1;
  s.UX[slot] = s.UY[slot] = s.UZ[slot] = 0;
  MoveGravon(s, slot, s.X[j] + GrowOffset * d.x, s.Y[j] + GrowOffset * d.y, s.Z[j] + GrowOffset * d.z);
}

// A relaxation that closes the stacks it opens (see OpenStack): every
// CloseStacksEvery steps it looks, and when it finds one it closes them all
// and starts again from there. What it ends with is a relaxation's end like
// any other: the forces there are the law's. Steps and force evaluations
// count over every start; maxSteps bounds the steps of all of them.
RelaxResult RelaxClosingStacks(State& s, const RelaxSettings& settings)
{
  RelaxSettings part = settings;
  std::int64_t steps = 0, evaluations = 0;
  for (;;) {
    // Each restart gets only what is left of the step budget.
    part.maxSteps = settings.maxSteps - steps;
    Relaxation relaxation(s, part);
    bool closed = false;
    while (relaxation.advance())
      if (relaxation.result().steps % CloseStacksEvery == 0 && OpenStack(s, settings.taoscope)) {
        CloseStacks(s, settings.taoscope);
        closed = true;
        break;
      }
    RelaxResult r = relaxation.result();
    evaluations += r.forceEvaluations;
    steps += r.steps;
    // A relaxation that ends without closing a stack is final. Its result carries the steps and
    // evaluations summed over all restarts.
    if (!closed) {
      r.steps = steps;
      r.forceEvaluations = evaluations;
      return r;
    }
  }
}

Minimum MinimumOf(const State& s, const SearchSettings& settings, const RelaxResult& r, std::int32_t walker,
                  std::int32_t hop)
{
  Minimum m;
  // The energy is recomputed from the relaxed positions. The largest force comes from the
  // relaxation's result.
  m.energy = ComputeEnergies(s, settings.taoscope).potential;
  m.largestForce = r.largestForce;
  m.walker = walker;
  m.hop = hop;
  m.signature = BondSignatureOf(s, settings.taoscope);
  m.X = s.X;
  m.Y = s.Y;
  m.Z = s.Z;
  return m;
}

}  // namespace

int GrowSlot(const State& s)
{
  const int moved = MovedSlots(s, false);
  for (int slot = 1; slot <= moved; ++slot)
    if (!s.isPresent(slot)) return slot;
  return 0;
}

const char* RejectionName(Rejection why)
{
  switch (why) {
    case Rejection::HigherEnergy:
      return "higher-energy";
    case Rejection::Duplicate:
      return "duplicate";
    case Rejection::StepLimit:
      return "step-limit";
    case Rejection::FloatError:
      return "float-error";
    case Rejection::NotFinite:
      return "not-finite";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

WalkCounts& WalkCounts::operator+=(const WalkCounts& other)
{
  relaxations += other.relaxations;
  evaluations += other.evaluations;
  accepted += other.accepted;
  for (int k = 0; k < RejectionCount; ++k) rejected[k] += other.rejected[k];
  return *this;
}

Extended StartRadius(int gravons, Extended density)
{
  // The radius of a ball of volume gravons / density.
  return std::cbrt(3 * static_cast<Extended>(gravons) / (4 * std::numbers::pi_v<Extended> * density));
}

WalkerReport RunWalker(const State& start, const SearchSettings& settings, std::int32_t walker,
                       const WalkerHooks& hooks)
{
  WalkerRandom random(settings.seed, static_cast<std::uint64_t>(walker));
  State current = start;
  if (settings.randomStart) PlaceRandomStart(current, settings.gravons, settings.density, random);
  // Growing happens only when there is no random start.
  if (!settings.randomStart && settings.grow) Grow(current, settings.taoscope, walker, random);
  // Fixed for the whole walk, from the start before its first relaxation.
  const Ball container = ContainerOf(current, settings);

  RelaxSettings relax;
  relax.taoscope = settings.taoscope;
  relax.fmax = settings.fmax;
  relax.maxSteps = settings.maxSteps;
  relax.method = settings.method;
  relax.threads = settings.threads;

  MinimaList list(settings.keep);
  WalkerReport report;
  WalkCounts& counts = report.counts;
  const auto relaxed = [&](State& s) {
    const RelaxResult r = RelaxClosingStacks(s, relax);
    ++counts.relaxations;
    counts.evaluations += r.forceEvaluations;
    return r;
  };
  const RelaxResult first = relaxed(current);
  Extended energy = ComputeEnergies(current, settings.taoscope).potential;
  std::optional<Minimum> here;  // the current minimum, once there is one
  // Without a converged, finite first minimum, `here` stays empty and `energy` may be non-finite.
  // Then the higher-energy test never rejects, and the first converged, finite hop is accepted
  // unless it is a duplicate.
  if (first.stop == RelaxStop::Converged && std::isfinite(energy)) {
    here = MinimumOf(current, settings, first, walker, 0);
    list.offer(*here);
  }
  // NaN while nothing is kept, else the energy of the first kept minimum.
  auto lowest = [&list] {
    return list.minima().empty() ? std::numeric_limits<Extended>::quiet_NaN() : list.minima().front().energy;
  };
  if (hooks.onHop) hooks.onHop(0, lowest());

  Extended step = StartHopStep;
  int displacements = 0, displacementsAccepted = 0;
  State trial;
  for (std::int32_t hop = 1; hop <= settings.hops; ++hop) {
    if (hooks.stopRequested && hooks.stopRequested()) {
      report.stopped = true;
      break;
    }
    trial = current;
    const Move move = DrawMove(settings.taoscope, random);
    const bool displaced = !ApplyMove(trial, move, settings.taoscope, step, container, random);
    const RelaxResult r = relaxed(trial);
    // Drawn on every hop, even when it is not used.
    const Extended u = random.unit();
    std::optional<Rejection> rejection;
    if (r.stop == RelaxStop::StepLimit) {
      rejection = Rejection::StepLimit;
    } else if (r.stop != RelaxStop::Converged) {
      rejection = Rejection::FloatError;
    } else {
      const Extended e = ComputeEnergies(trial, settings.taoscope).potential;
      if (!std::isfinite(e)) {
        rejection = Rejection::NotFinite;
      } else {
        Minimum found = MinimumOf(trial, settings, r, walker, hop);
        // Every converged, finite minimum is offered to the list, including those then rejected.
        list.offer(found);
        if (here && SameMinimum(*here, found))
          rejection = Rejection::Duplicate;
        else if (std::isfinite(energy) && e > energy &&
                 !(settings.temperature > 0 && u < std::exp(-(e - energy) / settings.temperature)))
          rejection = Rejection::HigherEnergy;
        if (!rejection) {
          current = trial;
          energy = e;
          here = std::move(found);
        }
      }
    }
    if (rejection)
      ++counts.rejected[static_cast<int>(*rejection)];
    else
      ++counts.accepted;
    // After a stop this is the last completed hop.
    report.hopsDone = hop;
    // Only hops that ended as displacements adapt the step. After AdaptEvery of them, the step
    // grows by StepFactor if more than half were accepted, shrinks if fewer were, and stays put at
    // exactly half.
    if (displaced) {
      ++displacements;
      if (!rejection) ++displacementsAccepted;
      if (displacements == AdaptEvery) {
        if (2 * displacementsAccepted > AdaptEvery) step *= StepFactor;
        if (2 * displacementsAccepted < AdaptEvery) step /= StepFactor;
        // The max keeps the upper bound at or above the lower one, as std::clamp requires, even
        // for a zero container radius.
        step = std::clamp(step, MinHopStep, std::max(MinHopStep, 2 * container.radius));
        displacements = displacementsAccepted = 0;
      }
    }
    if (hooks.onHop) hooks.onHop(hop, lowest());
  }
  report.kept = list.minima();
  return report;
}

}  // namespace korvaline
