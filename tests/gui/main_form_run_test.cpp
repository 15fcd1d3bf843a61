/*
 * Tests runs on the event loop: Go and Stop, pass switches read at each pass, a floating-point
 * error ending a run, the Null button zeroing velocities and saving, and the dt and parameter
 * fields validated on leaving. Every run is checked bit for bit against RunPass, applied with
 * StepKernel::Literal to a copy of the starting state, with the counter returned by each pass
 * passed into the next. RunTest writes a pair of gravons to pair.var, puts its name in the start
 * file and starts the window from it.
 */
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "MainFormFixture.h"
#include "core/ConfigurationNumbers.h"
#include "core/dynamics/Stepping.h"
#include "files/VarRecord.h"
#include "qt/shared/Widgets.h"

namespace korvaline::test {
namespace {

// Two gravons in slots 1 and 3, 0.3 apart on the x axis, at rest.
void WritePair(State& s, const std::string& name, Extended secondX = 0.3L)
{
  // A secondX of 0 puts both gravons on the origin, which the floating-point test uses to get a
  // division by zero.
  s.usedSlotCount = 60;
  s.dt = 0.001L;
  SetStartUpLaw(s);
  s.Present[1] = s.Present[3] = 1;
  s.X[1] = 0;
  s.X[3] = secondX;
  WriteVarFile(s, name);
}

class RunTest : public MainFormTest {
 protected:
  MainWindow& startWithPair(Extended secondX = 0.3L)
  {
    State saved;
    // The path is kept so tests can check that FName and the start file still name it afterwards.
    config = temp.file("pair.var");
    WritePair(saved, config, secondX);
    WriteText(startFile, config);
    return start();
  }
  // Lets the event loop run passes until `done` holds (or a generous limit).
  template <class Pred>
  void runUntil(Pred done)
  {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // A double click with the left button, as the mouse gives it.
  static void doubleClick(QWidget* w)
  {
    // Only the double-click event is sent, with no press or release, at a point just inside the
    // widget.
    const QPointF at(2, 2);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
  }
  std::string config;
};

TEST_F(RunTest, GoRunsPassesOnTheEventLoopAndStopEndsAfterAWholePass)
{
  startWithPair();
  State reference = state;
  QPushButton* go = control<QPushButton>("Go");
  go->click();
  EXPECT_TRUE(state.running);
  EXPECT_EQ(go->text(), "Stop");
  EXPECT_FALSE(control<QMenu>("Images")->isEnabled());
  EXPECT_FALSE(control<QToolButton>("Null00")->isEnabled());
  EXPECT_EQ(control<CircleShape>("ShapeRed")->brushColor(), QColor(255, 0, 0));
  runUntil([&] { return state.passCount >= 5; });
  go->click();
  // The count read right after the click is the final one. The extra event-loop turn below must
  // not add a pass.
  const int passes = state.passCount;
  QApplication::processEvents();
  EXPECT_EQ(state.passCount, passes) << "no pass after Stop";
  EXPECT_FALSE(state.running);
  EXPECT_EQ(go->text(), "Go");
  EXPECT_TRUE(control<QMenu>("Images")->isEnabled());
  EXPECT_EQ(control<CircleShape>("ShapeLime")->brushColor(), QColor(0, 255, 0));

  std::int32_t counter = 0;
  // Default PassSwitches match a run with no variant checked. Feeding back the returned counter
  // keeps the reference in step with the window's run.
  for (int i = 0; i < passes; ++i) counter = RunPass(reference, PassSwitches{}, counter, StepKernel::Literal);
  for (int i = 1; i <= 60; ++i) {
    EXPECT_SAME_BITS(state.X[i], reference.X[i]);
    EXPECT_SAME_BITS(state.UX[i], reference.UX[i]);
  }
  EXPECT_EQ(control<QLabel>("LTime")->text(), "0") << "the Time label counts only after a double click";
}

TEST_F(RunTest, VariantsAndModeAreReadAtEveryPass)
{
  startWithPair();
  State reference = state;
  for (const char* name : {"Cool", "Warm", "Construction"}) control<QCheckBox>(name)->setChecked(true);
  control<QRadioButton>("Taoscope")->setChecked(true);
  // The double click makes the label count passes, which is why it shows passCount below rather
  // than "0".
  doubleClick(control<QLabel>("LTime"));
  control<QPushButton>("Go")->click();
  runUntil([&] { return state.passCount >= 2; });
  control<QPushButton>("Go")->click();
  // All four switches are set, matching the three checked variants and Taoscope.
  const PassSwitches sw{true, true, true, true};
  std::int32_t counter = 0;
  for (int i = 0; i < state.passCount; ++i) counter = RunPass(reference, sw, counter, StepKernel::Literal);
  EXPECT_SAME_BITS(state.X[1], reference.X[1]);
  EXPECT_SAME_BITS(state.UX[3], reference.UX[3]);
  EXPECT_EQ(control<QLabel>("LTime")->text(), QString::number(state.passCount));
}

TEST_F(RunTest, AFloatingPointErrorEndsTheRunInTheIdleState)
{
  startWithPair(0);  // both gravons at the origin
  control<QPushButton>("Go")->click();
  runUntil([&] { return !dialogs->errors.isEmpty(); });
  EXPECT_EQ(dialogs->errors, QStringList{"Floating point division by zero."});
  EXPECT_FALSE(state.running);
  EXPECT_EQ(control<QPushButton>("Go")->text(), "Go");
  EXPECT_TRUE(control<QMenu>("Images")->isEnabled());
  // The failing pass is not counted, so passCount stays 0 and the error box appears only once.
  EXPECT_EQ(state.passCount, 0);
  QApplication::processEvents();
  EXPECT_EQ(dialogs->errors.size(), 1) << "the run ended: no second pass, no second box";
}

TEST_F(RunTest, NullButtonZeroesVelocitiesAndSavesUnderTheChosenName)
{
  startWithPair();
  state.UX[1] = state.UXNew[1] = 5;
  state.UZ[40] = 7;  // absent slots too
  const std::string chosen = temp.file("zero.var");
  dialogs->fileAnswers = {QString::fromStdString(chosen)};
  QToolButton* zero = control<QToolButton>("Null00");
  zero->click();
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_EQ(state.UX[1], 0);
  EXPECT_EQ(state.UXNew[1], 0);
  EXPECT_EQ(state.UZ[40], 0);
  // After use the button's text changes to "Yes Null".
  EXPECT_EQ(zero->text(), "Yes Null");
  EXPECT_EQ(control<QLineEdit>("FName")->text(), QString::fromStdString(chosen));
  EXPECT_EQ(ReadText(startFile), chosen);
  State loaded;
  // ReadVarFile returns 0 when it succeeds. VarRecToState then unpacks the record so the saved
  // velocities and positions can be compared.
  loaded.usedSlotCount = 60;
  ASSERT_EQ(ReadVarFile(loaded, chosen), 0);
  VarRecToState(loaded);
  EXPECT_EQ(loaded.UX[1], 0);
  EXPECT_EQ(loaded.X[3], state.X[3]);
}

TEST_F(RunTest, NullButtonCancelledWritesNothingAndDoesNothingInFigureView)
{
  startWithPair();
  state.UY[1] = 2;
  // An empty answer cancels the file dialog. The velocities are still zeroed, but no file is
  // written and the names stay unchanged.
  dialogs->fileAnswers = {QString()};
  control<QToolButton>("Null00")->click();
  EXPECT_EQ(state.UY[1], 0);
  EXPECT_EQ(control<QLineEdit>("FName")->text(), QString::fromStdString(config));
  EXPECT_EQ(ReadText(startFile), config);

  trigger("Spiral1");
  state.UY[1] = 3;
  // In figure view Null does nothing: UY stays 3 and no second file dialog opens.
  control<QToolButton>("Null00")->click();
  EXPECT_EQ(state.UY[1], 3);
  EXPECT_EQ(dialogs->fileDialogs.size(), 1);
}

TEST_F(RunTest, DtFieldFiltersKeysAndReadsTheLocalesSeparator)
{
  MainWindow& f = startWithPair();
  f.show();
  QLineEdit* dt = control<QLineEdit>("EditDT");
  dt->setFocus();
  dt->clear();
  // The key filter drops 'x' and 'a' but accepts the comma whatever the locale. The locale matters
  // only when the text is read on leaving.
  QTest::keyClicks(dt, "-0x,5a");
  EXPECT_EQ(dt->text(), "-0,5");

  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // With the German locale the comma is the decimal separator, so "-0,5" is read as -0.5.
  leave(dt);
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_EQ(state.dt, -0.5L);

  QLocale::setDefault(QLocale::c());
  leave(dt);
  // The C locale rejects the comma. dt keeps -0.5 and the text is left as typed.
  EXPECT_EQ(dialogs->errors, QStringList{"'-0,5' is not a valid floating point value."});
  EXPECT_EQ(state.dt, -0.5L) << "a bad text keeps the old dt";
  EXPECT_EQ(dt->text(), "-0,5");
}

TEST_F(RunTest, ParameterFieldsAreEditableAndReadBackOnLeaving)
{
  startWithPair();
  QLineEdit* a = control<QLineEdit>("EditA3");
  QLineEdit* b = control<QLineEdit>("EditB3");
  a->setText("2.5");
  // Leaving by Tab counts as leaving, so 2.5 is read into A3.
  leave(a, Qt::TabFocusReason);
  EXPECT_EQ(state.A3, 2.5L);
  b->setText("abc");
  leave(b, Qt::ActiveWindowFocusReason);  // another window took the focus: not left
  EXPECT_TRUE(dialogs->errors.isEmpty());
  leave(b, Qt::MouseFocusReason);
  EXPECT_EQ(dialogs->errors, QStringList{"'abc' is not a valid floating point value."});
  // After the rejected text, B3 keeps the 0.3 that the pair file's start-up law gave it.
  EXPECT_EQ(state.B3, 0.3L);
}

TEST_F(RunTest, ClosingTheWindowEndsTheRun)
{
  MainWindow& f = startWithPair();
  control<QPushButton>("Go")->click();
  runUntil([&] { return state.passCount >= 1; });
  // The run's passes are a change: the question that comes once the run has
  // stopped is answered "Discard".
  dialogs->execResults = {QMessageBox::Discard};
  f.close();
  const int passes = state.passCount;
  // Two turns of the event loop give any queued pass a chance to run. passCount must still equal
  // the count taken at closing.
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_FALSE(state.running);
  EXPECT_EQ(state.passCount, passes);
}

}  // namespace
}  // namespace korvaline::test
