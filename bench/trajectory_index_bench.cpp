// Opening a long trajectory: the one pass that finds where every frame
// starts, on a generated file of about 200 MB in the system's temporary
// folder (removed at exit), and the reading of one frame from its place.
// The file has just been written, so it is read from the page cache: this is
// the indexing's own speed, not the disk's.
//
//   korvaline-bench --benchmark_filter=Trajectory

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "BenchStates.h"
#include "files/ExtendedXyz.h"
#include "files/TextOutputFile.h"
#include "files/XyzTrajectory.h"

namespace {

using namespace korvaline;

constexpr std::uint64_t TargetBytes = 200ull << 20;

struct GeneratedTrajectory {
  std::string path;
  std::uint64_t bytes = 0;
  int frames = 0;

  GeneratedTrajectory()
  {
    path =
        (std::filesystem::temp_directory_path() / ("korvaline-bench-" + std::to_string(::getpid()) + ".xyz"))
            .string();
    // 60 gravons with full-length numbers and velocities, as a run records
    // them; a few distinct frames repeated.
    std::vector<std::string> texts;
    State s = bench::BenchState(60);
    std::mt19937_64 rng(1);
    std::normal_distribution<double> u(0, 0.01);
    for (int k = 0; k < 8; ++k) {
      for (int i = 1; i <= 60; ++i) {
        s.UX[i] = u(rng);
        s.UY[i] = u(rng);
        s.UZ[i] = u(rng);
        s.X[i] += s.UX[i];
      }
      texts.push_back(XyzFrame(s, {k, s.dt, false}));
    }
    TextOutputFile out(path);
    while (bytes < TargetBytes) {
      const std::string& t = texts[frames % texts.size()];
      out.write(t);
      bytes += t.size();
      ++frames;
    }
    out.close();
  }
  ~GeneratedTrajectory() { std::remove(path.c_str()); }
};

const GeneratedTrajectory& Trajectory()
{
  static const GeneratedTrajectory t;
  return t;
}

void BM_TrajectoryIndex(benchmark::State& bm)
{
  const GeneratedTrajectory& t = Trajectory();
  const int fd = ::open(t.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    bm.SkipWithError("the generated trajectory cannot be opened");
    return;
  }
  std::size_t frames = 0;
  for (auto _ : bm) {
    const auto starts = IndexXyzFrames(fd);
    frames = starts->size();
    benchmark::DoNotOptimize(starts->data());
  }
  ::close(fd);
  if (frames != static_cast<std::size_t>(t.frames)) bm.SkipWithError("wrong number of frames");
  bm.SetBytesProcessed(static_cast<std::int64_t>(bm.iterations() * t.bytes));
  bm.counters["frames"] = static_cast<double>(frames);
  bm.counters["file_MB"] = static_cast<double>(t.bytes) / (1 << 20);
}
BENCHMARK(BM_TrajectoryIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

// Counting the frames with the whole-file reader, for comparison.
void BM_TrajectoryCountWholeFileReader(benchmark::State& bm)
{
  const GeneratedTrajectory& t = Trajectory();
  for (auto _ : bm) benchmark::DoNotOptimize(CountXyzFrames(t.path));
  bm.SetBytesProcessed(static_cast<std::int64_t>(bm.iterations() * t.bytes));
}
BENCHMARK(BM_TrajectoryCountWholeFileReader)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrajectoryReadFrameAt(benchmark::State& bm)
{
  const XyzTrajectory trajectory(Trajectory().path);
  State s;
  s.usedSlotCount = MaxSlots;
  XyzFrameHeader header;
  std::mt19937 rng(2);
  std::uniform_int_distribution<int> frame(0, trajectory.frameCount() - 1);
  for (auto _ : bm) trajectory.readFrame(s, frame(rng), header);
}
BENCHMARK(BM_TrajectoryReadFrameAt)->Unit(benchmark::kMicrosecond);

}  // namespace
