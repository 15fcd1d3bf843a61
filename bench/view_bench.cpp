// The cost of showing a pass: the scene drawn into the window's image and the
// listing refreshed, at 60 gravons, against the fast force step it follows.
//
//   korvaline-bench --benchmark_filter=Show
//
// BM_ShowPass draws the scene and refreshes the listing texts and the grid's
// model after every pass; BM_PassWithShowing runs whole passes with that
// showing and reports it against the pass alone (show_per_step: the showing's
// cost as a multiple of the fast step; it should stay well below 2).
// BM_DrawScene times the scene alone, BM_FarLine two lines between points
// billions of pixels apart clipped to 100 × 100 (microseconds, not seconds).

#include <benchmark/benchmark.h>

#include <QImage>
#include <chrono>

#include "BenchStates.h"
#include "core/dynamics/Stepping.h"
#include "qt/main/ListingModel.h"
#include "qt/shared/QImageCanvas.h"
#include "view/LineRaster.h"
#include "view/SceneDrawing.h"

namespace {

using namespace korvaline;
using Clock = std::chrono::steady_clock;

struct Showing {
  QImage image{703, 185, QImage::Format_RGB32};
  QImageCanvas canvas{image};
  ListingModel listing;

  void show(State& s)
  {
    DrawScene(s, canvas, SceneSwitches{}, PictureArea{0, 0, 703, 185});
    listing.cellsChanged(listing.texts().fill(s, '.'));
  }
};

State MovingState()
{
  State s = bench::BenchState(60);
  s.View.Scale = 120;
  s.View.CenterX = 352;
  s.View.CenterY = 92;
  s.View.ShowNumbers = true;
  return s;
}

void BM_ShowPass(benchmark::State& bm)
{
  State s = MovingState();
  Showing showing;
  Extended shift = 0;
  for (auto _ : bm) {
    // Every gravon moves a little, so every value is formatted anew.
    shift += 1e-9L;
    for (int i = 1; i <= 56; ++i) s.X[i] += shift, s.DisplayX[i] = s.X[i];
    showing.show(s);
  }
}
BENCHMARK(BM_ShowPass)->Unit(benchmark::kMicrosecond);

void BM_PassWithShowing(benchmark::State& bm)
{
  State s = MovingState();
  Showing showing;
  std::int32_t counter = 0;
  double stepSeconds = 0, showSeconds = 0;
  for (auto _ : bm) {
    const auto t0 = Clock::now();
    counter = RunPass(s, PassSwitches{}, counter, StepKernel::FastOneThread);
    const auto t1 = Clock::now();
    showing.show(s);
    const auto t2 = Clock::now();
    stepSeconds += std::chrono::duration<double>(t1 - t0).count();
    showSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  bm.counters["show_per_step"] = stepSeconds > 0 ? showSeconds / stepSeconds : 0;
}
BENCHMARK(BM_PassWithShowing)->Unit(benchmark::kMicrosecond);

// The scene alone, 60 gravons with their numbers, into the window's image:
// a few tens of microseconds.
void BM_DrawScene(benchmark::State& bm)
{
  State s = MovingState();
  Showing showing;
  for (auto _ : bm)
    DrawScene(s, showing.canvas, SceneSwitches{false, true, true}, PictureArea{0, 0, 703, 185});
}
BENCHMARK(BM_DrawScene)->Unit(benchmark::kMicrosecond);

// Lines between far-away points cost only their visible part.
void BM_FarLine(benchmark::State& bm)
{
  const PixelRect clip{0, 0, 100, 100};
  std::size_t pixels = 0;
  for (auto _ : bm) {
    RasterLine(-2147483647, -2147483647, 2147483647, 2147483647, clip, [&](Coord, Coord) { ++pixels; });
    RasterLine(-2147483647, 50, 2147483647, 51, clip, [&](Coord, Coord) { ++pixels; });
  }
  benchmark::DoNotOptimize(pixels);
}
BENCHMARK(BM_FarLine)->Unit(benchmark::kMicrosecond);

}  // namespace
