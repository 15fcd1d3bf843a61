// The commands that load, save and replace the configuration, without the
// window: what they change, what they write, and what they never write.

#include <filesystem>

#include "core/Errors.h"
#include "files/FilesFixture.h"
#include "files/VarRecord.h"
#include "session/ConfigurationCommands.h"
#include "session/ShowTaons.h"
#include "session/StartUp.h"

namespace korvaline {
namespace {

using test::ReadAll;
using test::ReadText;
using test::WriteText;

class ConfigurationCommandsTest : public test::StartFileFixture {
 protected:
  // A configuration file of two gravons with a commentary beside it.
  std::string configurationFile(const std::string& name, Extended x)
  {
    // Present flags for gravons 1 and 2 make two gravons; X[1] takes the caller's value so a test
    // can tell which file was loaded, and UY[2] gives a velocity that Zero Velocities has to
    // clear.
    State saved;
    saved.usedSlotCount = MaxSlots;
    saved.dt = 0.01L;
    saved.A3 = 1;
    saved.Present[1] = saved.Present[2] = 1;
    saved.X[1] = x;
    saved.UY[2] = 0.5L;
    WriteVarFile(saved, dir.file(name));
    return dir.file(name);
  }

  // The state after start-up with the spiral shown.
  State started()
  {
    State s;
    Shown out;
    // StartUp fills the state as the program finds it at start; what it would show is dropped.
    StartUp(s, out);
    return s;
  }
};

TEST_F(ConfigurationCommandsTest, OpenShowsTheFileAndRemembersIt)
{
  const std::string name = configurationFile("a.var", 3);
  // The commentary is written with a CRLF ending, and the test expects it back as "about a\n".
  WriteText(dir.file("a.txt"), "about a\r\n");
  State s = started();
  // A nonzero pass count shows that opening resets it to 0.
  s.passCount = 77;
  Shown out;
  OpenConfiguration(s, name, out);
  EXPECT_FALSE(s.FigureView);
  EXPECT_TRUE(s.HasFile);
  EXPECT_EQ(s.FileName, name);
  EXPECT_EQ(s.X[1], 3);
  EXPECT_EQ(s.DisplayX[1], 3);
  EXPECT_EQ(s.passCount, 0);
  // Opening also records the file's name in the start file.
  EXPECT_EQ(ReadText(startPath()), name);
  EXPECT_TRUE(out.picture && out.listing && out.parameterFields && out.passCountReset &&
              out.configurationReplaced);
  EXPECT_EQ(out.goEnabled, true);
  EXPECT_EQ(out.fileNameText, name);
  EXPECT_EQ(out.recentFile, name);
  EXPECT_EQ(out.commentary, (Commentary{"about a\n", std::nullopt}));
}

TEST_F(ConfigurationCommandsTest, AFileThatDoesNotOpenLeavesThePictureUntitled)
{
  State s = started();
  Shown out;
  // A missing file makes OpenConfiguration throw InOutError "File not found".
  EXPECT_THROW_MSG(OpenConfiguration(s, dir.file("gone.var"), out), InOutError, "File not found");
  EXPECT_EQ(out.fileNameText, dir.file("gone.var"));  // shown before the read failed
  EXPECT_FALSE(s.HasFile);
  // With no file behind the picture, Save asks for a name instead of writing.
  EXPECT_EQ(SaveConfiguration(s), SaveOutcome::NeedsName);
  // The failed open and the refused save create no file at the missing path.
  EXPECT_FALSE(std::filesystem::exists(dir.file("gone.var")));
}

TEST_F(ConfigurationCommandsTest, SaveWritesOnlyAFileThatIsBehindThePicture)
{
  const std::string name = configurationFile("a.var", 3);
  const auto original = ReadAll(name);
  struct Case {
    const char* what;
    std::function<void(State&)> command;
    SaveOutcome outcome;
  };
  // Each case runs a command on a started state, then expects Save to give the listed outcome;
  // only the opened file may be written.
  const Case cases[] = {
      {"the spiral", [](State&) {}, SaveOutcome::NothingToSave},
      {"an import",
       [&](State& s) {
         // One Ar atom at 9, 9, 9.
         WriteText(dir.file("b.xyz"), "1\n\nAr 9 9 9\n");
         Shown out;
         ImportXyzConfiguration(s, dir.file("b.xyz"), out);
         EXPECT_EQ(out.fileNameText, "Untitled, imported from " + dir.file("b.xyz"));
       },
       SaveOutcome::NeedsName},
      {"the easy square of Taons",
       [&](State& s) {
         writeStartFile("");
         ShowTaons(s);
       },
       SaveOutcome::NeedsName},
      {"the easy square for a file that did not open",
       [&](State& s) {
         // The start file names a file that does not exist, so ShowTaons has nothing it can open.
         writeStartFile(dir.file("gone.var"));
         ShowTaons(s);
       },
       SaveOutcome::NeedsName},
      {"an opened file", [&](State& s) { OpenConfiguration(s, name, *std::make_unique<Shown>()); },
       SaveOutcome::Saved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case begins from a fresh started state, so no case sees another's changes.
    State s = started();
    // The last file is a.var: the paint handler's FileName := LastFileName
    // must not make Save write over it.
    writeStartFile(name);
    s.LastFileName = s.FileName = name;
    c.command(s);
    // The change after the command makes a real save alter a.var's bytes; that difference is how
    // the single write is detected at the end.
    s.X[1] = 42;
    EXPECT_EQ(SaveConfiguration(s), c.outcome);
    if (c.outcome != SaveOutcome::Saved) {
      EXPECT_EQ(ReadAll(name), original);
    }
    // The picture captions must never turn into file names in the working folder.
    for (const char* caption : {"This is a stabil structur of taons", "ThetraSpiral", "The easy square"}) {
      EXPECT_FALSE(std::filesystem::exists(caption));
    }
  }
  EXPECT_NE(ReadAll(name), original);  // the opened file was saved
}

TEST_F(ConfigurationCommandsTest, SaveAsGivesTheConfigurationItsFile)
{
  WriteText(dir.file("b.xyz"), "1\n\nAr 9 9 9\n");
  State s = started();
  Shown imported;
  ImportXyzConfiguration(s, dir.file("b.xyz"), imported);
  Shown out;
  // Save As gives the imported, untitled configuration the file b.var.
  SaveConfigurationAs(s, dir.file("b.var"), out);
  EXPECT_TRUE(s.HasFile);
  EXPECT_EQ(out.fileNameText, dir.file("b.var"));
  EXPECT_EQ(out.recentFile, dir.file("b.var"));
  EXPECT_EQ(ReadText(startPath()), dir.file("b.var"));
  // Once Save As has named a file, plain Save writes to it.
  EXPECT_EQ(SaveConfiguration(s), SaveOutcome::Saved);
  State back;
  // The slot count is set to MaxSlots before the read, as it was for the configuration that was
  // written.
  back.usedSlotCount = MaxSlots;
  ASSERT_EQ(ReadVarFile(back, dir.file("b.var")), 0);
  VarRecToState(back);
  // Z[1] is 9 from the imported "Ar 9 9 9" line.
  EXPECT_EQ(back.Z[1], 9);
}

TEST_F(ConfigurationCommandsTest, EditorsSaveAsWritesWhatOkWritesAndNothingElse)
{
  const std::string opened = configurationFile("a.var", 3);
  State s = started();
  OpenConfiguration(s, opened, *std::make_unique<Shown>());
  // An edit: committed values that the working and display ones do not follow yet.
  s.X[1] = 42;
  s.dt = 0.005L;
  // A copy of the edited state is kept, so the state after Save As and the bytes OK writes can
  // both be checked against it.
  const State before = s;

  // Writing a copy must leave the file name, the last file name, HasFile, the start file and the
  // working and display values all unchanged.
  SaveEditedConfigurationAs(s, dir.file("copy.var"));
  EXPECT_EQ(s.FileName, opened);
  EXPECT_EQ(s.LastFileName, before.LastFileName);
  EXPECT_TRUE(s.HasFile);
  EXPECT_EQ(ReadText(startPath()), opened);
  EXPECT_EQ(s.XNew[1], before.XNew[1]);
  EXPECT_EQ(s.DisplayX[1], before.DisplayX[1]);
  EXPECT_NE(s.DisplayX[1], 42);

  // The record of the edited configuration, byte for byte as OK writes it.
  State byOk = before;
  // The same edited state is saved as OK saves it, so the two files can be compared byte for byte.
  SaveEditedConfiguration(byOk, dir.file("ok.var"));
  EXPECT_EQ(ReadAll(dir.file("copy.var")), ReadAll(dir.file("ok.var")));
  State back;
  back.usedSlotCount = MaxSlots;
  ASSERT_EQ(ReadVarFile(back, dir.file("copy.var")), 0);
  VarRecToState(back);
  // The file holds the committed values 42 and 0.005, not the working ones.
  EXPECT_EQ(back.X[1], 42);
  EXPECT_EQ(back.dt, 0.005L);

  // A folder where the file should go cannot be written, root or not.
  std::filesystem::create_directory(dir.file("taken.var"));
  // A folder at the target path makes the save throw InOutError, and the open file's name stays.
  EXPECT_THROW(SaveEditedConfigurationAs(s, dir.file("taken.var")), InOutError);
  EXPECT_EQ(s.FileName, opened);
}

TEST_F(ConfigurationCommandsTest, ZeroVelocitiesOnlyWhenIdleInConfigurationView)
{
  State s = started();
  Shown out;
  // Zero Velocities is refused while the start-up spiral is shown.
  EXPECT_FALSE(ZeroVelocitiesCommand(s, out));  // the spiral
  OpenConfiguration(s, configurationFile("a.var", 1), out);
  s.running = true;
  // It is also refused while running, and the velocity stays 0.5.
  EXPECT_FALSE(ZeroVelocitiesCommand(s, out));
  EXPECT_EQ(s.UY[2], 0.5L);
  s.running = false;
  Shown zeroed;
  // When idle in configuration view it succeeds, clears both the committed and the working
  // velocity, and asks for the listing to be redrawn.
  EXPECT_TRUE(ZeroVelocitiesCommand(s, zeroed));
  EXPECT_EQ(s.UY[2], 0);
  EXPECT_EQ(s.UYNew[2], 0);
  EXPECT_TRUE(zeroed.listing);
}

}  // namespace
}  // namespace korvaline
