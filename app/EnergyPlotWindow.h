#pragma once
// View > "Energy Plot": kinetic, potential and total energy against the pass
// count, following a run while the window is open. The main window hands it
// the state after each pass only while it is shown, so a closed plot costs the
// run nothing; an open one computes the energies once per kept pass and
// repaints at most a few dozen times a second. Its controls are named
// "Plot", "Values", "Clear" and "ExportCsv".

#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/State.h"
#include "core/dynamics/Energy.h"

class QLabel;
class QPushButton;

namespace korvaline {

// The points of the plot, in the order of the passes. At most `maxPoints` are
// held: when full, every other point goes and from then on a pass is taken
// only when it lies at least twice as far past the last point as before, so a
// long run keeps its whole course at a coarser grain.
class EnergySeries {
 public:
  struct Point {
    std::int32_t pass = 0;
    Energies energies;
  };

  explicit EnergySeries(std::size_t maxPoints = 100000);

  // Whether add(pass, …) would keep a point: false for the passes that the
  // thinning skips, so that their energies need not be computed.
  bool wants(std::int32_t pass) const;
  // A pass count that does not grow means that the count started again (a
  // configuration was loaded): the series starts afresh with this point.
  void add(std::int32_t pass, const Energies& energies);
  void clear();

  const std::vector<Point>& points() const { return m_points; }
  // The least distance in passes between two points taken from now on.
  std::int32_t spacing() const { return m_spacing; }

  // EnergyCsvHeader, then one EnergyCsvLine per point, every line ended by
  // '\n': the format of `korvaline-cli run --energy-csv`.
  std::string csv() const;

 private:
  std::size_t m_maxPoints;
  std::int32_t m_spacing = 1;
  std::vector<Point> m_points;
};

class EnergyPlotCanvas;

class EnergyPlotWindow : public QWidget {
  Q_OBJECT
 public:
  explicit EnergyPlotWindow(QWidget* parent = nullptr, std::size_t maxPoints = 100000);

  // After a pass of the run: the energies of `s` at its StepCount, in the
  // mode the pass used.
  void passFinished(const State& s, bool taoscope);
  // A configuration was loaded (its pass count starts again at 0): a new
  // series beginning with its energies.
  void restart(const State& s, bool taoscope);
  // Adds the state as it is now unless the series already has points; the
  // main window calls it when it shows the plot.
  void beginWith(const State& s, bool taoscope);

  const EnergySeries& series() const { return m_series; }
  QWidget* canvas() const;

 private:
  // "Export CSV…": the points to a file chosen in a save dialog. Throws
  // InOutError when the file cannot be written.
  void exportCsv();
  // "Clear": the plot starts afresh with the next pass.
  void clear();
  void add(const State& s, bool taoscope);
  void scheduleRepaint();
  void repaintNow();

  EnergySeries m_series;
  EnergyPlotCanvas* m_canvas = nullptr;
  QLabel* m_valuesLabel = nullptr;  // the energies of the last point
  QPushButton* m_clearButton = nullptr;
  QPushButton* m_exportCsvButton = nullptr;
  QTimer m_repaintTimer;  // gathers the passes of a run into a few repaints a second
};

}  // namespace korvaline
