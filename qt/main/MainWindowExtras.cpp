// The main window's additions beyond the configuration commands: the energy
// plot, trajectory recording, extended-XYZ import and the recent files.
// Everything here is off until its menu item is used.

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <cstdint>
#include <limits>
#include <optional>

#include "files/ExtendedXyz.h"
#include "qt/energy/EnergyPlotWindow.h"
#include "qt/main/MainWindow.h"
#include "qt/main/RecentFiles.h"
#include "qt/main/TrajectoryRecording.h"
#include "qt/shared/DialogProvider.h"
#include "qt/shared/FileNames.h"
#include "qt/shared/ScopeGuard.h"
#include "qt/shared/Widgets.h"
#include "qt/view/ViewWindow.h"
#include "session/ConfigurationCommands.h"

namespace korvaline {

namespace {

FileDialogOptions XyzDialog(const QString& title)
{
  FileDialogOptions options;
  options.title = title;
  options.filter = QStringLiteral("Extended XYZ (*.xyz)");
  options.defaultSuffix = QStringLiteral("xyz");
  return options;
}

XyzFrameInfo FrameInfo(const State& s, bool taoscope)
{
  return XyzFrameInfo{s.passCount, s.dt, taoscope};
}

// "Record Trajectory": which passes go to the file, asked once its name is
// chosen (1, every pass, unless the user says otherwise). 0 when cancelled.
std::int32_t AskRecordedPasses(QWidget* window)
{
  return Dialogs()
      .askNumber(window, QStringLiteral("Record Trajectory"), QStringLiteral("Every k-th pass, k:"), 1, 1,
                 std::numeric_limits<std::int32_t>::max())
      .value_or(0);
}

}  // namespace

// ---- Hooks ----

void MainWindow::afterPass()
{
  const bool taoscope = isTaoscope();
  // A closed plot costs the run nothing: no energies are computed for it.
  if (m_energyPlot && m_energyPlot->isVisible()) m_energyPlot->passFinished(m_state, taoscope);
  if (m_viewWindow) m_viewWindow->passCommitted();
  if (m_recording && m_recording->isRecording()) {
    const auto recordingEnded = onFailure([this] { m_recordTrajectoryAction->setChecked(false); });
    m_recording->frame(m_state, FrameInfo(m_state, taoscope));
  }
}

void MainWindow::rememberRecentFile(const std::string& name)
{
  m_recentFiles->remember(name);
}

// ---- View > "Energy Plot" ----

void MainWindow::showEnergyPlot()
{
  if (!m_energyPlot) m_energyPlot = new EnergyPlotWindow(this);
  m_energyPlot->show();
  // The figure's points are no configuration: the plot starts with the next
  // configuration shown.
  if (!m_state.FigureView) m_energyPlot->beginWith(m_state, isTaoscope());
  m_energyPlot->raise();
  m_energyPlot->activateWindow();
}

// ---- File > "Record Trajectory…" ----

void MainWindow::toggleTrajectoryRecording()
{
  if (!m_recording) m_recording = new TrajectoryRecording(this);
  // The item shows whether a file is being written, whatever the click did
  // to its check mark.
  m_recordTrajectoryAction->setChecked(false);
  if (m_recording->isRecording()) {
    m_recording->stop();
    return;
  }
  const QString name = Dialogs().saveFileName(this, XyzDialog(QStringLiteral("Record Trajectory")));
  if (name.isEmpty()) return;
  const std::int32_t every = AskRecordedPasses(this);
  if (every == 0) return;
  m_recording->start(SystemFileName(name), every, m_state, FrameInfo(m_state, isTaoscope()));
  m_recordTrajectoryAction->setChecked(true);
}

// ---- File > "Import XYZ…" ----

void MainWindow::importXyz()
{
  const QString name = Dialogs().openFileName(this, XyzDialog(QStringLiteral("Import XYZ")));
  if (name.isEmpty()) return;
  importXyzFile(SystemFileName(name));
}

void MainWindow::importXyzFile(const std::string& name)
{
  offerToSaveTypedCommentary();
  // Throws before anything has changed when the file is unreadable or bad.
  // The imported configuration is untitled: Save asks for a name, so that no
  // configuration record is ever written over the .xyz file or the last one.
  beginStep("Import XYZ");
  const auto stepEnds = onExit([this] { endStep(); });
  Shown shown;
  ImportXyzConfiguration(m_state, name, shown);
  showChanges(shown);
}

}  // namespace korvaline
