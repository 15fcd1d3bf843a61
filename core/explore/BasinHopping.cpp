#include "core/explore/BasinHopping.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "core/Errors.h"
#include "core/dynamics/Energy.h"
#include "core/dynamics/Stepping.h"
#include "core/explore/Relax.h"
#include "core/explore/WalkerRandom.h"

namespace korvaline {
namespace {

// Enough for any density up to MaxStartDensity many times over.
constexpr int PlacementTries = 1000000;

struct Ball {
  Extended x = 0, y = 0, z = 0, radius = 0;
  bool holds(Extended px, Extended py, Extended pz) const
  {
    const Extended dx = px - x, dy = py - y, dz = pz - z;
    return (dx * dx + dy * dy) + dz * dz <= radius * radius;
  }
};

void PlaceRandomly(State& s, const SearchSettings& settings, WalkerRandom& random)
{
  const Extended radius = StartRadius(settings.gravons, settings.density);
  for (int i = 1; i <= settings.gravons; ++i) {
    for (int tries = 0;; ++tries) {
      if (tries == PlacementTries)
        throw Error("cannot place " + std::to_string(settings.gravons) + " gravons " +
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

// The container: about the start's moved gravons' centre, large enough for
// the start ball of their number and for the start itself.
Ball ContainerOf(const State& s, const SearchSettings& settings)
{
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
  b.radius = StartRadius(count, settings.density);
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    const Extended dx = s.X[i] - b.x, dy = s.Y[i] - b.y, dz = s.Z[i] - b.z;
    b.radius = std::max(b.radius, std::sqrt((dx * dx + dy * dy) + dz * dz));
  }
  return b;
}

void Displace(State& s, Extended step, const Ball& container, WalkerRandom& random)
{
  const int n = MovedSlots(s, false);
  for (int i = 1; i <= n; ++i) {
    if (!s.isPresent(i)) continue;
    for (int tries = 0; tries < ContainerTries; ++tries) {
      const Offset d = RandomInBall(random, step);
      const Extended x = s.X[i] + d.x, y = s.Y[i] + d.y, z = s.Z[i] + d.z;
      if (!container.holds(x, y, z)) continue;
      s.X[i] = x;
      s.Y[i] = y;
      s.Z[i] = z;
      SyncSlot(s, i);
      break;
    }
  }
}

Minimum MinimumOf(const State& s, const SearchSettings& settings, const RelaxResult& r, std::int32_t walker,
                  std::int32_t hop)
{
  Minimum m;
  m.energy = ComputeEnergies(s, settings.taoscope).potential;
  m.largestForce = r.largestForce;
  m.walker = walker;
  m.hop = hop;
  m.fingerprint = PairDistanceFingerprint(s, settings.taoscope);
  m.X = s.X;
  m.Y = s.Y;
  m.Z = s.Z;
  return m;
}

}  // namespace

Extended StartRadius(int gravons, Extended density)
{
  return std::cbrt(3 * static_cast<Extended>(gravons) / (4 * std::numbers::pi_v<Extended> * density));
}

WalkerReport RunWalker(const State& start, const SearchSettings& settings, std::int32_t walker,
                       const WalkerHooks& hooks)
{
  WalkerRandom random(settings.seed, static_cast<std::uint64_t>(walker));
  State current = start;
  if (settings.randomStart) PlaceRandomly(current, settings, random);
  const Ball container = ContainerOf(current, settings);

  RelaxSettings relax;
  relax.taoscope = settings.taoscope;
  relax.fmax = settings.fmax;
  relax.maxSteps = settings.maxSteps;
  relax.threads = settings.threads;

  MinimaList list(settings.keep);
  WalkerReport report;
  const RelaxResult first = Relax(current, relax);
  Extended energy = ComputeEnergies(current, settings.taoscope).potential;
  if (first.stop == RelaxStop::Converged && std::isfinite(energy))
    list.offer(MinimumOf(current, settings, first, walker, 0));
  auto lowest = [&list] {
    return list.minima().empty() ? std::numeric_limits<Extended>::quiet_NaN() : list.minima().front().energy;
  };
  if (hooks.onHop) hooks.onHop(0, lowest());

  Extended step = StartHopStep;
  int acceptedLately = 0;
  State trial;
  for (std::int32_t hop = 1; hop <= settings.hops; ++hop) {
    if (hooks.stopRequested && hooks.stopRequested()) {
      report.stopped = true;
      break;
    }
    trial = current;
    Displace(trial, step, container, random);
    const RelaxResult r = Relax(trial, relax);
    const Extended u = random.unit();
    if (r.stop == RelaxStop::Converged) {
      const Extended e = ComputeEnergies(trial, settings.taoscope).potential;
      if (std::isfinite(e)) {
        list.offer(MinimumOf(trial, settings, r, walker, hop));
        const bool accept = !std::isfinite(energy) || e <= energy ||
                            (settings.temperature > 0 && u < std::exp(-(e - energy) / settings.temperature));
        if (accept) {
          current = trial;
          energy = e;
          ++report.accepted;
          ++acceptedLately;
        }
      }
    }
    report.hopsDone = hop;
    if (hop % AdaptEvery == 0) {
      if (2 * acceptedLately > AdaptEvery) step *= StepFactor;
      if (2 * acceptedLately < AdaptEvery) step /= StepFactor;
      step = std::clamp(step, MinHopStep, std::max(MinHopStep, 2 * container.radius));
      acceptedLately = 0;
    }
    if (hooks.onHop) hooks.onHop(hop, lowest());
  }
  report.kept = list.minima();
  return report;
}

}  // namespace korvaline
