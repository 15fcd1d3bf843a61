// The window started with a file named on the command line.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "MainFormFixture.h"
#include "files/VarRecord.h"
#include "qt/view/ViewWindow.h"

namespace korvaline::test {
namespace {

class CommandLineStartTest : public MainFormTest {
 protected:
  // Creates the window and runs its start-up with `file`, as the program does.
  MainWindow& startWith(const std::string& file)
  {
    // The window is built here and given the file through startUpOpening, the entry the program
    // itself uses. Each test therefore writes the start file first.
    form = std::make_unique<MainWindow>(state);
    form->startUpOpening(file);
    return *form;
  }

  // Writes a configuration with one body present: 60 slots, dt 0.5 and X[1] = x1. It returns the
  // full path, which the start file and the checks compare against.
  std::string writeConfiguration(const std::string& file, Extended x1)
  {
    State s;
    s.usedSlotCount = 60;
    s.dt = 0.5L;
    s.Present[1] = 1;
    s.X[1] = x1;
    WriteVarFile(s, temp.file(file));
    return temp.file(file);
  }

  QString fileNameField() { return control<QLineEdit>("FName")->text(); }
};

TEST_F(CommandLineStartTest, TheNamedConfigurationIsOpened)
{
  // The start file names last.var, so b.var showing afterwards proves the command-line file won
  // over the remembered one.
  WriteText(startFile, writeConfiguration("last.var", 1));
  const std::string name = writeConfiguration("b.var", 0.75L);
  WriteText(temp.file("b.txt"), "about b");
  MainWindow& f = startWith(name);
  QApplication::processEvents();
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_EQ(fileNameField(), QString::fromStdString(name));
  // Opening from the command line also makes b.var the start file and the only recent file.
  EXPECT_EQ(ReadText(startFile), name);
  EXPECT_EQ(ReadText(temp.file("Recent.txt")), name + "\n");
  EXPECT_EQ(control<QPlainTextEdit>("Comment")->toPlainText(), "about b");
  EXPECT_EQ(control<QLineEdit>("EditDT")->text(), "0.5");
  EXPECT_EQ(f.listingText(1, 1), "0.75");
  EXPECT_TRUE(control<QPushButton>("Go")->isEnabled());
}

TEST_F(CommandLineStartTest, AFileThatDoesNotOpenIsReportedAsOpenReportsIt)
{
  const std::string last = writeConfiguration("last.var", 1);
  WriteText(startFile, last);
  // The failure is reported only once events run; the start-up meanwhile loads the start file's
  // configuration.
  startWith(temp.file("gone.var"));
  EXPECT_TRUE(dialogs->errors.isEmpty()) << "reported once the window is up";
  QApplication::processEvents();
  ASSERT_EQ(dialogs->errors.size(), 1);
  // The start-up without the file: the last configuration.
  EXPECT_EQ(fileNameField(), QString::fromStdString(last));
  EXPECT_EQ(state.X[1], 1);
  EXPECT_EQ(ReadText(startFile), last);

  // Opening the same missing file through Open must give the identical message.
  dialogs->fileAnswers = {QString::fromStdString(temp.file("gone.var"))};
  trigger("Open1");
  ASSERT_EQ(dialogs->errors.size(), 2);
  EXPECT_EQ(dialogs->errors[0], dialogs->errors[1]);
}

TEST_F(CommandLineStartTest, AnXyzFileIsImportedUntitledAndPlayedInThe3DView)
{
  const std::string last = writeConfiguration("last.var", 1);
  WriteText(startFile, last);
  // One atom: the count, an empty comment line, then the element and coordinates 2 3 4, so body
  // 1's X reads 2.
  WriteText(temp.file("t.xyz"), "1\n\nAr 2 3 4\n");
  MainWindow& f = startWith(temp.file("t.xyz"));
  QApplication::processEvents();
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_EQ(fileNameField(), QString::fromStdString("Untitled, imported from " + temp.file("t.xyz")));
  EXPECT_EQ(f.listingText(1, 1), "2");
  // The imported file is not recorded as the start file.
  EXPECT_EQ(ReadText(startFile), last);
  const auto* view = f.findChild<ViewWindow*>(QStringLiteral("ViewWindow"));
  ASSERT_NE(view, nullptr) << "the 3-D View opened";
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(view->hasTrajectory());
}

}  // namespace
}  // namespace korvaline::test
