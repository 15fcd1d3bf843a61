// Start-up with a file named on the command line: the file takes the last
// configuration's place, and a file that does not open leaves the start-up
// as it is without one.

#include <filesystem>

#include "core/Errors.h"
#include "files/FilesFixture.h"
#include "files/VarRecord.h"
#include "session/StartUp.h"

namespace korvaline {
namespace {

using test::ReadText;
using test::WriteText;

class StartUpWithFileTest : public test::StartFileFixture {
 protected:
  // A configuration of one gravon at x, with a commentary beside it.
  std::string configurationFile(const std::string& name, Extended x, const std::string& commentary)
  {
    State saved;
    saved.usedSlotCount = MaxSlots;
    saved.dt = 0.02L;
    saved.Present[1] = 1;
    saved.X[1] = x;
    WriteVarFile(saved, dir.file(name));
    WriteText(dir.file(name.substr(0, name.size() - 4) + ".txt"), commentary);
    return dir.file(name);
  }

  // A commentary too large to be read: loading it throws.
  void makeCommentaryUnreadable(const std::string& configuration)
  {
    const std::string name = configuration.substr(0, configuration.size() - 4) + ".txt";
    WriteText(name, "");
    std::filesystem::resize_file(name, MaxCommentarySize + 1);
  }
};

// Everything of a start-up that the window shows or a later command reads.
void ExpectSameStartUp(const State& s, const Shown& out, const State& plain, const Shown& plainOut)
{
  EXPECT_EQ(s.FigureView, plain.FigureView);
  EXPECT_EQ(s.HasFile, plain.HasFile);
  EXPECT_EQ(s.FileName, plain.FileName);
  EXPECT_EQ(s.LastFileName, plain.LastFileName);
  EXPECT_EQ(s.recordBytes, plain.recordBytes);
  EXPECT_EQ(s.X[1], plain.X[1]);
  EXPECT_EQ(s.isPresent(1), plain.isPresent(1));
  EXPECT_EQ(s.DisplayX[19], plain.DisplayX[19]);
  EXPECT_EQ(s.dt, plain.dt);
  EXPECT_EQ(s.running, plain.running);
  EXPECT_EQ(s.View.RotStep, plain.View.RotStep);
  EXPECT_EQ(out.goEnabled, plainOut.goEnabled);
  EXPECT_EQ(out.zeroEnabled, plainOut.zeroEnabled);
  EXPECT_EQ(out.fileNameText, plainOut.fileNameText);
  EXPECT_EQ(out.commentary, plainOut.commentary);
  EXPECT_EQ(out.recentFile, plainOut.recentFile);
  EXPECT_EQ(out.picture, plainOut.picture);
  EXPECT_EQ(out.listing, plainOut.listing);
  EXPECT_EQ(out.parameterFields, plainOut.parameterFields);
}

TEST_F(StartUpWithFileTest, AConfigurationIsOpenedInPlaceOfTheLastOne)
{
  const std::string last = configurationFile("last.var", 1, "last\n");
  // Loading the last configuration would fail on its commentary.
  makeCommentaryUnreadable(last);
  writeStartFile(last);
  const std::string name = configurationFile("b.var", 3, "about b\n");

  State s;
  Shown out;
  StartUp(s, name, out);
  EXPECT_FALSE(s.FigureView);
  EXPECT_TRUE(s.HasFile);
  EXPECT_EQ(s.FileName, name);
  EXPECT_EQ(s.X[1], 3);
  EXPECT_EQ(s.dt, 0.02L);
  EXPECT_EQ(ReadText(startPath()), name);
  EXPECT_EQ(out.goEnabled, true);
  EXPECT_EQ(out.fileNameText, name);
  EXPECT_EQ(out.commentary, (Commentary{"about b\n", std::nullopt}));
  EXPECT_EQ(out.recentFile, name);
  // The start-up's own steps around it.
  EXPECT_EQ(s.View.Scale, 120);
  EXPECT_EQ(s.View.RotStep, 0.01L);
  EXPECT_FALSE(s.running);
  EXPECT_TRUE(out.listing && out.parameterFields);
}

TEST_F(StartUpWithFileTest, AnXyzFileIsImportedUntitledAfterTheLastConfiguration)
{
  const std::string last = configurationFile("last.var", 1, "last\n");
  writeStartFile(last);
  WriteText(dir.file("t.xyz"), "1\n\nAr 9 8 7\n");

  State s;
  Shown out;
  StartUp(s, dir.file("t.xyz"), out);
  EXPECT_FALSE(s.FigureView);
  EXPECT_FALSE(s.HasFile);
  EXPECT_EQ(s.X[1], 9);
  EXPECT_EQ(s.Z[1], 7);
  EXPECT_EQ(out.fileNameText, "Untitled, imported from " + dir.file("t.xyz"));
  EXPECT_EQ(out.goEnabled, true);
  EXPECT_EQ(out.recentFile, std::nullopt);
  // As Import leaves them: the last configuration's name and commentary.
  EXPECT_EQ(s.FileName, last);
  EXPECT_EQ(out.commentary, (Commentary{"last\n", std::nullopt}));
  EXPECT_EQ(ReadText(startPath()), last);
  EXPECT_FALSE(s.running);
}

TEST_F(StartUpWithFileTest, AFileThatDoesNotOpenLeavesTheStartUpWithoutIt)
{
  WriteText(dir.file("short.var"), std::string(100, '\1'));
  WriteText(dir.file("bad.xyz"), "2\n\nAr 1 2 3\n");
  WriteText(dir.file("empty.XYZ"), "");
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"gone.var", "File not found"},
      {"short.var", "Read beyond end of file"},
      {"gone.xyz", "File not found"},
      {"bad.xyz", "Line 1: the frame of 2 atoms is cut short: the file ends after line 3"},
      {"empty.XYZ", "There is no frame 0: the file holds 0 frames, counted from 0"},
  };
  const std::string last = configurationFile("last.var", 1, "last\n");
  for (const bool withLast : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.file) + (withLast ? " with a last configuration" : " on the first start"));
      std::filesystem::remove_all(dir.path() / "state");
      if (withLast) writeStartFile(last);
      State plain;
      Shown plainOut;
      StartUp(plain, plainOut);
      const std::string startFile = ReadText(startPath());

      State s;
      Shown out;
      try {
        StartUp(s, dir.file(c.file), out);
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
      }
      ExpectSameStartUp(s, out, plain, plainOut);
      EXPECT_EQ(ReadText(startPath()), startFile);
    }
  }
}

TEST_F(StartUpWithFileTest, AFailureAfterTheRecordWasReadLeavesWhatOpenLeaves)
{
  const std::string name = configurationFile("b.var", 3, "");
  makeCommentaryUnreadable(name);
  State s;
  Shown out;
  EXPECT_THROW(StartUp(s, name, out), Error);
  // As Open leaves it: the file behind the picture and named in the start
  // file, the commentary not shown; the start-up's steps all made.
  EXPECT_TRUE(s.HasFile);
  EXPECT_EQ(s.FileName, name);
  EXPECT_EQ(s.X[1], 3);
  EXPECT_EQ(ReadText(startPath()), name);
  EXPECT_EQ(out.fileNameText, name);
  EXPECT_EQ(out.commentary, std::nullopt);
  EXPECT_FALSE(s.running);
  EXPECT_EQ(s.View.RotStep, 0.01L);
  EXPECT_TRUE(out.listing && out.parameterFields);
}

TEST(StartUpFileKind, XyzFilesAreKnownByTheirNameInAnyCase)
{
  const std::pair<const char*, bool> cases[] = {
      {"/a/b.xyz", true},   {"B.XYZ", true},         {"c.Xyz", true},   {".xyz", true}, {"a.var", false},
      {"a.xyz.var", false}, {"/d.xyz/e.var", false}, {"a.xyzz", false}, {"xyz", false}, {"", false},
  };
  for (const auto& [name, xyz] : cases) EXPECT_EQ(IsXyzFileName(name), xyz) << name;
}

}  // namespace
}  // namespace korvaline
