// Movies of the 3-D viewer at 1280 × 720: 60 shaded spheres turning a little
// from frame to frame, drawn alone, drawn and then encoded (MP4, WebM, GIF)
// into a temporary folder, and drawn one picture ahead while the one before
// is encoded, as "Export Movie…" and `render --movie` do.
//
//   korvaline-bench --benchmark_filter=Movie
//
// Frames per second are the `fps` counter. BM_MovieThousandFrames writes a
// whole 1,000-frame movie once and reports the process's peak resident memory
// (getrusage's ru_maxrss) as `peak_rss_MB`; run it alone, the peak covers
// whatever ran before it in the same process:
//
//   korvaline-bench --benchmark_filter=MovieThousand

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "BenchStates.h"
#include "core/OneAhead.h"
#include "files/MovieWriter.h"
#include "view/viewer/Camera.h"
#include "view/viewer/ProjectedScene.h"
#include "view/viewer/SoftwareRenderer.h"
#include "view/viewer/ViewerScene.h"

namespace {

using namespace korvaline;
using namespace korvaline::viewer;

constexpr int Width = 1280, Height = 720;

class MovieScene {
 public:
  MovieScene() : m_scene(BuildViewerScene(m_state, {}))
  {
    m_camera.setViewport(Width, Height);
    m_camera.setProjection(Projection::Perspective);
    m_camera.setAngles(0.4L, 0.3L, 0.2L);
    FitScene(m_camera, m_scene);
  }
  // Frame `k`: the scene turned by k/100 radian, so that every frame differs
  // as a trajectory's do.
  const RgbaImage& render(int k)
  {
    m_camera.setAngles(0.4L + k / 100.0L, 0.3L, 0.2L);
    RenderProjectedScene(ProjectViewerScene(m_scene, m_camera, {}), {}, m_image);
    return m_image;
  }

 private:
  State m_state = bench::BenchState(60);
  ViewerScene m_scene;
  Camera m_camera;
  RgbaImage m_image;
};

class TempFolder {
 public:
  TempFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvaline-movie-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    m_path = pattern;
  }
  ~TempFolder() { std::filesystem::remove_all(m_path); }
  std::string file(const char* name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

const char* MovieName(MovieFormat format)
{
  return format == MovieFormat::Mp4 ? "m.mp4" : format == MovieFormat::WebM ? "m.webm" : "m.gif";
}

void BM_MovieRender720(benchmark::State& bm)
{
  MovieScene scene;
  int k = 0;
  for (auto _ : bm) benchmark::DoNotOptimize(scene.render(k++).rgba.data());
  bm.counters["fps"] = benchmark::Counter(static_cast<double>(bm.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovieRender720)->Unit(benchmark::kMillisecond)->UseRealTime();

// Drawing and encoding; the file is finished (and its size reported) after
// the timed frames. With the second argument 1 the next picture is drawn on a
// thread of its own while this one is encoded, as the command line and the
// View make a movie; with 0 one after the other.
void BM_MovieRenderEncode720(benchmark::State& bm)
{
  const auto format = static_cast<MovieFormat>(bm.range(0));
  const bool ahead = bm.range(1) != 0;
  const char* name = MovieName(format);
  TempFolder folder;
  MovieScene scene;
  MovieWriter writer(folder.file(name), format, Width, Height, 25);
  std::optional<OneAhead<RgbaImage>> pictures;
  if (ahead)
    pictures.emplace(std::numeric_limits<std::size_t>::max(),
                     [&](std::size_t k) { return scene.render(static_cast<int>(k)); });
  int k = 0;
  for (auto _ : bm) {
    if (ahead)
      writer.addFrame(pictures->take().rgba);
    else
      writer.addFrame(scene.render(k).rgba);
    ++k;
  }
  bm.counters["fps"] = benchmark::Counter(static_cast<double>(bm.iterations()), benchmark::Counter::kIsRate);
  pictures.reset();
  writer.finish();
  bm.counters["kB_per_frame"] =
      static_cast<double>(std::filesystem::file_size(folder.file(name))) / 1024.0 / static_cast<double>(k);
  bm.SetLabel(std::string(name + 2) + (ahead ? " ahead" : ""));
}
BENCHMARK(BM_MovieRenderEncode720)
    ->ArgsProduct({{static_cast<int>(MovieFormat::Mp4), static_cast<int>(MovieFormat::WebM),
                    static_cast<int>(MovieFormat::Gif)},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);

void BM_MovieThousandFrames(benchmark::State& bm)
{
  const auto format = static_cast<MovieFormat>(bm.range(0));
  const char* name = MovieName(format);
  for (auto _ : bm) {
    TempFolder folder;
    MovieScene scene;
    MovieWriter writer(folder.file(name), format, Width, Height, 25);
    for (int k = 0; k < 1000; ++k) writer.addFrame(scene.render(k).rgba);
    writer.finish();
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  bm.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  bm.SetLabel(name + 2);
}
BENCHMARK(BM_MovieThousandFrames)
    ->Arg(static_cast<int>(MovieFormat::Mp4))
    ->Arg(static_cast<int>(MovieFormat::WebM))
    ->Arg(static_cast<int>(MovieFormat::Gif))
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
