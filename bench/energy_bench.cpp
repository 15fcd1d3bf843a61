// The energies of a configuration, which the energy plot computes after every
// pass while it is open.
//
//   korvaline-bench --benchmark_filter=Energies

#include <benchmark/benchmark.h>

#include "BenchStates.h"
#include "core/dynamics/Energy.h"

namespace {

void BM_Energies(benchmark::State& bm)
{
  const korvaline::State s = korvaline::bench::BenchState(static_cast<int>(bm.range(0)));
  for (auto _ : bm) benchmark::DoNotOptimize(korvaline::ComputeEnergies(s, false));
}
BENCHMARK(BM_Energies)->Arg(10)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
