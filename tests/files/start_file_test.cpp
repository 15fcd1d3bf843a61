#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "core/Errors.h"
#include "files/FilesFixture.h"
#include "files/StartFile.h"
#include "files/VarRecord.h"

namespace korvaline {
namespace {

using test::ReadText;
using test::WriteText;

// The state as the start-up handler has it when it calls LoadLastConfiguration.
State StartUpState()
{
  State s;
  s.FigureView = true;
  s.BodyCount = 60;
  s.FigureNo = 1;
  return s;
}

bool ShowsTheSpiral(const State& s)
{
  return s.FigureView && s.DispX[2] == 1 && s.DispY[2] == 0 && s.DispX[19] > 2.47L && !s.isPresent(1);
}

bool HoldsTheEasySquare(const State& s)
{
  return !s.FigureView && s.isPresent(1) && s.isPresent(4) && !s.isPresent(5) && s.X[1] == 0.212L &&
         s.Z[1] == -0.212L && s.A3 == 1 && s.B3 == 0.3L && s.C3 == 0.671L && s.D3 == 1.2L && s.dt == 0;
}

// Sets an environment variable for one scope.
class EnvSetting {
 public:
  EnvSetting(const char* name, const char* value) : m_name(name)
  {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvSetting()
  {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(StartFilePath, FollowsTheXdgStateFolder)
{
  SetStartFilePathForTesting(std::nullopt);
  EnvSetting home("HOME", "/home/someone");
  struct Case {
    const char* xdg;
    const char* path;
  };
  const Case cases[] = {
      {"/var/state", "/var/state/korvaline/Start.drga"},
      {nullptr, "/home/someone/.local/state/korvaline/Start.drga"},
      {"", "/home/someone/.local/state/korvaline/Start.drga"},
      {"relative/state", "/home/someone/.local/state/korvaline/Start.drga"},  // must be absolute
  };
  for (const Case& c : cases) {
    EnvSetting xdg("XDG_STATE_HOME", c.xdg);
    EXPECT_EQ(StartFilePath(), c.path) << (c.xdg ? c.xdg : "(unset)");
  }
  SetStartFilePathForTesting("/elsewhere/Start.drga");
  EXPECT_EQ(StartFilePath(), "/elsewhere/Start.drga");
  SetStartFilePathForTesting(std::nullopt);
}

using StartFileTest = test::StartFileFixture;

TEST_F(StartFileTest, WriteStoresTheBareNameAndCreatesTheFolder)
{
  State s;
  WriteStartFile(s, "/home/u/my data/a long name.var");
  EXPECT_EQ(s.LastFileName, "/home/u/my data/a long name.var");
  EXPECT_EQ(ReadText(startPath()), "/home/u/my data/a long name.var");
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "state" / "korvaline").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  WriteStartFile(s, "C:\\x\\a.var");
  EXPECT_EQ(ReadText(startPath()), "C:\\x\\a.var");  // exactly these 10 characters
}

TEST_F(StartFileTest, ReadingTakesTheFirstLineWithItsSpaces)
{
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\x\\a.var", "C:\\x\\a.var"},
      {" /my data/b.var ", " /my data/b.var "},
      {"/a.var\r\n/b.var", "/a.var"},
      {"/a.var\n/b.var", "/a.var"},
      {"/a.var\r/b.var", "/a.var"},
      {"\r\n/b.var", ""},
      {"", ""},
  };
  for (const auto& [content, name] : cases) {
    writeStartFile(content);
    EXPECT_EQ(ReadStartFileName(), name) << content;
  }
  std::filesystem::remove(startPath());
  EXPECT_EQ(ReadStartFileName(), std::nullopt);
}

TEST_F(StartFileTest, WithoutAStartFileItIsCreatedEmptyAndTheSpiralBuilt)
{
  State s = StartUpState();
  const StartupLoad out = LoadLastConfiguration(s);
  EXPECT_TRUE(std::filesystem::exists(startPath()));
  EXPECT_EQ(ReadText(startPath()), "");
  EXPECT_TRUE(ShowsTheSpiral(s));
  EXPECT_EQ(s.FileName, "ThetraSpiral");
  EXPECT_FALSE(out.goEnabled);
  EXPECT_EQ(out.fnameText, std::nullopt);
  EXPECT_EQ(out.commentText, std::nullopt);
}

TEST_F(StartFileTest, AnEmptyFirstLineBuildsTheSpiral)
{
  writeStartFile("\r\n/never/used.var");
  State s = StartUpState();
  const StartupLoad out = LoadLastConfiguration(s);
  EXPECT_TRUE(ShowsTheSpiral(s));
  EXPECT_EQ(s.FileName, "ThetraSpiral");
  EXPECT_EQ(s.LastFileName, "");
  EXPECT_FALSE(out.goEnabled);
  EXPECT_EQ(out.fnameText, std::nullopt);
}

TEST_F(StartFileTest, AConfigurationThatDoesNotOpenGivesTheEasySquare)
{
  const std::string name = dir.file("gone.var");
  writeStartFile(name);
  State s = StartUpState();
  const StartupLoad out = LoadLastConfiguration(s);
  EXPECT_TRUE(HoldsTheEasySquare(s));
  EXPECT_EQ(s.FileName, name);  // a later Save writes under the missing name
  EXPECT_EQ(s.LastFileName, name);
  EXPECT_TRUE(out.goEnabled);
  EXPECT_EQ(out.fnameText, "The easy square");
  EXPECT_EQ(out.commentText, std::nullopt);
}

TEST_F(StartFileTest, TheNamedConfigurationAndItsCommentaryAreLoaded)
{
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
  StartupLoad out = LoadLastConfiguration(s);
  EXPECT_FALSE(s.FigureView);
  EXPECT_EQ(s.FileName, name);
  EXPECT_EQ(s.dt, 0.001L);
  EXPECT_EQ(s.A3, 2);
  EXPECT_TRUE(s.isPresent(7));
  EXPECT_EQ(s.DispX[7], -1.25L);
  EXPECT_EQ(s.UYNew[7], 3);
  EXPECT_TRUE(out.goEnabled);
  EXPECT_EQ(out.fnameText, name);
  EXPECT_EQ(out.commentText, "line one\nline two");

  std::filesystem::remove(dir.file("my config.txt"));
  s = StartUpState();
  out = LoadLastConfiguration(s);
  EXPECT_EQ(out.fnameText, name);
  EXPECT_EQ(out.commentText, std::nullopt);  // the memo keeps "No Comment"
}

TEST_F(StartFileTest, AShortConfigurationRaisesAndKeepsWhatWasDone)
{
  const std::string name = dir.file("short.var");
  test::WriteAll(name, std::vector<std::uint8_t>(3000, 0x3F));
  writeStartFile(name);
  State s = StartUpState();
  StartupLoad out;
  EXPECT_THROW_MSG(LoadLastConfiguration(s, out), InOutError, "Read beyond end of file");
  // Steps 1 to 5 stay done; nothing of the file reached the state.
  EXPECT_FALSE(s.FigureView);
  EXPECT_EQ(s.FileName, name);
  EXPECT_EQ(s.LastFileName, name);
  EXPECT_TRUE(out.goEnabled);
  EXPECT_EQ(out.fnameText, name);
  EXPECT_EQ(s.dt, 0);
  EXPECT_EQ(s.A3, 0);
  EXPECT_FALSE(s.isPresent(1));
}

TEST_F(StartFileTest, AStartFileThatCannotBeCreatedRaises)
{
  // A folder where the start file belongs: it does not open as a file, and it
  // cannot be replaced by one.
  std::filesystem::create_directories(startPath());
  State s = StartUpState();
  EXPECT_THROW_MSG(LoadLastConfiguration(s), InOutError, "File access denied");
  EXPECT_EQ(s.FileName, "");
  EXPECT_TRUE(std::filesystem::is_directory(startPath()));

  // A start file whose folder cannot be made.
  SetStartFilePathForTesting(dir.file("plain/korvaline/Start.drga"));
  WriteText(dir.file("plain"), "");
  EXPECT_THROW_MSG(LoadLastConfiguration(s), InOutError, "Invalid filename");
}

TEST_F(StartFileTest, AFailedWriteKeepsTheOldStartFile)
{
  writeStartFile("/old.var");
  State s;
  SetFileFaultHookForTesting([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
  EXPECT_THROW_MSG(WriteStartFile(s, "/new.var"), InOutError, "Disk full");
  EXPECT_EQ(ReadText(startPath()), "/old.var");
  EXPECT_EQ(s.LastFileName, "/new.var");  // set before the write, as the command does
}

}  // namespace
}  // namespace korvaline
