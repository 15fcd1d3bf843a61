// Save never writes a file the user did not name: not over the last
// configuration after an import, not under a caption after Taons.

#include <QKeySequence>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "ExtrasFixture.h"
#include "files/FilesFixture.h"

namespace korvaline::test {
namespace {

using UntitledSaveTest = ExtrasTest;

// Presses a shortcut as a user would, on the window.
void Press(QWidget& window, const QKeySequence& keys)
{
  const QKeyCombination key = keys[0];
  QTest::keyClick(&window, key.key(), key.keyboardModifiers());
  QApplication::processEvents();
}

TEST_F(UntitledSaveTest, AnImportIsSavedOnlyUnderAChosenName)
{
  MainWindow& f = startWith(Triple());
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  const auto original = ReadAll(config);
  const std::string xyz = temp.file("in.xyz");
  WriteText(xyz, "2\n\nAr 0 0 0\nAr 0.5 0 0\n");

  dialogs->fileAnswers = {QString::fromStdString(xyz)};
  Press(f, QKeySequence(Qt::CTRL | Qt::Key_I));
  ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
  EXPECT_EQ(state.X[2], 0.5L);

  dialogs->fileAnswers = {QString()};  // the name dialog cancelled
  Press(f, QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(dialogs->fileDialogs.last(), "save Taons files (*.var) var") << "Save asks, as Save As does";
  EXPECT_EQ(ReadAll(config), original);
  EXPECT_FALSE(std::filesystem::exists(temp.file("in.var")));

  // Named, it is saved there and Save writes there from then on.
  const std::string named = temp.file("named.var");
  dialogs->fileAnswers = {QString::fromStdString(named)};
  Press(f, QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(control<QLineEdit>("FName")->text(), QString::fromStdString(named));
  const int dialogsSoFar = dialogs->fileDialogs.size();
  Press(f, QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(dialogs->fileDialogs.size(), dialogsSoFar) << "a named configuration is saved without asking";
  EXPECT_EQ(ReadAll(config), original);
  EXPECT_TRUE(dialogs->errors.isEmpty());
}

TEST_F(UntitledSaveTest, TaonsOnAFirstStartWritesNoFileNamedAfterACaption)
{
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(temp.path());
  MainWindow& f = start();  // no start file: the spiral
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  Press(f, QKeySequence(Qt::Key_F5));
  EXPECT_FALSE(state.FigureView);
  dialogs->fileAnswers = {QString()};
  Press(f, QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(dialogs->fileDialogs.size(), 1) << "Save asks for a name";
  std::filesystem::current_path(before);
  EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{"Start.drga"});
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

}  // namespace
}  // namespace korvaline::test
