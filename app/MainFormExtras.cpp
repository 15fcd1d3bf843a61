// The main window's additions beyond the configuration commands: the energy
// plot, trajectory recording, extended-XYZ import and the recent files.
// Everything here is off until its menu item is used.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/EnergyPlotWindow.h"
#include "app/MainForm.h"
#include "app/RecentFiles.h"
#include "app/TrajectoryRecording.h"
#include "app/Widgets.h"
#include "files/ExtendedXyz.h"
#include "gui/DialogProvider.h"
#include "gui/ScopeGuard.h"

namespace korvaline {

namespace {

FileDialogOptions XyzDialog()
{
  FileDialogOptions options;
  options.filter = QStringLiteral("Extended XYZ (*.xyz)");
  options.defaultSuffix = QStringLiteral("xyz");
  return options;
}

XyzFrameInfo FrameInfo(const State& s, bool taoscope)
{
  return XyzFrameInfo{s.StepCount, s.dt, taoscope};
}

}  // namespace

// ---- Hooks ----

void TMainForm::afterPass()
{
  const bool taoscope = isTaoscope();
  // A closed plot costs the run nothing: no energies are computed for it.
  if (m_energyPlot && m_energyPlot->isVisible()) m_energyPlot->passFinished(m_state, taoscope);
  if (m_recording && m_recording->isRecording()) {
    const auto recordingEnded = onFailure([this] { m_recordTrajectoryAction->setChecked(false); });
    m_recording->frame(m_state, FrameInfo(m_state, taoscope));
  }
}

void TMainForm::configurationLoaded(const std::string& recentName)
{
  if (m_energyPlot) m_energyPlot->restart(m_state, isTaoscope());
  if (!recentName.empty()) rememberRecentFile(recentName);
}

void TMainForm::rememberRecentFile(const std::string& name)
{
  m_recentFiles->remember(name);
}

// ---- View > "Energy Plot" ----

void TMainForm::showEnergyPlot()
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

void TMainForm::toggleTrajectoryRecording()
{
  if (!m_recording) m_recording = new TrajectoryRecording(this);
  // The item shows whether a file is being written, whatever the click did
  // to its check mark.
  m_recordTrajectoryAction->setChecked(false);
  if (m_recording->isRecording()) {
    m_recording->stop();
    return;
  }
  const QString name = Dialogs().saveFileName(this, XyzDialog());
  if (name.isEmpty()) return;
  m_recording->start(name.toStdString(), m_state, FrameInfo(m_state, isTaoscope()));
  m_recordTrajectoryAction->setChecked(true);
}

// ---- File > "Import XYZ…" ----

void TMainForm::importXyz()
{
  const QString name = Dialogs().openFileName(this, XyzDialog());
  if (name.isEmpty()) return;
  // Throws before anything has changed when the file is unreadable or bad.
  XyzFrameHeader header;
  ImportXyzFrameAndHeader(m_state, name.toStdString(), 0, header);
  // A frame that names dt and the parameters (as recorded trajectories and
  // `korvaline-cli export` do) gives them back too; others keep them.
  if (header.hasDt) m_state.dt = header.dt;
  Extended* const parameters[10] = {&m_state.A1, &m_state.B1, &m_state.A2, &m_state.B2, &m_state.C2,
                                    &m_state.D2, &m_state.A3, &m_state.B3, &m_state.C3, &m_state.D3};
  for (int p = 0; p < 10; ++p)
    if (header.hasParameter[p]) *parameters[p] = header.parameter[p];
  // Shown like an opened configuration. FileName and the start file stay:
  // the .xyz file is no configuration file, and Save must not write a
  // configuration record over it, nor the next start-up read one from it.
  m_state.FigureView = false;
  setConfigurationControls(true);
  m_fileNameField->setText(name);
  m_state.StepCount = 0;
  m_passCountLabel->setText(QStringLiteral("0"));
  DrawSceneNow();
  FillListing();
  showParameters();
  configurationLoaded(std::string());
}

}  // namespace korvaline
