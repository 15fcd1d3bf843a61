// The gravon editor dialog and its distance calculators, run as real widgets
// with the file and message dialogs answered by a script.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <deque>
#include <filesystem>
#include <memory>

#include "Controls.h"
#include "ScriptedDialogs.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "files/StartFile.h"
#include "files/VarRecord.h"
#include "qt/editor/EditorDialog.h"
#include "qt/editor/EnergyPicture.h"
#include "qt/shared/NumberFields.h"
#include "session/DistanceCalculator.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

using test::Control;
using test::ReadAll;
using test::ScopedScriptedDialogs;
using test::TempDir;

// Sets the slot's committed place and velocity, and puts each working and display value 100 above
// the committed one. Slot 2 at (3, 4, 0) with velocity (0.5, 3, -4) thus gets XNew 103, DisplayY
// 104 and UZNew 96.
void PlaceApartFromWorkingValues(State& s, int slot, bool present, Extended x, Extended y, Extended z,
                                 Extended ux, Extended uy, Extended uz)
{
  s.Present[slot] = present ? 1 : 0;
  s.X[slot] = x, s.Y[slot] = y, s.Z[slot] = z;
  s.UX[slot] = ux, s.UY[slot] = uy, s.UZ[slot] = uz;
  // Working and display values that differ from the committed ones show
  // which arrays a step writes.
  s.XNew[slot] = s.DisplayX[slot] = x + 100;
  s.YNew[slot] = s.DisplayY[slot] = y + 100;
  s.ZNew[slot] = s.DisplayZ[slot] = z + 100;
  // Velocities get offsets only in the working arrays; no display velocity is written.
  s.UXNew[slot] = ux + 100, s.UYNew[slot] = uy + 100, s.UZNew[slot] = uz + 100;
}

class EditorDialogTest : public ::testing::Test {
 protected:
  // The C locale makes numbers show with a point. The start file goes under "state" in the
  // temporary folder, and its absence later shows that nothing wrote it.
  void SetUp() override
  {
    QLocale::setDefault(QLocale::c());
    SetStartFilePathForTesting(m_dir.file("state/Start.drga"));

    // Every slot is in use, so the grid has a row for each slot up to the last; row 60 shows "60".
    s.usedSlotCount = MaxSlots;
    s.FileName = s.LastFileName = "old.var";
    s.dt = 0.01L;
    s.A1 = 1, s.B1 = 2.718L, s.A2 = 1, s.B2 = 2.718L, s.C2 = 0, s.D2 = 1.2L;
    s.A3 = 1, s.B3 = 0.3L, s.C3 = 0.671L, s.D3 = 1.2L;
    PlaceApartFromWorkingValues(s, 1, true, 0, 0, 0, 0.5L, 0, 0);
    PlaceApartFromWorkingValues(s, 2, true, 3, 4, 0, 0.5L, 3, -4);
    PlaceApartFromWorkingValues(s, 3, false, 9, 9, 9, 1, 1, 1);
    // Slot 7 holds numbers of very different size, which the grid must show as "-1.25", "1E-5" and
    // "2.5E20".
    PlaceApartFromWorkingValues(s, 7, true, -1.25L, 1e-5L, 2.5e20L, 0, 0, 0);
    // The callable is asked for the main window's mode when needed, so changing taoscope between
    // showings changes the grid's corner cell.
    dlg = std::make_unique<EditorDialog>(s, nullptr, [this] { return taoscope; });
  }

  void TearDown() override
  {
    // The dialog is destroyed first, so the checks below cover all it did in its lifetime.
    dlg.reset();
    // The editor opens no file, asks nothing and shows no information; it
    // only saves configurations.
    EXPECT_TRUE(dialogs->informations.isEmpty());
    // ScriptedDialogs records file dialogs as "kind filter suffix"; each one the editor opened
    // must be a save dialog for .var files.
    for (const QString& d : dialogs->fileDialogs) EXPECT_EQ(d, "save Taons files (*.var) var");
    SetStartFilePathForTesting(std::nullopt);
    // The locale saved in m_locale is restored, since some tests change the default, such as the
    // German one.
    QLocale::setDefault(m_locale);
  }

  std::string file(const char* name) const { return m_dir.file(name); }
  bool exists(const std::string& path) const { return std::filesystem::exists(path); }
  // cell takes the column first and the row second; row 0 holds the column heads and row r shows
  // slot r.
  QString cell(int column, int row) const { return dlg->cellText(column, row); }

  // The dialog's control named `name`.
  template <class T>
  T* control(const QString& name) const
  {
    // Control looks the widget up by its object name, converted to Latin-1.
    return Control<T>(*dlg, name.toLatin1().constData());
  }
  QLineEdit* field(const char* name) const { return control<QLineEdit>(QLatin1String(name)); }
  void click(const QString& button) const { control<QPushButton>(button)->click(); }
  // The controls of distance calculator k (1..4).
  struct CalculatorControls {
    QLabel *caption, *resultCaption;
    QLineEdit *first, *second, *result;
    QPushButton *calculate, *reset;
  };
  CalculatorControls calculatorControls(int k) const
  {
    // For k = 3, name("Calculation%1First") gives "Calculation3First".
    auto name = [k](const char* pattern) { return QString::fromLatin1(pattern).arg(k); };
    return {control<QLabel>(name("Calculation%1Label")),    control<QLabel>(name("Result%1Label")),
            control<QLineEdit>(name("Calculation%1First")), control<QLineEdit>(name("Calculation%1Second")),
            control<QLineEdit>(name("Result%1")),           control<QPushButton>(name("Calculate%1")),
            control<QPushButton>(name("Reset%1"))};
  }

  void key(QWidget* target, int key, const QString& text = {})
  {
    // The press and release go straight to the target without window focus. The text is the
    // character a line edit would insert, so typing works with Key_unknown.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
  }

  void doubleClickGrid(int row, int column)
  {
    auto* grid = control<QTableWidget>(QStringLiteral("DaonsTable"));
    QWidget* viewport = grid->viewport();
    // Unlike cell, this helper takes the row first. The point is the centre of the item's
    // rectangle in viewport coordinates, which are the ones the viewport's mouse events use.
    const QPointF at = grid->visualItemRect(grid->item(row, column)).center();
    const QPointF global = viewport->mapToGlobal(at);
    // Press, release, double click and release is the order a real double click delivers. The
    // buttons held are NoButton only on the releases.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
    }
  }

  State s;
  bool taoscope = false;
  ScopedScriptedDialogs dialogs;
  std::unique_ptr<EditorDialog> dlg;

 private:
  TempDir m_dir;
  // A default-constructed QLocale holds the default locale when the fixture is built, which
  // TearDown puts back.
  QLocale m_locale;
};

// ---- Showing, selecting, the grid ----

TEST_F(EditorDialogTest, FirstShowingShowsSlotOneTheParametersAndTheGrid)
{
  dlg->show();
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral(" Editing of gravon's values"));
  // On first showing the dialog has the fixed size of 763 by 449.
  EXPECT_EQ(dlg->size(), QSize(763, 449));
  EXPECT_EQ(dlg->selectedSlot(), 1);
  EXPECT_EQ(control<QLabel>(QStringLiteral("NumberOfTaon"))->text(), QStringLiteral("1"));
  EXPECT_EQ(field("EditV")->text(), QStringLiteral("0.5"));
  EXPECT_TRUE(control<QCheckBox>(QStringLiteral("DaoTrue"))->isChecked());
  EXPECT_EQ(field("EditFileName")->text(), QStringLiteral("old.var"));

  const std::pair<QLineEdit*, const char*> fields[] = {
      {field("EditDT"), "0.01"},  {field("EditA1"), "1"},     {field("EditB1"), "2.718"},
      {field("EditA2"), "1"},     {field("EditB2"), "2.718"}, {field("EditC2"), "0"},
      {field("EditD2"), "1.2"},   {field("EditA3"), "1"},     {field("EditB3"), "0.3"},
      {field("EditC3"), "0.671"}, {field("EditD3"), "1.2"}};
  // Each parameter shows as its shortest text: 0.01, 2.718, 1.2 and so on.
  for (const auto& [field, text] : fields) EXPECT_EQ(field->text(), QLatin1String(text));
  // The six fields of A1 to D2 hold values but are not shown.
  for (QLineEdit* hidden :
       {field("EditA1"), field("EditB1"), field("EditA2"), field("EditB2"), field("EditC2"), field("EditD2")})
    EXPECT_FALSE(hidden->isVisible());

  EXPECT_EQ(cell(0, 0), QStringLiteral("Gravons"));
  EXPECT_EQ(cell(1, 0), QStringLiteral("X"));
  EXPECT_EQ(cell(3, 0), QStringLiteral("Z"));
  EXPECT_EQ(cell(0, 60), QStringLiteral("60"));
  EXPECT_EQ(cell(2, 2), QStringLiteral("4"));
  EXPECT_EQ(cell(1, 7), QStringLiteral("-1.25"));
  EXPECT_EQ(cell(2, 7), QStringLiteral("1E-5"));
  EXPECT_EQ(cell(3, 7), QStringLiteral("2.5E20"));
  // An empty slot's row keeps its number in column 0 but shows no coordinates.
  EXPECT_EQ(cell(1, 3), QString());  // slot 3 is empty
}

TEST_F(EditorDialogTest, CornerCellFollowsTheMainWindowsMode)
{
  // The mode is read at each showing: "Taons" when taoscope is set, "Gravons" after hiding and
  // showing again without it.
  taoscope = true;
  dlg->show();
  EXPECT_EQ(cell(0, 0), QStringLiteral("Taons"));
  taoscope = false;
  dlg->hide();
  dlg->show();
  EXPECT_EQ(cell(0, 0), QStringLiteral("Gravons"));
}

TEST_F(EditorDialogTest, RepaintKeepsTypedTextAndShowingAnewReloadsIt)
{
  dlg->show();
  field("EditX")->setText(QStringLiteral("42"));
  field("EditDT")->setText(QStringLiteral("7"));
  // A repaint keeps what was typed. Only a new showing reloads the fields from the state, and it
  // also picks up the changed file name.
  dlg->repaint();
  QApplication::processEvents();
  EXPECT_EQ(field("EditX")->text(), QStringLiteral("42"));
  EXPECT_EQ(field("EditDT")->text(), QStringLiteral("7"));

  dlg->hide();
  s.FileName = "new name.var";
  dlg->show();
  EXPECT_EQ(field("EditX")->text(), QStringLiteral("0"));
  EXPECT_EQ(field("EditDT")->text(), QStringLiteral("0.01"));
  EXPECT_EQ(field("EditFileName")->text(), QStringLiteral("new name.var"));
}

TEST_F(EditorDialogTest, SelectingARowLoadsThatGravonAndLeavesTheParameters)
{
  dlg->show();
  field("EditX")->setText(QStringLiteral("42"));
  field("EditA3")->setText(QStringLiteral("5"));
  dlg->selectSlot(3);
  EXPECT_EQ(control<QLabel>(QStringLiteral("NumberOfTaon"))->text(), QStringLiteral("3"));
  EXPECT_EQ(field("EditX")->text(), QStringLiteral("9"));
  EXPECT_EQ(field("EditW")->text(), QStringLiteral("1"));
  EXPECT_FALSE(control<QCheckBox>(QStringLiteral("DaoTrue"))->isChecked());
  EXPECT_EQ(field("EditA3")->text(), QStringLiteral("5"));
  // Selecting another slot drops the unstored typing for the previous one, but the parameter field
  // keeps its typed 5.
  EXPECT_EQ(s.X[1], 0);  // the typed 42 was not stored

  // The keys move the selection too.
  control<QTableWidget>(QStringLiteral("DaonsTable"))->setFocus();
  // Down from slot 3 selects slot 4 and updates the slot label as a row selection does.
  key(control<QTableWidget>(QStringLiteral("DaonsTable")), Qt::Key_Down);
  EXPECT_EQ(dlg->selectedSlot(), 4);
  EXPECT_EQ(control<QLabel>(QStringLiteral("NumberOfTaon"))->text(), QStringLiteral("4"));
}

TEST_F(EditorDialogTest, DoubleClickSwitchesTheGridToVelocitiesAndBack)
{
  dlg->show();
  // The helper's arguments are row 1, column 2, which is slot 1's second coordinate cell; any data
  // cell switches the mode.
  doubleClickGrid(1, 2);
  EXPECT_TRUE(dlg->listsVelocities());
  EXPECT_EQ(cell(0, 0), QStringLiteral("Velo"));
  EXPECT_EQ(cell(1, 0), QStringLiteral("u(x)"));
  EXPECT_EQ(cell(2, 0), QStringLiteral("u(y)"));
  EXPECT_EQ(cell(3, 0), QStringLiteral("u(z)"));
  // Cell (3, 2) is slot 2's u(z), which PlaceApartFromWorkingValues set to -4.
  EXPECT_EQ(cell(3, 2), QStringLiteral("-4"));
  EXPECT_EQ(cell(1, 3), QString());
  // The velocity mode belongs to the dialog; the state's ListVelocities flag stays false.
  EXPECT_FALSE(s.ListVelocities);

  // The mode survives a new showing; a second double click switches back.
  dlg->hide();
  // Switching back needs a second double click; a new showing keeps the velocity columns.
  dlg->show();
  EXPECT_EQ(cell(1, 0), QStringLiteral("u(x)"));
  doubleClickGrid(1, 2);
  EXPECT_FALSE(dlg->listsVelocities());
  EXPECT_EQ(cell(0, 0), QStringLiteral("Gravons"));
  EXPECT_EQ(cell(2, 2), QStringLiteral("4"));
}

// ---- "&Yes" ----

TEST_F(EditorDialogTest, YesStoresIntoTheCommittedArraysOnly)
{
  dlg->show();
  dlg->selectSlot(3);
  // The copy of the state taken before storing serves to compare the arrays that Yes must leave
  // alone.
  const State before = s;
  field("EditX")->setText(QStringLiteral("1.5"));
  field("EditY")->setText(QStringLiteral("-2"));
  field("EditZ")->setText(QStringLiteral("0.333333333333333333"));
  field("EditV")->setText(QStringLiteral("4"));
  field("EditU")->setText(QStringLiteral("5"));
  field("EditW")->setText(QStringLiteral("6E-3"));
  control<QCheckBox>(QStringLiteral("DaoTrue"))->setChecked(true);
  click(QStringLiteral("Submit"));

  EXPECT_EQ(s.X[3], 1.5L);
  EXPECT_EQ(s.Y[3], -2);
  // Z is compared with ParseExtended of the same text, so it keeps all 18 typed digits, while the
  // field and the grid show 15.
  EXPECT_EQ(s.Z[3], ParseExtended("0.333333333333333333"));
  EXPECT_EQ(s.UX[3], 4);
  EXPECT_EQ(s.UY[3], 5);
  EXPECT_EQ(s.UZ[3], 6e-3L);
  EXPECT_EQ(s.Present[3], 1);
  // Pointers to member arrays let one loop compare slot 3 of every working and display array with
  // the copy.
  ExtSlots Configuration::*const untouched[] = {
      &Configuration::XNew,     &Configuration::YNew,     &Configuration::ZNew,
      &Configuration::UXNew,    &Configuration::UYNew,    &Configuration::UZNew,
      &Configuration::DisplayX, &Configuration::DisplayY, &Configuration::DisplayZ};
  for (ExtSlots Configuration::*arr : untouched) EXPECT_EQ((s.*arr)[3], (before.*arr)[3]);
  EXPECT_EQ(s.dt, before.dt);

  // The grid shows the stored gravon at once, and the field what was kept.
  EXPECT_EQ(cell(1, 3), QStringLiteral("1.5"));
  // After storing, the grid cell and the field both show the value cut to 15 digits.
  EXPECT_EQ(cell(3, 3), QStringLiteral("0.333333333333333"));
  EXPECT_EQ(field("EditZ")->text(), QStringLiteral("0.333333333333333"));
}

TEST_F(EditorDialogTest, UncheckedGravonEmptiesItsRowButKeepsItsValues)
{
  dlg->show();
  dlg->selectSlot(2);
  control<QCheckBox>(QStringLiteral("DaoTrue"))->setChecked(false);
  click(QStringLiteral("Submit"));
  // Present drops to 0 while X and Y keep 3 and 4, so checking the box again shows the gravon at
  // its old place.
  EXPECT_EQ(s.Present[2], 0);
  EXPECT_EQ(s.X[2], 3);
  EXPECT_EQ(s.Y[2], 4);
  for (int column = 1; column <= 3; ++column) EXPECT_EQ(cell(column, 2), QString());
  EXPECT_EQ(cell(0, 2), QStringLiteral("2"));

  // Checking it again brings the gravon back where it was.
  control<QCheckBox>(QStringLiteral("DaoTrue"))->setChecked(true);
  click(QStringLiteral("Submit"));
  EXPECT_EQ(cell(2, 2), QStringLiteral("4"));
}

TEST_F(EditorDialogTest, BadNumberStopsYesAtThatField)
{
  struct Case {
    const char* field;
    const char* text;
    // Yes reads X, Y, Z, u(x), u(y), u(z) in this order and stops at the first bad one, leaving
    // later fields and Present unwritten. With "1-2" in EditY, only X becomes 8.
    int storedBefore;  // fields of X, Y, Z, u(x), u(y), u(z) stored before the bad one
  };
  // EditV, EditU and EditW feed u(x), u(y) and u(z), so EditW comes fifth. "1,5" is bad because
  // the C locale's separator is a point.
  const Case cases[] = {{"EditX", "", 0}, {"EditY", "1-2", 1}, {"EditZ", "1.2.3", 2}, {"EditW", "1,5", 5}};
  dlg->show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dlg->selectSlot(1);
    // Slot 1 is set back to zeros each round, so 8s stored in an earlier round cannot pass for
    // this one's.
    PlaceApartFromWorkingValues(s, 1, true, 0, 0, 0, 0, 0, 0);
    for (QLineEdit* f :
         {field("EditX"), field("EditY"), field("EditZ"), field("EditV"), field("EditU"), field("EditW")})
      f->setText(QStringLiteral("8"));
    // The box is unchecked, so Present still being 1 shows that the step stopped before writing
    // it.
    control<QCheckBox>(QStringLiteral("DaoTrue"))->setChecked(false);
    field(c.field)->setText(QLatin1String(c.text));
    dialogs->errors.clear();
    click(QStringLiteral("Submit"));
    EXPECT_EQ(dialogs->errors,
              QStringList{QStringLiteral("'%1' is not a valid floating point value.").arg(c.text)});
    const Extended* values[] = {&s.X[1], &s.Y[1], &s.Z[1], &s.UX[1], &s.UY[1], &s.UZ[1]};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(*values[i], i < c.storedBefore ? 8 : 0) << "field " << i;
    EXPECT_EQ(s.Present[1], 1);
  }
}

// ---- OK, Save As ----

TEST_F(EditorDialogTest, OkSavesUnderTheChosenNameAndTakesTheConfigurationOver)
{
  const std::string name = file("new.var");
  // One answer is queued for the one save dialog that OK opens.
  dialogs->fileAnswers.push_back(QString::fromStdString(name));
  // open() shows the dialog without a nested event loop, so the test goes on and can read result()
  // once OK closes it.
  dlg->open();
  // Store slot 3 and take slot 2 away, then change dt and a range.
  dlg->selectSlot(3);
  // The following steps store slot 3 at X 7, store slot 2 as empty, then type new dt, C3 and
  // hidden B1 values that only OK will store.
  field("EditX")->setText(QStringLiteral("7"));
  control<QCheckBox>(QStringLiteral("DaoTrue"))->setChecked(true);
  click(QStringLiteral("Submit"));
  dlg->selectSlot(2);
  control<QCheckBox>(QStringLiteral("DaoTrue"))->setChecked(false);
  click(QStringLiteral("Submit"));
  field("EditDT")->setText(QStringLiteral("0.005"));
  field("EditC3")->setText(QStringLiteral("0.7"));
  field("EditB1")->setText(QStringLiteral("0.123456789012345678"));  // more digits than a field shows

  // The same configuration, built without the dialog.
  State expected = s;
  // The expected copy is the state after the two Yes steps plus the three typed values. The
  // dialog's file must match WriteVarFile's output for it byte for byte.
  expected.dt = 0.005L;
  expected.C3 = 0.7L;
  expected.B1 = ParseExtended("0.123456789012345678");
  WriteVarFile(expected, file("expected.var"));

  click(QStringLiteral("OKBtn"));
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_TRUE(dialogs->errors.empty());
  ASSERT_TRUE(exists(name));
  EXPECT_EQ(ReadAll(name), ReadAll(file("expected.var")));
  EXPECT_EQ(s.FileName, name);
  EXPECT_EQ(s.LastFileName, name);
  // The chosen name is also written to the start file for the next start.
  EXPECT_EQ(ReadStartFileName(), name);

  // Present slots are taken over into the working and display arrays;
  // the empty slot 2 keeps its old ones.
  for (int slot : {1, 3, 7}) {
    EXPECT_EQ(s.XNew[slot], s.X[slot]) << slot;
    EXPECT_EQ(s.DisplayX[slot], s.X[slot]) << slot;
    EXPECT_EQ(s.DisplayZ[slot], s.Z[slot]) << slot;
    EXPECT_EQ(s.UYNew[slot], s.UY[slot]) << slot;
  }
  // Slot 2, now empty, keeps its working and display values: 3 + 100, 4 + 100 and -4 + 100.
  EXPECT_EQ(s.XNew[2], 103);
  EXPECT_EQ(s.DisplayY[2], 104);
  EXPECT_EQ(s.UZNew[2], 96);
}

TEST_F(EditorDialogTest, ParameterWithMoreDigitsKeepsTheFifteenItsFieldShowed)
{
  // One third has more digits than the field shows. OK stores the 15 digits the field showed, not
  // the value it was loaded from.
  s.A1 = 1.0L / 3;
  dialogs->fileAnswers.push_back(QString::fromStdString(file("third.var")));
  dlg->open();
  click(QStringLiteral("OKBtn"));
  EXPECT_EQ(s.A1, ParseExtended("0.333333333333333"));
}

TEST_F(EditorDialogTest, OkWithCancelledSaveDialogClosesWithOkAndWritesNothing)
{
  const State before = s;
  // An empty answer cancels the save dialog.
  dialogs->fileAnswers = {QString()};
  dlg->open();
  field("EditDT")->setText(QStringLiteral("0.5"));
  click(QStringLiteral("OKBtn"));
  EXPECT_EQ(dialogs->fileDialogs.size(), 1);
  // A cancelled save still closes the dialog as Accepted, but it stores no typed field, writes no
  // file or start file, and takes nothing over.
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(s.dt, before.dt);
  EXPECT_EQ(s.FileName, "old.var");
  EXPECT_FALSE(exists(file("state/Start.drga")));
  EXPECT_EQ(s.XNew[1], before.XNew[1]);
}

TEST_F(EditorDialogTest, OkWithABadNumberReportsItStopsThereAndStillClosesWithOk)
{
  dialogs->fileAnswers.push_back(QString::fromStdString(file("bad.var")));
  dlg->open();
  field("EditDT")->setText(QStringLiteral("0.5"));
  field("EditA1")->setText(QStringLiteral("3"));
  // OK reads the fields in order and stops at the empty B1. dt and A1 before it are stored, A3
  // after it is not, and no file is written.
  field("EditB1")->setText(QString());
  field("EditA3")->setText(QStringLiteral("9"));
  click(QStringLiteral("OKBtn"));
  ASSERT_EQ(dialogs->errors.size(), 1u);
  EXPECT_EQ(dialogs->errors[0], QStringLiteral("'' is not a valid floating point value."));
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(s.dt, 0.5L);
  EXPECT_EQ(s.A1, 3);
  EXPECT_EQ(s.B1, 2.718L);
  EXPECT_EQ(s.A3, 1);
  EXPECT_FALSE(exists(file("bad.var")));
  EXPECT_EQ(s.FileName, "old.var");
  // XNew of slot 1 is still 0 + 100, so the take-over into the working arrays did not run.
  EXPECT_EQ(s.XNew[1], 100);
}

TEST_F(EditorDialogTest, OkWithAFileErrorReportsItAndSkipsTheTakeOver)
{
  // A folder where the file should go cannot be written, root or not.
  std::filesystem::create_directory(file("taken.var"));
  dialogs->fileAnswers.push_back(QString::fromStdString(file("taken.var")));
  dlg->open();
  click(QStringLiteral("OKBtn"));
  ASSERT_EQ(dialogs->errors.size(), 1u);
  EXPECT_FALSE(dialogs->errors[0].isEmpty());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(s.FileName, "old.var");
  EXPECT_EQ(s.LastFileName, "old.var");
  EXPECT_FALSE(exists(file("state/Start.drga")));
  // The write failed, so the names, the start file and the working arrays stay as they were.
  EXPECT_EQ(s.XNew[1], 100);
}

TEST_F(EditorDialogTest, SaveAsWritesTheFileButKeepsTheCurrentName)
{
  const std::string name = file("copy.var");
  dialogs->fileAnswers.push_back(QString::fromStdString(name));
  dlg->open();
  field("EditDT")->setText(QStringLiteral("0.02"));
  click(QStringLiteral("Saveas"));
  // Save As leaves the dialog open and stores the typed dt. It shows the new name in its own
  // field, but leaves the state's names, the start file and the working arrays alone.
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(s.dt, 0.02L);
  EXPECT_EQ(field("EditFileName")->text(), QString::fromStdString(name));
  EXPECT_EQ(s.FileName, "old.var");
  EXPECT_EQ(s.LastFileName, "old.var");
  EXPECT_FALSE(exists(file("state/Start.drga")));
  EXPECT_EQ(s.XNew[1], 100);

  // The file must match what WriteVarFile writes for the state as Save As left it.
  State expected = s;
  WriteVarFile(expected, file("expected.var"));
  EXPECT_EQ(ReadAll(name), ReadAll(file("expected.var")));

  // Cancel keeps what Save As took over.
  click(QStringLiteral("CancelBtn"));
  // Cancel rejects the dialog but does not undo the values Save As stored.
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_EQ(s.dt, 0.02L);
}

// A name beyond ASCII, as the file dialog gives it: Save As and OK write the
// same file, the one named (both through the one conversion of file names).
TEST_F(EditorDialogTest, SaveAsAndOkWriteTheFileOfANameBeyondAscii)
{
  // The name is built from raw bytes. QFile::decodeName gives the text a file dialog would return,
  // and both buttons must turn that text back into the same bytes.
  const std::string name = file("caf\xC3\xA9 \xD0\x96.var");
  const QString asShown = QFile::decodeName(QByteArray::fromStdString(name));
  dialogs->fileAnswers = {asShown, asShown};
  dlg->open();
  click(QStringLiteral("Saveas"));
  ASSERT_TRUE(exists(name)) << "Save As";
  const auto savedAs = ReadAll(name);
  // The file is removed between the two clicks, so the second check sees a file that OK wrote.
  std::filesystem::remove(name);
  click(QStringLiteral("OKBtn"));
  ASSERT_TRUE(exists(name)) << "OK";
  EXPECT_EQ(ReadAll(name), savedAs);
}

TEST_F(EditorDialogTest, SaveAsWithABadNumberWritesNothing)
{
  dialogs->fileAnswers.push_back(QString::fromStdString(file("copy.var")));
  dlg->open();
  field("EditC3")->setText(QStringLiteral("1.2.3"));
  click(QStringLiteral("Saveas"));
  EXPECT_EQ(dialogs->errors, QStringList{"'1.2.3' is not a valid floating point value."});
  EXPECT_TRUE(dlg->isVisible());
  // A bad number stops Save As before the file is written, and the dialog stays open.
  EXPECT_FALSE(exists(file("copy.var")));
  EXPECT_EQ(s.B3, 0.3L);
  EXPECT_EQ(s.C3, 0.671L);
}

// ---- Keys ----

TEST_F(EditorDialogTest, EnterInAFieldPressesOkAndEscapeCancels)
{
  dialogs->fileAnswers = {QString()};
  dlg->open();
  field("EditX")->setText(QStringLiteral("42"));
  // Return in a line edit presses OK, which asks for a file name and, with the answer cancelled,
  // still closes as Accepted.
  key(field("EditX"), Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(dialogs->fileDialogs.size(), 1);  // OK asked for a name
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(s.X[1], 0);  // and did not store the gravon

  dlg->open();
  // Escape rejects the dialog without opening another file dialog.
  key(field("EditY"), Qt::Key_Escape);
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dialogs->fileDialogs.size(), 1);
}

TEST_F(EditorDialogTest, KeyFilterGuardsTheNineNumberFieldsOnly)
{
  dlg->show();
  QLineEdit* filtered[] = {field("EditDT"), field("EditA1"), field("EditB1"), field("EditX"), field("EditY"),
                           field("EditZ"),  field("EditV"),  field("EditU"),  field("EditW")};
  QLineEdit* free[] = {field("EditA3"), field("EditB3"), field("EditC3"), field("EditD3"),
                       field("Calculation1First")};
  auto type = [this](QLineEdit* field) {
    field->clear();
    // Each character is sent as Key_unknown carrying its text, so only the key filter decides what
    // stays. The nine guarded fields drop 'a' and 'E' and keep "1,-."; the others keep all six.
    for (const char c : std::string("1a,-.E")) key(field, Qt::Key_unknown, QString(QChar(c)));
    return field->text();
  };
  for (QLineEdit* f : filtered) EXPECT_EQ(type(f), QStringLiteral("1,-.")) << f->objectName().toStdString();
  for (QLineEdit* f : free) EXPECT_EQ(type(f), QStringLiteral("1a,-.E"));
}

// ---- The user's decimal separator ----

TEST_F(EditorDialogTest, FieldsAndGridUseTheUsersDecimalSeparator)
{
  // The German locale writes numbers with a comma, both in the fields and in the grid.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  dlg->show();
  EXPECT_EQ(field("EditV")->text(), QStringLiteral("0,5"));
  EXPECT_EQ(field("EditDT")->text(), QStringLiteral("0,01"));
  EXPECT_EQ(cell(1, 7), QStringLiteral("-1,25"));
  field("EditX")->setText(QStringLiteral("2,25"));
  click(QStringLiteral("Submit"));
  EXPECT_EQ(s.X[1], 2.25L);
  field("EditY")->setText(QStringLiteral("2.25"));
  click(QStringLiteral("Submit"));
  // Under that locale a point is refused, and the error names the text as typed.
  EXPECT_EQ(dialogs->errors, QStringList{"'2.25' is not a valid floating point value."});
}

// ---- Potential plot ----

TEST_F(EditorDialogTest, PlotFollowsTheRangeFieldsAndTheMode)
{
  taoscope = true;
  dlg->show();
  // With taoscope set, the plot's mode sign is 1.
  EXPECT_EQ(control<EnergyPicture>(QStringLiteral("Image1"))->potential().modeSign, 1);
  EXPECT_EQ(control<EnergyPicture>(QStringLiteral("Image1"))->potential().C3, 0.671L);
  field("EditC3")->setText(QStringLiteral("0.9"));
  // The plot follows the field as typed without storing it. Text that is not a number falls back
  // to the stored 0.671, and s.C3 never changes.
  EXPECT_EQ(control<EnergyPicture>(QStringLiteral("Image1"))->potential().C3, 0.9L);
  field("EditC3")->setText(QStringLiteral("0.9x"));  // not a number: the stored range
  EXPECT_EQ(control<EnergyPicture>(QStringLiteral("Image1"))->potential().C3, 0.671L);
  EXPECT_EQ(s.C3, 0.671L);
}

// ---- Distance calculators ----

TEST_F(EditorDialogTest, EachCalculatorMeasuresTheDistanceOfTwoGravons)
{
  dlg->show();
  const QString captions[] = {
      QStringLiteral("Calculation of distance 1"), QStringLiteral("Calculation of distance 2"),
      QStringLiteral("Calculation of distance 3"), QStringLiteral("Calculation of distance 4")};
  for (int k = 1; k <= 4; ++k) {
    const CalculatorControls c = calculatorControls(k);
    EXPECT_EQ(c.caption->text(), captions[k - 1]);
    EXPECT_EQ(c.resultCaption->text(), QStringLiteral("Result %1").arg(k));
    EXPECT_EQ(c.calculate->text(), QStringLiteral("Calculate %1").arg(k));
    EXPECT_EQ(c.reset->text(), QStringLiteral("Reset %1").arg(k));
    c.first->setText(QStringLiteral("1"));
    c.second->setText(QStringLiteral("2"));
    c.calculate->click();
    // Slots 1 at (0, 0, 0) and 2 at (3, 4, 0) lie sqrt(9 + 16) = 5 apart.
    EXPECT_EQ(c.result->text(), QStringLiteral("5")) << "calculator " << k;
  }
  // Order does not matter; equal numbers give 0.
  const CalculatorControls second = calculatorControls(2), third = calculatorControls(3);
  // Swapped slots give the same 5, and a leading space in a slot number is accepted.
  second.first->setText(QStringLiteral("2"));
  second.second->setText(QStringLiteral(" 1"));
  second.calculate->click();
  EXPECT_EQ(second.result->text(), QStringLiteral("5"));
  third.second->setText(QStringLiteral("1"));
  // The third calculator's first field still holds 1 from the loop, so slot 1 against itself gives
  // 0.
  third.calculate->click();
  EXPECT_EQ(third.result->text(), QStringLiteral("0"));
  EXPECT_TRUE(dialogs->errors.isEmpty());
}

TEST_F(EditorDialogTest, CalculatorReadsTheGridAsItIsShown)
{
  dlg->show();
  const CalculatorControls c = calculatorControls(1);
  c.first->setText(QStringLiteral("1"));
  c.second->setText(QStringLiteral("2"));
  // Velocity mode: |(0.5, 3, -4) - (0.5, 0, 0)| = 5 as well; use slot 7 instead.
  doubleClickGrid(0, 1);
  c.second->setText(QStringLiteral("7"));
  c.calculate->click();
  EXPECT_EQ(c.result->text(), QStringLiteral("0.5"));
  // A second double click brings the place columns back before the next step.
  doubleClickGrid(0, 1);

  // A gravon stored with "&Yes" is measured with its new place at once.
  dlg->selectSlot(2);
  // Slot 2 becomes (3, 4, 12), and its distance from slot 1 is sqrt(9 + 16 + 144) = 13.
  field("EditZ")->setText(QStringLiteral("12"));
  click(QStringLiteral("Submit"));
  c.second->setText(QStringLiteral("2"));
  c.calculate->click();
  EXPECT_EQ(c.result->text(), QStringLiteral("13"));
}

TEST_F(EditorDialogTest, CalculatorErrorsAreReportedAndLeaveTheResultAlone)
{
  struct Case {
    const char* first;
    const char* second;
    bool velocities;
    const char* message;
  };
  // "0" and "0" read row 0, the head row, whose "X" is not a number. Slot numbers are parsed as
  // integers, and the first field is read first. A slot past the grid or an empty slot gives an
  // empty cell, and a negative slot gives a list index error.
  const Case cases[] = {
      {"0", "0", false, "'X' is not a valid floating point value"},  // the fields' start values
      {"2", "0", true, "'u(x)' is not a valid floating point value"},
      {"3", "1", false, "'' is not a valid floating point value"},   // empty slot
      {"1", "61", false, "'' is not a valid floating point value"},  // past the grid
      {"", "1", false, "'' is not a valid integer value"},
      {"1.5", "1", false, "'1.5' is not a valid integer value"},
      {"1", "two", false, "'two' is not a valid integer value"},
      {"-1", "1", false, "List index out of bounds (-1)"},
      {"1", "-60", false, "List index out of bounds (-60)"},
      {"x", "-1", false, "'x' is not a valid integer value"},  // the first field is read first
  };
  dlg->show();
  const CalculatorControls c = calculatorControls(4);
  for (const Case& t : cases) {
    SCOPED_TRACE(std::string(t.first) + " / " + t.second);
    // The mode is switched only when it differs from the case's, since each double click toggles
    // it.
    if (dlg->listsVelocities() != t.velocities) doubleClickGrid(0, 1);
    c.first->setText(QLatin1String(t.first));
    c.second->setText(QLatin1String(t.second));
    c.result->setText(QStringLiteral("keep"));
    dialogs->errors.clear();
    c.calculate->click();
    // The error box adds a full stop to the calculation's message, and the result field keeps its
    // earlier text.
    EXPECT_EQ(dialogs->errors, QStringList{QString::fromLatin1(t.message) + QLatin1Char('.')});
    EXPECT_EQ(c.result->text(), QStringLiteral("keep"));

    // The kind of error, from the calculation the button runs on the grid
    // as the dialog shows it.
    try {
      // CalculateDistance takes the two texts, a reader of the grid cells and the decimal
      // separator. It must throw the same message as the button reports.
      CalculateDistance(
          t.first, t.second, [this](int column, int row) { return cell(column, row).toStdString(); },
          DecimalSeparator());
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), t.message);
      const bool listError = std::string(t.message).starts_with("List");
      // Only the messages that start with "List" come from ListIndexError; every other case is a
      // plain Error.
      EXPECT_EQ(dynamic_cast<const ListIndexError*>(&e) != nullptr, listError);
    }
  }
}

TEST_F(EditorDialogTest, ResetSetsOneCalculatorBackToZero)
{
  dlg->show();
  for (int k = 1; k <= 4; ++k) {
    const CalculatorControls c = calculatorControls(k);
    c.first->setText(QStringLiteral("1"));
    c.second->setText(QStringLiteral("x"));
    c.result->setText(QStringLiteral("5"));
  }
  calculatorControls(2).reset->click();
  for (int k = 1; k <= 4; ++k) {
    const CalculatorControls c = calculatorControls(k);
    // Reset sets both slot fields and the result of calculator 2 to "0" and touches no other
    // calculator.
    const QString one = k == 2 ? QStringLiteral("0") : QStringLiteral("1");
    EXPECT_EQ(c.first->text(), one) << k;
    EXPECT_EQ(c.second->text(), k == 2 ? QStringLiteral("0") : QStringLiteral("x")) << k;
    EXPECT_EQ(c.result->text(), k == 2 ? QStringLiteral("0") : QStringLiteral("5")) << k;
  }
  // Repainting or showing the dialog again leaves the calculators alone.
  dlg->hide();
  // A new showing reloads the editing fields but keeps calculator 1's "x".
  dlg->show();
  EXPECT_EQ(calculatorControls(1).second->text(), QStringLiteral("x"));
}

}  // namespace
}  // namespace korvaline
