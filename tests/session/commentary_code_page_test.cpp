// Choosing the code page of commentaries that are not UTF-8: remembered, and
// an unchanged commentary read again in the page chosen.

#include "core/Errors.h"
#include "files/CodePageChoice.h"
#include "files/FileIo.h"
#include "files/FilesFixture.h"
#include "session/CommentaryCodePage.h"

namespace korvaline {
namespace {

using test::WriteText;

// Reads a commentary in a chosen code page through the same load the window uses, keeping the file
// state `s` shared between the helper and the calls under test.
class CommentaryCodePageTest : public test::StartFileFixture {
 protected:
  // A file behind the picture with a commentary of `bytes` beside it, read as
  // the window reads it in `page`; returns the memo's text.
  std::string shown(const std::string& bytes, LegacyCodePage page)
  {
    // The state is marked as having a file named c.var, and the commentary bytes are written to
    // c.txt in the same folder.
    s.HasFile = true;
    s.FileName = dir.file("c.var");
    s.CommentCodePage = page;
    WriteText(dir.file("c.txt"), bytes);
    return LoadCommentary(s.FileName, page)->text;
  }
  FileState s;
};

// "Привет" in Windows-1251.
const std::string Cyrillic1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";

TEST_F(CommentaryCodePageTest, AnUnchangedLegacyCommentaryIsReadAgainInThePageChosen)
{
  // The 1251 bytes read as 1252 give Western letters, the text a user sees when the page is wrong.
  const std::string memo = shown(Cyrillic1251, LegacyCodePage::Windows1252);
  EXPECT_EQ(memo, "\xC3\x8F\xC3\xB0\xC3\xA8\xC3\xA2\xC3\xA5\xC3\xB2") << "Ïðèâåò, as Western text";
  // The memo is still exactly the text read, so choosing 1251 reads the file again in it.
  const auto reread = ChooseCommentaryCodePage(s, memo, LegacyCodePage::Windows1251);
  ASSERT_TRUE(reread);
  EXPECT_EQ(reread->text, "Привет");
  EXPECT_EQ(reread->legacy, LegacyCodePage::Windows1251);
  EXPECT_EQ(s.CommentCodePage, LegacyCodePage::Windows1251);
  // The choice is also saved, so the next start begins with it.
  EXPECT_EQ(ReadCodePageChoice(), LegacyCodePage::Windows1251) << "remembered for the next start";
}

TEST_F(CommentaryCodePageTest, TheMemoKeepsATextThatIsNotTheFilesAsRead)
{
  const struct {
    const char* what;
    std::string bytes;
    bool edited;
    bool hasFile;
  } cases[] = {
      {"edited by the user", Cyrillic1251, true, true},
      {"a UTF-8 commentary", "Привет", false, true},
      {"no file behind the picture", Cyrillic1251, false, false},
  };
  for (const auto& c : cases) {
    std::string memo = shown(c.bytes, LegacyCodePage::Windows1252);
    if (c.edited) memo += "!";
    // The state is set after the file is written, so the commentary is there but the state says no
    // file is behind the picture.
    s.HasFile = c.hasFile;
    // In each case the memo is kept as it is, yet the chosen page is still put in the state.
    EXPECT_EQ(ChooseCommentaryCodePage(s, memo, LegacyCodePage::Windows1251), std::nullopt) << c.what;
    EXPECT_EQ(s.CommentCodePage, LegacyCodePage::Windows1251) << c.what;
  }
}

TEST_F(CommentaryCodePageTest, AChoiceThatCannotBeSavedChangesNothing)
{
  const std::string memo = shown(Cyrillic1251, LegacyCodePage::Windows1252);
  // The hook fails each write with ENOSPC, so saving the choice throws InOutError.
  SetFileFaultHookForTesting([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
  EXPECT_THROW(ChooseCommentaryCodePage(s, memo, LegacyCodePage::Windows1251), InOutError);
  // The hook is removed before the checks, so later reads in this test are not faulted.
  SetFileFaultHookForTesting(nullptr);
  // A choice that failed to save leaves the state's page and the remembered choice as they were.
  EXPECT_EQ(s.CommentCodePage, LegacyCodePage::Windows1252);
  EXPECT_EQ(ReadCodePageChoice(), std::nullopt);
}

TEST_F(CommentaryCodePageTest, TheStartingPageIsTheRememberedOneElseTheLanguagesOne)
{
  // With no choice remembered, the page follows the language: 1251 for Russian, 1250 for Polish.
  EXPECT_EQ(StartingCommentaryCodePage("ru_RU"), LegacyCodePage::Windows1251);
  EXPECT_EQ(StartingCommentaryCodePage("pl_PL"), LegacyCodePage::Windows1250);
  WriteCodePageChoice(LegacyCodePage::Windows1252);
  // A remembered choice wins over the language's page.
  EXPECT_EQ(StartingCommentaryCodePage("ru_RU"), LegacyCodePage::Windows1252);
}

}  // namespace
}  // namespace korvaline
