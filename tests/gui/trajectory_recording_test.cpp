// File > "Record Trajectory…" asks which passes to record (every k-th) and
// says in the window's title, while it records, how many frames the file
// holds.

#include <QAction>
#include <filesystem>

#include "ExtrasFixture.h"
#include "files/ExtendedXyz.h"
#include "qt/main/TrajectoryRecording.h"

namespace korvaline::test {
namespace {

class TrajectoryRecordingTest : public ExtrasTest {};

// With k = 3, frames hold the passes 0, 3, 6, 9, …. If runPasses reports 10 passes, the file holds
// 0, 3, 6, 9, and the title says 4 frames.
TEST_F(TrajectoryRecordingTest, EveryKthPassIsRecordedAndTheTitleCountsTheFrames)
{
  MainWindow& f = startWith(Triple());
  const QString title = f.windowTitle();
  const std::string path = temp.file("run.xyz");
  dialogs->fileAnswers = {QString::fromStdString(path)};
  dialogs->numberAnswers = {3};
  trigger("RecordTrajectory1");
  EXPECT_EQ(dialogs->numberQuestions, QStringList{"Record Trajectory: Every k-th pass, k: (1)"});
  ASSERT_TRUE(f.trajectoryRecording()->isRecording());
  // Frame 0 is written as recording starts, so the title already counts one frame, in the
  // singular.
  EXPECT_EQ(f.windowTitle(), title + QString::fromUtf8(" \u2014 recording 1 frame"));

  const int passes = runPasses(10);
  std::vector<std::int32_t> expected;
  // Multiples of 3 up to the last pass, starting with the frame written at the switch.
  for (int pass = 0; pass <= passes; pass += 3) expected.push_back(pass);
  EXPECT_EQ(framePasses(path), expected);
  EXPECT_EQ(f.trajectoryRecording()->framesWritten(), static_cast<int>(expected.size()));
  EXPECT_EQ(f.windowTitle(), title + QString::fromUtf8(" \u2014 recording %1 frames").arg(expected.size()));

  // A second trigger ends recording; the title loses its suffix and the item unchecks.
  trigger("RecordTrajectory1");  // off
  EXPECT_FALSE(action("RecordTrajectory1")->isChecked());
  EXPECT_EQ(f.windowTitle(), title) << "the sign goes with the recording";
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

// Recording starts at a pass that is not a multiple of k, so no frame is written at the switch.
TEST_F(TrajectoryRecordingTest, AStartBetweenTheRecordedPassesWaitsForTheNext)
{
  MainWindow& f = startWith(Triple());
  const QString title = f.windowTitle();
  runPasses(2);
  // The pass count after runPasses(2). It is used both as the start and to choose k.
  const int start = state.passCount;
  // Stop may come a pass or two late: k is one that the start is no multiple of.
  int k = 3;
  while (start % k == 0) ++k;
  const std::string path = temp.file("run.xyz");
  dialogs->fileAnswers = {QString::fromStdString(path)};
  dialogs->numberAnswers = {k};
  trigger("RecordTrajectory1");
  // Nothing written yet: the count is zero, with the plural word.
  EXPECT_EQ(f.windowTitle(), title + QString::fromUtf8(" \u2014 recording 0 frames"));
  runPasses(9);
  std::vector<std::int32_t> expected;
  // The expected frames are the multiples of k from the start to the current pass. With start 3
  // and k 4, after pass 12 they are 4, 8 and 12.
  for (int pass = start; pass <= state.passCount; ++pass)
    if (pass % k == 0) expected.push_back(pass);
  EXPECT_EQ(framePasses(path), expected) << "the passes a run of --every " << k << " records";
  // The title is checked against the recorder's own count, and the next check ties that count to
  // the frames in the file.
  EXPECT_EQ(
      f.windowTitle(),
      title + QString::fromUtf8(" \u2014 recording %1 frames").arg(f.trajectoryRecording()->framesWritten()));
  EXPECT_EQ(f.trajectoryRecording()->framesWritten(), static_cast<int>(expected.size()));
  trigger("RecordTrajectory1");
  EXPECT_EQ(f.windowTitle(), title);
}

// Cancelling the number question, with std::nullopt as the answer, ends the command. No file is
// created even though a path was chosen first.
TEST_F(TrajectoryRecordingTest, CancellingTheQuestionRecordsNothing)
{
  MainWindow& f = startWith(Triple());
  const QString title = f.windowTitle();
  const std::string path = temp.file("run.xyz");
  dialogs->fileAnswers = {QString::fromStdString(path)};
  dialogs->numberAnswers = {std::nullopt};
  trigger("RecordTrajectory1");
  EXPECT_FALSE(action("RecordTrajectory1")->isChecked());
  EXPECT_FALSE(f.trajectoryRecording()->isRecording());
  EXPECT_FALSE(std::filesystem::exists(path)) << "no file is made";
  EXPECT_EQ(f.windowTitle(), title);
}

}  // namespace
}  // namespace korvaline::test
