/*
 * Tests recording a running window's configuration to an Extended XYZ trajectory and importing one
 * frame of such a file back. Each test starts the window with Triple() and answers its file and
 * number dialogs from queues, taken in order. Checks compare slots bit for bit with
 * ExpectSameSlots and read the passes recorded in the file with framePasses. Import must replace
 * the shown configuration and the panel's dt and parameters. It must leave the file name, start
 * file and recent list alone, and it must change nothing when the file is bad or missing.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <filesystem>

#include "ExtrasFixture.h"
#include "files/ExtendedXyz.h"
#include "files/RecentFilesList.h"
#include "qt/main/TrajectoryRecording.h"
#include "qt/shared/Widgets.h"

namespace korvaline::test {
namespace {

class TrajectoryTest : public ExtrasTest {
 protected:
};

// The slots and their values, bit for bit.
void ExpectSameSlots(const State& a, const State& b)
{
  // Slots are numbered from 1 through MaxSlots, so both bounds are included.
  for (int i = 1; i <= MaxSlots; ++i) {
    EXPECT_EQ(a.Present[i], b.Present[i]) << "slot " << i;
    // Pointers to the six position and velocity arrays, so one loop compares each slot's values
    // bit for bit.
    for (auto member : {&State::X, &State::Y, &State::Z, &State::UX, &State::UY, &State::UZ})
      EXPECT_SAME_BITS((a.*member)[i], (b.*member)[i]) << "slot " << i;
  }
}

TEST_F(TrajectoryTest, RecordsFrameZeroAndOneFramePerPassUntilSwitchedOff)
{
  MainWindow& f = startWith(Triple());
  QAction* record = action("RecordTrajectory1");
  const std::string path = temp.file("run.xyz");
  dialogs->fileAnswers = {QString::fromStdString(path)};
  dialogs->numberAnswers = {1};
  record->trigger();
  EXPECT_EQ(dialogs->fileDialogs, QStringList{"save Extended XYZ (*.xyz) xyz"});
  EXPECT_EQ(dialogs->fileDialogTitles, QStringList{"Record Trajectory"});
  EXPECT_TRUE(record->isChecked());
  // With k = 1, switching on writes the current state as pass 0 before any run.
  EXPECT_EQ(framePasses(path), std::vector<std::int32_t>{0}) << "the state at the switch";

  const int passes = runPasses(6);
  std::vector<std::int32_t> expected;
  // One frame for each pass, 0 through the number run.
  for (int i = 0; i <= passes; ++i) expected.push_back(i);
  EXPECT_EQ(framePasses(path), expected);
  // Reads the frame selected by `passes` into a fresh State with 60 slots in use. It must match
  // the live state bit for bit, so nothing is lost on writing.
  State last;
  last.usedSlotCount = 60;
  ImportXyzFrame(last, path, passes);
  ExpectSameSlots(last, state);

  record->trigger();  // off
  EXPECT_FALSE(record->isChecked());
  EXPECT_FALSE(f.trajectoryRecording()->isRecording());
  runPasses(3);
  EXPECT_EQ(framePasses(path), expected) << "nothing after switching off";
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_TRUE(ReadRecentFiles().names().empty()) << "a trajectory is no configuration file";
}

TEST_F(TrajectoryTest, CancelledOrUnwritableRecordingStaysOff)
{
  MainWindow& f = startWith(Triple());
  QAction* record = action("RecordTrajectory1");
  // An empty answer is a cancelled file dialog, so recording never starts.
  dialogs->fileAnswers = {QString()};
  record->trigger();
  EXPECT_FALSE(record->isChecked());

  // A folder named like a trajectory cannot be opened for writing, so starting fails with one
  // error.
  std::filesystem::create_directory(temp.file("folder.xyz"));
  dialogs->fileAnswers = {QString::fromStdString(temp.file("folder.xyz"))};
  dialogs->numberAnswers = {1};
  record->trigger();  // the click checks the item; the failure unchecks it
  EXPECT_EQ(dialogs->errors.size(), 1);
  EXPECT_FALSE(record->isChecked());
  EXPECT_FALSE(f.trajectoryRecording()->isRecording());
  // Two more passes add no errors, so the failed recording did not stay armed.
  runPasses(2);
  EXPECT_EQ(dialogs->errors.size(), 1) << "the run does not try to record";
}

TEST_F(TrajectoryTest, ImportShowsTheFrameLikeAnOpenedConfiguration)
{
  MainWindow& f = startWith(Triple());
  trigger("Spiral1");
  // A non-zero pass count and label that the import must reset to 0.
  state.passCount = 7;
  control<QLabel>("LTime")->setText("7");

  // The source differs from Triple in checkable ways: slot 5 absent, slot 9 present at x = 1/3
  // with z-velocity −2.5, and A3 = 2.
  State source = Triple();
  source.Present[5] = 0;
  source.Present[9] = 1;
  source.X[9] = 1.0L / 3;
  source.UZ[9] = -2.5L;
  source.A3 = 2;
  const std::string path = temp.file("in.xyz");
  // The frame carries dt = 0.004; the panel must take that value.
  WriteText(path, XyzFrame(source, XyzFrameInfo{40, 0.004L, false}));
  // Snapshot of the start file, which an import must not rewrite.
  const std::string startBefore = ReadText(startFile);

  dialogs->fileAnswers = {QString::fromStdString(path)};
  trigger("ImportXyz1");
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
  EXPECT_EQ(dialogs->fileDialogs, QStringList{"open Extended XYZ (*.xyz) xyz"});
  EXPECT_EQ(dialogs->fileDialogTitles, QStringList{"Import XYZ"});
  ExpectSameSlots(state, source);
  EXPECT_FALSE(state.FigureView);
  EXPECT_TRUE(control<QPushButton>("Go")->isEnabled());
  EXPECT_TRUE(control<QToolButton>("Null00")->isEnabled());
  EXPECT_EQ(control<QLineEdit>("FName")->text(), "Untitled, imported from " + QString::fromStdString(path));
  EXPECT_EQ(state.passCount, 0);
  EXPECT_EQ(control<QLabel>("LTime")->text(), "0");
  // One third is listed to 15 significant digits; the absent slot 5 shows an empty cell.
  EXPECT_EQ(f.listingText(1, 9), "0.333333333333333");
  EXPECT_EQ(f.listingText(1, 5), "");
  EXPECT_EQ(control<QLineEdit>("EditDT")->text(), "0.004") << "dt and the parameters come with the frame";
  EXPECT_EQ(control<QLineEdit>("EditA3")->text(), "2");
  // Not a configuration file: Save must not write a record over it, nor the
  // next start read one from it.
  EXPECT_NE(state.FileName, path);
  EXPECT_EQ(ReadText(startFile), startBefore);
  EXPECT_TRUE(ReadRecentFiles().names().empty());

  // Plain XYZ from elsewhere names no dt: the one in memory stays.
  WriteText(path, "2\nwater? no\nH 1 2 3\nO 4 5 6\n");
  dialogs->fileAnswers = {QString::fromStdString(path)};
  trigger("ImportXyz1");
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
  EXPECT_EQ(state.dt, 0.004L);
  EXPECT_EQ(state.Y[2], 5);
  EXPECT_EQ(state.Present[9], 0);
}

TEST_F(TrajectoryTest, ABadFileIsReportedAndChangesNothing)
{
  startWith(Triple());
  // Snapshot taken before passCount is set to 3. ExpectSameSlots ignores the pass count, which is
  // checked separately.
  const State before = state;
  const QString fnameBefore = control<QLineEdit>("FName")->text();
  state.passCount = 3;
  control<QLabel>("LTime")->setText("3");

  State source = Triple();
  std::string text = XyzFrame(source, XyzFrameInfo{});
  // Line 4, the second atom: its x made unreadable.
  std::size_t lineStart = 0;
  for (int line = 1; line < 4; ++line) lineStart = text.find('\n', lineStart) + 1;
  // The x field starts after the first space, past the element name. An 'x' put there makes the
  // number unreadable, and the error quotes it.
  const std::size_t x = text.find(' ', lineStart) + 1;
  text.insert(x, "x");
  const std::string path = temp.file("bad.xyz");
  WriteText(path, text);

  // Two answers for two imports: the damaged file, then a path that does not exist.
  dialogs->fileAnswers = {QString::fromStdString(path), QString::fromStdString(temp.file("none.xyz"))};
  trigger("ImportXyz1");
  trigger("ImportXyz1");
  ASSERT_EQ(dialogs->errors.size(), 2);
  EXPECT_TRUE(dialogs->errors[0].startsWith("Line 4: 'x")) << dialogs->errors[0].toStdString();
  EXPECT_EQ(dialogs->errors[1], "File not found.");
  ExpectSameSlots(state, before);
  EXPECT_EQ(control<QLineEdit>("FName")->text(), fnameBefore);
  EXPECT_EQ(state.passCount, 3);
  EXPECT_EQ(control<QLabel>("LTime")->text(), "3");
}

}  // namespace
}  // namespace korvaline::test
