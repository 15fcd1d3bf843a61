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
  EXPECT_EQ(LoadCommentary(dir.file("a.var"), LegacyCodePage::Windows1252),
            (Commentary{"first line\nsecond line\n", std::nullopt}));
}

TEST_F(CommentFileTest, ACommentaryThatCannotBeOpenedIsNoError)
{
  EXPECT_EQ(LoadCommentary(dir.file("none.var"), LegacyCodePage::Windows1252), std::nullopt);
  std::filesystem::create_directory(dir.path() / "folder.txt");
  EXPECT_EQ(LoadCommentary(dir.file("folder.var"), LegacyCodePage::Windows1252), std::nullopt);
}

TEST_F(CommentFileTest, SavesTheMemoTextAndLoadsItBack)
{
  const std::string memo = "Four gravons\nat rest\n\nend";
  SaveCommentary(dir.file("c.var"), memo);
  EXPECT_EQ(ReadText(dir.file("c.txt")), "Four gravons\r\nat rest\r\n\r\nend");
  EXPECT_EQ(LoadCommentary(dir.file("c.var"), LegacyCodePage::Windows1251)->text, memo);
}

TEST_F(CommentFileTest, AFailedSaveKeepsTheOldCommentary)
{
  WriteText(dir.file("c.txt"), "old words");
  SetFileFaultHookForTesting([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
  EXPECT_THROW_MSG(SaveCommentary(dir.file("c.var"), "new words"), InOutError, "Disk full");
  EXPECT_EQ(ReadText(dir.file("c.txt")), "old words");
  SetFileFaultHookForTesting(nullptr);
  EXPECT_THROW_MSG(SaveCommentary(dir.file("missing/c.var"), "x"), InOutError, "File not found");
}

// Commentaries written in a Windows code page: read in the page chosen for
// them, written back in it, byte for byte when unchanged.
TEST_F(CommentFileTest, ALegacyCommentaryKeepsItsBytes)
{
  const struct {
    LegacyCodePage page;
    std::string bytes;  // the file as an older system wrote it
    std::string text;   // what the memo shows
  } cases[] = {
      {LegacyCodePage::Windows1251, "\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xB8\xE6", "Привет\nёж"},
      {LegacyCodePage::Windows1250,
       "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9\r\n\xA3\xF3"
       "d\x9F",
       "Zażółć gęślą\nŁódź"},
      {LegacyCodePage::Windows1252, "Caf\xE9 \x80 5\r\nna\xEFve \x81", "Café € 5\nnaïve \xC2\x81"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CodePageName(c.page));
    WriteText(dir.file("old.txt"), c.bytes);
    const std::optional<Commentary> read = LoadCommentary(dir.file("old.var"), c.page);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, c.text);
    EXPECT_EQ(read->legacy, c.page);
    SaveCommentary(dir.file("old.var"), read->text, read->legacy);
    EXPECT_EQ(ReadText(dir.file("old.txt")), c.bytes);
  }
}

// What the user did not change is written back as it was in the file, for
// every way a file can say what the memo shows alike.
TEST_F(CommentFileTest, ASaveKeepsTheBytesOfWhatWasNotChanged)
{
  const struct {
    const char* what;
    std::optional<LegacyCodePage> page;
    std::string bytes;
  } files[] = {
      {"a byte-order mark and LF line ends", std::nullopt, "\xEF\xBB\xBFone two\nthree\n"},
      {"no-break spaces", std::nullopt, "one\xC2\xA0two\r\nthree\xC2\xA0"},
      {"line and paragraph separators", std::nullopt, "one\xE2\x80\xA8two\xE2\x80\xA9three\rfour"},
      {"a no-break space and an undefined byte in Windows-1252", LegacyCodePage::Windows1252,
       "one\xA0two\r\n\x81three"},
      {"lone CRs in Windows-1251", LegacyCodePage::Windows1251, "one \xEF\xF0\xE8\rtwo\rthree"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    WriteText(dir.file("c.txt"), f.bytes);
    const std::optional<Commentary> read =
        LoadCommentary(dir.file("c.var"), f.page.value_or(LegacyCodePage::Windows1252));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->legacy, f.page);
    EXPECT_EQ(CommentFileBytes(read->text, f.page, &*read), f.bytes) << "unchanged";

    // "one" starts every file: an edit there keeps everything after it, one
    // at the end everything before it.
    std::string edited = read->text;
    edited.replace(0, 3, "ONE");
    std::string expected = f.bytes;
    expected.replace(expected.find("one"), 3, "ONE");
    EXPECT_EQ(CommentFileBytes(edited, f.page, &*read), expected) << "changed at the start";

    edited = read->text + "\nend";
    EXPECT_EQ(CommentFileBytes(edited, f.page, &*read), f.bytes + "\r\nend") << "added at the end";

    // The save gives what the next one keeps to.
    const Commentary saved = SaveCommentary(dir.file("c.var"), edited, f.page, &*read);
    EXPECT_EQ(ReadText(dir.file("c.txt")), f.bytes + "\r\nend");
    EXPECT_EQ(CommentFileBytes(edited, f.page, &saved), f.bytes + "\r\nend");
  }
  // A text read in another encoding than the one it is saved in is written
  // whole in the new one.
  WriteText(dir.file("c.txt"), "caf\xE9\n");
  const std::optional<Commentary> legacy = LoadCommentary(dir.file("c.var"), LegacyCodePage::Windows1252);
  EXPECT_EQ(CommentFileBytes(legacy->text, std::nullopt, &*legacy), "caf\xC3\xA9\r\n");
}

TEST_F(CommentFileTest, ACharacterTheCodePageLacksWritesNothing)
{
  WriteText(dir.file("c.txt"), "Caf\xE9");
  EXPECT_THROW_MSG(SaveCommentary(dir.file("c.var"), "Café Жук", LegacyCodePage::Windows1252),
                   UnrepresentableText, "'Ж' cannot be written in Windows-1252");
  EXPECT_EQ(ReadText(dir.file("c.txt")), "Caf\xE9");
  SaveCommentary(dir.file("c.var"), "Café Жук");  // as UTF-8 instead
  EXPECT_EQ(ReadText(dir.file("c.txt")), "Café Жук");
}

TEST_F(CommentFileTest, ACommentaryBeyondTheCapIsRefused)
{
  WriteText(dir.file("big.txt"), std::string(MaxCommentarySize, 'a'));
  EXPECT_EQ(LoadCommentary(dir.file("big.var"), LegacyCodePage::Windows1252)->text.size(), MaxCommentarySize);
  WriteText(dir.file("big.txt"), std::string(MaxCommentarySize + 1, 'a'));
  EXPECT_THROW_MSG(LoadCommentary(dir.file("big.var"), LegacyCodePage::Windows1252), Error,
                   "The commentary file " + dir.file("big.txt") + " is larger than 16 MB and is not read");
}

}  // namespace
}  // namespace korvaline
