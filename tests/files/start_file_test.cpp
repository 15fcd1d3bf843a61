/*
 * Checks the start file. Its path follows XDG_STATE_HOME when that is absolute and
 * HOME/.local/state otherwise, unless a test path overrides it. Writing stores the bare name with
 * no line end and sets LastFileName. Reading returns the text up to the first CR or LF, and
 * returns nullopt when there is no file. A failed write leaves the old file's content in place.
 */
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

// Sets an environment variable for one scope.
class EnvSetting {
 public:
  // Remembers the variable's earlier value and puts it back in the destructor, unsetting the
  // variable if it had none; a null value unsets it for the scope.
  EnvSetting(const char* name, const char* value) : m_name(name)
  {
    // The old value is copied into a string because a later setenv may overwrite the buffer that
    // getenv returned.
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
  // Only the pointer is kept, so the name must outlive the object; string literals are used here.
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(StartFilePath, FollowsTheXdgStateFolder)
{
  // Clears any test override so that the real lookup through the environment is what gets checked.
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
    // Declared inside the loop, so each case's setting is undone before the next case sets its
    // own.
    EnvSetting xdg("XDG_STATE_HOME", c.xdg);
    EXPECT_EQ(StartFilePath(), c.path) << (c.xdg ? c.xdg : "(unset)");
  }
  SetStartFilePathForTesting("/elsewhere/Start.drga");
  EXPECT_EQ(StartFilePath(), "/elsewhere/Start.drga");
  // Resets the override so that later tests do not see /elsewhere.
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
  // Backslashes are stored as they are and no line end is added.
  EXPECT_EQ(ReadText(startPath()), "C:\\x\\a.var");  // exactly these 10 characters
}

TEST_F(StartFileTest, ReadingTakesTheFirstLineWithItsSpaces)
{
  // Pairs of file content and expected name: spaces at both ends are kept; CR LF, LF or a lone CR
  // ends the name; an empty first line gives an empty name, not nullopt.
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
  // A missing file gives nullopt, which is different from the empty string returned for an empty
  // file.
  EXPECT_EQ(ReadStartFileName(), std::nullopt);
}

TEST_F(StartFileTest, AFailedWriteKeepsTheOldStartFile)
{
  writeStartFile("/old.var");
  State s;
  // Only the Write step fails, so the file is opened but its new content never replaces the old.
  SetFileFaultHookForTesting([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
  EXPECT_THROW_MSG(WriteStartFile(s, "/new.var"), InOutError, "Disk full");
  EXPECT_EQ(ReadText(startPath()), "/old.var");
  EXPECT_EQ(s.LastFileName, "/new.var");  // set before the write, as the command does
}

}  // namespace
}  // namespace korvaline
