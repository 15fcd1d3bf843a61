// Relaxing to a minimum: FIRE (core/explore/Relax.h) against repeated Cool
// passes of the run loop, the window's own way of cooling a configuration
// down.
//
//   korvaline-bench --benchmark_filter=RelaxFireVersusCool
//
// Both start from the same configuration: the gravons of BenchState relaxed
// to a minimum and then shaken, every moved gravon by a random offset of up
// to 0.005 (the wells of the law are about that narrow), and both go on until
// the largest force component on a moved gravon is below 1e-8. A Cool pass
// makes two steps, each one force evaluation; FIRE makes one per step. Cool
// gets a budget of 20 times FIRE's evaluations: cool_reached says whether it
// got there within it, and cool_evals is then what it needed (else the
// budget). The check after every Cool pass is neither counted nor timed.
//
// Counters: fire_evals, cool_evals, cool_reached (1 or 0), evals_ratio
// (cool_evals / fire_evals), fire_ms and cool_ms (wall time), cool_force_left.

#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchStates.h"
#include "core/State.h"
#include "core/dynamics/Stepping.h"
#include "core/explore/Forces.h"
#include "core/explore/Relax.h"
#include "core/explore/WalkerRandom.h"

namespace {

using namespace korvaline;
using Clock = std::chrono::steady_clock;

constexpr Extended TargetForce = 1e-8L;
constexpr Extended Shake = 0.005L;
constexpr std::int64_t CoolBudgetFactor = 20;

State ShakenMinimum(int gravons)
{
  State s = bench::BenchState(gravons);
  RelaxSettings settings;
  settings.fmax = TargetForce;
  settings.maxSteps = 2000000;
  Relax(s, settings);
  WalkerRandom random(1, static_cast<std::uint64_t>(gravons));
  for (int i = 1; i <= MovedSlots(s, false); ++i) {
    if (!s.isPresent(i)) continue;
    const Offset o = RandomInBall(random, Shake);
    s.X[i] += o.x;
    s.Y[i] += o.y;
    s.Z[i] += o.z;
    SyncSlot(s, i);
  }
  return s;
}

void BM_RelaxFireVersusCool(benchmark::State& bm)
{
  const State start = ShakenMinimum(static_cast<int>(bm.range(0)));
  const int n = MovedSlots(start, false);
  double fireSeconds = 0, coolSeconds = 0;
  std::int64_t fireEvals = 0, coolEvals = 0;
  bool coolReached = false;
  Extended coolLeft = 0;
  for (auto _ : bm) {
    State fire = start;
    RelaxSettings settings;
    settings.fmax = TargetForce;
    settings.maxSteps = 2000000;
    const auto t0 = Clock::now();
    const RelaxResult r = Relax(fire, settings);
    fireSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    fireEvals = r.forceEvaluations;
    if (r.stop != RelaxStop::Converged) bm.SkipWithError("FIRE did not reach the force");

    State cool = start;
    PassSwitches sw;
    sw.Cool = true;
    SlotForces forces;
    std::int32_t counter = 0;
    coolEvals = 0;
    coolSeconds = 0;
    coolReached = false;
    while (coolEvals < CoolBudgetFactor * fireEvals) {
      const auto c0 = Clock::now();
      counter = RunPass(cool, sw, counter);
      coolSeconds += std::chrono::duration<double>(Clock::now() - c0).count();
      coolEvals += 2;
      ComputeForces(cool, n, false, KernelThreads::Auto, forces);
      coolLeft = LargestForceComponent(cool, n, forces);
      if (coolLeft < TargetForce) {
        coolReached = true;
        break;
      }
    }
  }
  bm.counters["fire_evals"] = static_cast<double>(fireEvals);
  bm.counters["cool_evals"] = static_cast<double>(coolEvals);
  bm.counters["cool_reached"] = coolReached ? 1 : 0;
  bm.counters["evals_ratio"] = fireEvals > 0 ? static_cast<double>(coolEvals) / fireEvals : 0;
  bm.counters["fire_ms"] = fireSeconds * 1e3;
  bm.counters["cool_ms"] = coolSeconds * 1e3;
  bm.counters["cool_force_left"] = static_cast<double>(coolLeft);
}
BENCHMARK(BM_RelaxFireVersusCool)->Arg(13)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
