// A trajectory named on the command line plays in the 3-D View at once, as
// the help says; frames are counted from 0 there, an export of frames names
// each picture by its frame's index as `korvaline-cli render --frames` does
// and counts the pictures written ("frame k of n"); the first and last frame
// are a click away, and rocking plays back and forth.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "MainFormFixture.h"
#include "core/ConfigurationNumbers.h"
#include "files/ExtendedXyz.h"
#include "qt/view/ViewWindow.h"

namespace korvaline::test {
namespace {

class TrajectoryPlaybackTest : public MainFormTest {
 protected:
  // A trajectory of `frames` frames, one gravon moving along x.
  std::string writeTrajectory(int frames)
  {
    // Builds the file as one string of frames. Slot 1 moves 0.1 per frame along x (frame 3 puts it
    // at x = 0.3) while slot 2 stays at x = 1. Each frame gets its own index k through
    // XyzFrameInfo, and the label shows that as the frame's pass.
    std::string text;
    State s;
    s.usedSlotCount = 60;
    s.Present[1] = s.Present[2] = 1;
    s.X[2] = 1;
    for (int k = 0; k < frames; ++k) {
      s.X[1] = k / 10.0L;
      text += XyzFrame(s, XyzFrameInfo{k, 0.001L, false});
    }
    // The name is fixed, so each call writes over the trajectory an earlier call wrote.
    const std::string path = temp.file("t.xyz");
    WriteText(path, text);
    return path;
  }
};

// Six frames give indices 0 to 5. Opened by startUpOpening, play starts at once, and without Loop
// it runs to frame 5 and stops. Each label pairs the frame with the pass that writeTrajectory
// stored for it, so both read 5 at the end.
TEST_F(TrajectoryPlaybackTest, ATrajectoryNamedAtTheStartPlaysToItsLastFrame)
{
  const std::string path = writeTrajectory(6);
  form = std::make_unique<MainWindow>(state);
  form->startUpOpening(path);
  QApplication::processEvents();
  ViewWindow* v = form->viewWindow();
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->hasTrajectory());
  EXPECT_TRUE(v->playback().playing()) << "it plays without a click";
  EXPECT_EQ(Control<QLabel>(*v, "FrameLabel")->text(), QString::fromUtf8("Frame 0 of 0\u20135, pass 0"));
  // Waits up to 10 s for play to end; qWaitFor gives false on timeout, which fails the check
  // instead of hanging.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !v->playback().playing(); }, 10000));
  EXPECT_EQ(v->playback().frame(), 5) << "without Loop it stops at the last frame";
  EXPECT_EQ(Control<QLabel>(*v, "FrameLabel")->text(), QString::fromUtf8("Frame 5 of 0\u20135, pass 5"));
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

// The same kind of file opened through the window's own call loads paused.
TEST_F(TrajectoryPlaybackTest, OpenedFromTheMenusItWaitsForPlay)
{
  const std::string path = writeTrajectory(3);
  start();
  ASSERT_TRUE(form->openTrajectoryInView(QString::fromStdString(path)));
  EXPECT_FALSE(form->viewWindow()->playback().playing());
}

TEST_F(TrajectoryPlaybackTest, FirstAndLastFrameAndRockingBackAndForth)
{
  // Four frames, so the last index is 3 and the label's range reads 0–3.
  const std::string path = writeTrajectory(4);
  start();
  ASSERT_TRUE(form->openTrajectoryInView(QString::fromStdString(path)));
  ViewWindow& v = *form->viewWindow();
  auto* label = Control<QLabel>(v, "FrameLabel");
  Control<QToolButton>(v, "LastFrame")->click();
  EXPECT_EQ(label->text(), QString::fromUtf8("Frame 3 of 0\u20133, pass 3"));
  Control<QToolButton>(v, "FirstFrame")->click();
  EXPECT_EQ(label->text(), QString::fromUtf8("Frame 0 of 0\u20133, pass 0"));

  // A faster speed with Rock checked, so the whole back-and-forth fits well inside the waits
  // below.
  Control<QSpinBox>(v, "PlaySpeed")->setValue(120);
  Control<QCheckBox>(v, "Rock")->setChecked(true);
  Control<QToolButton>(v, "PlayPause")->click();
  ASSERT_TRUE(v.playback().playing());
  // Frames 3, then 0, then 2 in turn prove the direction turns at both ends: forward to the last,
  // back to the first, forward again.
  EXPECT_TRUE(QTest::qWaitFor([&] { return v.playback().frame() == 3; }, 10000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return v.playback().frame() == 0; }, 10000)) << "back again";
  EXPECT_TRUE(QTest::qWaitFor([&] { return v.playback().frame() == 2; }, 10000)) << "and on once more";
  EXPECT_TRUE(v.playback().playing());
  // A jump to the last frame while rocking ends play and shows frame 3.
  Control<QToolButton>(v, "LastFrame")->click();
  EXPECT_FALSE(v.playback().playing()) << "a jump stops play";
  EXPECT_EQ(label->text(), QString::fromUtf8("Frame 3 of 0\u20133, pass 3"));
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(TrajectoryPlaybackTest, TheExportNamesPicturesByFrameAndCountsThemInItsProgress)
{
  const std::string path = writeTrajectory(5);
  start();
  ASSERT_TRUE(form->openTrajectoryInView(QString::fromStdString(path)));
  ViewWindow& v = *form->viewWindow();
  std::filesystem::create_directory(temp.file("movie"));
  // With every second frame out of five, the export writes three pictures, for frames 0, 2 and 4.
  v.findChild<QSpinBox*>("ExportEvery")->setValue(2);  // frames 0, 2 and 4
  dialogs->execResults = {QDialog::Accepted};
  dialogs->fileAnswers = {QString::fromStdString(temp.file("movie/shot.png"))};
  Control<QAction>(v, "ExportFrames")->trigger();
  ASSERT_TRUE(v.exporting());
  auto* progress = v.findChild<QProgressDialog*>("ExportProgress");
  ASSERT_NE(progress, nullptr);
  auto* bar = progress->findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  QStringList seen;
  // Polls the export between event batches. Each time it keeps the bar's text and checks that
  // exactly the pictures counted so far exist on disk.
  while (v.exporting()) {
    seen << bar->text();
    const int written = bar->value();
    // Picture k is frame 2k, named with six digits. With bar value 2, shot-000000 and shot-000002
    // exist and shot-000004 does not yet. The built names hold only for single-digit frame
    // indices.
    for (int k = 0; k < 3; ++k) {
      const std::string name = temp.file("movie/shot-00000" + std::to_string(2 * k) + ".png");
      EXPECT_EQ(std::filesystem::exists(name), k < written) << name << " at " << bar->text().toStdString();
    }
    QApplication::processEvents();
  }
  // Polling sees each text many times; with repeats removed the list shows the counts in order.
  seen.removeDuplicates();
  EXPECT_EQ(seen, (QStringList{"frame 0 of 3", "frame 1 of 3", "frame 2 of 3"}));
  EXPECT_TRUE(std::filesystem::exists(temp.file("movie/shot-000004.png"))) << "named by frame index";
  // Frame 1 was skipped by the step of 2, so no picture bears its index.
  EXPECT_FALSE(std::filesystem::exists(temp.file("movie/shot-000001.png")));
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

}  // namespace
}  // namespace korvaline::test
