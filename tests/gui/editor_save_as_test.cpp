// The editor's Save As and OK name the same file for any name the file
// dialog gives: both turn it into the system's bytes through the one
// conversion of file names, and Save As writes the record OK writes.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <memory>
#include <string>

#include "Controls.h"
#include "ScriptedDialogs.h"
#include "files/StartFile.h"
#include "qt/editor/EditorDialog.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

using test::Control;
using test::ReadAll;

class EditorSaveAsTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    SetStartFilePathForTesting(dir.file("state/Start.drga"));
    s.usedSlotCount = MaxSlots;
    s.FileName = s.LastFileName = "old.var";
    s.dt = 0.01L;
    s.A3 = 1, s.B3 = 0.3L, s.C3 = 0.671L, s.D3 = 1.2L;
    s.Present[1] = s.Present[2] = 1;
    s.X[2] = 3;
    s.UY[1] = 0.5L;
    dlg = std::make_unique<EditorDialog>(s, nullptr);
  }
  void TearDown() override
  {
    dlg.reset();
    SetStartFilePathForTesting(std::nullopt);
  }

  void click(const char* button) const { Control<QPushButton>(*dlg, button)->click(); }

  test::TempDir dir;
  State s;
  test::ScopedScriptedDialogs dialogs;
  std::unique_ptr<EditorDialog> dlg;
};

// A name with a lone surrogate, as no UTF-8 text can hold it: the names the
// file layer gets from it differ by the conversion (QFile's of file names
// gives U+FFFD's bytes, the plain UTF-8 one a '?').
TEST_F(EditorSaveAsTest, SaveAsWritesTheFileOkWritesForANameOutsideUtf8)
{
  const QString name = QString::fromStdString(dir.file("caf")) + QChar(0xDC80) + QStringLiteral(".var");
  const std::string systemName = QFile::encodeName(name).toStdString();
  const std::string plainName = name.toStdString();
  ASSERT_NE(systemName, plainName) << "the name must tell the two conversions apart";

  dialogs->fileAnswers = {name, name};
  dlg->open();
  click("Saveas");
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
  ASSERT_TRUE(std::filesystem::exists(systemName)) << "Save As";
  EXPECT_FALSE(std::filesystem::exists(plainName));
  EXPECT_EQ(Control<QLineEdit>(*dlg, "EditFileName")->text(), name);
  EXPECT_EQ(s.FileName, "old.var") << "Save As keeps the current name";
  const auto savedAs = ReadAll(systemName);
  std::filesystem::remove(systemName);

  click("OKBtn");
  EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
  ASSERT_TRUE(std::filesystem::exists(systemName)) << "OK";
  EXPECT_FALSE(std::filesystem::exists(plainName));
  EXPECT_EQ(s.FileName, systemName);
  EXPECT_EQ(ReadAll(systemName), savedAs);
}

}  // namespace
}  // namespace korvaline
