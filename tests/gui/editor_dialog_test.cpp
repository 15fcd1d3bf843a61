// The gravon editor dialog and its distance calculators, run as real widgets
// with the file and message dialogs answered by a script.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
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

#include "app/DialogProvider.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "editor/EditDlg.h"
#include "editor/EnergyPicture.h"
#include "files/StartFile.h"
#include "files/VarRecord.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

using test::ReadAll;
using test::TempDir;

// Answers the save dialog from a script and records the error reports.
class ScriptedDialogs : public DialogProvider {
 public:
  std::deque<QString> saveAnswers;  // an empty answer is a cancel
  int saveAsked = 0;
  std::vector<QString> errors;

  QString saveFileName(QWidget*, const FileDialogSpec& spec) override
  {
    ++saveAsked;
    EXPECT_EQ(spec.defaultSuffix, QStringLiteral("var"));
    if (saveAnswers.empty()) return {};
    QString answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
  }
  void showError(QWidget*, const QString& message) override { errors.push_back(message); }
  QString openFileName(QWidget*, const FileDialogSpec&) override
  {
    ADD_FAILURE() << "the editor opens no file";
    return {};
  }
  void showInformation(QWidget*, const QString&, const QString& text) override
  {
    ADD_FAILURE() << "unexpected box: " << text.toStdString();
  }
  bool confirm(QWidget*, const QString&, const QString& text) override
  {
    ADD_FAILURE() << "unexpected question: " << text.toStdString();
    return false;
  }
  int exec(QDialog&) override
  {
    ADD_FAILURE() << "unexpected dialog";
    return 0;
  }
};

void Put(State& s, int slot, bool present, Extended x, Extended y, Extended z, Extended ux, Extended uy,
         Extended uz)
{
  s.Present[slot] = present ? 1 : 0;
  s.X[slot] = x, s.Y[slot] = y, s.Z[slot] = z;
  s.UX[slot] = ux, s.UY[slot] = uy, s.UZ[slot] = uz;
  // Working and display values that differ from the committed ones show
  // which arrays a step writes.
  s.XNew[slot] = s.DispX[slot] = x + 100;
  s.YNew[slot] = s.DispY[slot] = y + 100;
  s.ZNew[slot] = s.DispZ[slot] = z + 100;
  s.UXNew[slot] = ux + 100, s.UYNew[slot] = uy + 100, s.UZNew[slot] = uz + 100;
}

class EditorDialog : public ::testing::Test {
 protected:
  void SetUp() override
  {
    QLocale::setDefault(QLocale::c());
    SetStartFilePathForTesting(m_dir.file("state/Start.drga"));
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    m_previous = SetDialogs(std::move(scripted));

    s.BodyCount = MaxSlots;
    s.FileName = s.LastFileName = "old.var";
    s.dt = 0.01L;
    s.A1 = 1, s.B1 = 2.718L, s.A2 = 1, s.B2 = 2.718L, s.C2 = 0, s.D2 = 1.2L;
    s.A3 = 1, s.B3 = 0.3L, s.C3 = 0.671L, s.D3 = 1.2L;
    Put(s, 1, true, 0, 0, 0, 0.5L, 0, 0);
    Put(s, 2, true, 3, 4, 0, 0.5L, 3, -4);
    Put(s, 3, false, 9, 9, 9, 1, 1, 1);
    Put(s, 7, true, -1.25L, 1e-5L, 2.5e20L, 0, 0, 0);
    dlg = std::make_unique<TEditDlg>(s, nullptr, [this] { return taoscope; });
  }

  void TearDown() override
  {
    dlg.reset();
    SetDialogs(std::move(m_previous));
    SetStartFilePathForTesting(std::nullopt);
    QLocale::setDefault(m_locale);
  }

  std::string file(const char* name) const { return m_dir.file(name); }
  bool exists(const std::string& path) const { return std::filesystem::exists(path); }
  QString cell(int column, int row) const { return dlg->cellText(column, row); }

  void key(QWidget* target, int key, const QString& text = {})
  {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
  }

  void doubleClickGrid(int row, int column)
  {
    QWidget* viewport = dlg->DaonsTable->viewport();
    const QPointF at = dlg->DaonsTable->visualItemRect(dlg->DaonsTable->item(row, column)).center();
    const QPointF global = viewport->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
    }
  }

  State s;
  bool taoscope = false;
  ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<TEditDlg> dlg;

 private:
  TempDir m_dir;
  QLocale m_locale;
  std::unique_ptr<DialogProvider> m_previous;
};

// ---- Showing, selecting, the grid ----

TEST_F(EditorDialog, FirstShowingShowsSlotOneTheParametersAndTheGrid)
{
  dlg->show();
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral(" Editing of gravon's values"));
  EXPECT_EQ(dlg->size(), QSize(763, 449));
  EXPECT_EQ(dlg->selectedSlot(), 1);
  EXPECT_EQ(dlg->NumberOfTaon->text(), QStringLiteral("1"));
  EXPECT_EQ(dlg->EditV->text(), QStringLiteral("0.5"));
  EXPECT_TRUE(dlg->DaoTrue->isChecked());
  EXPECT_EQ(dlg->EditFileName->text(), QStringLiteral("old.var"));

  const std::pair<QLineEdit*, const char*> fields[] = {
      {dlg->EditDT, "0.01"},  {dlg->EditA1, "1"},     {dlg->EditB1, "2.718"}, {dlg->EditA2, "1"},
      {dlg->EditB2, "2.718"}, {dlg->EditC2, "0"},     {dlg->EditD2, "1.2"},   {dlg->EditA3, "1"},
      {dlg->EditB3, "0.3"},   {dlg->EditC3, "0.671"}, {dlg->EditD3, "1.2"}};
  for (const auto& [field, text] : fields) EXPECT_EQ(field->text(), QLatin1String(text));
  for (QLineEdit* hidden : {dlg->EditA1, dlg->EditB1, dlg->EditA2, dlg->EditB2, dlg->EditC2, dlg->EditD2})
    EXPECT_FALSE(hidden->isVisible());

  EXPECT_EQ(cell(0, 0), QStringLiteral("Gravons"));
  EXPECT_EQ(cell(1, 0), QStringLiteral("X"));
  EXPECT_EQ(cell(3, 0), QStringLiteral("Z"));
  EXPECT_EQ(cell(0, 60), QStringLiteral("60"));
  EXPECT_EQ(cell(2, 2), QStringLiteral("4"));
  EXPECT_EQ(cell(1, 7), QStringLiteral("-1.25"));
  EXPECT_EQ(cell(2, 7), QStringLiteral("1E-5"));
  EXPECT_EQ(cell(3, 7), QStringLiteral("2.5E20"));
  EXPECT_EQ(cell(1, 3), QString());  // slot 3 is empty
}

TEST_F(EditorDialog, CornerCellFollowsTheMainWindowsMode)
{
  taoscope = true;
  dlg->show();
  EXPECT_EQ(cell(0, 0), QStringLiteral("Taons"));
  taoscope = false;
  dlg->hide();
  dlg->show();
  EXPECT_EQ(cell(0, 0), QStringLiteral("Gravons"));
}

TEST_F(EditorDialog, RepaintKeepsTypedTextAndShowingAnewReloadsIt)
{
  dlg->show();
  dlg->EditX->setText(QStringLiteral("42"));
  dlg->EditDT->setText(QStringLiteral("7"));
  dlg->repaint();
  QApplication::processEvents();
  EXPECT_EQ(dlg->EditX->text(), QStringLiteral("42"));
  EXPECT_EQ(dlg->EditDT->text(), QStringLiteral("7"));

  dlg->hide();
  s.FileName = "new name.var";
  dlg->show();
  EXPECT_EQ(dlg->EditX->text(), QStringLiteral("0"));
  EXPECT_EQ(dlg->EditDT->text(), QStringLiteral("0.01"));
  EXPECT_EQ(dlg->EditFileName->text(), QStringLiteral("new name.var"));
}

TEST_F(EditorDialog, SelectingARowLoadsThatGravonAndLeavesTheParameters)
{
  dlg->show();
  dlg->EditX->setText(QStringLiteral("42"));
  dlg->EditA3->setText(QStringLiteral("5"));
  dlg->selectSlot(3);
  EXPECT_EQ(dlg->NumberOfTaon->text(), QStringLiteral("3"));
  EXPECT_EQ(dlg->EditX->text(), QStringLiteral("9"));
  EXPECT_EQ(dlg->EditW->text(), QStringLiteral("1"));
  EXPECT_FALSE(dlg->DaoTrue->isChecked());
  EXPECT_EQ(dlg->EditA3->text(), QStringLiteral("5"));
  EXPECT_EQ(s.X[1], 0);  // the typed 42 was not stored

  // The keys move the selection too.
  dlg->DaonsTable->setFocus();
  key(dlg->DaonsTable, Qt::Key_Down);
  EXPECT_EQ(dlg->selectedSlot(), 4);
  EXPECT_EQ(dlg->NumberOfTaon->text(), QStringLiteral("4"));
}

TEST_F(EditorDialog, DoubleClickSwitchesTheGridToVelocitiesAndBack)
{
  dlg->show();
  doubleClickGrid(1, 2);
  EXPECT_TRUE(dlg->DlgListVelocities);
  EXPECT_EQ(cell(0, 0), QStringLiteral("Velo"));
  EXPECT_EQ(cell(1, 0), QStringLiteral("u(x)"));
  EXPECT_EQ(cell(2, 0), QStringLiteral("u(y)"));
  EXPECT_EQ(cell(3, 0), QStringLiteral("u(z)"));
  EXPECT_EQ(cell(3, 2), QStringLiteral("-4"));
  EXPECT_EQ(cell(1, 3), QString());
  EXPECT_FALSE(s.ListVelocities);

  // The mode survives a new showing; a second double click switches back.
  dlg->hide();
  dlg->show();
  EXPECT_EQ(cell(1, 0), QStringLiteral("u(x)"));
  doubleClickGrid(1, 2);
  EXPECT_FALSE(dlg->DlgListVelocities);
  EXPECT_EQ(cell(0, 0), QStringLiteral("Gravons"));
  EXPECT_EQ(cell(2, 2), QStringLiteral("4"));
}

// ---- "&Yes" ----

TEST_F(EditorDialog, YesStoresIntoTheCommittedArraysOnly)
{
  dlg->show();
  dlg->selectSlot(3);
  const State before = s;
  dlg->EditX->setText(QStringLiteral("1.5"));
  dlg->EditY->setText(QStringLiteral("-2"));
  dlg->EditZ->setText(QStringLiteral("0.333333333333333333"));
  dlg->EditV->setText(QStringLiteral("4"));
  dlg->EditU->setText(QStringLiteral("5"));
  dlg->EditW->setText(QStringLiteral("6E-3"));
  dlg->DaoTrue->setChecked(true);
  dlg->Submit->click();

  EXPECT_EQ(s.X[3], 1.5L);
  EXPECT_EQ(s.Y[3], -2);
  EXPECT_EQ(s.Z[3], ParseExtended("0.333333333333333333"));
  EXPECT_EQ(s.UX[3], 4);
  EXPECT_EQ(s.UY[3], 5);
  EXPECT_EQ(s.UZ[3], 6e-3L);
  EXPECT_EQ(s.Present[3], 1);
  ExtSlots Configuration::*const untouched[] = {
      &Configuration::XNew,  &Configuration::YNew,  &Configuration::ZNew,
      &Configuration::UXNew, &Configuration::UYNew, &Configuration::UZNew,
      &Configuration::DispX, &Configuration::DispY, &Configuration::DispZ};
  for (ExtSlots Configuration::*arr : untouched) EXPECT_EQ((s.*arr)[3], (before.*arr)[3]);
  EXPECT_EQ(s.dt, before.dt);

  // The grid shows the stored gravon at once, and the field what was kept.
  EXPECT_EQ(cell(1, 3), QStringLiteral("1.5"));
  EXPECT_EQ(cell(3, 3), QStringLiteral("0.333333333333333"));
  EXPECT_EQ(dlg->EditZ->text(), QStringLiteral("0.333333333333333"));
}

TEST_F(EditorDialog, UncheckedGravonEmptiesItsRowButKeepsItsValues)
{
  dlg->show();
  dlg->selectSlot(2);
  dlg->DaoTrue->setChecked(false);
  dlg->SubmitClick();
  EXPECT_EQ(s.Present[2], 0);
  EXPECT_EQ(s.X[2], 3);
  EXPECT_EQ(s.Y[2], 4);
  for (int column = 1; column <= 3; ++column) EXPECT_EQ(cell(column, 2), QString());
  EXPECT_EQ(cell(0, 2), QStringLiteral("2"));

  // Checking it again brings the gravon back where it was.
  dlg->DaoTrue->setChecked(true);
  dlg->SubmitClick();
  EXPECT_EQ(cell(2, 2), QStringLiteral("4"));
}

TEST_F(EditorDialog, BadNumberStopsYesAtThatField)
{
  struct Case {
    QLineEdit* TEditDlg::*field;
    const char* text;
    int storedBefore;  // fields of X, Y, Z, u(x), u(y), u(z) stored before the bad one
  };
  const Case cases[] = {{&TEditDlg::EditX, "", 0},
                        {&TEditDlg::EditY, "1-2", 1},
                        {&TEditDlg::EditZ, "1.2.3", 2},
                        {&TEditDlg::EditW, "1,5", 5}};
  dlg->show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dlg->selectSlot(1);
    Put(s, 1, true, 0, 0, 0, 0, 0, 0);
    for (QLineEdit* f : {dlg->EditX, dlg->EditY, dlg->EditZ, dlg->EditV, dlg->EditU, dlg->EditW})
      f->setText(QStringLiteral("8"));
    dlg->DaoTrue->setChecked(false);
    (dlg.get()->*c.field)->setText(QLatin1String(c.text));
    EXPECT_THROW_MSG(dlg->SubmitClick(), ConvertError,
                     std::string("'") + c.text + "' is not a valid floating point value");
    const Extended* values[] = {&s.X[1], &s.Y[1], &s.Z[1], &s.UX[1], &s.UY[1], &s.UZ[1]};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(*values[i], i < c.storedBefore ? 8 : 0) << "field " << i;
    EXPECT_EQ(s.Present[1], 1);
  }
}

// ---- OK, Save As ----

TEST_F(EditorDialog, OkSavesUnderTheChosenNameAndTakesTheConfigurationOver)
{
  const std::string name = file("new.var");
  dialogs->saveAnswers.push_back(QString::fromStdString(name));
  dlg->open();
  // Store slot 3 and take slot 2 away, then change dt and a range.
  dlg->selectSlot(3);
  dlg->EditX->setText(QStringLiteral("7"));
  dlg->DaoTrue->setChecked(true);
  dlg->SubmitClick();
  dlg->selectSlot(2);
  dlg->DaoTrue->setChecked(false);
  dlg->SubmitClick();
  dlg->EditDT->setText(QStringLiteral("0.005"));
  dlg->EditC3->setText(QStringLiteral("0.7"));
  dlg->EditB1->setText(QStringLiteral("0.123456789012345678"));  // more digits than a field shows

  // The same configuration, built without the dialog.
  State expected = s;
  expected.dt = 0.005L;
  expected.C3 = 0.7L;
  expected.B1 = ParseExtended("0.123456789012345678");
  WriteVarFile(expected, file("expected.var"));

  dlg->OKBtn->click();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_TRUE(dialogs->errors.empty());
  ASSERT_TRUE(exists(name));
  EXPECT_EQ(ReadAll(name), ReadAll(file("expected.var")));
  EXPECT_EQ(s.FileName, name);
  EXPECT_EQ(s.LastFileName, name);
  EXPECT_EQ(ReadStartFileName(), name);

  // Present slots are taken over into the working and display arrays;
  // the empty slot 2 keeps its old ones.
  for (int slot : {1, 3, 7}) {
    EXPECT_EQ(s.XNew[slot], s.X[slot]) << slot;
    EXPECT_EQ(s.DispX[slot], s.X[slot]) << slot;
    EXPECT_EQ(s.DispZ[slot], s.Z[slot]) << slot;
    EXPECT_EQ(s.UYNew[slot], s.UY[slot]) << slot;
  }
  EXPECT_EQ(s.XNew[2], 103);
  EXPECT_EQ(s.DispY[2], 104);
  EXPECT_EQ(s.UZNew[2], 96);
}

TEST_F(EditorDialog, ParameterWithMoreDigitsKeepsTheFifteenItsFieldShowed)
{
  s.A1 = 1.0L / 3;
  dialogs->saveAnswers.push_back(QString::fromStdString(file("third.var")));
  dlg->open();
  dlg->OKBtn->click();
  EXPECT_EQ(s.A1, ParseExtended("0.333333333333333"));
}

TEST_F(EditorDialog, OkWithCancelledSaveDialogClosesWithOkAndWritesNothing)
{
  const State before = s;
  dlg->open();
  dlg->EditDT->setText(QStringLiteral("0.5"));
  dlg->OKBtn->click();
  EXPECT_EQ(dialogs->saveAsked, 1);
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(s.dt, before.dt);
  EXPECT_EQ(s.FileName, "old.var");
  EXPECT_FALSE(exists(file("state/Start.drga")));
  EXPECT_EQ(s.XNew[1], before.XNew[1]);
}

TEST_F(EditorDialog, OkWithABadNumberReportsItStopsThereAndStillClosesWithOk)
{
  dialogs->saveAnswers.push_back(QString::fromStdString(file("bad.var")));
  dlg->open();
  dlg->EditDT->setText(QStringLiteral("0.5"));
  dlg->EditA1->setText(QStringLiteral("3"));
  dlg->EditB1->setText(QString());
  dlg->EditA3->setText(QStringLiteral("9"));
  dlg->OKBtn->click();
  ASSERT_EQ(dialogs->errors.size(), 1u);
  EXPECT_EQ(dialogs->errors[0], QStringLiteral("'' is not a valid floating point value"));
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(s.dt, 0.5L);
  EXPECT_EQ(s.A1, 3);
  EXPECT_EQ(s.B1, 2.718L);
  EXPECT_EQ(s.A3, 1);
  EXPECT_FALSE(exists(file("bad.var")));
  EXPECT_EQ(s.FileName, "old.var");
  EXPECT_EQ(s.XNew[1], 100);
}

TEST_F(EditorDialog, OkWithAFileErrorReportsItAndSkipsTheTakeOver)
{
  // A folder where the file should go cannot be written, root or not.
  std::filesystem::create_directory(file("taken.var"));
  dialogs->saveAnswers.push_back(QString::fromStdString(file("taken.var")));
  dlg->open();
  dlg->OKBtn->click();
  ASSERT_EQ(dialogs->errors.size(), 1u);
  EXPECT_FALSE(dialogs->errors[0].isEmpty());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(s.FileName, "old.var");
  EXPECT_EQ(s.LastFileName, "old.var");
  EXPECT_FALSE(exists(file("state/Start.drga")));
  EXPECT_EQ(s.XNew[1], 100);
}

TEST_F(EditorDialog, SaveAsWritesTheFileButKeepsTheCurrentName)
{
  const std::string name = file("copy.var");
  dialogs->saveAnswers.push_back(QString::fromStdString(name));
  dlg->open();
  dlg->EditDT->setText(QStringLiteral("0.02"));
  dlg->SaveasClick();
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(s.dt, 0.02L);
  EXPECT_EQ(dlg->EditFileName->text(), QString::fromStdString(name));
  EXPECT_EQ(s.FileName, "old.var");
  EXPECT_EQ(s.LastFileName, "old.var");
  EXPECT_FALSE(exists(file("state/Start.drga")));
  EXPECT_EQ(s.XNew[1], 100);

  State expected = s;
  WriteVarFile(expected, file("expected.var"));
  EXPECT_EQ(ReadAll(name), ReadAll(file("expected.var")));

  // Cancel keeps what Save As took over.
  dlg->CancelBtn->click();
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_EQ(s.dt, 0.02L);
}

TEST_F(EditorDialog, SaveAsWithABadNumberWritesNothing)
{
  dialogs->saveAnswers.push_back(QString::fromStdString(file("copy.var")));
  dlg->open();
  dlg->EditC3->setText(QStringLiteral("1.2.3"));
  EXPECT_THROW_MSG(dlg->SaveasClick(), ConvertError, "'1.2.3' is not a valid floating point value");
  EXPECT_FALSE(exists(file("copy.var")));
  EXPECT_EQ(s.B3, 0.3L);
  EXPECT_EQ(s.C3, 0.671L);
}

// ---- Keys ----

TEST_F(EditorDialog, EnterInAFieldPressesOkAndEscapeCancels)
{
  dlg->open();
  dlg->EditX->setText(QStringLiteral("42"));
  key(dlg->EditX, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(dialogs->saveAsked, 1);  // OK asked for a name
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(s.X[1], 0);  // and did not store the gravon

  dlg->open();
  key(dlg->EditY, Qt::Key_Escape);
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dialogs->saveAsked, 1);
}

TEST_F(EditorDialog, KeyFilterGuardsTheNineNumberFieldsOnly)
{
  dlg->show();
  QLineEdit* filtered[] = {dlg->EditDT, dlg->EditA1, dlg->EditB1, dlg->EditX, dlg->EditY,
                           dlg->EditZ,  dlg->EditV,  dlg->EditU,  dlg->EditW};
  QLineEdit* free[] = {dlg->EditA3, dlg->EditB3, dlg->EditC3, dlg->EditD3, dlg->Calculators[0].part1};
  auto type = [this](QLineEdit* field) {
    field->clear();
    for (const char c : std::string("1a,-.E")) key(field, Qt::Key_unknown, QString(QChar(c)));
    return field->text();
  };
  for (QLineEdit* f : filtered) EXPECT_EQ(type(f), QStringLiteral("1,-.")) << f->objectName().toStdString();
  for (QLineEdit* f : free) EXPECT_EQ(type(f), QStringLiteral("1a,-.E"));
}

// ---- The user's decimal separator ----

TEST_F(EditorDialog, FieldsAndGridUseTheUsersDecimalSeparator)
{
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  dlg->show();
  EXPECT_EQ(dlg->EditV->text(), QStringLiteral("0,5"));
  EXPECT_EQ(dlg->EditDT->text(), QStringLiteral("0,01"));
  EXPECT_EQ(cell(1, 7), QStringLiteral("-1,25"));
  dlg->EditX->setText(QStringLiteral("2,25"));
  dlg->SubmitClick();
  EXPECT_EQ(s.X[1], 2.25L);
  dlg->EditY->setText(QStringLiteral("2.25"));
  EXPECT_THROW_MSG(dlg->SubmitClick(), ConvertError, "'2.25' is not a valid floating point value");
}

// ---- Potential plot ----

TEST_F(EditorDialog, PlotFollowsTheRangeFieldsAndTheMode)
{
  taoscope = true;
  dlg->show();
  EXPECT_EQ(dlg->Image1->potential().modeSign, 1);
  EXPECT_EQ(dlg->Image1->potential().C3, 0.671L);
  dlg->EditC3->setText(QStringLiteral("0.9"));
  EXPECT_EQ(dlg->Image1->potential().C3, 0.9L);
  dlg->EditC3->setText(QStringLiteral("0.9x"));  // not a number: the stored range
  EXPECT_EQ(dlg->Image1->potential().C3, 0.671L);
  EXPECT_EQ(s.C3, 0.671L);
}

// ---- Distance calculators ----

TEST_F(EditorDialog, EachCalculatorMeasuresTheDistanceOfTwoGravons)
{
  dlg->show();
  const QString captions[] = {
      QStringLiteral("Calculation of distance 1"), QStringLiteral("Calculation of distance 2"),
      QStringLiteral("Calculation of distance 3"), QStringLiteral("Calculation of distance 4")};
  for (int k = 1; k <= 4; ++k) {
    TEditDlg::Calculator& c = dlg->Calculators[k - 1];
    EXPECT_EQ(c.caption->text(), captions[k - 1]);
    EXPECT_EQ(c.resultCaption->text(), QStringLiteral("Result %1").arg(k));
    EXPECT_EQ(c.calculate->text(), QStringLiteral("Calculate %1").arg(k));
    EXPECT_EQ(c.reset->text(), QStringLiteral("Reset %1").arg(k));
    c.part1->setText(QStringLiteral("1"));
    c.part2->setText(QStringLiteral("2"));
    c.calculate->click();
    EXPECT_EQ(c.result->text(), QStringLiteral("5")) << "calculator " << k;
  }
  // Order does not matter; equal numbers give 0.
  dlg->Calculators[1].part1->setText(QStringLiteral("2"));
  dlg->Calculators[1].part2->setText(QStringLiteral(" 1"));
  dlg->CalculateClick(2);
  EXPECT_EQ(dlg->Calculators[1].result->text(), QStringLiteral("5"));
  dlg->Calculators[2].part2->setText(QStringLiteral("1"));
  dlg->CalculateClick(3);
  EXPECT_EQ(dlg->Calculators[2].result->text(), QStringLiteral("0"));
}

TEST_F(EditorDialog, CalculatorReadsTheGridAsItIsShown)
{
  dlg->show();
  TEditDlg::Calculator& c = dlg->Calculators[0];
  c.part1->setText(QStringLiteral("1"));
  c.part2->setText(QStringLiteral("2"));
  // Velocity mode: |(0.5, 3, -4) - (0.5, 0, 0)| = 5 as well; use slot 7 instead.
  dlg->DaonsTableDblClick();
  c.part2->setText(QStringLiteral("7"));
  dlg->CalculateClick(1);
  EXPECT_EQ(c.result->text(), QStringLiteral("0.5"));
  dlg->DaonsTableDblClick();

  // A gravon stored with "&Yes" is measured with its new place at once.
  dlg->selectSlot(2);
  dlg->EditZ->setText(QStringLiteral("12"));
  dlg->SubmitClick();
  c.part2->setText(QStringLiteral("2"));
  dlg->CalculateClick(1);
  EXPECT_EQ(c.result->text(), QStringLiteral("13"));
}

TEST_F(EditorDialog, CalculatorErrorsLeaveTheResultAlone)
{
  struct Case {
    const char* first;
    const char* second;
    bool velocities;
    const char* message;
  };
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
  TEditDlg::Calculator& c = dlg->Calculators[3];
  for (const Case& t : cases) {
    SCOPED_TRACE(std::string(t.first) + " / " + t.second);
    if (dlg->DlgListVelocities != t.velocities) dlg->DaonsTableDblClick();
    c.part1->setText(QLatin1String(t.first));
    c.part2->setText(QLatin1String(t.second));
    c.result->setText(QStringLiteral("keep"));
    try {
      dlg->CalculateClick(4);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), t.message);
      const bool listError = std::string(t.message).starts_with("List");
      EXPECT_EQ(dynamic_cast<const ListIndexError*>(&e) != nullptr, listError);
    }
    EXPECT_EQ(c.result->text(), QStringLiteral("keep"));
  }
}

TEST_F(EditorDialog, ResetSetsOneCalculatorBackToZero)
{
  dlg->show();
  for (TEditDlg::Calculator& c : dlg->Calculators) {
    c.part1->setText(QStringLiteral("1"));
    c.part2->setText(QStringLiteral("x"));
    c.result->setText(QStringLiteral("5"));
  }
  dlg->Calculators[1].reset->click();
  for (int k = 1; k <= 4; ++k) {
    const TEditDlg::Calculator& c = dlg->Calculators[k - 1];
    const QString one = k == 2 ? QStringLiteral("0") : QStringLiteral("1");
    EXPECT_EQ(c.part1->text(), one) << k;
    EXPECT_EQ(c.part2->text(), k == 2 ? QStringLiteral("0") : QStringLiteral("x")) << k;
    EXPECT_EQ(c.result->text(), k == 2 ? QStringLiteral("0") : QStringLiteral("5")) << k;
  }
  // Repainting or showing the dialog again leaves the calculators alone.
  dlg->hide();
  dlg->show();
  EXPECT_EQ(dlg->Calculators[0].part2->text(), QStringLiteral("x"));
}

}  // namespace
}  // namespace korvaline
