// The run: Go/Stop, the passes (or a relaxation's steps) scheduled on the
// event loop, and the run controls (the "0" button, the pass count label).

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include "core/dynamics/Stepping.h"
#include "qt/main/MainWindow.h"
#include "qt/main/TrajectoryRecording.h"
#include "qt/shared/ScopeGuard.h"
#include "qt/shared/Widgets.h"
#include "qt/view/ViewWindow.h"
#include "session/ConfigurationCommands.h"

namespace korvaline {

namespace {
// Maroon while enabled; a disabled "0" keeps the style's grey, so that it
// looks disabled.
void SetZeroButtonTextColor(QWidget* button)
{
  QPalette p = button->palette();
  for (const auto group : {QPalette::Active, QPalette::Inactive})
    p.setColor(group, QPalette::ButtonText, QColor(128, 0, 0));
  button->setPalette(p);
}
}  // namespace

void MainWindow::toggleRun()
{
  if (!m_state.running) {
    clearRelaxOutcome();
    beginStep({});  // named by its passes when it ends
    enterRunningLook();
    m_state.running = true;
    showEditActions();
    m_passCounter = m_state.passCount;
    m_shownClock.invalidate();
    m_runTimer.start();
  } else if (m_relaxation) {
    finishRelaxation(true);
  } else {
    // The pass in progress, if any, has finished: passes are whole events.
    endRunning();
  }
}

void MainWindow::endRunning()
{
  enterIdleLook();
  m_state.running = false;
  m_runTimer.stop();
  endStep();
  showLastPass();
}

void MainWindow::runPasses()
{
  // A few milliseconds of whole passes per event: the event loop's own cost
  // stays out of the run, and menus, Stop and Esc still answer at once.
  constexpr qint64 SliceNs = 3'000'000;
  QElapsedTimer slice;
  slice.start();
  do {
    if (!m_state.running) {
      m_runTimer.stop();
      return;
    }
    if (m_relaxation)
      relaxOneStep();
    else
      runOnePass();
  } while (slice.nsecsElapsed() < SliceNs);
}

void MainWindow::runOnePass()
{
  const PassSwitches switches{m_constructionCheck->isChecked(), m_coolCheck->isChecked(),
                              m_warmCheck->isChecked(), m_taoscopeButton->isChecked()};
  {
    // A floating-point error ends the run: back to idle, the last completed
    // pass shown, then the error box.
    const auto endRun = onFailure([this] { endRunning(); });
    m_passCounter = RunPass(m_state, switches, m_passCounter);
  }
  m_passUnshown = true;
  // The screen shows a few dozen pictures a second; drawing and listing every
  // pass would cost the run more than the passes themselves. The latest pass
  // is shown at the screen's rate, and whatever pass ends the run.
  if (!m_shownClock.isValid() || m_shownClock.elapsed() >= m_frameInterval)
    showPass(m_showListingCheck->isChecked());
  afterPass();
}

void MainWindow::showPass(bool withListing)
{
  m_shownClock.start();
  m_passUnshown = false;
  // A relaxation leaves the pass count alone; the label counts its steps.
  if (m_relaxation)
    m_passCountLabel->setText(QString::number(m_relaxation->result().steps));
  else if (m_showPassCount)
    m_passCountLabel->setText(QString::number(m_state.passCount));
  drawSceneNow();
  if (withListing) FillListing();
  if (m_viewWindow) m_viewWindow->followRun();
  if (m_recording && m_recording->isRecording()) m_recording->showSign();
}

void MainWindow::showLastPass()
{
  if (m_passUnshown) showPass(m_showListingCheck->isChecked());
  // As after every paint of the configuration, the listing shows the state,
  // whether it followed the run or not.
  if (!m_state.FigureView) FillListing();
  // The View always shows the state a run ends with.
  if (m_viewWindow) m_viewWindow->showState(false);
  if (m_recording && m_recording->isRecording()) m_recording->showSign();
}

void MainWindow::enterRunningLook()
{
  m_goButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  m_goButton->setText(QStringLiteral("Stop"));
  m_goKeyAction->setEnabled(false);
  m_stopKeyAction->setEnabled(true);
  m_runLamp->setBrushColor(QColor(255, 0, 0));
  m_idleLamp->setBrushColor(QColor(0, 128, 0));
  m_showImagesMenu->setEnabled(false);
  m_taonsAction->setEnabled(false);
  m_spiralAction->setEnabled(false);
  m_relaxAction->setEnabled(false);
  m_zeroVelocitiesButton->setEnabled(false);
  m_zeroVelocitiesButton->setText(QStringLiteral("0"));
  SetZeroButtonTextColor(m_zeroVelocitiesButton);
}

void MainWindow::enterIdleLook()
{
  m_goButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  m_goButton->setText(QStringLiteral("Go"));
  m_goKeyAction->setEnabled(true);
  m_stopKeyAction->setEnabled(false);
  m_runLamp->setBrushColor(QColor(128, 0, 0));
  m_idleLamp->setBrushColor(QColor(0, 255, 0));
  m_showImagesMenu->setEnabled(true);
  m_taonsAction->setEnabled(true);
  m_spiralAction->setEnabled(true);
  m_relaxAction->setEnabled(true);
  m_zeroVelocitiesButton->setEnabled(true);
}

void MainWindow::zeroVelocities()
{
  Shown shown;
  {
    beginStep("Zero Velocities");
    // Recorded before the offer to save, which saves the step's result.
    const auto stepEnds = onExit([this] { endStep(); });
    if (!ZeroVelocitiesCommand(m_state, shown)) return;
  }
  m_zeroVelocitiesButton->setText(QStringLiteral("Yes Null"));
  SetZeroButtonTextColor(m_zeroVelocitiesButton);
  showChanges(shown);
  saveUnderChosenName();
}

void MainWindow::togglePassCountDisplay()
{
  m_showPassCount = !m_showPassCount;
}

}  // namespace korvaline
