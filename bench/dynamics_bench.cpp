// One step of the literal force law against the fast kernel, in process.
//
//   korvaline-bench --benchmark_filter=Step
//
// BM_Step/<kernel>/<gravons> times each kernel alone, BM_StepRandom60/<kernel>
// on the random 60-gravon state (BenchStates.h). BM_StepRatio/<gravons>
// runs the three side by side, interleaved, with the calling thread pinned
// to each of two cores in turn, and reports the literal time divided by the
// fast time on one core (x1core, processor time) and on two (x2cores, wall
// time), and the two-core speed over the one-core speed (two/one, both by
// wall time). The cores of a virtual machine need not be equally fast (on
// ours one of the two was seen a fifth slower than the other for minutes at
// a time, now the one, now the other, as the host's load moved); so the
// one-core speed is the mean of the two cores' (fast1_core0_us and
// fast1_core1_us show each; fast2_core<k>_us is the two-core time with the
// calling thread on core k), against which two cores working perfectly
// together give exactly 2. auto/best is the time of the automatic choice of
// threads over the better of one and two threads. On a machine busy with
// other work, run it at a raised priority so that the wall times are the
// kernel's.
// BM_StepRatioDense does the same for a tightly packed cluster and
// BM_StepRatioRandom60 for the random 60-gravon state (BenchStates.h).
//
// BM_KernelFloor records the operands of every fyl2x and f2xm1 that one fast
// step executes on the random 60-gravon state and times those instructions
// alone on the same operands (each loads its operands and drops its result,
// nothing else runs), side by side with the kernel on one core (the forces
// of the step; the step's own update of velocities and positions is not the
// kernel's); it reports kernel / floor. The operands are loaded as exact
// pairs of doubles (two plain loads, where an 80-bit load is microcoded on
// some processors), so the floor holds as little besides the instructions
// as it can.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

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
  // A fast kernel gets one step untimed first, as in a run, where steps
  // follow each other: the helper thread is awake then (after the long
  // literal step it has gone to sleep, and waking it is a cost of starting a
  // run, not of a step).
  if (kernel != StepKernel::Literal) korvaline::Step(s, MovedRange, std::nullopt, false, kernel);
  const double start = now();
  for (int k = 0; k < repeats; ++k) {
    korvaline::Step(s, MovedRange, std::nullopt, false, kernel);
    benchmark::DoNotOptimize(s.UXNew[1]);
  }
  return (now() - start) / repeats;
}

// The calling thread pinned to one of the first two cores it may run on, in
// turn; its cores as they were when this ends. Without a way to pin, or
// with one core, there is one "core": wherever the thread runs.
class CorePinning {
 public:
  CorePinning()
  {
#if defined(__linux__)
    if (pthread_getaffinity_np(pthread_self(), sizeof m_allowed, &m_allowed) == 0) {
      for (int cpu = 0; cpu < CPU_SETSIZE && static_cast<int>(m_cpus.size()) < 2; ++cpu)
        if (CPU_ISSET(cpu, &m_allowed)) m_cpus.push_back(cpu);
    }
#endif
    if (m_cpus.size() < 2) m_cpus.assign(1, -1);
  }
  ~CorePinning()
  {
#if defined(__linux__)
    if (m_cpus.front() >= 0) pthread_setaffinity_np(pthread_self(), sizeof m_allowed, &m_allowed);
#endif
  }
  CorePinning(const CorePinning&) = delete;
  CorePinning& operator=(const CorePinning&) = delete;

  int count() const
  {
    return static_cast<int>(m_cpus.size());
  }
  void PinTo(int k)
  {
#if defined(__linux__)
    if (m_cpus[k] < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(m_cpus[k], &one);
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
#else
    (void)k;
#endif
  }

 private:
#if defined(__linux__)
  cpu_set_t m_allowed{};
#endif
  std::vector<int> m_cpus;
};

void StepRatio(benchmark::State& state, State s)
{
  // A thread takes the cores of the thread that creates it: the kernel's
  // helper thread must exist before this one is pinned.
  korvaline::Step(s, MovedRange, std::nullopt, false, StepKernel::FastTwoThreads);
  CorePinning pinning;
  const int cores = pinning.count();
  std::array<double, 2> literal{}, literalWall{}, one{}, oneWall{}, two{}, automatic{};
  for (auto _ : state) {
    for (int c = 0; c < cores; ++c) {
      pinning.PinTo(c);
      literal[c] += SecondsOf(s, StepKernel::Literal, 1, false);
      literalWall[c] += SecondsOf(s, StepKernel::Literal, 1, true);
      one[c] += SecondsOf(s, StepKernel::FastOneThread, 4, false);
      oneWall[c] += SecondsOf(s, StepKernel::FastOneThread, 4, true);
      two[c] += SecondsOf(s, StepKernel::FastTwoThreads, 4, true);
      automatic[c] += SecondsOf(s, StepKernel::Fast, 4, true);
    }
  }
  const double n = static_cast<double>(state.iterations());
  double literalSum = 0, literalWallSum = 0, oneSum = 0, twoSum = 0, oneSpeed = 0, twoSpeed = 0,
         autoOverBest = 0;
  for (int c = 0; c < cores; ++c) {
    literalSum += literal[c];
    literalWallSum += literalWall[c];
    oneSum += one[c];
    twoSum += two[c];
    oneSpeed += n / oneWall[c] / cores;
    twoSpeed += n / two[c] / cores;
    autoOverBest += automatic[c] / std::min(oneWall[c], two[c]) / cores;
    if (cores > 1) {
      state.counters["fast1_core" + std::to_string(c) + "_us"] = one[c] * 1e6 / n;
      state.counters["fast2_core" + std::to_string(c) + "_us"] = two[c] * 1e6 / n;
    }
  }
  state.counters["literal_us"] = benchmark::Counter(literalSum * 1e6 / n / cores);
  state.counters["fast1_us"] = benchmark::Counter(oneSum * 1e6 / n / cores);
  state.counters["fast2_us"] = benchmark::Counter(twoSum * 1e6 / n / cores);
  state.counters["x1core"] = literalSum / oneSum;
  state.counters["x2cores"] = literalWallSum / twoSum;
  // Two cores against one, both by the clock on the wall.
  state.counters["two/one"] = twoSpeed / oneSpeed;
  // The automatic choice of threads against the better of one and two.
  state.counters["auto/best"] = autoOverBest;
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

// The recorded operands, each as the exact sum of two doubles where there is
// one (all of them on the benchmark state): loading such a pair is two plain
// double operations, where an 80-bit load is microcoded on some processors.
struct FloorOperands {
  struct Pair {
    double hi, lo;
  };
  std::vector<Pair> logs, exps;  // the operand x of y · log2 x (y is always ln 2), and the operand of f2xm1
  std::vector<std::array<Extended, 2>> otherLogs;
  std::vector<Extended> otherExps;
};

bool SplitExactly(Extended v, FloorOperands::Pair& out)
{
  out.hi = static_cast<double>(v);
  out.lo = v == 0 ? out.hi : static_cast<double>(v - static_cast<Extended>(out.hi));
  const Extended back = static_cast<Extended>(out.hi) + static_cast<Extended>(out.lo);
  return std::memcmp(&back, &v, 10) == 0;
}

FloorOperands PrepareFloor(const korvaline::detail::KernelOperands& ops)
{
  FloorOperands f;
  Extended ln2;
  asm("fldln2" : "=t"(ln2));
  for (const auto& xy : ops.logs) {
    FloorOperands::Pair x;
    if (std::memcmp(&xy[1], &ln2, 10) == 0 && SplitExactly(xy[0], x))
      f.logs.push_back(x);
    else
      f.otherLogs.push_back(xy);
  }
  for (const Extended d : ops.exps) {
    FloorOperands::Pair x;
    if (SplitExactly(d, x))
      f.exps.push_back(x);
    else
      f.otherExps.push_back(d);
  }
  return f;
}

double ThreadSeconds()
{
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The recorded instructions alone, `repeats` times, each with its operands
// loaded and its result dropped; seconds of processor time per repeat.
double FloorSeconds(const FloorOperands& f, int repeats)
{
  const double start = ThreadSeconds();
  for (int k = 0; k < repeats; ++k) {
    for (const auto& x : f.logs)
      asm volatile("fldln2\n\tfldl %0\n\tfaddl %1\n\tfyl2x\n\tfstp %%st(0)" ::"m"(x.hi), "m"(x.lo)
                   : "st", "st(1)");
    for (const auto& xy : f.otherLogs)
      asm volatile("fldt %1\n\tfldt %0\n\tfyl2x\n\tfstp %%st(0)" ::"m"(xy[0]), "m"(xy[1]) : "st", "st(1)");
    for (const auto& d : f.exps)
      asm volatile("fldl %0\n\tfaddl %1\n\tf2xm1\n\tfstp %%st(0)" ::"m"(d.hi), "m"(d.lo) : "st");
    for (const Extended& d : f.otherExps) asm volatile("fldt %0\n\tf2xm1\n\tfstp %%st(0)" ::"m"(d) : "st");
  }
  return (ThreadSeconds() - start) / repeats;
}

// The kernel alone (the forces of one step, one thread, as the step asks for
// them), `repeats` times after one untimed; seconds of processor time per
// repeat.
double KernelSeconds(const State& s, int repeats)
{
  korvaline::SlotForces forces;
  korvaline::ComputeFastForces(s, MovedRange, false, korvaline::KernelThreads::One, forces);
  const double start = ThreadSeconds();
  for (int k = 0; k < repeats; ++k) {
    korvaline::ComputeFastForces(s, MovedRange, false, korvaline::KernelThreads::One, forces);
    benchmark::DoNotOptimize(forces.X[1]);
  }
  return (ThreadSeconds() - start) / repeats;
}

void BM_KernelFloor(benchmark::State& state)
{
  State s = korvaline::bench::RandomState60();
  korvaline::detail::KernelOperands ops;
  if (!korvaline::detail::RecordKernelOperands(s, MovedRange, false, ops)) {
    state.SkipWithError("the kernel falls back to the literal step on this state");
    return;
  }
  const FloorOperands f = PrepareFloor(ops);
  double kernel = 0, floor = 0;
  for (auto _ : state) {
    kernel += KernelSeconds(s, 4);
    floor += FloorSeconds(f, 4);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["kernel_us"] = benchmark::Counter(kernel * 1e6 / n);
  state.counters["floor_us"] = benchmark::Counter(floor * 1e6 / n);
  state.counters["fyl2x"] = static_cast<double>(ops.logs.size());
  state.counters["f2xm1"] = static_cast<double>(ops.exps.size());
  state.counters["wide_operands"] = static_cast<double>(f.otherLogs.size() + f.otherExps.size());
  state.counters["kernel/floor"] = kernel / floor;
}
BENCHMARK(BM_KernelFloor)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
