/*
 * Checks the list of recently used file names and the file that stores it. Adding a name puts it
 * first, removes its earlier place, ignores names that cannot be one line, and keeps ten. The text
 * form is one name per line, and reading it accepts CR LF, blank lines, repeats, a missing final
 * line end and too many names. The tests also check that only regular files count as existing. The
 * store sits in the start file's state folder, is created owner-only, and is left unchanged when a
 * save fails.
 */
#include <sys/stat.h>

#include <filesystem>

#include "FilesFixture.h"
#include "core/Errors.h"
#include "files/RecentFilesList.h"

namespace korvaline::test {
namespace {

using Names = std::vector<std::string>;

// Counts down from `from` to `to` inclusive, which is newest-first order, so Numbered(12, 3) gives
// the ten names /d/12.var through /d/3.var.
Names Numbered(int from, int to)
{
  Names names;
  for (int i = from; i >= to; --i) names.push_back("/d/" + std::to_string(i) + ".var");
  return names;
}

TEST(RecentFilesList, AddKeepsTheLastTenMostRecentFirstWithoutDuplicates)
{
  struct Case {
    const char* what;
    Names added;  // in the order of use
    Names expected;
  };
  // Used in the order 1 to 12, so 1 and 2 are the oldest and are the two that fall off the end.
  Names twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back("/d/" + std::to_string(i) + ".var");
  // The "cannot hold" case feeds an empty name and names containing LF or CR, and only /a.var is
  // kept.
  const Case cases[] = {
      {"order of use, newest first", {"/a.var", "/b.var", "/c.var"}, {"/c.var", "/b.var", "/a.var"}},
      {"a name used again moves to the front",
       {"/a.var", "/b.var", "/c.var", "/a.var"},
       {"/a.var", "/c.var", "/b.var"}},
      {"the first name used again stays alone", {"/a.var", "/a.var"}, {"/a.var"}},
      {"eleventh and twelfth push out the oldest", twelve, Numbered(12, 3)},
      {"names that a line cannot hold are not remembered",
       {"/a.var", "", "/b\n.var", "/c\r.var"},
       {"/a.var"}},
      {"names differing only in case are different files", {"/A.var", "/a.var"}, {"/a.var", "/A.var"}},
  };
  // Each case starts from a new list so that earlier cases cannot leave names behind.
  for (const Case& c : cases) {
    RecentFilesList list;
    for (const std::string& name : c.added) list.add(name);
    EXPECT_EQ(list.names(), c.expected) << c.what;
  }
}

TEST(RecentFilesList, TextRoundTripAndTolerantReading)
{
  RecentFilesList list;
  for (const char* name : {"/x/a b.var", "/x/c.var"}) list.add(name);
  // Newest first, with a line end after every name including the last; the space inside "a b" is
  // kept.
  EXPECT_EQ(list.toText(), "/x/c.var\n/x/a b.var\n");
  EXPECT_EQ(RecentFilesList::fromText(list.toText()).names(), list.names());

  // Written by hand: CR LF, a blank line, a repeat, no final line end, too many.
  std::string text = "/p/1.var\r\n\n/p/2.var\n/p/1.var\n";
  // The distinct names in file order are 1, 2, 3 to 14 and last, and only the first ten are kept,
  // so the list ends with /p/10.var.
  for (int i = 3; i <= 14; ++i) text += "/p/" + std::to_string(i) + ".var\n";
  text += "/p/last.var";
  const Names read = RecentFilesList::fromText(text).names();
  // Reading keeps the file's order as newest first, so the first line stays at the front.
  ASSERT_EQ(read.size(), 10u);
  EXPECT_EQ(read.front(), "/p/1.var");
  EXPECT_EQ(read[1], "/p/2.var");
  EXPECT_EQ(read.back(), "/p/10.var");
  EXPECT_TRUE(RecentFilesList::fromText("").names().empty());
}

TEST(RecentFilesList, DropMissingKeepsTheOrderOfTheRest)
{
  RecentFilesList list(Names{"/a", "/b", "/c", "/d"});
  // dropMissing returns whether it removed anything; here the predicate keeps every name, so the
  // result is false.
  EXPECT_FALSE(list.dropMissing([](const std::string&) { return true; }));
  // Removes /b and /d, returns true and keeps /a before /c.
  EXPECT_TRUE(list.dropMissing([](const std::string& n) { return n != "/b" && n != "/d"; }));
  EXPECT_EQ(list.names(), (Names{"/a", "/c"}));
}

TEST(RecentFilesList, OnlyRegularFilesExist)
{
  TempDir dir;
  WriteText(dir.file("a.var"), "x");
  std::filesystem::create_directory(dir.file("folder.var"));
  // A directory, a missing path and an empty name all count as not existing.
  EXPECT_TRUE(ConfigurationFileExists(dir.file("a.var")));
  EXPECT_FALSE(ConfigurationFileExists(dir.file("folder.var")));
  EXPECT_FALSE(ConfigurationFileExists(dir.file("gone.var")));
  EXPECT_FALSE(ConfigurationFileExists(""));
}

// Uses the start-file fixture, so the list's folder is the state folder under the fixture's
// temporary directory, as the path below shows.
class RecentFilesStore : public StartFileFixture {};

TEST_F(RecentFilesStore, LivesBesideTheStartFileAndPersists)
{
  const std::filesystem::path folder = dir.path() / "state" / "korvaline";
  // Recent.txt lives in the same folder as the start file.
  EXPECT_EQ(RecentFilesPath(), (folder / "Recent.txt").string());
  EXPECT_TRUE(ReadRecentFiles().names().empty()) << "no file yet";

  RememberRecentFile("/x/a.var");  // creates the missing folders
  RememberRecentFile("/x/b.var");
  // Using a again moves it ahead of b, so the file holds a then b.
  RememberRecentFile("/x/a.var");
  EXPECT_EQ(ReadText(RecentFilesPath()), "/x/a.var\n/x/b.var\n");
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The folders created on the first save get permission bits 0700 (owner only).
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(FolderEntries(folder), Names{"Recent.txt"}) << "no temporary file left behind";
  EXPECT_EQ(ReadRecentFiles().names(), (Names{"/x/a.var", "/x/b.var"}));
}

TEST_F(RecentFilesStore, AFolderInPlaceOfTheListReadsEmptyAndRefusesTheSave)
{
  // A directory at the list's path makes reading fail.
  std::filesystem::create_directories(RecentFilesPath());
  // Reading does not throw here; the list simply reads as empty.
  EXPECT_TRUE(ReadRecentFiles().names().empty());
  try {
    RememberRecentFile("/x/a.var");
    ADD_FAILURE() << "the save should fail";
  } catch (const InOutError& e) {
    // Code 5 is the same code reported elsewhere when a folder stands in place of a file.
    EXPECT_EQ(e.code(), 5);
  }
}

TEST_F(RecentFilesStore, AFailedSaveKeepsTheOldList)
{
  RememberRecentFile("/x/a.var");
  // The hook fails only the Write step with ENOSPC, which is reported as "Disk full".
  SetFileFaultHookForTesting([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
  EXPECT_THROW_MSG(RememberRecentFile("/x/b.var"), InOutError, "Disk full");
  SetFileFaultHookForTesting(nullptr);
  // The hook is cleared first so that this read is not failed as well; the list still holds only
  // the first name.
  EXPECT_EQ(ReadRecentFiles().names(), Names{"/x/a.var"});
}

}  // namespace
}  // namespace korvaline::test
