/*
 * Exercises the File menu commands Open, Save, Save As, New, Exit and Import, together with the
 * commentary memo that is read from and written to a .txt file next to each .var file.
 * Configurations are built apart from the window, from a State serialised by StateToVarRec plus
 * raw byte edits, so that what the window saves can be compared byte for byte. The fixture's
 * dialogs object supplies scripted answers (fileAnswers, confirmAnswers, execResults) and records
 * what was shown (errors, confirmations, fileDialogs). The start file tracks the name of the
 * configuration last opened or saved under a new name.
 */
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <deque>
#include <filesystem>

#include "MainFormFixture.h"
#include "core/ConfigurationNumbers.h"
#include "files/VarRecord.h"
#include "qt/shared/Widgets.h"

namespace korvaline::test {
namespace {

class FileCommandsTest : public MainFormTest {
 protected:
  // A configuration written independently of the window, with a padding
  // byte and a flag byte of 2 that a save must keep.
  std::string writeConfiguration(const std::string& file, Extended x1)
  {
    // Byte 12 is changed after StateToVarRec, so it lives only in recordBytes and not in any State
    // field. A save that rebuilt the record from the fields alone would lose it, and the
    // byte-identical save test would catch that. The flag value 2 in Present[2] is kept the same
    // way.
    State s;
    s.usedSlotCount = 60;
    s.dt = 0.25L;
    SetStartUpLaw(s);
    s.Present[2] = 2;
    s.X[2] = x1;
    s.UY[2] = -1.5L;
    StateToVarRec(s);
    s.recordBytes[12] = 0x5A;
    const std::string path = temp.file(file);
    WriteAll(path, std::vector<std::uint8_t>(s.recordBytes.begin(), s.recordBytes.end()));
    return path;
  }
};

TEST_F(FileCommandsTest, OpenShowsTheConfigurationAndRemembersIt)
{
  MainWindow& f = start();
  const std::string path = writeConfiguration("a.var", 0.75L);
  WriteText(temp.file("a.txt"), "about a");
  // The pass count and label are set to 9 first so the test can see that Open resets both to 0.
  state.passCount = 9;
  control<QLabel>("LTime")->setText("9");
  dialogs->fileAnswers = {QString::fromStdString(path)};
  trigger("Open1");
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_EQ(dialogs->fileDialogs, QStringList{"open Taons files (*.var) var"});
  EXPECT_FALSE(state.FigureView);
  EXPECT_TRUE(control<QPushButton>("Go")->isEnabled());
  EXPECT_TRUE(control<QToolButton>("Null00")->isEnabled());
  EXPECT_EQ(control<QLineEdit>("FName")->text(), QString::fromStdString(path));
  EXPECT_EQ(ReadText(startFile), path);  // exactly the name, no line end
  EXPECT_EQ(state.passCount, 0);
  EXPECT_EQ(control<QLabel>("LTime")->text(), "0");
  EXPECT_EQ(control<QLineEdit>("EditDT")->text(), "0.25");
  EXPECT_EQ(f.listingText(1, 2), "0.75");
  EXPECT_EQ(control<QPlainTextEdit>("Comment")->toPlainText(), "about a");
  // Open fills XNew and DisplayX as well as X, so a later pass or redraw starts from the opened
  // values.
  EXPECT_EQ(state.XNew[2], 0.75L);
  EXPECT_EQ(state.DisplayX[2], 0.75L);
}

TEST_F(FileCommandsTest, SaveAndSaveAsWriteByteIdenticalFiles)
{
  start();
  const std::string path = writeConfiguration("b.var", 1);
  // The bytes are captured before Open, so the comparison below covers the whole round trip of
  // reading and then saving.
  const auto original = ReadAll(path);
  dialogs->fileAnswers = {QString::fromStdString(path)};
  trigger("Open1");
  trigger("Save1");
  EXPECT_EQ(ReadAll(path), original) << "an unchanged state saves to the same bytes";

  const std::string copy = temp.file("c.var");
  dialogs->fileAnswers = {QString::fromStdString(copy)};
  trigger("Saveas1");
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_EQ(ReadAll(copy), original);
  EXPECT_EQ(ReadText(startFile), copy);
  EXPECT_EQ(control<QLineEdit>("FName")->text(), QString::fromStdString(copy));
  EXPECT_FALSE(std::filesystem::exists(temp.file("c.txt"))) << "Save As writes no commentary";
}

TEST_F(FileCommandsTest, OpenFailuresLeaveTheConfigurationUnchanged)
{
  WriteText(startFile, temp.file("gone.var"));
  start();  // the easy square
  struct Case {
    std::string file;
    std::vector<std::uint8_t> content;
    bool create;
    const char* message;
  };
  // The 3783-byte file exists but is too short, so reading runs past its end. The missing file
  // fails earlier with a different message.
  const Case cases[] = {
      {"missing.var", {}, false, "File not found."},
      {"short.var", std::vector<std::uint8_t>(3783, 1), true, "Read beyond end of file."},
  };
  for (const Case& c : cases) {
    dialogs->errors.clear();
    const std::string path = temp.file(c.file);
    if (c.create) WriteAll(path, c.content);
    dialogs->fileAnswers = {QString::fromStdString(path)};
    trigger("Open1");
    EXPECT_EQ(dialogs->errors, QStringList{c.message}) << c.file;
    // Even when Open fails, the chosen name appears in FName, while the configuration in memory
    // and the start file stay as they were.
    EXPECT_EQ(control<QLineEdit>("FName")->text(), QString::fromStdString(path))
        << "the chosen name is shown";
    EXPECT_TRUE(state.isPresent(1)) << "the easy square is still in memory";
    EXPECT_EQ(state.X[1], 0.212L);
    EXPECT_EQ(ReadText(startFile), temp.file("gone.var"));
  }
}

TEST_F(FileCommandsTest, SaveIsRefusedInFigureViewAndAFailedSaveKeepsTheOldFile)
{
  start();  // spiral: figure view
  // In figure view both commands return before asking for a name, so no file dialog and no error
  // are recorded.
  trigger("Save1");
  trigger("Saveas1");
  EXPECT_TRUE(dialogs->fileDialogs.isEmpty());
  EXPECT_TRUE(dialogs->errors.isEmpty());

  const std::string path = writeConfiguration("keep.var", 3);
  const auto original = ReadAll(path);
  dialogs->fileAnswers = {QString::fromStdString(path)};
  trigger("Open1");
  // X is changed so that a successful save would alter the file. The failed Save As below must
  // leave the original bytes and the start file untouched.
  state.X[2] = 4;
  // A folder where the file should go: nobody, root included, can write it.
  const std::string blocked = temp.file("blocked.var");
  std::filesystem::create_directory(blocked);
  dialogs->fileAnswers = {QString::fromStdString(blocked)};
  trigger("Saveas1");
  EXPECT_EQ(dialogs->errors, QStringList{"File access denied."});
  EXPECT_EQ(ReadText(startFile), path) << "the start file keeps the old name";
  EXPECT_EQ(ReadAll(path), original);
}

TEST_F(FileCommandsTest, CommentaryIsOfferedForSavingWhenLeftAfterAChange)
{
  start();
  const std::string path = writeConfiguration("d.var", 1);
  dialogs->fileAnswers = {QString::fromStdString(path)};
  trigger("Open1");
  QPlainTextEdit* comment = control<QPlainTextEdit>("Comment");
  // Called right after Open, so that only the edits below count as a change of the memo.
  forgetCommentaryChange(comment);

  comment->setPlainText("first line\nsecond line");
  dialogs->confirmAnswers = {false};
  // Answering No writes no .txt file. Leaving a second time without a new edit asks nothing.
  leave(comment);
  EXPECT_EQ(dialogs->confirmations, QStringList{"Confirm: The text was changed. Save now?"});
  EXPECT_FALSE(std::filesystem::exists(temp.file("d.txt")));
  leave(comment);
  EXPECT_EQ(dialogs->confirmations.size(), 1) << "asked once per change";

  comment->setPlainText("first line\nsecond line!");
  dialogs->confirmAnswers = {true};
  leave(comment);
  // The memo's newline is written as CR LF.
  EXPECT_EQ(ReadText(temp.file("d.txt")), "first line\r\nsecond line!");
}

// Typed commentary is asked about before anything replaces it, once; the
// memo merely loaded is not.
TEST_F(FileCommandsTest, TypedCommentaryIsOfferedForSavingBeforeItWouldBeLost)
{
  const std::string other = writeConfiguration("other.var", 2);
  // A one-atom XYZ file, so that ImportXyz1 has something to read.
  WriteText(temp.file("other.xyz"), "1\n\nAr 0 0 0\n");
  const struct {
    const char* action;
    std::deque<QString> fileAnswers;
  } cases[] = {
      {"Exit1", {}},
      {"Open1", {QString::fromStdString(other)}},
      {"ImportXyz1", {QString::fromStdString(temp.file("other.xyz"))}},
      {"New1", {}},
  };
  // Every command is tried with both answers. Yes writes d.txt with the typed text and No writes
  // nothing, but in either case the question comes exactly once.
  for (const auto& c : cases) {
    for (const bool yes : {true, false}) {
      SCOPED_TRACE(std::string(c.action) + (yes ? " Yes" : " No"));
      // d.txt is removed each round so that its existence reflects only this round's answer.
      std::filesystem::remove(temp.file("d.txt"));
      start();
      const std::string path = writeConfiguration("d.var", 1);
      dialogs->fileAnswers = {QString::fromStdString(path)};
      trigger("Open1");
      QPlainTextEdit* comment = control<QPlainTextEdit>("Comment");
      forgetCommentaryChange(comment);
      form->show();
      // The memo keeps the focus and is never left, so the question can come only from the command
      // itself.
      comment->setFocus();
      comment->setPlainText("typed, not left");

      dialogs->fileAnswers = c.fileAnswers;
      dialogs->confirmAnswers = {yes};
      // Rejected answers any modal dialog the command opens, such as the editor that New1 shows.
      dialogs->execResults = {QDialog::Rejected};
      trigger(c.action);
      EXPECT_EQ(dialogs->confirmations, QStringList{"Confirm: The text was changed. Save now?"});
      EXPECT_EQ(std::filesystem::exists(temp.file("d.txt")), yes);
      if (yes) {
        EXPECT_EQ(ReadText(temp.file("d.txt")), "typed, not left");
      }
      // Asked once per change: leaving the memo now asks nothing.
      if (form->isVisible()) leave(comment);
      EXPECT_EQ(dialogs->confirmations.size(), 1);
      dialogs->confirmations.clear();
      dialogs->execResults.clear();
      // Destroying the window makes the next round start from a fresh window through start().
      form.reset();
    }
  }

  // A commentary only loaded, not typed, is not asked about on Exit.
  WriteText(temp.file("d.txt"), "from the file");
  start();
  dialogs->fileAnswers = {QString::fromStdString(temp.file("d.var"))};
  trigger("Open1");
  form->show();
  // Unlike leaving the memo after a load (see LoadingADifferentCommentaryCountsAsAChange), Exit
  // asks only about typed text, so a memo filled by Open brings no question.
  trigger("Exit1");
  EXPECT_TRUE(dialogs->confirmations.isEmpty());
  EXPECT_FALSE(form->isVisible());
}

// What the user did not touch is written back as the file had it.
TEST_F(FileCommandsTest, ACommentaryTouchedAndSavedKeepsItsBytes)
{
  // Each text holds bytes that a decode and re-encode could alter: a UTF-8 byte-order mark,
  // no-break spaces, Unicode line and paragraph separators, and mixed CR LF, LF and CR line ends.
  // The Windows-1252 text also has a byte, 0x81, that the encoding leaves undefined.
  const struct {
    const char* what;
    std::string bytes;
  } files[] = {
      {"UTF-8 with a byte-order mark, no-break spaces and separators",
       "\xEF\xBB\xBFone\xC2\xA0two\r\nthree\xE2\x80\xA8"
       "four\xE2\x80\xA9"
       "five\nsix"},
      {"Windows-1252 with a no-break space and an undefined byte", "one\xA0two\r\n\x81three\rfour"},
  };
  start();
  const std::string path = writeConfiguration("d.var", 1);
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    WriteText(temp.file("d.txt"), f.bytes);
    dialogs->fileAnswers = {QString::fromStdString(path)};
    trigger("Open1");
    QPlainTextEdit* comment = control<QPlainTextEdit>("Comment");
    forgetCommentaryChange(comment);
    // A character typed and deleted again.
    QTextCursor cursor = comment->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("x");
    cursor.deletePreviousChar();
    dialogs->confirmAnswers = {true};
    leave(comment);
    ASSERT_EQ(dialogs->confirmations.size(), 1);
    dialogs->confirmations.clear();
    EXPECT_EQ(ReadText(temp.file("d.txt")), f.bytes);
  }
}

TEST_F(FileCommandsTest, LoadingADifferentCommentaryCountsAsAChange)
{
  start();
  const std::string path = writeConfiguration("e.var", 1);
  WriteText(temp.file("e.txt"), "from the file");
  QPlainTextEdit* comment = control<QPlainTextEdit>("Comment");
  // The mark is cleared before Open, so the question below is caused by the load alone.
  forgetCommentaryChange(comment);
  dialogs->fileAnswers = {QString::fromStdString(path)};
  trigger("Open1");
  dialogs->confirmAnswers = {false};
  leave(comment);
  EXPECT_EQ(dialogs->confirmations, QStringList{"Confirm: The text was changed. Save now?"});

  // A configuration without a commentary file keeps the memo as it is.
  const std::string other = writeConfiguration("f.var", 2);
  // No f.txt exists, so opening f.var keeps the memo's current text.
  dialogs->fileAnswers = {QString::fromStdString(other)};
  trigger("Open1");
  EXPECT_EQ(control<QPlainTextEdit>("Comment")->toPlainText(), "from the file");
}

TEST_F(FileCommandsTest, NewTakesOverWhatTheEditorSavedOrNothingOnCancel)
{
  start();
  // start() comes up in figure view, and cancelling the editor keeps that view with Go disabled.
  dialogs->execResults = {QDialog::Rejected};
  trigger("New1");
  EXPECT_TRUE(state.FigureView) << "Cancel leaves the window alone";
  EXPECT_FALSE(control<QPushButton>("Go")->isEnabled());

  // The editor's OK has saved under a new name and set FileName and dt.
  state.FileName = temp.file("new.var");
  // Accepting New reads FileName and dt into the window, and resets the pass count and its label
  // to 0.
  state.dt = 0.5L;
  state.passCount = 4;
  control<QLabel>("LTime")->setText("4");
  dialogs->execResults = {QDialog::Accepted};
  trigger("New1");
  EXPECT_FALSE(state.FigureView);
  EXPECT_TRUE(control<QPushButton>("Go")->isEnabled());
  EXPECT_TRUE(control<QToolButton>("Null00")->isEnabled());
  EXPECT_EQ(control<QLineEdit>("FName")->text(), QString::fromStdString(state.FileName));
  EXPECT_EQ(state.passCount, 0);
  EXPECT_EQ(control<QLabel>("LTime")->text(), "0");
  EXPECT_EQ(control<QLineEdit>("EditDT")->text(), "0.5");
}

}  // namespace
}  // namespace korvaline::test
