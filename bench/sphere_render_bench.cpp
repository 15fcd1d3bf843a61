// The 3-D viewer drawn without a window: 60 shaded spheres at 800 × 600, as
// the window draws them after every pass, and the PNG of such a picture, as
// `korvaline-cli render` writes it.
//
//   korvaline-bench --benchmark_filter=Sphere

#include <benchmark/benchmark.h>

#include "BenchStates.h"
#include "files/PngFile.h"
#include "view/viewer/Camera.h"
#include "view/viewer/ProjectedScene.h"
#include "view/viewer/SoftwareRenderer.h"
#include "view/viewer/ViewerScene.h"

namespace {

using namespace korvaline;
using namespace korvaline::viewer;

struct Setup {
  State state = bench::BenchState(60);
  ViewerScene scene;
  Camera camera;

  explicit Setup(Projection projection)
  {
    scene = BuildViewerScene(state, {});
    camera.setViewport(800, 600);
    camera.setProjection(projection);
    camera.setAngles(0.4L, 0.3L, 0.2L);
    FitScene(camera, scene);
  }
};

// Scene, projection and pixels, all of it, into one picture kept between
// frames as the window keeps its own.
void BM_SphereRender60(benchmark::State& bm)
{
  const Setup s(bm.range(0) ? Projection::Perspective : Projection::Orthographic);
  const Overlays overlays{.numbers = bm.range(1) != 0, .axes = bm.range(1) != 0, .box = bm.range(1) != 0};
  RgbaImage image;
  for (auto _ : bm) {
    const ViewerScene scene = BuildViewerScene(s.state, {});
    RenderProjectedScene(ProjectViewerScene(scene, s.camera, overlays), {}, image);
    benchmark::DoNotOptimize(image.rgba.data());
  }
  bm.SetLabel(std::string(bm.range(0) ? "perspective" : "orthographic") + (bm.range(1) ? ", overlays" : ""));
}
BENCHMARK(BM_SphereRender60)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

// Without the pixels: what a drag or a pick costs before anything is drawn.
void BM_SphereProjectAndPick60(benchmark::State& bm)
{
  const Setup s(Projection::Perspective);
  int x = 0;
  for (auto _ : bm) {
    const ProjectedScene p = ProjectViewerScene(s.scene, s.camera, {});
    benchmark::DoNotOptimize(PickSphere(p, x, 300));
    x = (x + 7) % 800;
  }
}
BENCHMARK(BM_SphereProjectAndPick60)->Unit(benchmark::kMicrosecond);

void BM_SpherePicturePng(benchmark::State& bm)
{
  const Setup s(Projection::Perspective);
  const RgbaImage image = RenderViewerScene(s.scene, s.camera, {}, {});
  std::size_t bytes = 0;
  for (auto _ : bm) {
    const std::string png = EncodePng(image.width, image.height, image.rgba, PngChannels::Rgb);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  bm.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SpherePicturePng)->Unit(benchmark::kMillisecond);

}  // namespace
