// One step of the literal force law against the fast kernel, in process.
//
//   korvaline-bench --benchmark_filter=Step
//
// BM_Step/<kernel>/<gravons> times each kernel alone, BM_StepRandom60/<kernel>
// on the random 60-gravon state (BenchStates.h). BM_StepRatio/<gravons>
// runs the three side by side, interleaved, and reports the literal time
// divided by the fast time on one core (x1core) and on two (x2cores);
// BM_StepRatioDense does the same for a tightly packed cluster and
// BM_StepRatioRandom60 for the random 60-gravon state (BenchStates.h).
//
// BM_KernelFloor records the operands of every fyl2x and f2xm1 that one fast
// step executes on the random 60-gravon state and times those instructions
// alone on the same operands (each loads its operands and drops its result,
// nothing else runs), side by side with the fast step on one core; it reports
// kernel / floor.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <random>

#include "BenchStates.h"
#include "core/State.h"
#include "core/dynamics/FastForces.h"
#include "core/dynamics/Stepping.h"

namespace {

using korvaline::Extended;
using korvaline::State;
using korvaline::StepKernel;
using korvaline::bench::BenchState;

constexpr int MovedRange = 56;  // a run without Construction

void BM_Step(benchmark::State& state, StepKernel kernel)
{
  State s = BenchState(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Without a commit the committed positions, and so the work, stay the same.
    korvaline::Step(s, MovedRange, std::nullopt, false, kernel);
    benchmark::DoNotOptimize(s.UXNew[1]);
  }
}

BENCHMARK_CAPTURE(BM_Step, Literal, StepKernel::Literal)
    ->Arg(2)
    ->Arg(10)
    ->Arg(30)
    ->Arg(60)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Step, FastOneCore, StepKernel::FastOneThread)
    ->Arg(2)
    ->Arg(10)
    ->Arg(30)
    ->Arg(60)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Step, FastTwoCores, StepKernel::FastTwoThreads)
    ->Arg(2)
    ->Arg(10)
    ->Arg(30)
    ->Arg(60)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Step, FastAuto, StepKernel::Fast)
    ->Arg(2)
    ->Arg(10)
    ->Arg(30)
    ->Arg(60)
    ->Unit(benchmark::kMicrosecond);

void BM_StepRandom60(benchmark::State& state, StepKernel kernel)
{
  State s = korvaline::bench::RandomState60();
  for (auto _ : state) {
    korvaline::Step(s, MovedRange, std::nullopt, false, kernel);
    benchmark::DoNotOptimize(s.UXNew[1]);
  }
}
BENCHMARK_CAPTURE(BM_StepRandom60, Literal, StepKernel::Literal)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StepRandom60, FastOneCore, StepKernel::FastOneThread)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StepRandom60, FastTwoCores, StepKernel::FastTwoThreads)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StepRandom60, FastAuto, StepKernel::Fast)->Unit(benchmark::kMicrosecond);

// Seconds per step: the calling thread's processor time for the one-core
// kernels (steady under a busy machine), wall time for the two-core one.
double SecondsOf(State& s, StepKernel kernel, int repeats, bool wall)
{
  auto now = [wall] {
    if (wall)
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
  };
  const double start = now();
  for (int k = 0; k < repeats; ++k) {
    korvaline::Step(s, MovedRange, std::nullopt, false, kernel);
    benchmark::DoNotOptimize(s.UXNew[1]);
  }
  return (now() - start) / repeats;
}

void StepRatio(benchmark::State& state, State s)
{
  double literal = 0, literalWall = 0, one = 0, two = 0;
  for (auto _ : state) {
    literal += SecondsOf(s, StepKernel::Literal, 1, false);
    literalWall += SecondsOf(s, StepKernel::Literal, 1, true);
    one += SecondsOf(s, StepKernel::FastOneThread, 4, false);
    two += SecondsOf(s, StepKernel::FastTwoThreads, 4, true);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["literal_us"] = benchmark::Counter(literal * 1e6 / n);
  state.counters["fast1_us"] = benchmark::Counter(one * 1e6 / n);
  state.counters["fast2_us"] = benchmark::Counter(two * 1e6 / n);
  state.counters["x1core"] = literal / one;
  state.counters["x2cores"] = literalWall / two;
}

void BM_StepRatio(benchmark::State& state)
{
  StepRatio(state, BenchState(static_cast<int>(state.range(0))));
}
void BM_StepRatioDense(benchmark::State& state)
{
  StepRatio(state, BenchState(static_cast<int>(state.range(0)), 0.6));
}
void BM_StepRatioRandom60(benchmark::State& state)
{
  StepRatio(state, korvaline::bench::RandomState60());
}

BENCHMARK(BM_StepRatio)->Arg(2)->Arg(10)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepRatioDense)->Arg(10)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepRatioRandom60)->Unit(benchmark::kMillisecond);

#if defined(__x86_64__)

// The recorded instructions alone, `repeats` times; seconds of processor
// time per repeat.
double FloorSeconds(const korvaline::detail::KernelOperands& ops, int repeats)
{
  timespec t0{}, t1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  for (int k = 0; k < repeats; ++k) {
    for (const auto& xy : ops.logs)
      asm volatile("fldt %1\n\tfldt %0\n\tfyl2x\n\tfstp %%st(0)" ::"m"(xy[0]), "m"(xy[1]) : "st", "st(1)");
    for (const Extended& d : ops.exps) asm volatile("fldt %0\n\tf2xm1\n\tfstp %%st(0)" ::"m"(d) : "st");
  }
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
  return (static_cast<double>(t1.tv_sec - t0.tv_sec) + 1e-9 * static_cast<double>(t1.tv_nsec - t0.tv_nsec)) /
         repeats;
}

void BM_KernelFloor(benchmark::State& state)
{
  State s = korvaline::bench::RandomState60();
  korvaline::detail::KernelOperands ops;
  if (!korvaline::detail::RecordKernelOperands(s, MovedRange, false, ops)) {
    state.SkipWithError("the kernel falls back to the literal step on this state");
    return;
  }
  double kernel = 0, floor = 0;
  for (auto _ : state) {
    kernel += SecondsOf(s, StepKernel::FastOneThread, 4, false);
    floor += FloorSeconds(ops, 4);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["kernel_us"] = benchmark::Counter(kernel * 1e6 / n);
  state.counters["floor_us"] = benchmark::Counter(floor * 1e6 / n);
  state.counters["fyl2x"] = static_cast<double>(ops.logs.size());
  state.counters["f2xm1"] = static_cast<double>(ops.exps.size());
  state.counters["kernel/floor"] = kernel / floor;
}
BENCHMARK(BM_KernelFloor)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
