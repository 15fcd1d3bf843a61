// The run: Go/Stop, the passes scheduled on the event loop, and the run
// controls (the "0" button, the Time label).

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include "app/DialogProvider.h"
#include "app/MainForm.h"
#include "app/Widgets.h"
#include "core/dynamics/Stepping.h"
#include "files/StartFile.h"
#include "files/VarRecord.h"

namespace korvaline {

// Toggles the run, with m_state.Stopped alone deciding the direction: a stopped state starts a
// run, and a running one is stopped.
void TMainForm::GoClick()
{
  if (m_state.Stopped) {
    enterRunningLook();
    m_state.Stopped = false;
    // The pass counter is seeded from the state's StepCount, so the counter handed to RunPass
    // carries on from where the state stands.
    m_passCounter = m_state.StepCount;
    m_runTimer.start();
  } else {
    // The idle look is restored before the flag is cleared, and then the timer stops, so no
    // further pass is scheduled.
    enterIdleLook();
    m_state.Stopped = true;
    // The pass in progress, if any, has finished: passes are whole events.
    m_runTimer.stop();
  }
}

void TMainForm::runOnePass()
{
  // A pass that fires after the state was marked stopped does no work: it only stops the timer.
  if (m_state.Stopped) {
    m_runTimer.stop();
    return;
  }
  // The four check boxes are read afresh on every pass, so ticking one during a run takes effect
  // from the next pass.
  const PassSwitches switches{Construction->isChecked(), Cool->isChecked(), Warm->isChecked(),
                              Taoscope->isChecked()};
  try {
    // RunPass returns the counter for the next pass, which is kept in m_passCounter between
    // passes.
    m_passCounter = RunPass(m_state, switches, m_passCounter);
  } catch (...) {
    // A floating-point error ends the run: back to idle, then the error box.
    m_runTimer.stop();
    m_state.Stopped = true;
    enterIdleLook();
    // The form is already idle and stopped when the exception is rethrown, so whoever shows the
    // error box sees a finished run.
    throw;
  }
  // ShowTime is flipped by double-clicking the Time label, and the label is refreshed only while
  // it is on.
  if (m_state.ShowTime) LTime->setText(QString::number(m_state.StepCount));
  DrawSceneNow();
  // The listing is refilled after the scene is drawn, and only while Show Listing is ticked.
  if (ShowList->isChecked()) FillListing();
  afterPass();
}

// Gives the run look. Go becomes Stop, Enter is disabled and Esc enabled, the red lamp lights and
// the lime one dims, and the image menu and the "0" button are disabled.
void TMainForm::enterRunningLook()
{
  Go->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  Go->setText(QStringLiteral("Stop"));
  GoDefault->setEnabled(false);
  GoCancel->setEnabled(true);
  ShapeRed->setBrushColor(QColor(255, 0, 0));
  ShapeLime->setBrushColor(QColor(0, 128, 0));
  Images->setEnabled(false);
  Daons1->setEnabled(false);
  Spiral1->setEnabled(false);
  Null00->setEnabled(false);
  // Clears the "Yes Null" caption left by Null00Click, so each run starts with the button reading
  // "0" again.
  Null00->setText(QStringLiteral("0"));
  QPalette p = Null00->palette();
  p.setColor(QPalette::ButtonText, QColor(128, 0, 0));
  Null00->setPalette(p);
}

// Mirrors enterRunningLook, except that the "0" button's caption and text colour are left as they
// are.
void TMainForm::enterIdleLook()
{
  Go->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  Go->setText(QStringLiteral("Go"));
  GoDefault->setEnabled(true);
  GoCancel->setEnabled(false);
  ShapeRed->setBrushColor(QColor(128, 0, 0));
  ShapeLime->setBrushColor(QColor(0, 255, 0));
  Images->setEnabled(true);
  Daons1->setEnabled(true);
  Spiral1->setEnabled(true);
  Null00->setEnabled(true);
}

void TMainForm::Null00Click()
{
  // Zeroing is refused while a run is going and in figure view.
  if (m_state.FigureView || !m_state.Stopped) return;
  ZeroVelocities(m_state);
  Null00->setText(QStringLiteral("Yes Null"));
  QPalette p = Null00->palette();
  p.setColor(QPalette::ButtonText, QColor(128, 0, 0));
  Null00->setPalette(p);
  FillListing();
  // Zeroing the velocities is followed by a save under the chosen name.
  saveUnderChosenName();
}

// The flip is read by runOnePass, so it shows from the next pass onwards.
void TMainForm::LTimeDblClick() { m_state.ShowTime = !m_state.ShowTime; }

}  // namespace korvaline
