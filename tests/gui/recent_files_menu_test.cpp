/*
 * Tests the File menu's recent-files list through the ExtrasTest fixture. Scripted file-dialog
 * answers drive Open, Save As, the Null00 button and New, and shown() emits the File menu's
 * aboutToShow before reading the list's names. The tests check newest-first order without
 * duplicates, the list file kept beside the start file, the limit of ten and the pruning of
 * entries that are gone or are folders. They also check that choosing an item opens it as Open
 * does, without a dialog.
 */
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

#include "ExtrasFixture.h"
#include "files/RecentFilesList.h"
#include "qt/editor/EditorDialog.h"
#include "qt/main/RecentFiles.h"
#include "qt/shared/Widgets.h"

namespace korvaline::test {
namespace {

class RecentFilesTest : public ExtrasTest {
 protected:
  // What the File menu shows when it opens.
  QStringList shown()
  {
    // Finds the File menu as whichever QMenu holds the Open action rather than by name; if several
    // do, the last one found is used.
    QMenu* file = nullptr;
    for (QObject* o : action("Open1")->associatedObjects())
      if (auto* m = qobject_cast<QMenu*>(o)) file = m;
    if (!file) {
      ADD_FAILURE() << "Open is in no menu";
      return {};
    }
    // The names are read only after the signal, so anything the list does when the menu opens has
    // already run.
    Q_EMIT file->aboutToShow();
    return form->recentFiles()->names();
  }
  std::string configuration(const std::string& name)
  {
    const std::string path = temp.file(name);
    // Every path made here is a readable .var file built from Triple().
    State s = Triple();
    WriteVarFile(s, path);
    return path;
  }
  static QString q(const std::string& s) { return QString::fromStdString(s); }
};

TEST_F(RecentFilesTest, EveryOpenAndSaveUnderANameComesFirst)
{
  MainWindow& f = startWith(Triple());
  EXPECT_TRUE(shown().isEmpty()) << "start-up alone opens nothing from the menu";

  const std::string a = configuration("a.var"), b = temp.file("b.var"), c = temp.file("c.var"),
                    d = temp.file("d.var");
  // Answers are consumed in call order: Open takes a, Save As b, the Null00 click c, New d, and
  // the later Open a again.
  dialogs->fileAnswers = {q(a), q(b), q(c), q(d), q(a)};
  trigger("Open1");
  trigger("Saveas1");
  control<QToolButton>("Null00")->click();
  // New, with OK pressed in the editor, which saves under the chosen name.
  EditorDialog* editor = f.findChild<EditorDialog*>();
  ASSERT_NE(editor, nullptr);
  editor->open();
  editor->findChild<QPushButton*>("OKBtn")->click();
  // Queues Accepted for the dialog New runs, so New saves under d.
  dialogs->execResults = {QDialog::Accepted};
  trigger("New1");
  EXPECT_EQ(shown(), (QStringList{q(d), q(c), q(b), q(a)}));
  trigger("Open1");  // a again: moves up, no second entry
  ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
  EXPECT_EQ(shown(), (QStringList{q(a), q(d), q(c), q(b)}));
  // The list file holds one path per line, newest first, each ending in a newline.
  EXPECT_EQ(ReadText(RecentFilesPath()), a + "\n" + d + "\n" + c + "\n" + b + "\n");
  EXPECT_EQ(std::filesystem::path(RecentFilesPath()).parent_path(),
            std::filesystem::path(startFile).parent_path());

  // Cancelled dialogs and a failed open remember nothing.
  dialogs->fileAnswers = {QString(), QString::fromStdString(temp.file("missing.var"))};
  trigger("Saveas1");
  trigger("Open1");
  EXPECT_EQ(dialogs->errors, QStringList{"File not found."});
  EXPECT_EQ(shown(), (QStringList{q(a), q(d), q(c), q(b)}));
}

TEST_F(RecentFilesTest, TheListOutlivesTheWindowKeepsTenAndDropsFilesThatAreGone)
{
  startWith(Triple());
  std::vector<std::string> files;
  // Eleven opens against a limit of ten, so f1 (files[0]) is pushed out.
  for (int i = 1; i <= 11; ++i) {
    files.push_back(configuration("f" + std::to_string(i) + ".var"));
    dialogs->fileAnswers = {q(files.back())};
    trigger("Open1");
  }
  // Destroying the window makes the next start read the list back from disk.
  form.reset();

  MainWindow& f = start();  // as at the next start of the program
  QStringList expected;
  // Expected order is files[10] down to files[1], that is f11 down to f2.
  for (int i = 10; i >= 1; --i) expected << q(files[i]);
  EXPECT_EQ(shown(), expected) << "the ten most recent, the first file gone";
  EXPECT_EQ(f.recentFiles()->items().size(), 10);
  // The mnemonic marks the digit: "&1" for the first item and "1&0" for the tenth.
  EXPECT_TRUE(f.recentFiles()->items().front()->text().startsWith("&1 "));
  EXPECT_TRUE(f.recentFiles()->items().back()->text().startsWith("1&0 "));

  std::filesystem::remove(files[10]);
  std::filesystem::remove(files[4]);
  std::filesystem::create_directory(files[4]);  // a folder of the same name is no file either
  expected.removeAll(q(files[10]));
  expected.removeAll(q(files[4]));
  EXPECT_EQ(shown(), expected);
  // The pruned list is written back, so ten minus two gone leaves eight.
  EXPECT_EQ(ReadRecentFiles().names().size(), 8u) << "the shorter list is kept";
  EXPECT_TRUE(dialogs->errors.isEmpty());
}

TEST_F(RecentFilesTest, ChoosingOneOpensItAsOpenDoes)
{
  MainWindow& f = startWith(Triple());
  State other = Triple();
  other.X[2] = 0.625L;
  other.dt = 0.5L;
  const std::string path = temp.file("with & sign.var");
  WriteVarFile(other, path);
  WriteText(temp.file("with & sign.txt"), "its comment");
  RememberRecentFile(path);
  // Running Spiral1 and setting passCount put the window in a state the open must undo: passCount
  // back to 0, FigureView off and Go enabled.
  state.passCount = 12;
  trigger("Spiral1");

  ASSERT_EQ(shown(), QStringList{q(path)});
  QAction* item = f.recentFiles()->items().front();
  // The file name's ampersand is doubled in the item text so it is not taken as a mnemonic.
  EXPECT_TRUE(item->text().endsWith("with && sign.var")) << "an ampersand shows as itself";
  item->trigger();
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_TRUE(dialogs->fileDialogs.isEmpty()) << "no dialog";
  EXPECT_FALSE(state.FigureView);
  EXPECT_TRUE(control<QPushButton>("Go")->isEnabled());
  EXPECT_TRUE(control<QToolButton>("Null00")->isEnabled());
  EXPECT_EQ(control<QLineEdit>("FName")->text(), q(path));
  EXPECT_EQ(ReadText(startFile), path);
  EXPECT_EQ(state.passCount, 0);
  EXPECT_EQ(control<QLabel>("LTime")->text(), "0");
  EXPECT_EQ(control<QLineEdit>("EditDT")->text(), "0.5");
  EXPECT_EQ(f.listingText(1, 2), "0.625");
  EXPECT_EQ(control<QPlainTextEdit>("Comment")->toPlainText(), "its comment");

  // Gone between the menu's opening and the click: Open's error, reported by
  // the item's own guard.
  std::filesystem::remove(path);
  // The same item is triggered after its file was removed, after the menu had already been read.
  item->trigger();
  EXPECT_EQ(dialogs->errors, QStringList{"File not found."});
}

}  // namespace
}  // namespace korvaline::test
