// The help window: finding the help files, showing them, reporting a missing
// one, and reusing the one window.

#include <gtest/gtest.h>

#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <vector>

#include "ScriptedDialogs.h"
#include "qt/help/HelpWindow.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

struct InformationBox {
  QString caption;
  QString text;
};

class HelpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    m_hadHelpDir = qEnvironmentVariableIsSet("KORVALINE_HELP_DIR");
    m_oldHelpDir = qgetenv("KORVALINE_HELP_DIR");
    qunsetenv("KORVALINE_HELP_DIR");
  }

  void TearDown() override
  {
    delete CurrentHelpWindow();
    // Help shows information boxes only; an error box would be a fault.
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    if (m_hadHelpDir)
      qputenv("KORVALINE_HELP_DIR", m_oldHelpDir);
    else
      qunsetenv("KORVALINE_HELP_DIR");
  }

  static void UseHelpDir(const std::filesystem::path& dir)
  {
    qputenv("KORVALINE_HELP_DIR", QByteArray::fromStdString(dir.string()));
  }

  // The information boxes shown so far.
  std::vector<InformationBox> shown() const
  {
    std::vector<InformationBox> boxes;
    for (const QString& box : dialogs->informations) {
      const qsizetype colon = box.indexOf(QStringLiteral(": "));
      boxes.push_back({box.left(colon), box.mid(colon + 2)});
    }
    return boxes;
  }

  test::ScopedScriptedDialogs dialogs;

 private:
  bool m_hadHelpDir = false;
  QByteArray m_oldHelpDir;
};

struct HelpCase {
  const char* file;
  const char* title;
  // Words a real guide must contain: headings in the file's language (which
  // also proves the UTF-8 text was decoded as such) and the program's terms.
  std::vector<const char*> words;
};

const std::vector<HelpCase>& HelpCases()
{
  static const std::vector<HelpCase> cases = {
      {"HlpArtEn.hlp",
       "Korvaline Help",
       {"Running a simulation", "Keyboard shortcuts", "distance calculator", "Construction", "Gravoscope",
        "Taoscope", "Amplitude", "Start.drga", "a.txt", "Ctrl+F1", "Shift+F1", "Move to center", "0.99",
        "1.005"}},
      {"HlpArtRu.hlp",
       "Справка по программе Korvaline",
       {"Запуск расчёта", "Клавиши", "Калькулятор расстояний", "гравон", "Construction", "Gravoscope",
        "Taoscope", "Amplitude", "Start.drga", "a.txt", "Ctrl+F1", "Shift+F1", "Move to center", "0.99",
        "1.005"}},
      {"HlpArtPl.hlp",
       "Pomoc programu Korvaline",
       {"Uruchamianie symulacji", "Skróty klawiszowe", "Kalkulator odległości", "grawon", "Construction",
        "Gravoscope", "Taoscope", "Amplitude", "Start.drga", "a.txt", "Ctrl+F1", "Shift+F1", "Move to center",
        "0.99", "1.005"}},
  };
  return cases;
}

TEST_F(HelpWindowTest, EachHelpFileIsFoundAndShowsAGuide)
{
  for (const HelpCase& c : HelpCases()) {
    SCOPED_TRACE(c.file);
    const QString path = FindHelpFile(QString::fromUtf8(c.file));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("/") + QString::fromUtf8(c.file)));

    ShowHelp(nullptr, QString::fromUtf8(c.file));
    HelpWindow* window = CurrentHelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(window->browser()->source(), QUrl::fromLocalFile(path));

    const QString text = window->browser()->toPlainText();
    EXPECT_GT(text.size(), 8000) << "a guide, not a stub";
    // Markup that leaked through would mean the file was shown as plain text.
    EXPECT_FALSE(text.contains(QStringLiteral("<h2>")));
    for (const char* word : c.words) EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
  }
  EXPECT_TRUE(shown().empty());
}

// Every link of the contents and every link to another language must lead
// somewhere: an anchor of the same file or a help file that is found.
TEST_F(HelpWindowTest, LinksLeadToAnchorsAndHelpFilesThatExist)
{
  for (const HelpCase& c : HelpCases()) {
    SCOPED_TRACE(c.file);
    ShowHelp(nullptr, QString::fromUtf8(c.file));
    ASSERT_NE(CurrentHelpWindow(), nullptr);
    const QTextDocument* doc = CurrentHelpWindow()->browser()->document();

    QSet<QString> anchors, targets, files;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        for (const QString& name : format.anchorNames()) anchors.insert(name);
        const QString href = format.anchorHref();
        if (href.startsWith(QLatin1Char('#')))
          targets.insert(href.mid(1));
        else if (!href.isEmpty())
          files.insert(href);
      }
    }
    EXPECT_GE(targets.size(), 8);
    for (const QString& target : targets) EXPECT_TRUE(anchors.contains(target)) << target.toStdString();
    EXPECT_EQ(files.size(), 2) << "links to the two other languages";
    for (const QString& file : files) EXPECT_FALSE(FindHelpFile(file).isEmpty()) << file.toStdString();
  }
}

TEST_F(HelpWindowTest, MissingHelpFileIsReportedAndLeavesTheWindowAlone)
{
  test::TempDir empty;
  UseHelpDir(empty.path());
  ShowHelp(nullptr, QStringLiteral("HlpArtEn.hlp"));
  ASSERT_NE(CurrentHelpWindow(), nullptr);
  const QUrl before = CurrentHelpWindow()->browser()->source();

  ShowHelp(nullptr, QStringLiteral("HlpArtXx.hlp"));

  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].caption, QStringLiteral("Korvaline"));
  EXPECT_TRUE(shown()[0].text.startsWith(QStringLiteral("The help file \"HlpArtXx.hlp\" was not found.")))
      << shown()[0].text.toStdString();
  // The message names the places searched, the environment's folder first.
  EXPECT_TRUE(shown()[0].text.contains(QString::fromStdString(empty.path().string())))
      << shown()[0].text.toStdString();
  EXPECT_EQ(CurrentHelpWindow()->browser()->source(), before);
  EXPECT_EQ(CurrentHelpWindow()->windowTitle(), QStringLiteral("Korvaline Help"));
}

TEST_F(HelpWindowTest, MissingHelpFileBeforeAnyWindowCreatesNone)
{
  ShowHelp(nullptr, QStringLiteral("NoSuchHelp.hlp"));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_TRUE(shown()[0].text.contains(QStringLiteral("\"NoSuchHelp.hlp\" was not found")));
  EXPECT_EQ(CurrentHelpWindow(), nullptr);
}

TEST_F(HelpWindowTest, HelpFolderFromTheEnvironmentComesFirst)
{
  test::TempDir dir;
  test::WriteText(dir.file("HlpArtRu.hlp"),
                  "<html><head><title>Local help</title></head><body>x</body></html>");
  // A folder in place of a file is no help file: the search goes on.
  std::filesystem::create_directory(dir.path() / "HlpArtPl.hlp");
  UseHelpDir(dir.path());

  EXPECT_EQ(FindHelpFile(QStringLiteral("HlpArtRu.hlp")), QString::fromStdString(dir.file("HlpArtRu.hlp")));
  const QString polish = FindHelpFile(QStringLiteral("HlpArtPl.hlp"));
  EXPECT_FALSE(polish.isEmpty());
  EXPECT_NE(polish, QString::fromStdString(dir.file("HlpArtPl.hlp")));
  EXPECT_EQ(HelpSearchFolders().value(0), QString::fromStdString(dir.path().string()));

  ShowHelp(nullptr, QStringLiteral("HlpArtRu.hlp"));
  ASSERT_NE(CurrentHelpWindow(), nullptr);
  EXPECT_EQ(CurrentHelpWindow()->windowTitle(), QStringLiteral("Local help"));
}

TEST_F(HelpWindowTest, OnlyBareFileNamesAreLookedUp)
{
  for (const char* name : {"", "help/HlpArtEn.hlp", "../help/HlpArtEn.hlp", "..\\help\\HlpArtEn.hlp"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(FindHelpFile(QString::fromUtf8(name)).isEmpty());
  }
}

TEST_F(HelpWindowTest, TheOneWindowIsReusedAndStartsEachFileAfresh)
{
  ShowHelp(nullptr, QStringLiteral("HlpArtEn.hlp"));
  HelpWindow* first = CurrentHelpWindow();
  ASSERT_NE(first, nullptr);
  QTextBrowser* browser = first->browser();

  // Following a link of the contents enables Back; Back returns to the top.
  browser->setSource(QUrl(QStringLiteral("#keys")));
  EXPECT_EQ(browser->source().fragment(), QStringLiteral("keys"));
  ASSERT_TRUE(first->backButton()->isEnabled());
  first->backButton()->click();
  EXPECT_TRUE(browser->source().fragment().isEmpty());
  EXPECT_TRUE(first->forwardButton()->isEnabled());

  first->close();
  ShowHelp(nullptr, QStringLiteral("HlpArtRu.hlp"));
  EXPECT_EQ(CurrentHelpWindow(), first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Справка по программе Korvaline"));
  // Another file's pages are not in this one's history.
  EXPECT_FALSE(first->backButton()->isEnabled());
  EXPECT_FALSE(first->forwardButton()->isEnabled());

  // Home leads to the top of the file now shown, not of the first one.
  browser->setSource(QUrl(QStringLiteral("#files")));
  first->homeButton()->click();
  EXPECT_EQ(browser->source(), QUrl::fromLocalFile(FindHelpFile(QStringLiteral("HlpArtRu.hlp"))));

  // The language links at the top open the other file as a page, not as text.
  browser->setSource(QUrl(QStringLiteral("HlpArtPl.hlp")));
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Pomoc programu Korvaline"));
  EXPECT_FALSE(browser->toPlainText().contains(QStringLiteral("<title>")));
  EXPECT_TRUE(shown().empty());
}

}  // namespace
}  // namespace korvaline
