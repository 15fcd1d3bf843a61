#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "MainFormFixture.h"
#include "app/Widgets.h"
#include "core/dynamics/Stepping.h"
#include "files/VarRecord.h"

namespace korvaline::test {
namespace {

// Two gravons in slots 1 and 3, 0.3 apart on the x axis, at rest.
void WritePair(State& s, const std::string& name, Extended secondX = 0.3L)
{
  s.BodyCount = 60;
  s.dt = 0.001L;
  s.A3 = 1; s.B3 = 0.3L; s.C3 = 0.671L; s.D3 = 1.2L;
  s.Present[1] = s.Present[3] = 1;
  s.X[1] = 0; s.X[3] = secondX;
  WriteVarFile(s, name);
}

class RunTest : public MainFormTest {
 protected:
  TMainForm& startWithPair(Extended secondX = 0.3L)
  {
    State saved;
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
  std::string config;
};

TEST_F(RunTest, GoRunsPassesOnTheEventLoopAndStopEndsAfterAWholePass)
{
  TMainForm& f = startWithPair();
  State reference = state;
  f.GoClick();
  EXPECT_FALSE(state.Stopped);
  EXPECT_EQ(f.Go->text(), "Stop");
  EXPECT_FALSE(f.Images->isEnabled());
  EXPECT_FALSE(f.Null00->isEnabled());
  EXPECT_EQ(f.ShapeRed->brushColor(), QColor(255, 0, 0));
  runUntil([&] { return state.StepCount >= 5; });
  f.GoClick();
  const int passes = state.StepCount;
  QApplication::processEvents();
  EXPECT_EQ(state.StepCount, passes) << "no pass after Stop";
  EXPECT_TRUE(state.Stopped);
  EXPECT_EQ(f.Go->text(), "Go");
  EXPECT_TRUE(f.Images->isEnabled());
  EXPECT_EQ(f.ShapeLime->brushColor(), QColor(0, 255, 0));

  std::int32_t counter = 0;
  for (int i = 0; i < passes; ++i) counter = RunPass(reference, PassSwitches{}, counter, StepKernel::Literal);
  for (int i = 1; i <= 60; ++i) {
    EXPECT_SAME_BITS(state.X[i], reference.X[i]);
    EXPECT_SAME_BITS(state.UX[i], reference.UX[i]);
  }
  EXPECT_EQ(f.LTime->text(), "0") << "the Time label counts only after a double click";
}

TEST_F(RunTest, VariantsAndModeAreReadAtEveryPass)
{
  TMainForm& f = startWithPair();
  State reference = state;
  f.Cool->setChecked(true);
  f.Warm->setChecked(true);
  f.Construction->setChecked(true);
  f.Taoscope->setChecked(true);
  f.LTimeDblClick();
  f.GoClick();
  runUntil([&] { return state.StepCount >= 2; });
  f.GoClick();
  const PassSwitches sw{true, true, true, true};
  std::int32_t counter = 0;
  for (int i = 0; i < state.StepCount; ++i) counter = RunPass(reference, sw, counter, StepKernel::Literal);
  EXPECT_SAME_BITS(state.X[1], reference.X[1]);
  EXPECT_SAME_BITS(state.UX[3], reference.UX[3]);
  EXPECT_EQ(f.LTime->text(), QString::number(state.StepCount));
}

TEST_F(RunTest, AFloatingPointErrorEndsTheRunInTheIdleState)
{
  TMainForm& f = startWithPair(0);  // both gravons at the origin
  f.GoClick();
  runUntil([&] { return !dialogs->errors.isEmpty(); });
  EXPECT_EQ(dialogs->errors, QStringList{"Floating point division by zero."});
  EXPECT_TRUE(state.Stopped);
  EXPECT_EQ(f.Go->text(), "Go");
  EXPECT_TRUE(f.Images->isEnabled());
  EXPECT_EQ(state.StepCount, 0);
}

TEST_F(RunTest, NullButtonZeroesVelocitiesAndSavesUnderTheChosenName)
{
  TMainForm& f = startWithPair();
  state.UX[1] = state.UXNew[1] = 5;
  state.UZ[40] = 7;  // absent slots too
  const std::string chosen = temp.file("zero.var");
  dialogs->fileAnswers = {QString::fromStdString(chosen)};
  handle([&] { f.Null00Click(); });
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_EQ(state.UX[1], 0);
  EXPECT_EQ(state.UXNew[1], 0);
  EXPECT_EQ(state.UZ[40], 0);
  EXPECT_EQ(f.Null00->text(), "Yes Null");
  EXPECT_EQ(f.FName->text(), QString::fromStdString(chosen));
  EXPECT_EQ(ReadText(startFile), chosen);
  State loaded;
  loaded.BodyCount = 60;
  ASSERT_EQ(ReadVarFile(loaded, chosen), 0);
  VarRecToState(loaded);
  EXPECT_EQ(loaded.UX[1], 0);
  EXPECT_EQ(loaded.X[3], state.X[3]);
}

TEST_F(RunTest, NullButtonCancelledWritesNothingAndDoesNothingInFigureView)
{
  TMainForm& f = startWithPair();
  state.UY[1] = 2;
  dialogs->fileAnswers = {QString()};
  handle([&] { f.Null00Click(); });
  EXPECT_EQ(state.UY[1], 0);
  EXPECT_EQ(f.FName->text(), QString::fromStdString(config));
  EXPECT_EQ(ReadText(startFile), config);

  handle([&] { f.Spiral1Click(); });
  state.UY[1] = 3;
  handle([&] { f.Null00Click(); });
  EXPECT_EQ(state.UY[1], 3);
  EXPECT_EQ(dialogs->fileDialogs.size(), 1);
}

TEST_F(RunTest, DtFieldFiltersKeysAndReadsTheLocalesSeparator)
{
  TMainForm& f = startWithPair();
  f.show();
  f.EditDT->setFocus();
  f.EditDT->clear();
  QTest::keyClicks(f.EditDT, "-0x,5a");
  EXPECT_EQ(f.EditDT->text(), "-0,5");

  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  handle([&] { f.EditDTExit(); });
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_EQ(state.dt, -0.5L);

  QLocale::setDefault(QLocale::c());
  handle([&] { f.EditDTExit(); });
  EXPECT_EQ(dialogs->errors, QStringList{"'-0,5' is not a valid floating point value."});
  EXPECT_EQ(state.dt, -0.5L) << "a bad text keeps the old dt";
  EXPECT_EQ(f.EditDT->text(), "-0,5");
}

TEST_F(RunTest, ParameterFieldsAreEditableAndReadBackOnLeaving)
{
  TMainForm& f = startWithPair();
  auto leave = [](QWidget* field, Qt::FocusReason reason) {
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(field, &out);
    QApplication::processEvents();
  };
  f.EditA3->setText("2.5");
  leave(f.EditA3, Qt::TabFocusReason);
  EXPECT_EQ(state.A3, 2.5L);
  f.EditB3->setText("abc");
  leave(f.EditB3, Qt::ActiveWindowFocusReason);  // another window took the focus: not left
  EXPECT_TRUE(dialogs->errors.isEmpty());
  leave(f.EditB3, Qt::MouseFocusReason);
  EXPECT_EQ(dialogs->errors, QStringList{"'abc' is not a valid floating point value."});
  EXPECT_EQ(state.B3, 0.3L);
}

TEST_F(RunTest, ClosingTheWindowEndsTheRun)
{
  TMainForm& f = startWithPair();
  f.GoClick();
  runUntil([&] { return state.StepCount >= 1; });
  f.close();
  const int passes = state.StepCount;
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(state.Stopped);
  EXPECT_EQ(state.StepCount, passes);
}

}  // namespace
}  // namespace korvaline::test
