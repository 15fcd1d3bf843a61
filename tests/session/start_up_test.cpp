// Start-up: the configuration named in the start file, or a figure.

#include <filesystem>

#include "core/Errors.h"
#include "files/FilesFixture.h"
#include "files/VarRecord.h"
#include "session/StartUp.h"

namespace korvaline {
namespace {

using test::ReadText;
using test::WriteText;

// The state as the start-up handler has it when it calls LoadLastConfiguration.
State StartUpState()
{
  State s;
  s.FigureView = true;
  s.usedSlotCount = 60;
  s.FigureNo = 1;
  return s;
}

// The spiral's marks: figure view, display slot 2 at (1, 0), display slot 19 beyond x = 2.47, and
// no gravon present in slot 1.
bool ShowsTheSpiral(const State& s)
{
  return s.FigureView && s.DisplayX[2] == 1 && s.DisplayY[2] == 0 && s.DisplayX[19] > 2.47L &&
         !s.isPresent(1);
}

// The easy square's marks: out of figure view, slots 1 to 4 present and 5 empty, slot 1 at x =
// 0.212 and z = −0.212, its four parameters, and dt of zero.
bool HoldsTheEasySquare(const State& s)
{
  return !s.FigureView && s.isPresent(1) && s.isPresent(4) && !s.isPresent(5) && s.X[1] == 0.212L &&
         s.Z[1] == -0.212L && s.A3 == 1 && s.B3 == 0.3L && s.C3 == 0.671L && s.D3 == 1.2L && s.dt == 0;
}

using StartUpTest = test::StartFileFixture;

TEST_F(StartUpTest, WithoutAStartFileItIsCreatedEmptyAndTheSpiralBuilt)
{
  State s = StartUpState();
  // With no start file, an empty one is created and the spiral is built, with Go left disabled and
  // no file name or commentary shown.
  const Shown out = LoadLastConfiguration(s);
  EXPECT_TRUE(std::filesystem::exists(startPath()));
  EXPECT_EQ(ReadText(startPath()), "");
  EXPECT_TRUE(ShowsTheSpiral(s));
  EXPECT_EQ(s.FileName, "ThetraSpiral");
  EXPECT_EQ(out.goEnabled, false);
  EXPECT_EQ(out.fileNameText, std::nullopt);
  EXPECT_EQ(out.commentary, std::nullopt);
}

TEST_F(StartUpTest, AnEmptyFirstLineBuildsTheSpiral)
{
  // Only the first line counts. It is empty, so the path on the second line is never tried and
  // LastFileName stays empty.
  writeStartFile("\r\n/never/used.var");
  State s = StartUpState();
  const Shown out = LoadLastConfiguration(s);
  EXPECT_TRUE(ShowsTheSpiral(s));
  EXPECT_EQ(s.FileName, "ThetraSpiral");
  EXPECT_EQ(s.LastFileName, "");
  EXPECT_EQ(out.goEnabled, false);
  EXPECT_EQ(out.fileNameText, std::nullopt);
}

TEST_F(StartUpTest, AConfigurationThatDoesNotOpenGivesTheEasySquare)
{
  const std::string name = dir.file("gone.var");
  writeStartFile(name);
  State s = StartUpState();
  const Shown out = LoadLastConfiguration(s);
  EXPECT_TRUE(HoldsTheEasySquare(s));
  EXPECT_EQ(s.FileName, name);  // a later Save writes under the missing name
  EXPECT_EQ(s.LastFileName, name);
  EXPECT_EQ(out.goEnabled, true);
  EXPECT_EQ(out.fileNameText, "The easy square");
  EXPECT_EQ(out.commentary, std::nullopt);
}

TEST_F(StartUpTest, TheNamedConfigurationAndItsCommentaryAreLoaded)
{
  // A saved configuration whose dt, A3 and slot 7 all differ from the start state, with a
  // commentary beside it that uses CR LF line ends.
  State saved = StartUpState();
  saved.dt = 0.001L;
  saved.A3 = 2;
  saved.Present[7] = 1;
  saved.X[7] = -1.25L;
  saved.UY[7] = 3;
  const std::string name = dir.file("my config.var");
  WriteVarFile(saved, name);
  WriteText(dir.file("my config.txt"), "line one\r\nline two");
  writeStartFile(name + "\r\n");

  State s = StartUpState();
  Shown out = LoadLastConfiguration(s);
  EXPECT_FALSE(s.FigureView);
  EXPECT_EQ(s.FileName, name);
  EXPECT_EQ(s.dt, 0.001L);
  EXPECT_EQ(s.A3, 2);
  EXPECT_TRUE(s.isPresent(7));
  EXPECT_EQ(s.DisplayX[7], -1.25L);
  EXPECT_EQ(s.UYNew[7], 3);
  EXPECT_EQ(out.goEnabled, true);
  EXPECT_EQ(out.fileNameText, name);
  // The commentary comes back with each CR LF turned into LF.
  EXPECT_EQ(out.commentary, (Commentary{"line one\nline two", std::nullopt}));

  // Without the .txt file the commentary is absent, not an error.
  std::filesystem::remove(dir.file("my config.txt"));
  s = StartUpState();
  out = LoadLastConfiguration(s);
  EXPECT_EQ(out.fileNameText, name);
  EXPECT_EQ(out.commentary, std::nullopt);  // the memo keeps "No Comment"
}

TEST_F(StartUpTest, AShortConfigurationRaisesAndKeepsWhatWasDone)
{
  const std::string name = dir.file("short.var");
  // At 3000 bytes the file is too short for a record, so loading throws.
  test::WriteAll(name, std::vector<std::uint8_t>(3000, 0x3F));
  writeStartFile(name);
  State s = StartUpState();
  Shown out;
  // The result is passed by reference so that what was set before the throw stays visible.
  EXPECT_THROW_MSG(LoadLastConfiguration(s, out), InOutError, "Read beyond end of file");
  // Steps 1 to 5 stay done; nothing of the file reached the state.
  EXPECT_FALSE(s.FigureView);
  EXPECT_EQ(s.FileName, name);
  EXPECT_EQ(s.LastFileName, name);
  EXPECT_EQ(out.goEnabled, true);
  EXPECT_EQ(out.fileNameText, name);
  EXPECT_EQ(s.dt, 0);
  EXPECT_EQ(s.A3, 0);
  EXPECT_FALSE(s.isPresent(1));
}

TEST_F(StartUpTest, AStartFileThatCannotBeCreatedRaises)
{
  // A folder where the start file belongs: it does not open as a file, and it
  // cannot be replaced by one.
  std::filesystem::create_directories(startPath());
  State s = StartUpState();
  // The folder cannot be read as a file or replaced by one, so loading throws before FileName is
  // set.
  EXPECT_THROW_MSG(LoadLastConfiguration(s), InOutError, "File access denied");
  EXPECT_EQ(s.FileName, "");
  EXPECT_TRUE(std::filesystem::is_directory(startPath()));

  // A start file whose folder cannot be made.
  SetStartFilePathForTesting(dir.file("plain/korvaline/Start.drga"));
  WriteText(dir.file("plain"), "");
  EXPECT_THROW_MSG(LoadLastConfiguration(s), InOutError, "Invalid filename");
}

TEST_F(StartUpTest, SetsTheViewStepsAndEndsIdleUnlessLoadingFails)
{
  State s;
  Shown out;
  // StartUp loads the last configuration, then sets the view steps and leaves the state idle.
  StartUp(s, out);
  EXPECT_TRUE(ShowsTheSpiral(s));
  EXPECT_EQ(s.View.Scale, 120);
  EXPECT_EQ(s.View.PanStep, 5);
  EXPECT_EQ(s.View.ZoomStep, 3);
  EXPECT_EQ(s.View.RotStep, 0.01L);
  EXPECT_EQ(s.usedSlotCount, 60);
  EXPECT_FALSE(s.running);
  EXPECT_TRUE(out.listing && out.parameterFields);

  // A loading error ends start-up there: no steps, not idle.
  const std::string name = dir.file("short.var");
  // At 10 bytes the file is too short for a record, so StartUp throws from its loading step.
  test::WriteAll(name, std::vector<std::uint8_t>(10, 0));
  writeStartFile(name);
  State failed;
  Shown partial;
  EXPECT_THROW_MSG(StartUp(failed, partial), InOutError, "Read beyond end of file");
  // PanStep still at 0 and running still true show that nothing after the failed load was done.
  EXPECT_EQ(failed.View.PanStep, 0);
  EXPECT_TRUE(failed.running);
  EXPECT_EQ(partial.fileNameText, name);
}

}  // namespace
}  // namespace korvaline
