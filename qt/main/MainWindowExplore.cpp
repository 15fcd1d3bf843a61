// View > "Relax" and File > "Open Minima…": the minimiser and the search's
// results in the main window. A relaxation runs on the run's machinery (the
// timer, the lamps, Go as Stop, the picture and the listing at the screen's
// rate); Open Minima lists a search folder and opens its minima as Open does.

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "qt/energy/EnergyPlotWindow.h"
#include "qt/main/MainWindow.h"
#include "qt/minima/MinimaWindow.h"
#include "qt/shared/DialogProvider.h"
#include "qt/shared/FileNames.h"
#include "qt/shared/Guarded.h"
#include "qt/shared/Widgets.h"
#include "session/MinimaFolder.h"
#include "session/Relaxing.h"

namespace korvaline {

void MainWindow::connectExploreHandlers()
{
  connectGuarded(m_relaxAction, &QAction::triggered, this, &MainWindow::relax);
  connectGuarded(m_openMinimaAction, &QAction::triggered, this, &MainWindow::openMinima);
}

// ---- View > "Relax" ----

void MainWindow::relax()
{
  if (m_relaxation || m_state.running) return;  // the item is disabled while anything runs
  // Without a configuration to run there is none to relax, and Go could not
  // stop it.
  if (!m_goButton->isEnabled()) return;
  Shown shown;
  m_relaxationStopAsked = false;
  beginStep("Relax");  // ends with the relaxation
  m_relaxation = BeginRelaxation(
      m_state, isTaoscope(), [this] { return m_relaxationStopAsked; }, shown);
  if (!m_relaxation) {  // running, or a figure shown
    endStep();
    return;
  }
  clearRelaxOutcome();
  m_passCountBeforeRelaxing.emplace(m_passCountLabel->text(), m_passCountLabel->toolTip());
  showChanges(shown);
  if (m_energyPlot && m_energyPlot->isVisible()) m_energyPlot->stepFinished(m_state, 0, isTaoscope());
  enterRunningLook();
  m_state.running = true;
  showEditActions();
  m_shownClock.invalidate();
  showPass(false);  // the label counts steps from 0
  m_runTimer.start();
}

void MainWindow::relaxOneStep()
{
  if (!m_relaxation->advance()) {
    finishRelaxation(false);
    return;
  }
  m_passUnshown = true;
  if (!m_shownClock.isValid() || m_shownClock.elapsed() >= m_frameInterval)
    showPass(m_showListingCheck->isChecked());
  if (m_energyPlot && m_energyPlot->isVisible()) {
    // At most the step limit, far below the pass count's range.
    const auto step = static_cast<std::int32_t>(m_relaxation->result().steps);
    m_energyPlot->stepFinished(m_state, step, m_relaxation->settings().taoscope);
  }
}

void MainWindow::finishRelaxation(bool stopAsked)
{
  // Asked to stop, the relaxation measures the forces once more and ends
  // there (converged, if it just got there), as korvaline-cli relax does on
  // Ctrl-C.
  m_relaxationStopAsked = stopAsked;
  while (m_relaxation->advance()) {
  }
  const RelaxResult result = m_relaxation->result();
  // The last step is shown while the label still counts steps.
  endRunning();
  m_relaxation.reset();
  m_passCountLabel->setText(QString::fromStdString(RelaxOutcomeLabel(result)));
  m_passCountLabel->setToolTip(QString::fromStdString(RelaxOutcomeSentence(result)));
  if (result.error) throw *result.error;
}

void MainWindow::dropRelaxation()
{
  m_relaxation.reset();
  clearRelaxOutcome();
  endRunning();
}

void MainWindow::clearRelaxOutcome()
{
  if (!m_passCountBeforeRelaxing) return;
  m_passCountLabel->setText(m_passCountBeforeRelaxing->first);
  m_passCountLabel->setToolTip(m_passCountBeforeRelaxing->second);
  m_passCountBeforeRelaxing.reset();
}

// ---- File > "Open Minima…" ----

void MainWindow::openMinima()
{
  const QString folder = Dialogs().folderName(this, QStringLiteral("Open Minima"));
  if (folder.isEmpty()) return;
  // Throws before anything has changed when the table is missing or bad.
  MinimaFolder minima = ReadMinimaFolder(SystemFileName(folder));
  if (!m_minimaWindow)
    m_minimaWindow = new MinimaWindow([this](const std::string& name) { openConfigurationFile(name); }, this);
  m_minimaWindow->showFolder(std::move(minima));
  m_minimaWindow->show();
  m_minimaWindow->raise();
  m_minimaWindow->activateWindow();
}

}  // namespace korvaline
