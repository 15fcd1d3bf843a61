// Commentaries written in a Windows code page: shown in the page of the
// user's language or the one chosen in the File menu, and saved back byte
// for byte.

#include <QActionGroup>
#include <QPlainTextEdit>

#include "ExtrasFixture.h"
#include "files/CodePageChoice.h"
#include "files/FileIo.h"

namespace korvaline::test {
namespace {

// The commentary of the configuration triple.var is read from and saved to triple.txt in the same
// temporary folder.
class CommentaryCodePageWindowTest : public ExtrasTest {
 protected:
  void TearDown() override
  {
    // The fault hook is cleared here too, so a test that stops between setting and clearing it
    // leaves no faults for the next test.
    SetFileFaultHookForTesting(nullptr);
    ExtrasTest::TearDown();
  }
  std::string commentaryFile() const { return temp.file("triple.txt"); }
  // The commentary is the plain text edit named Comment.
  QPlainTextEdit* memo() { return control<QPlainTextEdit>("Comment"); }
  // The ticked item of File > "Commentary Code Page".
  QString tickedPage()
  {
    // The names of all checked items are joined. One tick gives that page's name, none gives an
    // empty string, and two give a string that matches no page.
    QString ticked;
    for (const char* name : {"CodePage1250", "CodePage1251", "CodePage1252"})
      if (action(name)->isChecked()) ticked += QString::fromLatin1(name);
    return ticked;
  }
};

// "Zażółć" in Windows-1250, "Привет" in Windows-1251, "Grüße, café" in
// Windows-1252, each with a line end of the file's own.
const struct {
  // Each entry gives the locale to start in, the page item that must be ticked, the file's raw
  // bytes ending in CR LF, and the text the memo must show, where CR LF becomes one "\n".
  QLocale locale;
  const char* page;
  std::string bytes;
  const char* text;
} LegacyCommentaries[] = {
    {QLocale(QLocale::Polish, QLocale::Poland), "CodePage1250", "Za\xBF\xF3\xB3\xE6\r\n", "Zażółć\n"},
    {QLocale(QLocale::Russian, QLocale::Russia), "CodePage1251", "\xCF\xF0\xE8\xE2\xE5\xF2\r\n", "Привет\n"},
    {QLocale(QLocale::English, QLocale::UnitedStates), "CodePage1252",
     "Gr\xFC\xDF"
     "e, caf\xE9\r\n",
     "Grüße, café\n"},
};

TEST_F(CommentaryCodePageWindowTest, ALegacyCommentaryIsShownInTheLanguagesPageAndSavedBackByteForByte)
{
  for (const auto& c : LegacyCommentaries) {
    SCOPED_TRACE(c.page);
    // The default locale decides the page ticked at start-up; each entry's language must tick its
    // own page.
    QLocale::setDefault(c.locale);
    WriteText(temp.file("triple.txt"), c.bytes);
    startWith(Triple());
    EXPECT_EQ(tickedPage(), c.page);
    EXPECT_EQ(memo()->toPlainText(), QString::fromUtf8(c.text));
    // Leaving the memo asks whether to save. The scripted Yes saves, and the file must hold the
    // original bytes again, CR LF included.
    dialogs->confirmAnswers = {true};
    leave(memo());
    EXPECT_EQ(dialogs->confirmations, QStringList{"Confirm: The text was changed. Save now?"});
    EXPECT_EQ(ReadText(commentaryFile()), c.bytes);
    dialogs->confirmations.clear();
    // The window is destroyed before the next entry so the next start reads the commentary under
    // the next locale.
    form.reset();
  }
}

TEST_F(CommentaryCodePageWindowTest, AnotherPageChosenReadsTheCommentaryAgainAndIsRemembered)
{
  const std::string bytes = "\xCF\xF0\xE8\xE2\xE5\xF2";
  WriteText(commentaryFile(), bytes);
  startWith(Triple());
  // With the C locale set by the fixture, the 1252 page is ticked, and the same bytes show as the
  // Latin letters given here.
  EXPECT_EQ(tickedPage(), "CodePage1252");
  EXPECT_EQ(memo()->toPlainText(), QString::fromUtf8("Ïðèâåò"));

  // Choosing 1251 reads the file again in that page and must raise no error box.
  trigger("CodePage1251");
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_EQ(memo()->toPlainText(), QString::fromUtf8("Привет"));
  EXPECT_EQ(tickedPage(), "CodePage1251");
  dialogs->confirmAnswers = {true};
  leave(memo());
  // Whether or not a save is asked, the file must hold exactly the bytes that were read.
  EXPECT_EQ(ReadText(commentaryFile()), bytes) << "saved in the page chosen";

  form.reset();
  // Here start() has no startWith, so it opens whatever the start file still names, which is
  // triple.var.
  start();
  EXPECT_EQ(tickedPage(), "CodePage1251") << "remembered for the next start";
  EXPECT_EQ(memo()->toPlainText(), QString::fromUtf8("Привет"));
}

TEST_F(CommentaryCodePageWindowTest, AnEditedLegacyCommentaryIsSavedInThePageChosen)
{
  WriteText(commentaryFile(), "caf\xE9");
  startWith(Triple());
  // Any save pending from the start-up is answered No, so the later leave asks only about the text
  // typed next.
  forgetCommentaryChange(memo());
  memo()->setPlainText(QString::fromUtf8("Привет"));
  // Choosing a page after an edit keeps the edited text rather than reading the file again.
  trigger("CodePage1251");
  EXPECT_EQ(memo()->toPlainText(), QString::fromUtf8("Привет")) << "the user's text stays";
  dialogs->confirmAnswers = {true};
  leave(memo());
  // The edited text is encoded in the page now chosen: the same 1251 bytes the other tests read as
  // this word.
  EXPECT_EQ(ReadText(commentaryFile()), "\xCF\xF0\xE8\xE2\xE5\xF2");
}

TEST_F(CommentaryCodePageWindowTest, AChoiceThatCannotBeRememberedChangesNothing)
{
  WriteText(commentaryFile(), "\xCF\xF0\xE8\xE2\xE5\xF2");
  startWith(Triple());
  // The hook fails each write step with ENOSPC and lets every other step through with 0. Storing
  // the choice therefore fails, while the commentary can still be read.
  SetFileFaultHookForTesting([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
  trigger("CodePage1251");
  SetFileFaultHookForTesting(nullptr);
  // ENOSPC is reported to the user as "Disk full.".
  EXPECT_EQ(dialogs->errors, QStringList{"Disk full."});
  // A failed choice leaves the tick on 1252 and the memo as the 1252 page shows it.
  EXPECT_EQ(tickedPage(), "CodePage1252");
  EXPECT_EQ(memo()->toPlainText(), QString::fromUtf8("Ïðèâåò"));
  // No choice was stored: ReadCodePageChoice returns nullopt.
  EXPECT_EQ(ReadCodePageChoice(), std::nullopt);
}

}  // namespace
}  // namespace korvaline::test
