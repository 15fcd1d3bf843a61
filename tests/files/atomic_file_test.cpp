#include <sys/stat.h>

#include <cerrno>

#include "core/Errors.h"
#include "files/AtomicFile.h"
#include "files/FilesFixture.h"

namespace korvaline {
namespace {

using test::FolderEntries;
using test::ReadText;
using test::WriteText;

class AtomicFileTest : public ::testing::Test {
 protected:
  void TearDown() override { SetFileFaultHookForTesting(nullptr); }
  std::string file(const std::string& name) const { return dir.file(name); }
  int errorCode(const std::string& path, const std::string& content)
  {
    try {
      WriteFileAtomically(path, content);
    } catch (const InOutError& e) {
      return e.code();
    }
    return 0;
  }
  test::TempDir dir;
};

mode_t ModeOf(const std::string& path)
{
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST_F(AtomicFileTest, WritesANewFileAndReplacesAnOldOneWhole)
{
  WriteFileAtomically(file("a.txt"), "a long first content");
  EXPECT_EQ(ReadText(file("a.txt")), "a long first content");
  WriteFileAtomically(file("a.txt"), "short");
  EXPECT_EQ(ReadText(file("a.txt")), "short");
  WriteFileAtomically(file("a.txt"), "");
  EXPECT_EQ(ReadText(file("a.txt")), "");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"a.txt"});  // no temporary left
}

TEST_F(AtomicFileTest, AFailureAtAnyStepKeepsTheOldFileAndLeavesNoTemporary)
{
  struct Case {
    FileStep step;
    int err;
    const char* message;
  };
  const Case cases[] = {
      {FileStep::CreateTemp, EACCES, "File access denied"},
      {FileStep::CreateTemp, EMFILE, "Too many open files"},
      {FileStep::Write, ENOSPC, "Disk full"},
      {FileStep::Write, EDQUOT, "Disk full"},
      {FileStep::Sync, ENOSPC, "Disk full"},
      {FileStep::Close, EDQUOT, "Disk full"},
      {FileStep::Rename, EXDEV, "I/O error 18"},
      {FileStep::Write, EIO, "I/O error 5"},  // not "File access denied", code 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteText(file("keep.var"), "the old configuration");
    SetFileFaultHookForTesting([&](FileStep step) { return step == c.step ? c.err : 0; });
    EXPECT_THROW_MSG(WriteFileAtomically(file("keep.var"), "the new one"), InOutError, c.message);
    EXPECT_EQ(ReadText(file("keep.var")), "the old configuration");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"keep.var"});
  }
}

// A step interrupted by a signal is made again (a close has released its
// descriptor all the same and is not), and the save goes through.
TEST_F(AtomicFileTest, AnInterruptedStepIsMadeAgainAndTheSaveSucceeds)
{
  for (const FileStep interrupted : {FileStep::CreateTemp, FileStep::Write, FileStep::Close}) {
    SCOPED_TRACE(static_cast<int>(interrupted));
    WriteText(file("a.var"), "the old configuration");
    int calls = 0;
    SetFileFaultHookForTesting(
        [&](FileStep step) { return step == interrupted && calls++ == 0 ? EINTR : 0; });
    WriteFileAtomically(file("a.var"), "the new one");
    EXPECT_EQ(ReadText(file("a.var")), "the new one");
    EXPECT_EQ(calls, interrupted == FileStep::Close ? 1 : 2);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"a.var"});
    SetFileFaultHookForTesting(nullptr);
  }
}

TEST_F(AtomicFileTest, PlacesThatCannotBeWrittenAreRefusedUntouched)
{
  std::filesystem::create_directory(dir.path() / "folder.var");
  WriteText(file("folder.var/inside"), "x");
  WriteText(file("plain"), "x");
  EXPECT_EQ(errorCode(file("folder.var"), "data"), 5);     // a folder in place of the file
  EXPECT_EQ(errorCode(file("missing/a.var"), "data"), 2);  // a folder that does not exist
  EXPECT_EQ(errorCode(file("plain/a.var"), "data"), 3);    // a path through a file
  EXPECT_EQ(errorCode("", "data"), 3);
  EXPECT_EQ(ReadText(file("folder.var/inside")), "x");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

TEST_F(AtomicFileTest, AFolderWithoutWritePermissionKeepsTheOldFile)
{
  if (test::RunningAsRoot()) GTEST_SKIP() << "root may write anywhere";
  std::filesystem::create_directory(dir.path() / "ro");
  WriteText(file("ro/a.var"), "old");
  ::chmod(file("ro").c_str(), 0555);
  EXPECT_EQ(errorCode(file("ro/a.var"), "new"), 5);
  EXPECT_EQ(ReadText(file("ro/a.var")), "old");
  EXPECT_EQ(FolderEntries(dir.path() / "ro"), std::vector<std::string>{"a.var"});
}

TEST_F(AtomicFileTest, AReadOnlyFileStaysRefusedThoughItsFolderIsWritable)
{
  if (test::RunningAsRoot()) GTEST_SKIP() << "root may write a read-only file";
  WriteText(file("ro.var"), "old");
  ::chmod(file("ro.var").c_str(), 0444);
  EXPECT_EQ(errorCode(file("ro.var"), "new"), 5);
  EXPECT_EQ(ReadText(file("ro.var")), "old");
}

TEST_F(AtomicFileTest, KeepsTheModeOfAReplacedFileAndTheUmaskForANewOne)
{
  WriteText(file("a.var"), "old");
  ::chmod(file("a.var").c_str(), 0640);
  WriteFileAtomically(file("a.var"), "new");
  EXPECT_EQ(ModeOf(file("a.var")), 0640u);

  const mode_t old = ::umask(022);
  WriteFileAtomically(file("b.var"), "new");
  ::umask(old);
  EXPECT_EQ(ModeOf(file("b.var")), 0644u);
}

TEST_F(AtomicFileTest, ReplacesTheFileBehindALinkAndKeepsTheLink)
{
  WriteText(file("real.var"), "old");
  std::filesystem::create_symlink(file("real.var"), file("link.var"));
  WriteFileAtomically(file("link.var"), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(file("link.var")));
  EXPECT_EQ(ReadText(file("real.var")), "new");
}

}  // namespace
}  // namespace korvaline
