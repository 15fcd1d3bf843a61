/*
 * Exercises the main window's start-up through the MainFormTest fixture. Each test writes the
 * start file, which is empty or holds the path of the last file, and may also write that .var file
 * and its .txt commentary in the temp folder. It then calls start() and checks the shared state,
 * the widget texts and the errors that the fixture's dialogs recorded. Further tests check the
 * menu captions and shortcuts, the tab order of the control panel, and the editor's corner cell
 * under each mode radio button.
 */
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "MainFormFixture.h"
#include "core/Errors.h"
#include "files/VarRecord.h"
#include "qt/editor/EditorDialog.h"

namespace korvaline::test {
namespace {

// Reads the eleven parameter edits in a fixed order, time step first. Index 0 is EditDT and mid(7)
// yields EditA3, EditB3, EditC3 and EditD3, which the tests below rely on.
QStringList ParameterTexts(MainWindow& f)
{
  QStringList out;
  for (const char* name : {"EditDT", "EditA1", "EditB1", "EditA2", "EditB2", "EditC2", "EditD2", "EditA3",
                           "EditB3", "EditC3", "EditD3"})
    out << Control<QLineEdit>(f, name)->text();
  return out;
}

TEST_F(MainFormTest, FirstStartCreatesAnEmptyStartFileAndShowsTheSpiral)
{
  MainWindow& f = start();
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_TRUE(std::filesystem::exists(startFile));
  // A zero-length start file means no last file is remembered.
  EXPECT_EQ(std::filesystem::file_size(startFile), 0u);
  EXPECT_TRUE(state.FigureView);
  EXPECT_EQ(state.FigureNo, 1);
  EXPECT_EQ(state.usedSlotCount, 60);
  EXPECT_EQ(state.FileName, "ThetraSpiral");
  EXPECT_FALSE(control<QPushButton>("Go")->isEnabled());
  EXPECT_EQ(control<QLineEdit>("FName")->text(), "File Name");
  EXPECT_FALSE(state.running);
  for (const QString& t : ParameterTexts(f)) EXPECT_EQ(t, "0");
  EXPECT_EQ(state.View.Scale, 120);
  EXPECT_EQ(state.View.CenterX, 352);
  EXPECT_EQ(state.View.CenterY, 92);
}

TEST_F(MainFormTest, MissingLastFileGivesTheEasySquare)
{
  // The start file names a path that was never written.
  WriteText(startFile, temp.file("gone.var"));
  MainWindow& f = start();
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_FALSE(state.FigureView);
  EXPECT_TRUE(control<QPushButton>("Go")->isEnabled());
  EXPECT_EQ(control<QLineEdit>("FName")->text(), "The easy square");
  // The missing name stays as the current file name.
  EXPECT_EQ(state.FileName, temp.file("gone.var"));
  const QStringList texts = ParameterTexts(f);
  EXPECT_EQ(texts[0], "0");
  // Indices 7 to 10 are EditA3 to EditD3, expected to read 1, 0.3, 0.671 and 1.2 in turn.
  EXPECT_EQ(texts.mid(7), (QStringList{"1", "0.3", "0.671", "1.2"}));
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(state.isPresent(i));
  EXPECT_EQ(f.listingText(1, 1), "0.212");
  EXPECT_EQ(f.listingText(3, 1), "-0.212");
}

TEST_F(MainFormTest, LastFileIsLoadedWithItsCommentary)
{
  State saved;
  saved.usedSlotCount = 60;
  saved.dt = 0.001L;
  saved.A3 = 2;
  saved.Present[5] = 1;
  saved.X[5] = 1.5L;
  const std::string name = temp.file("a.var");
  WriteVarFile(saved, name);
  // The commentary uses the .var file's stem with .txt and CRLF line ends. The Comment box below
  // must show them as plain newlines.
  WriteText(temp.file("a.txt"), "line one\r\nline two");
  WriteText(startFile, name);

  MainWindow& f = start();
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_EQ(control<QLineEdit>("FName")->text(), QString::fromStdString(name));
  EXPECT_EQ(control<QPlainTextEdit>("Comment")->toPlainText(), "line one\nline two");
  EXPECT_EQ(control<QLineEdit>("EditDT")->text(), "0.001");
  EXPECT_EQ(control<QLineEdit>("EditA3")->text(), "2");
  EXPECT_EQ(f.listingText(1, 5), "1.5");
  // Slot 4 is not present in the saved state, so its listing cell stays empty.
  EXPECT_EQ(f.listingText(1, 4), "");
  EXPECT_FALSE(state.running);
}

TEST_F(MainFormTest, ShortLastFileReportsAndSkipsTheRestOfStartUp)
{
  const std::string name = temp.file("short.var");
  // Three thousand zero bytes are too short for a configuration, so the read fails with the
  // end-of-file error.
  WriteAll(name, std::vector<std::uint8_t>(3000, 0));
  WriteText(startFile, name);
  start();
  EXPECT_EQ(dialogs->errors, QStringList{"Read beyond end of file."});
  EXPECT_TRUE(state.running);  // steps after the failure did not run
  // PanStep still at 0 is further evidence that start-up stopped at the failed read.
  EXPECT_EQ(state.View.PanStep, 0);
  EXPECT_EQ(control<QLineEdit>("EditA3")->text(), "1");  // the design-time text stays
  EXPECT_TRUE(control<QPushButton>("Go")->isEnabled());
  EXPECT_EQ(control<QLineEdit>("FName")->text(), QString::fromStdString(name));
}

TEST_F(MainFormTest, MenusCarryTheirShortcutsAndManagerIsHidden)
{
  MainWindow& f = start();
  struct Case {
    const char* name;
    const char* caption;
    QKeySequence keys;
  };
  const Case cases[] = {
      {"New1", "New", QKeySequence(Qt::Key_F2)},
      {"Open1", "Open", QKeySequence(Qt::Key_F3)},
      {"Save1", "Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
      {"Saveas1", "Save As ...", QKeySequence()},
      {"Exit1", "Exit", QKeySequence(Qt::ALT | Qt::Key_X)},
      {"Daons1", "Taons", QKeySequence(Qt::Key_F5)},
      {"Spiral1", "Spiral", QKeySequence()},
      {"ShowSpin", "ShowSpin", QKeySequence(Qt::Key_F6)},
      {"ShowNumbersOfPoints", "Show Numbers of Points", QKeySequence(Qt::Key_F7)},
      {"MoveToCenter", "Move to center", QKeySequence(Qt::Key_F8)},
      {"Left1", "Left", QKeySequence(Qt::CTRL | Qt::Key_Left)},
      {"Right1", "Right", QKeySequence(Qt::CTRL | Qt::Key_Right)},
      {"Up1", "Up", QKeySequence(Qt::CTRL | Qt::Key_Up)},
      {"Down1", "Down", QKeySequence(Qt::CTRL | Qt::Key_Down)},
      {"Help1", "English Help", QKeySequence(Qt::Key_F1)},
      {"RusHelp", "Russian Help", QKeySequence(Qt::CTRL | Qt::Key_F1)},
      {"PolHelp", "Poland Help", QKeySequence(Qt::SHIFT | Qt::Key_F1)},
      {"About1", "About", QKeySequence()},
  };
  for (const Case& c : cases) {
    QAction* a = action(c.name);
    EXPECT_EQ(a->text(), c.caption);
    EXPECT_EQ(a->shortcut(), c.keys) << c.caption;
    // Membership in the window's own actions, not only in a menu's, is what this checks for each
    // shortcut.
    EXPECT_TRUE(f.actions().contains(a)) << c.caption << " must answer its shortcut";
  }
  EXPECT_EQ(control<QMenu>("Images")->title(), "Show Images");
  QMenu* manager = control<QMenu>("Manager");
  // Passes when the Manager menu's action is either hidden or absent from the menu bar.
  EXPECT_FALSE(manager->menuAction()->isVisible() && f.menuBar()->actions().contains(manager->menuAction()));
}

}  // namespace
}  // namespace korvaline::test

namespace korvaline::test {
namespace {

TEST_F(MainFormTest, TabGoesThroughTheControlPanelInItsOrder)
{
  MainWindow& f = start();
  const QStringList expected = {
      "TrackBar", "Go",     "ShowList", "EditDT", "CheckBox1", "CheckBox2", "Cool",        "EditA1", "EditB1",
      "EditA2",   "EditB2", "Edit1",    "Edit2",  "CheckBox3", "EditA3",    "EditB3",      "EditC3", "Edit3",
      "EditC2",   "EditD3", "EditD2",   "Warm",   "Edit5",     "Diagonal",  "Construction"};
  QWidget* first = control<QWidget>("TrackBar");
  QStringList order;
  QWidget* w = first;
  // Walks the focus chain once around from TrackBar. Only expected names in this window are kept,
  // so other widgets may sit between them, but the listed ones must come in this relative order.
  do {
    if (expected.contains(w->objectName()) && w->window() == &f) order << w->objectName();
    w = w->nextInFocusChain();
  } while (w != first);
  EXPECT_EQ(order, expected);
}

TEST_F(MainFormTest, TheEditorFollowsTheWindowsMode)
{
  MainWindow& f = start();
  EditorDialog* editor = f.findChild<EditorDialog*>();
  ASSERT_NE(editor, nullptr);
  // Each mode radio button is paired with the text the editor's top-left cell must show while that
  // mode is checked.
  for (const auto& [mode, corner] : {std::pair{"Taoscope", "Taons"}, std::pair{"Gravoscope", "Gravons"}}) {
    control<QRadioButton>(mode)->setChecked(true);
    editor->show();
    EXPECT_EQ(editor->cellText(0, 0), QString::fromLatin1(corner)) << mode;
    // Hiding before the next pass makes every check follow a fresh show of the editor.
    editor->hide();
  }
}

}  // namespace
}  // namespace korvaline::test
