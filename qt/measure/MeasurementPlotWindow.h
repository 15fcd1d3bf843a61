#pragma once
// The 3-D View's "Plot Over Time…": the measurements kept in the View
// ("Keep Measurement": the distance, angle or dihedral of the gravons picked)
// and, when ticked, the energies, against the frames of the View's
// trajectory, one strip each under a shared frame axis; "Export CSV…" writes
// the table `korvaline-cli measure` writes (session/MeasurementSeries.h).
//
// The frames are measured a few milliseconds at a time on a timer, so that a
// trajectory of 100,000 frames is plotted while the windows stay responsive;
// the plot grows as they are measured. What is plotted is the trajectory the
// View had open when the measuring started: another one is measured when the
// window is asked to plot again, or the kept measurements change. It follows
// the desktop's palette. Controls are named as qt/CONTROLS.md lists them.

#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/XyzTrajectory.h"
#include "session/Measurement.h"
#include "session/MeasurementSeries.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace korvaline {

class MeasurementPlotCanvas;

class MeasurementPlotWindow : public QWidget {
  Q_OBJECT
 public:
  // `trajectory` gives the trajectory the View has open now, or nullptr.
  using TrajectorySource = std::function<const XyzTrajectory*()>;
  explicit MeasurementPlotWindow(TrajectorySource trajectory, QWidget* parent = nullptr);
  ~MeasurementPlotWindow() override;

  // "Keep Measurement": `measure` joins the kept ones (once); an open plot
  // measures them anew.
  void keep(const Measure& measure);
  const std::vector<Measure>& kept() const { return m_kept; }
  // "Plot Over Time…": shows the window and measures the View's trajectory
  // from its first frame.
  void plotOverTime();

  // Whether frames remain to be measured.
  bool measuring() const { return m_measureTimer.isActive(); }
  const MeasurementSeries& series() const { return m_series; }
  QWidget* canvas() const;

 private:
  // Measures from frame 0 what is kept now, in the trajectory open now.
  void restart();
  // A few milliseconds' worth of frames.
  void measureSome();
  // Stops the measuring; the frames measured stay.
  void stop();
  void forgetAll();
  // "Export CSV…": the table to a file chosen in a save dialog. Throws
  // InOutError when it cannot be written.
  void exportCsv();
  void showState();

  TrajectorySource m_source;
  std::vector<Measure> m_kept;
  MeasurementSeries m_series;
  // The trajectory being measured, known by its place and content, so that
  // one the View has closed is never read.
  struct Measured {
    const XyzTrajectory* trajectory = nullptr;
    std::string path;
    int frameCount = 0;
    std::uint64_t fileSize = 0;
  };
  std::optional<Measured> m_measured;
  int m_nextFrame = 0;
  QString m_stopped;  // why the measuring stopped early, if it did
  QTimer m_measureTimer;

  MeasurementPlotCanvas* m_canvas = nullptr;
  QLabel* m_statusLabel = nullptr;
  QCheckBox* m_energiesCheck = nullptr;
  QPushButton* m_forgetButton = nullptr;
  QPushButton* m_exportCsvButton = nullptr;
};

}  // namespace korvaline
