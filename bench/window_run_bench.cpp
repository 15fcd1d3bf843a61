// A run in the window against the same passes without a window, side by side
// in one process: the window's passes per second as a fraction of the
// command line's, with and without "Show Listing".
//
//   korvaline-bench --benchmark_filter=WindowRun
//
// BM_WindowRun starts the main window on a 60-gravon configuration, presses
// Go, lets the event loop run the passes for the measured time and presses
// Go again; the counter `of_cli` is its passes per second divided by those of
// BM_CliRun's loop of RunPass (the loop of korvaline-cli run) on the same
// state, measured right before it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include "BenchStates.h"
#include "app/MainForm.h"
#include "core/dynamics/Stepping.h"
#include "files/AtomicFile.h"
#include "files/StartFile.h"
#include "files/VarRecord.h"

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

void BM_WindowRun(benchmark::State& run)
{
  const bool withListing = run.range(0) != 0;
  QTemporaryDir dir;
  const std::string config = (dir.path() + "/run.var").toStdString();
  State start = bench::BenchState(60);
  start.BodyCount = MaxSlots;
  WriteVarFile(start, config);
  SetStartFilePathForTesting((dir.path() + "/Start.drga").toStdString());
  WriteFileAtomically((dir.path() + "/Start.drga").toStdString(), config);

  double ratio = 0;
  for (auto _ : run) {
    const double cli = CliPassesPerSecond(start);
    State state;
    TMainForm window(state);
    window.startUp();
    window.show();
    window.findChild<QCheckBox*>(QStringLiteral("ShowList"))->setChecked(withListing);
    QPushButton* go = window.findChild<QPushButton*>(QStringLiteral("Go"));
    const std::int32_t before = state.StepCount;
    QElapsedTimer t;
    go->click();
    t.start();
    while (t.elapsed() < MeasureMs) QApplication::processEvents(QEventLoop::AllEvents, 5);
    go->click();
    const double window_ = (state.StepCount - before) * 1000.0 / t.elapsed();
    ratio = window_ / cli;
    run.counters["cli_passes_per_s"] = cli;
    run.counters["window_passes_per_s"] = window_;
  }
  run.counters["of_cli"] = ratio;
  SetStartFilePathForTesting(std::nullopt);
}
BENCHMARK(BM_WindowRun)->Arg(1)->Arg(0)->ArgName("listing")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
