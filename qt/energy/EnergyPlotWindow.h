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
#include "session/EnergySeries.h"

class QLabel;
class QPushButton;

namespace korvaline {

class EnergyPlotCanvas;

class EnergyPlotWindow : public QWidget {
  Q_OBJECT
 public:
  explicit EnergyPlotWindow(QWidget* parent = nullptr, std::size_t maxPoints = 100000);

  // After a pass of the run: the energies of `s` at its passCount, in the
  // mode the pass used.
  void passFinished(const State& s, bool taoscope);
  // After step `step` of a relaxation (0: as it begins), which leaves the
  // pass count alone: the energies of `s` against the step.
  void stepFinished(const State& s, std::int32_t step, bool taoscope);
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
  void add(std::int32_t pass, const State& s, bool taoscope);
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
