/*
 * Tests ShowTaons, which first switches the state out of figure view and then reads the start
 * file. With no start file, or a folder in its place, it only reports that. An empty file sets up
 * the easy square. A named configuration that fails to open leaves the square with that name and
 * asks for no redraw, and one that opens replaces the state. AfterARun fills slots beyond the
 * square's four so that anything the command leaves alone can be seen. StartFileFixture supplies
 * writeStartFile and startPath.
 */
#include <sys/stat.h>

#include "core/Errors.h"
#include "files/FilesFixture.h"
#include "files/VarRecord.h"
#include "session/ShowTaons.h"

namespace korvaline {
namespace {

using Outcome = TaonsResult::Outcome;
using test::ReadText;

// A state in figure view after a run, with gravons beyond the easy square's
// four slots, so that anything the command must leave alone can be seen.
State AfterARun()
{
  State s;
  // Sixty slots used, ten gravons at x = i, and a pass count, dt and file names already set, so
  // each test can tell what ShowTaons resets and what it keeps.
  s.usedSlotCount = 60;
  s.FigureNo = 1;
  s.FigureView = true;
  s.passCount = 250;
  s.FileName = "before";
  s.LastFileName = "before";
  s.dt = 0.5L;
  for (int i = 1; i <= 10; ++i) {
    s.Present[i] = 1;
    s.X[i] = i;
  }
  return s;
}

class TaonsTest : public test::StartFileFixture {
 protected:
  std::string configuration()
  {
    // A saved configuration that differs from AfterARun in dt, A3 and its gravons: only slot 2, at
    // x = 9 and moving along −z. A load therefore shows in every field the tests check.
    State saved;
    saved.usedSlotCount = 60;
    saved.dt = 0.01L;
    saved.A3 = 5;
    saved.Present[2] = 1;
    saved.X[2] = 9;
    saved.UZ[2] = -1;
    const std::string name = dir.file("c.var");
    WriteVarFile(saved, name);
    return name;
  }
};

TEST_F(TaonsTest, WithoutAStartFileOnlyTheMessageIsShown)
{
  State s = AfterARun();
  const TaonsResult r = ShowTaons(s);
  EXPECT_EQ(r.outcome, Outcome::StartFileMissing);
  EXPECT_EQ(r.information, "The start File not found.");
  EXPECT_EQ(r.goEnabled, true);  // Go and "0" are enabled whatever happens
  EXPECT_EQ(r.zeroEnabled, true);
  EXPECT_FALSE(r.picture || r.listing);
  EXPECT_EQ(r.fileNameText, std::nullopt);
  EXPECT_FALSE(s.FigureView);  // switched before anything could fail
  EXPECT_EQ(s.FileName, "before");
  EXPECT_EQ(s.X[5], 5);
  EXPECT_FALSE(std::filesystem::exists(startPath()));  // Taons never creates it
}

TEST_F(TaonsTest, AnEmptyStartFileSetsUpTheEasySquare)
{
  writeStartFile("");
  State s = AfterARun();
  const TaonsResult r = ShowTaons(s);
  EXPECT_EQ(r.outcome, Outcome::EasySquare);
  EXPECT_TRUE(r.picture && r.listing);
  EXPECT_EQ(s.FileName, "This is a stabil structur of taons");
  EXPECT_EQ(r.fileNameText, "This is a stabil structur of taons");
  EXPECT_EQ(s.X[1], 0.212L);
  EXPECT_EQ(s.A3, 1);
  EXPECT_TRUE(s.isPresent(5));  // slots 5 to 60 keep their gravons
  EXPECT_EQ(s.X[5], 5);
  // The square replaces slot 1 and the parameters, but not dt or the pass count.
  EXPECT_EQ(s.dt, 0.5L);
  EXPECT_EQ(s.passCount, 250);
}

TEST_F(TaonsTest, AConfigurationThatDoesNotOpenGivesTheSquareWithoutRedraw)
{
  // A directory named like a configuration fails to open just as a missing file does.
  std::filesystem::create_directory(dir.path() / "folder.var");
  for (const std::string& name : {dir.file("missing.var"), dir.file("folder.var")}) {
    writeStartFile(name);
    State s = AfterARun();
    const TaonsResult r = ShowTaons(s);
    EXPECT_EQ(r.outcome, Outcome::OpenFailed) << name;
    EXPECT_FALSE(r.picture || r.listing);
    EXPECT_EQ(r.fileNameText, name);  // FName keeps showing the name that failed
    EXPECT_EQ(s.FileName, name);
    EXPECT_EQ(s.LastFileName, name);
    // Even when the open fails, the easy square is already in place.
    EXPECT_EQ(s.X[1], 0.212L);
    EXPECT_FALSE(s.FigureView);
  }
}

TEST_F(TaonsTest, AReadOnlyConfigurationCountsAsNotOpening)
{
  if (test::RunningAsRoot()) GTEST_SKIP() << "root may write a read-only file";
  // A read-only file counts as not opening, so slot 2 keeps the square's 0.212 rather than the
  // file's 9.
  const std::string name = configuration();
  ::chmod(name.c_str(), 0444);
  writeStartFile(name);
  State s = AfterARun();
  EXPECT_EQ(ShowTaons(s).outcome, Outcome::OpenFailed);
  EXPECT_EQ(s.X[2], 0.212L);
}

TEST_F(TaonsTest, TheNamedConfigurationIsReadAnew)
{
  const std::string name = configuration();
  // The trailing CR LF is dropped from the name before the file is opened.
  writeStartFile(name + "\r\n");
  State s = AfterARun();
  const TaonsResult r = ShowTaons(s);
  EXPECT_EQ(r.outcome, Outcome::Loaded);
  EXPECT_TRUE(r.picture && r.listing);
  EXPECT_EQ(r.fileNameText, name);
  EXPECT_EQ(s.FileName, name);
  EXPECT_EQ(s.dt, 0.01L);
  EXPECT_EQ(s.A3, 5);
  EXPECT_TRUE(s.isPresent(2));
  EXPECT_FALSE(s.isPresent(5));
  // The loaded positions and velocities show in DisplayX and UZNew, while the slot count and pass
  // count stay as they were.
  EXPECT_EQ(s.DisplayX[2], 9);
  EXPECT_EQ(s.UZNew[2], -1);
  EXPECT_EQ(s.passCount, 250);
  EXPECT_EQ(s.usedSlotCount, 60);
  EXPECT_EQ(ReadText(startPath()), name + "\r\n");  // the start file is only read
}

TEST_F(TaonsTest, AShortConfigurationRaisesAfterFNameShowsTheName)
{
  const std::string name = dir.file("short.var");
  // At 3783 bytes the file is too short for a record, so reading throws after FName already shows
  // the name.
  test::WriteAll(name, std::vector<std::uint8_t>(3783, 1));
  writeStartFile(name);
  State s = AfterARun();
  // The result is passed by reference so that the fields set before the throw can still be
  // checked.
  TaonsResult r;
  EXPECT_THROW_MSG(ShowTaons(s, r), InOutError, "Read beyond end of file");
  EXPECT_EQ(r.fileNameText, name);
  EXPECT_EQ(s.FileName, name);
  EXPECT_EQ(s.dt, 0.5L);  // nothing of the file reached the state
  EXPECT_EQ(s.X[1], 1);
  EXPECT_FALSE(s.FigureView);
}

TEST_F(TaonsTest, AFolderInPlaceOfTheStartFileCountsAsMissing)
{
  // A directory at the start file's path is treated as no start file at all.
  std::filesystem::create_directories(startPath());
  State s = AfterARun();
  EXPECT_EQ(ShowTaons(s).outcome, Outcome::StartFileMissing);
}

}  // namespace
}  // namespace korvaline
