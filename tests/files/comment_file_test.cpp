#include <cerrno>

#include "core/Errors.h"
#include "files/CommentFile.h"
#include "files/FilesFixture.h"

namespace korvaline {
namespace {

using test::ReadText;
using test::WriteText;

TEST(CommentFileName, DropsTheLastFourCharactersAndAddsTxt)
{
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\x\\a.var", "C:\\x\\a.txt"},
      {"C:\\x\\abc", "C:\\x.txt"},  // no extension: four characters go all the same
      {"ThetraSpiral", "ThetraSp.txt"},
      {"/home/u/my data/b.var", "/home/u/my data/b.txt"},
      {"abcd", ".txt"},
      {"abc", "abc.txt"},  // shorter than four: used whole
      {"", ".txt"},
      {"/d/\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5", "/d/\xD0\xB4\xD0\xB0.txt"},  // "данные"
      {"/d/x\xFF\xFE.var", "/d/x\xFF\xFE.txt"},
      {"/d/\xFF\xFE\xFD\xFC\xFB", "/d/\xFF.txt"},  // bytes outside UTF-8 count one each
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(CommentFileName(name), expected) << name;
}

TEST(CommentText, EveryKindOfLineEndBecomesANewline)
{
  const std::pair<std::string, std::string> cases[] = {
      {"a\r\nb", "a\nb"},
      {"a\rb\nc\r\n", "a\nb\nc\n"},
      {"\r\r\n\n", "\n\n\n"},
      {"", ""},
      {"no line end", "no line end"},
      {"\xC5\xBC\xC3\xB3\xC5\x82w\r\n", "\xC5\xBC\xC3\xB3\xC5\x82w\n"},  // UTF-8 kept as it is
  };
  for (const auto& [file, memo] : cases) EXPECT_EQ(CommentTextFromFile(file), memo);
}

TEST(CommentText, MemoLinesAreWrittenWithCrLfAndNothingAdded)
{
  const std::pair<std::string, std::string> cases[] = {
      {"a\nb", "a\r\nb"}, {"a\n", "a\r\n"}, {"a\r\nb\rc", "a\r\nb\r\nc"}, {"", ""}, {"\n\n", "\r\n\r\n"},
  };
  for (const auto& [memo, file] : cases) EXPECT_EQ(CommentFileContent(memo), file);
}

class CommentFileTest : public ::testing::Test {
 protected:
  void TearDown() override { SetFileFaultHookForTesting(nullptr); }
  test::TempDir dir;
};

TEST_F(CommentFileTest, LoadsTheTextBesideTheConfiguration)
{
  WriteText(dir.file("a.txt"), "first line\r\nsecond line\r\n");
  EXPECT_EQ(LoadCommentText(dir.file("a.var")), "first line\nsecond line\n");
}

TEST_F(CommentFileTest, ACommentaryThatCannotBeOpenedIsNoError)
{
  EXPECT_EQ(LoadCommentText(dir.file("none.var")), std::nullopt);
  std::filesystem::create_directory(dir.path() / "folder.txt");
  EXPECT_EQ(LoadCommentText(dir.file("folder.var")), std::nullopt);
}

TEST_F(CommentFileTest, SavesTheMemoTextAndLoadsItBack)
{
  const std::string memo = "Four gravons\nat rest\n\nend";
  SaveCommentText(dir.file("c.var"), memo);
  EXPECT_EQ(ReadText(dir.file("c.txt")), "Four gravons\r\nat rest\r\n\r\nend");
  EXPECT_EQ(LoadCommentText(dir.file("c.var")), memo);
}

TEST_F(CommentFileTest, AFailedSaveKeepsTheOldCommentary)
{
  WriteText(dir.file("c.txt"), "old words");
  SetFileFaultHookForTesting([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
  EXPECT_THROW_MSG(SaveCommentText(dir.file("c.var"), "new words"), InOutError, "Disk full");
  EXPECT_EQ(ReadText(dir.file("c.txt")), "old words");
  SetFileFaultHookForTesting(nullptr);
  EXPECT_THROW_MSG(SaveCommentText(dir.file("missing/c.var"), "x"), InOutError, "File not found");
}

}  // namespace
}  // namespace korvaline
