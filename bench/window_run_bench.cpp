// A run in the window against the same passes without a window, side by side
// in one process: the window's passes per second as a fraction of the
// command line's, with and without "Show Listing".
//
//   korvaline-bench --benchmark_filter=WindowRun
//
// BM_WindowRun starts the main window on a 60-gravon configuration, presses
// Go, lets the event loop run the passes for the measured time and presses
// Go again; the counter `of_cli` is its passes per second divided by those of
// a loop of RunPass (the loop of korvaline-cli run) on the same state,
// measured right before it.
//
// BM_WindowRunView runs the window three times on the same state, with "Show
// Listing" ticked: with the 3-D View closed, open (800 × 600 or so,
// following the run) and closed again; `view_of_closed` is the open run's
// passes per second divided by the mean of the closed ones'.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include "BenchStates.h"
#include "core/dynamics/Stepping.h"
#include "files/AtomicFile.h"
#include "files/StartFile.h"
#include "files/VarRecord.h"
#include "qt/main/MainWindow.h"
#include "qt/view/ViewWindow.h"

namespace {

using namespace korvaline;

constexpr int MeasureMs = 3000;

// Passes per second of the command line's loop on `start`.
double CliPassesPerSecond(const State& start)
{
  State s = start;
  SyncWorkingAndDisplay(s);
  QElapsedTimer t;
  t.start();
  std::int32_t counter = 0, passes = 0;
  while (t.elapsed() < MeasureMs) {
    counter = RunPass(s, PassSwitches{}, counter);
    ++passes;
  }
  return passes * 1000.0 / t.elapsed();
}

// A 60-gravon configuration in a temporary folder, named by a start file
// there for as long as it lives.
class BenchConfiguration {
 public:
  BenchConfiguration()
  {
    const std::string config = (m_dir.path() + "/run.var").toStdString();
    state = bench::BenchState(60);
    state.usedSlotCount = MaxSlots;
    WriteVarFile(state, config);
    const std::string startFile = (m_dir.path() + "/Start.drga").toStdString();
    SetStartFilePathForTesting(startFile);
    WriteFileAtomically(startFile, config);
  }
  ~BenchConfiguration() { SetStartFilePathForTesting(std::nullopt); }
  BenchConfiguration(const BenchConfiguration&) = delete;
  BenchConfiguration& operator=(const BenchConfiguration&) = delete;

  State state;

 private:
  QTemporaryDir m_dir;
};

// What a run in the window made: passes per second and, with the 3-D View
// open, the View's frames and the milliseconds they took to draw and paint.
struct WindowRun {
  double passesPerSecond = 0;
  int framesDrawn = 0;
  double drawingMs = 0;
};

// A run in the window started on the configuration the start file names,
// with "Show Listing" as `listing` says and, with `view`, the 3-D View open.
WindowRun RunInTheWindow(bool listing, bool view)
{
  State state;
  MainWindow window(state);
  window.startUp();
  window.show();
  window.findChild<QCheckBox*>(QStringLiteral("ShowList"))->setChecked(listing);
  if (view) window.findChild<QAction*>(QStringLiteral("View3D1"))->trigger();
  // Let the windows come up before the clock starts.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 5);
  const ViewWindow* shown = window.viewWindow();
  const int framesBefore = shown ? shown->framesDrawn() : 0;
  const double drawingBefore = shown ? shown->drawingMs() : 0;
  QPushButton* go = window.findChild<QPushButton*>(QStringLiteral("Go"));
  const std::int32_t before = state.passCount;
  QElapsedTimer t;
  go->click();
  t.start();
  while (t.elapsed() < MeasureMs) QApplication::processEvents(QEventLoop::AllEvents, 5);
  const double elapsed = t.elapsed();
  go->click();
  WindowRun made;
  made.passesPerSecond = (state.passCount - before) * 1000.0 / elapsed;
  made.framesDrawn = shown ? shown->framesDrawn() - framesBefore : 0;
  made.drawingMs = shown ? shown->drawingMs() - drawingBefore : 0;
  return made;
}

void BM_WindowRun(benchmark::State& run)
{
  const bool withListing = run.range(0) != 0;
  const BenchConfiguration configuration;
  double ratio = 0;
  for (auto _ : run) {
    const double cli = CliPassesPerSecond(configuration.state);
    const double window = RunInTheWindow(withListing, false).passesPerSecond;
    ratio = window / cli;
    run.counters["cli_passes_per_s"] = cli;
    run.counters["window_passes_per_s"] = window;
  }
  run.counters["of_cli"] = ratio;
}
BENCHMARK(BM_WindowRun)->Arg(1)->Arg(0)->ArgName("listing")->Iterations(1)->Unit(benchmark::kSecond);

void BM_WindowRunView(benchmark::State& run)
{
  const BenchConfiguration configuration;
  double ratio = 0;
  for (auto _ : run) {
    // Closed before and after open, so that a drift of the machine's speed
    // during the measurement falls on both sides.
    const double closedBefore = RunInTheWindow(true, false).passesPerSecond;
    const WindowRun open = RunInTheWindow(true, true);
    const double closedAfter = RunInTheWindow(true, false).passesPerSecond;
    const double closed = (closedBefore + closedAfter) / 2;
    ratio = open.passesPerSecond / closed;
    run.counters["closed_passes_per_s"] = closed;
    run.counters["open_passes_per_s"] = open.passesPerSecond;
    run.counters["view_frames_per_s"] = open.framesDrawn * 1000.0 / MeasureMs;
    // The part of the run's time the View took to draw and paint.
    run.counters["view_share"] = open.drawingMs / MeasureMs;
  }
  run.counters["view_of_closed"] = ratio;
}
BENCHMARK(BM_WindowRunView)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
