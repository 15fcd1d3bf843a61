#pragma once
// A main window started on a small configuration, with runs of passes driven
// through the event loop as the program drives them.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <stdexcept>
#include <string>
#include <vector>

#include "MainFormFixture.h"
#include "core/ConfigurationNumbers.h"
#include "files/ExtendedXyz.h"
#include "files/VarRecord.h"
#include "qt/view/ViewWindow.h"

namespace korvaline::test {

class ExtrasTest : public MainFormTest {
 protected:
  // The main window on `s` (the three gravons), shown, with the View opened
  // by F9.
  ViewWindow& openView(const State& s = Triple())
  {
    MainWindow& f = startWith(s);
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_F9);
    ViewWindow* v = f.viewWindow();
    if (!v) throw std::logic_error("F9 made no View");
    EXPECT_TRUE(QTest::qWaitForWindowExposed(v));
    QApplication::processEvents();
    return *v;
  }

  // The pass of every frame of the trajectory `path`, in order.
  static std::vector<std::int32_t> framePasses(const std::string& path)
  {
    std::vector<std::int32_t> passes;
    for (int k = 0, n = CountXyzFrames(path); k < n; ++k) {
      State s;
      s.usedSlotCount = 60;
      XyzFrameHeader header;
      ImportXyzFrameAndHeader(s, path, k, header);
      passes.push_back(header.pass);
    }
    return passes;
  }

  // Three gravons in slots 1, 2 and 5, at rest, close enough to move.
  static State Triple()
  {
    State s;
    s.usedSlotCount = 60;
    s.dt = 0.001L;
    SetStartUpLaw(s);
    s.Present[1] = s.Present[2] = s.Present[5] = 1;
    s.X[1] = 0;
    s.X[2] = 0.3L;
    s.Y[5] = 0.4L;
    s.Z[5] = -0.1L;
    return s;
  }

  // Starts the window with `s` as the last configuration.
  MainWindow& startWith(State s, const std::string& file = "triple.var")
  {
    config = temp.file(file);
    WriteVarFile(s, config);
    WriteText(startFile, config);
    return start();
  }

  // Runs passes until at least `passes` more are done, then stops; returns
  // the passes done (Stop may come a pass or two later than asked).
  int runPasses(int passes)
  {
    const int before = state.passCount;
    QPushButton* go = control<QPushButton>("Go");
    go->click();
    QElapsedTimer t;
    t.start();
    while (state.passCount < before + passes && state.running && t.elapsed() < 20000)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (state.running) go->click();
    return state.passCount - before;
  }

  std::string config;
};

}  // namespace korvaline::test
