// Edit > Undo and Redo in the window, the question before the configuration
// is replaced or the program ends, and the menus from the keyboard.

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <filesystem>

#include "ExtrasFixture.h"
#include "files/FilesFixture.h"
#include "qt/main/PictureWidget.h"
#include "qt/main/RecentFiles.h"

namespace korvaline::test {
namespace {

// The script of the tests, which also answers the question before the
// configuration goes: with a button, or by pressing Escape on the box.
class QuestionDialogs : public ScriptedDialogs {
 public:
  // A sentinel answer, not a button value: it makes exec press Escape on the shown box.
  static constexpr int PressEscape = -1;
  // Answers for successive message boxes, taken from the front, one each.
  std::deque<int> questionAnswers;
  QStringList questions;

  // Answers only QMessageBox questions and sends every other dialog to the base script. An
  // unexpected question fails the test and answers Cancel, so the window keeps its configuration.
  int exec(QDialog& dialog) override
  {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    if (!box) return ScriptedDialogs::exec(dialog);
    questions << box->text();
    if (questionAnswers.empty()) {
      ADD_FAILURE() << "unanswered question: " << box->text().toStdString();
      return QMessageBox::Cancel;
    }
    const int answer = questionAnswers.front();
    questionAnswers.pop_front();
    // For Escape, the box is shown and a real key press goes to it, so the box's own Escape
    // handling decides the result returned.
    if (answer != PressEscape) return answer;
    box->show();
    QTest::keyClick(box, Qt::Key_Escape);
    return box->result();
  }
};

class UndoTest : public ExtrasTest {
 protected:
  // Installs this script after the base set-up. It keeps a non-owning pointer for the tests and
  // the replaced provider for TearDown.
  void SetUp() override
  {
    ExtrasTest::SetUp();
    auto owned = std::make_unique<QuestionDialogs>();
    script = owned.get();
    previous = SetDialogs(std::move(owned));
  }
  // The window is destroyed while this script is still installed, then the earlier provider comes
  // back before the base tear-down.
  void TearDown() override
  {
    form.reset();
    SetDialogs(std::move(previous));
    ExtrasTest::TearDown();
  }

  // Three gravons moving apart fast enough to show in the picture within a
  // few passes.
  static State Moving()
  {
    // Velocities on slots 1, 2 and 5 with dt = 0.01, so the picture changes visibly within a few
    // passes.
    State s = Triple();
    s.dt = 0.01L;
    s.UX[1] = -2;
    s.UY[2] = 3;
    s.UZ[5] = 1.5L;
    return s;
  }

  MainWindow& startShown(State s = Moving())
  {
    // The window is shown and made active, so the key presses below reach its shortcuts and menus.
    MainWindow& f = startWith(s);
    f.show();
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    return f;
  }

  // Presses `key` on the window as a user would.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    // Events are processed after the click, so the shortcut's effects are complete when the test
    // checks.
    QTest::keyClick(form.get(), static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
  }

  // The picture widget grabbed as an image, so before and after can be compared pixel for pixel.
  QImage picture() { return control<PictureWidget>("Picture")->grab().toImage(); }

  QuestionDialogs* script = nullptr;
  std::unique_ptr<DialogProvider> previous;
};

// The configuration's bytes as a file would hold them (10 per real).
bool SameConfiguration(const State& a, const State& b)
{
  return SameBits(TakeShownConfiguration(a), TakeShownConfiguration(b));
}

TEST_F(UndoTest, UndoBringsBackThePictureOfBeforeGoAndRedoTheRunsResult)
{
  startShown();
  const State beforeGo = state;
  const QImage before = picture();
  ASSERT_FALSE(action("Undo1")->isEnabled()) << "nothing done yet";

  QPushButton* go = control<QPushButton>("Go");
  go->click();
  QApplication::processEvents();
  EXPECT_FALSE(action("Undo1")->isEnabled()) << "disabled during a run";
  EXPECT_FALSE(action("Redo1")->isEnabled());
  while (state.passCount < 30) QApplication::processEvents(QEventLoop::AllEvents, 10);
  // A second click on Go stops the run, which becomes one undo step.
  go->click();
  const State afterRun = state;
  const QImage after = picture();
  ASSERT_TRUE(before != after) << "the run must show";
  EXPECT_EQ(action("Undo1")->text(), QStringLiteral("&Undo Run (%1 passes)").arg(afterRun.passCount));

  // Ctrl+Z brings back the configuration, pass count 0 and the picture exactly as before Go.
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(SameConfiguration(state, beforeGo));
  EXPECT_EQ(state.passCount, 0);
  EXPECT_TRUE(picture() == before);
  EXPECT_EQ(action("Redo1")->text(), QStringLiteral("&Redo Run (%1 passes)").arg(afterRun.passCount));
  EXPECT_FALSE(action("Undo1")->isEnabled());

  // Ctrl+Shift+Z redoes the run to the same bits and picture.
  press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(SameConfiguration(state, afterRun));
  EXPECT_TRUE(picture() == after);
  EXPECT_EQ(control<QLineEdit>("FName")->text(), QString::fromStdString(config)) << "the file name stays";

  // Ctrl+Y redoes as well; a new run after an undo cuts off the redo.
  press(Qt::Key_Z, Qt::ControlModifier);
  press(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(picture() == after);
  // A new run after an undo is a new step; Redo turns off and its text drops the step name.
  press(Qt::Key_Z, Qt::ControlModifier);
  runPasses(2);
  EXPECT_FALSE(action("Redo1")->isEnabled());
  EXPECT_EQ(action("Redo1")->text(), "&Redo");
  EXPECT_TRUE(script->questions.isEmpty());
  EXPECT_TRUE(script->errors.isEmpty()) << script->errors.join('\n').toStdString();
}

TEST_F(UndoTest, EveryCommandThatChangesTheConfigurationIsAStep)
{
  startShown();
  const std::string xyz = temp.file("in.xyz");
  WriteText(xyz, "2\n\nAr 0 0 0\nAr 0.5 0 0\n");
  const struct {
    const char* action;
    std::deque<QString> fileAnswers;
    const char* step;
  } commands[] = {
      {"Spiral1", {}, "Spiral"},
      {"Daons1", {}, "Taons"},
      {"ImportXyz1", {QString::fromStdString(xyz)}, "Import XYZ"},
  };
  // "0", whose offer to save is declined.
  script->fileAnswers = {QString()};
  // Zero Velocities sets velocities to 0 and is a step of its own; undoing it restores the moving
  // state.
  const State moving = state;
  control<QToolButton>("Null00")->click();
  EXPECT_EQ(state.UX[1], 0);
  EXPECT_EQ(action("Undo1")->text(), "&Undo Zero Velocities");
  trigger("Undo1");
  EXPECT_TRUE(SameConfiguration(state, moving));

  // For each command: the configuration changes, Undo names the step, and undo restores the
  // configuration, the figure view and Go's state. Redo then restores the result.
  for (const auto& c : commands) {
    SCOPED_TRACE(c.action);
    const State before = state;
    script->fileAnswers = c.fileAnswers;
    trigger(c.action);
    ASSERT_FALSE(SameConfiguration(state, before));
    const State after = state;
    EXPECT_EQ(action("Undo1")->text(), QStringLiteral("&Undo ") + c.step);
    trigger("Undo1");
    EXPECT_TRUE(SameConfiguration(state, before));
    EXPECT_EQ(state.FigureView, before.FigureView);
    EXPECT_EQ(control<QPushButton>("Go")->isEnabled(), !before.FigureView);
    trigger("Redo1");
    EXPECT_TRUE(SameConfiguration(state, after));
  }

  // A number typed into the panel; a field merely passed through is none.
  const QString undoBefore = action("Undo1")->text();
  QLineEdit* a3 = control<QLineEdit>("EditA3");
  // Leaving a field that was not edited adds no step.
  leave(a3);
  EXPECT_EQ(action("Undo1")->text(), undoBefore);
  a3->setText("2.5");
  // Marked as modified, leaving the field applies 2.5 to A3 as a step named A3. Undo restores both
  // the value 1 and the field's text.
  a3->setModified(true);  // as typing does
  leave(a3);
  EXPECT_EQ(state.A3, 2.5L);
  EXPECT_EQ(action("Undo1")->text(), "&Undo A3");
  trigger("Undo1");
  EXPECT_EQ(state.A3, 1);
  EXPECT_EQ(a3->text(), "1");
  EXPECT_TRUE(script->errors.isEmpty()) << script->errors.join('\n').toStdString();
}

TEST_F(UndoTest, OpeningAFileStartsANewHistory)
{
  startShown();
  runPasses(3);
  ASSERT_TRUE(action("Undo1")->isEnabled());
  const std::string other = temp.file("other.var");
  State triple = Triple();
  WriteVarFile(triple, other);
  script->fileAnswers = {QString::fromStdString(other)};
  // Discard answers the question before the configuration is replaced; the new file starts with
  // empty undo and redo.
  script->questionAnswers = {QMessageBox::Discard};
  trigger("Open1");
  EXPECT_EQ(state.FileName, other);
  EXPECT_FALSE(action("Undo1")->isEnabled());
  EXPECT_FALSE(action("Redo1")->isEnabled());
  EXPECT_EQ(action("Undo1")->text(), "&Undo");
}

TEST_F(UndoTest, AltXAfterARunAsksFirstAndEscapeKeepsTheProgramRunning)
{
  MainWindow& f = startShown();
  runPasses(3);
  script->questionAnswers = {QuestionDialogs::PressEscape};
  // Alt+X after a run asks to save. Escape on the question leaves the window open.
  press(Qt::Key_X, Qt::AltModifier);
  EXPECT_EQ(script->questions,
            QStringList{QStringLiteral("Save changes to %1?").arg(QString::fromStdString(config))});
  EXPECT_TRUE(f.isVisible());

  // Discard ends it without writing the file.
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  // The file's bytes before Discard, which must be unchanged after the window ends.
  const auto saved = ReadAll(config);
  script->questionAnswers = {QMessageBox::Discard};
  press(Qt::Key_X, Qt::AltModifier);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(ReadAll(config), saved);
}

TEST_F(UndoTest, AltXWithNothingChangedEndsAtOnce)
{
  MainWindow& f = startShown();
  // Undone back to the file, nothing differs from it any more.
  runPasses(3);
  // Undoing the run leaves nothing different from the file, so Alt+X ends without a question.
  trigger("Undo1");
  press(Qt::Key_X, Qt::AltModifier);
  EXPECT_TRUE(script->questions.isEmpty());
  EXPECT_FALSE(f.isVisible());
}

TEST_F(UndoTest, SaveFromTheQuestionSavesAndThenGoesOn)
{
  // A titled configuration is saved where it came from, then the window ends.
  MainWindow& f = startShown();
  runPasses(3);
  const State ran = state;
  script->questionAnswers = {QMessageBox::Save};
  press(Qt::Key_X, Qt::AltModifier);
  EXPECT_FALSE(f.isVisible());
  // The expected bytes come from writing the ran state with WriteVarFile; Save must have written
  // the same into config.
  State expected = ran;
  WriteVarFile(expected, temp.file("expected.var"));
  EXPECT_EQ(ReadAll(config), ReadAll(temp.file("expected.var")));

  // Untitled, it asks for a name; cancelling that keeps everything.
  MainWindow& g = startShown();
  const std::string xyz = temp.file("in.xyz");
  WriteText(xyz, "2\n\nAr 0 0 0\nAr 0.5 0 0\n");
  // The first answer feeds the import. The empty second answer cancels the save-as dialog that
  // Save opens, so the window stays open.
  script->fileAnswers = {QString::fromStdString(xyz), QString()};
  trigger("ImportXyz1");
  script->questionAnswers = {QMessageBox::Save};
  press(Qt::Key_X, Qt::AltModifier);
  EXPECT_EQ(script->questions.last(), "Save changes to Untitled?");
  EXPECT_EQ(script->fileDialogs.last(), "save Taons files (*.var) var");
  EXPECT_TRUE(g.isVisible());

  // Named, it is no longer asked about.
  const std::string named = temp.file("named.var");
  // Now the save-as dialog gets a name, the file is written and the window ends.
  script->fileAnswers = {QString::fromStdString(named)};
  script->questionAnswers = {QMessageBox::Save};
  press(Qt::Key_X, Qt::AltModifier);
  EXPECT_FALSE(g.isVisible());
  EXPECT_TRUE(std::filesystem::exists(named));
  EXPECT_TRUE(script->errors.isEmpty()) << script->errors.join('\n').toStdString();
}

TEST_F(UndoTest, EveryWayOfOpeningAFileAsksAndCancelKeepsTheConfiguration)
{
  startShown();
  const std::string other = temp.file("other.var");
  State triple = Triple();
  WriteVarFile(triple, other);
  runPasses(2);
  const State ran = state;

  // Open, after its dialog.
  script->fileAnswers = {QString::fromStdString(other)};
  script->questionAnswers = {QMessageBox::Cancel};
  trigger("Open1");
  // The count of questions grows by one for each way of opening, and Cancel always keeps the ran
  // state and file name.
  EXPECT_EQ(script->questions.size(), 1);
  EXPECT_TRUE(SameConfiguration(state, ran));
  EXPECT_EQ(state.FileName, config);

  // A recent file.
  form->recentFiles()->remember(other);
  script->questionAnswers = {QMessageBox::Cancel};
  form->recentFiles()->items().first()->trigger();
  EXPECT_EQ(script->questions.size(), 2);
  EXPECT_TRUE(SameConfiguration(state, ran));

  // New asks before the editor shows.
  script->questionAnswers = {QMessageBox::Cancel};
  trigger("New1");
  EXPECT_EQ(script->questions.size(), 3);
  EXPECT_TRUE(SameConfiguration(state, ran));
  EXPECT_TRUE(script->errors.isEmpty()) << script->errors.join('\n').toStdString();
}

TEST_F(UndoTest, ClosingDuringARunAsksOnceTheRunHasStopped)
{
  MainWindow& f = startShown();
  control<QPushButton>("Go")->click();
  while (state.passCount < 2) QApplication::processEvents(QEventLoop::AllEvents, 10);
  script->questionAnswers = {QMessageBox::Cancel};
  // Closing during a run stops it first, then asks once. Cancel keeps the window, and the stopped
  // run is an undo step with its pass count.
  f.close();
  EXPECT_FALSE(state.running);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(script->questions.size(), 1);
  EXPECT_EQ(action("Undo1")->text(), QStringLiteral("&Undo Run (%1 passes)").arg(state.passCount));
}

TEST_F(UndoTest, MenusOpenFromTheKeyboard)
{
  MainWindow& f = startShown();
  QStringList titles;
  // Menu titles with their mnemonic markers removed.
  for (QAction* title : f.menuBar()->actions()) titles << title->text().remove(QLatin1Char('&'));
  EXPECT_EQ(titles, (QStringList{"File", "Edit", "View", "Help"}));

  // F10 makes the File menu the active one and opens it.
  press(Qt::Key_F10);
  EXPECT_EQ(f.menuBar()->activeAction(), control<QMenu>("FileMenu")->menuAction());
  EXPECT_TRUE(control<QMenu>("FileMenu")->isVisible());
  control<QMenu>("FileMenu")->hide();
  QApplication::processEvents();

  const struct {
    Qt::Key key;
    const char* menu;
  } mnemonics[] = {
      {Qt::Key_F, "FileMenu"}, {Qt::Key_E, "EditMenu"}, {Qt::Key_V, "ViewMenu"}, {Qt::Key_H, "HelpMenu"}};
  for (const auto& m : mnemonics) {
    SCOPED_TRACE(m.menu);
    // Each pass re-activates the window, since the menu just closed may have taken focus.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    press(m.key, Qt::AltModifier);
    QMenu* menu = control<QMenu>(m.menu);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    QApplication::processEvents();
  }
}

// The titles' mnemonics are drawn only while Alt is held: the menu bar reads
// as a bar of the plain titles does.
TEST_F(UndoTest, MnemonicsAreUnderlinedOnlyWhileAltIsHeld)
{
  MainWindow& f = startShown();
  QMenuBar* bar = f.menuBar();
  const QImage shown = bar->grab().toImage();
  // The same bar with the titles as designed, without their mnemonics.
  QStringList titles;
  // Strips the mnemonic marker from each title to grab the bar as designed, then restores the
  // texts.
  for (QAction* title : bar->actions()) {
    titles << title->text();
    title->setText(title->text().remove(QLatin1Char('&')));
  }
  const QImage designed = bar->grab().toImage();
  for (int k = 0; k < titles.size(); ++k) bar->actions()[k]->setText(titles[k]);
  EXPECT_TRUE(shown == designed);

  // Holding Alt must change the drawing of the bar; releasing it must bring the plain drawing
  // back.
  QTest::keyPress(&f, Qt::Key_Alt);
  EXPECT_FALSE(bar->grab().toImage() == designed) << "underlined while Alt is held";
  QTest::keyRelease(&f, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_TRUE(bar->grab().toImage() == designed);
}

}  // namespace
}  // namespace korvaline::test
