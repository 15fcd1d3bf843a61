// The one error path: an error thrown by a handler is caught where the
// handler starts, reported once in the error box, and the program goes on; a
// paint's error is reported after the paint; cleanup runs before the report.

#include "qt/shared/Guarded.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <stdexcept>

#include "ScriptedDialogs.h"
#include "core/Errors.h"
#include "qt/main/PictureWidget.h"
#include "qt/shared/ScopeGuard.h"

namespace korvaline::test {
namespace {

class GuardedTest : public ::testing::Test {
 protected:
  void SetUp() override { QApplication::processEvents(); }
  ScopedScriptedDialogs dialogs;
};

TEST_F(GuardedTest, AConnectionsErrorIsReportedOnceAndTheProgramGoesOn)
{
  QPushButton button;
  int laterSlots = 0, clicks = 0;
  connectGuarded(&button, &QPushButton::clicked, &button, [&] {
    ++clicks;
    if (clicks == 1) throw ConvertError::NotFloat("1,5");
  });
  // Connected after the failing one: runs only when that one returned.
  QObject::connect(&button, &QPushButton::clicked, [&] { ++laterSlots; });

  button.click();  // would throw into the test without the guard
  EXPECT_EQ(dialogs->errors, QStringList{"'1,5' is not a valid floating point value."});
  EXPECT_EQ(laterSlots, 1);

  button.click();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(laterSlots, 2);
  QApplication::processEvents();
  EXPECT_EQ(dialogs->errors.size(), 1) << "reported once, not again later";
}

TEST_F(GuardedTest, HandlersGetTheSignalsArgumentsAndAnyErrorIsReported)
{
  QSlider slider;
  slider.setRange(0, 10);
  std::vector<int> seen;
  connectGuarded(&slider, &QSlider::valueChanged, &slider, [&](int value) {
    seen.push_back(value);
    if (value == 3) throw std::runtime_error("three is not allowed");
    if (value == 4) throw 4;  // not an exception of the program's kinds
  });
  for (int v : {2, 3, 4, 5}) slider.setValue(v);
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(dialogs->errors, (QStringList{"three is not allowed.", "Unknown error."}));
}

TEST_F(GuardedTest, MemberFunctionsAndCallbacksAreGuardedAlike)
{
  struct Counter : QObject {
    int calls = 0;
    void fail()
    {
      ++calls;
      throw InOutError(2);
    }
  } counter;
  QPushButton button;
  connectGuarded(&button, &QPushButton::clicked, &counter, &Counter::fail);
  button.click();
  EXPECT_EQ(counter.calls, 1);

  std::function<void(int)> callback = guardedHandler([](int code) { throw InOutError(code); });
  callback(100);
  EXPECT_EQ(dialogs->errors, (QStringList{"File not found.", "Read beyond end of file."}));
}

TEST_F(GuardedTest, APaintErrorIsReportedOnceAfterThePaint)
{
  // Three failing paints before the event loop runs again: no box inside any
  // of them, one report afterwards.
  for (int i = 0; i < 3; ++i) {
    guardedPaint([] { throw ConvertError::NotFloat("x"); });
    EXPECT_TRUE(dialogs->errors.isEmpty()) << "no box inside the paint";
  }
  QApplication::processEvents();
  EXPECT_EQ(dialogs->errors, QStringList{"'x' is not a valid floating point value."});

  // Once reported, the next failing paint is reported again.
  guardedPaint([] { throw ConvertError::NotFloat("y"); });
  QApplication::processEvents();
  EXPECT_EQ(dialogs->errors.size(), 2);
}

TEST_F(GuardedTest, ThePicturesRedrawFailingInsideItsPaintIsReportedAfterIt)
{
  PictureWidget picture;
  int redraws = 0;
  picture.onPaintNeeded = guardedPaintHandler([&] {
    ++redraws;
    throw ConvertError::NotFloat("x");
  });
  picture.resize(20, 20);
  picture.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picture));
  QApplication::processEvents();
  dialogs->errors.clear();
  for (int i = 0; i < 3; ++i) {
    picture.repaint();
    EXPECT_TRUE(dialogs->errors.isEmpty()) << "no box inside the paint";
  }
  EXPECT_GE(redraws, 3);
  QApplication::processEvents();
  EXPECT_EQ(dialogs->errors, QStringList{"'x' is not a valid floating point value."});
}

class ThrowingPaint : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { throw ConvertError::NotFloat("x"); }
};

// The application's last resort, for an error that escaped every guard.
TEST_F(GuardedTest, AnUnguardedPaintErrorIsStillReportedOnceAfterThePaint)
{
  ThrowingPaint w;
  w.resize(20, 20);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QApplication::processEvents();
  dialogs->errors.clear();
  for (int i = 0; i < 3; ++i) {
    w.repaint();
    EXPECT_TRUE(dialogs->errors.isEmpty()) << "no box inside the paint";
  }
  QApplication::processEvents();
  EXPECT_EQ(dialogs->errors, QStringList{"'x' is not a valid floating point value."});
}

TEST(ScopeGuard, RunsOnExitAlwaysAndOnFailureOnlyWhenAnExceptionLeavesTheScope)
{
  struct Case {
    bool fails;
    int exitRuns, failureRuns;
  };
  for (const Case& c : {Case{false, 1, 0}, Case{true, 1, 1}}) {
    int exitRuns = 0, failureRuns = 0;
    try {
      const auto always = onExit([&] { ++exitRuns; });
      const auto onError = onFailure([&] { ++failureRuns; });
      if (c.fails) throw InOutError(2);
    } catch (const InOutError&) {
    }
    EXPECT_EQ(exitRuns, c.exitRuns) << c.fails;
    EXPECT_EQ(failureRuns, c.failureRuns) << c.fails;
  }

  // A guard made while another exception is already on its way (cleanup
  // during unwinding) still tells its own scope's failure from that one.
  int failureRuns = 0;
  try {
    const auto outer = onExit([&] { const auto inner = onFailure([&] { ++failureRuns; }); });
    throw InOutError(2);
  } catch (const InOutError&) {
  }
  EXPECT_EQ(failureRuns, 0);
}

}  // namespace
}  // namespace korvaline::test
