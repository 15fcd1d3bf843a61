#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/Errors.h"
#include "files/VarRecord.h"
#include "MainFormFixture.h"

namespace korvaline::test {
namespace {

QStringList ParameterTexts(TMainForm& f)
{
  QStringList out;
  for (QLineEdit* e : {f.EditDT, f.EditA1, f.EditB1, f.EditA2, f.EditB2, f.EditC2, f.EditD2, f.EditA3, f.EditB3,
                       f.EditC3, f.EditD3})
    out << e->text();
  return out;
}

TEST_F(MainFormTest, FirstStartCreatesAnEmptyStartFileAndShowsTheSpiral)
{
  TMainForm& f = start();
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_TRUE(std::filesystem::exists(startFile));
  EXPECT_EQ(std::filesystem::file_size(startFile), 0u);
  EXPECT_TRUE(state.FigureView);
  EXPECT_EQ(state.FigureNo, 1);
  EXPECT_EQ(state.BodyCount, 60);
  EXPECT_EQ(state.FileName, "ThetraSpiral");
  EXPECT_FALSE(f.Go->isEnabled());
  EXPECT_EQ(f.FName->text(), "File Name");
  EXPECT_TRUE(state.Stopped);
  for (const QString& t : ParameterTexts(f)) EXPECT_EQ(t, "0");
  EXPECT_EQ(state.View.Scale, 120);
  EXPECT_EQ(state.View.CenterX, 352);
  EXPECT_EQ(state.View.CenterY, 92);
}

TEST_F(MainFormTest, MissingLastFileGivesTheEasySquare)
{
  WriteText(startFile, temp.file("gone.var"));
  TMainForm& f = start();
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_FALSE(state.FigureView);
  EXPECT_TRUE(f.Go->isEnabled());
  EXPECT_EQ(f.FName->text(), "The easy square");
  EXPECT_EQ(state.FileName, temp.file("gone.var"));
  const QStringList texts = ParameterTexts(f);
  EXPECT_EQ(texts[0], "0");
  EXPECT_EQ(texts.mid(7), (QStringList{"1", "0.3", "0.671", "1.2"}));
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(state.isPresent(i));
  EXPECT_EQ(f.listingText(1, 1), "0.212");
  EXPECT_EQ(f.listingText(3, 1), "-0.212");
}

TEST_F(MainFormTest, LastFileIsLoadedWithItsCommentary)
{
  State saved;
  saved.BodyCount = 60;
  saved.dt = 0.001L;
  saved.A3 = 2;
  saved.Present[5] = 1;
  saved.X[5] = 1.5L;
  const std::string name = temp.file("a.var");
  WriteVarFile(saved, name);
  WriteText(temp.file("a.txt"), "line one\r\nline two");
  WriteText(startFile, name);

  TMainForm& f = start();
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_EQ(f.FName->text(), QString::fromStdString(name));
  EXPECT_EQ(f.Comment->toPlainText(), "line one\nline two");
  EXPECT_EQ(f.EditDT->text(), "0.001");
  EXPECT_EQ(f.EditA3->text(), "2");
  EXPECT_EQ(f.listingText(1, 5), "1.5");
  EXPECT_EQ(f.listingText(1, 4), "");
  EXPECT_TRUE(state.Stopped);
}

TEST_F(MainFormTest, ShortLastFileReportsAndSkipsTheRestOfStartUp)
{
  const std::string name = temp.file("short.var");
  WriteAll(name, std::vector<std::uint8_t>(3000, 0));
  WriteText(startFile, name);
  TMainForm& f = start();
  EXPECT_EQ(dialogs->errors, QStringList{"Read beyond end of file."});
  EXPECT_FALSE(state.Stopped);  // steps after the failure did not run
  EXPECT_EQ(state.View.PanStep, 0);
  EXPECT_EQ(f.EditA3->text(), "1");  // the design-time text stays
  EXPECT_TRUE(f.Go->isEnabled());
  EXPECT_EQ(f.FName->text(), QString::fromStdString(name));
}

TEST_F(MainFormTest, MenusCarryTheirShortcutsAndManagerIsHidden)
{
  TMainForm& f = start();
  struct Case { QAction* action; const char* caption; QKeySequence keys; };
  const Case cases[] = {
      {f.New1, "New", QKeySequence(Qt::Key_F2)},
      {f.Open1, "Open", QKeySequence(Qt::Key_F3)},
      {f.Save1, "Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
      {f.Saveas1, "Save As ...", QKeySequence()},
      {f.Exit1, "Exit", QKeySequence(Qt::ALT | Qt::Key_X)},
      {f.Daons1, "Taons", QKeySequence(Qt::Key_F5)},
      {f.Spiral1, "Spiral", QKeySequence()},
      {f.ShowSpin, "ShowSpin", QKeySequence(Qt::Key_F6)},
      {f.ShowNumbersOfPoints, "Show Numbers of Points", QKeySequence(Qt::Key_F7)},
      {f.MoveToCenter, "Move to center", QKeySequence(Qt::Key_F8)},
      {f.Left1, "Left", QKeySequence(Qt::CTRL | Qt::Key_Left)},
      {f.Right1, "Right", QKeySequence(Qt::CTRL | Qt::Key_Right)},
      {f.Up1, "Up", QKeySequence(Qt::CTRL | Qt::Key_Up)},
      {f.Down1, "Down", QKeySequence(Qt::CTRL | Qt::Key_Down)},
      {f.Help1, "English Help", QKeySequence(Qt::Key_F1)},
      {f.RusHelp, "Russian Help", QKeySequence(Qt::CTRL | Qt::Key_F1)},
      {f.PolHelp, "Poland Help", QKeySequence(Qt::SHIFT | Qt::Key_F1)},
      {f.About1, "About", QKeySequence()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.action->text(), c.caption);
    EXPECT_EQ(c.action->shortcut(), c.keys) << c.caption;
    EXPECT_TRUE(f.actions().contains(c.action)) << c.caption << " must answer its shortcut";
  }
  EXPECT_EQ(f.Images->title(), "Show Images");
  EXPECT_FALSE(f.Manager->menuAction()->isVisible() && f.menuBar()->actions().contains(f.Manager->menuAction()));
}

}  // namespace
}  // namespace korvaline::test

namespace korvaline::test {
namespace {

class ThrowingPaint : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { throw ConvertError::NotFloat("x"); }
};

TEST_F(MainFormTest, AnErrorInAPaintIsReportedOnceAfterThePaint)
{
  ThrowingPaint w;
  w.resize(20, 20);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QApplication::processEvents();
  dialogs->errors.clear();
  for (int i = 0; i < 3; ++i) {
    w.repaint();
    EXPECT_TRUE(dialogs->errors.isEmpty()) << "no box inside the paint";
  }
  QApplication::processEvents();
  EXPECT_EQ(dialogs->errors, QStringList{"'x' is not a valid floating point value."});
}

}  // namespace
}  // namespace korvaline::test
