/*
 * Implements the editor dialog's behaviour. The constructor builds the controls and then wires
 * their signals to the handlers. Each fresh showing centres the dialog and reloads every field
 * through FormShow. The grid's current row picks the slot shown in the gravon fields, with grid
 * row r standing for slot r + 1, and a double-click switches the grid between positions and
 * velocities. "&Yes" writes the shown gravon straight into the state; Save As and OK first read dt
 * and the parameters from their fields and then write files.
 */
#include "editor/EditDlg.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableWidget>
#include <algorithm>
#include <utility>

#include "app/DialogProvider.h"
#include "app/KorvalineApplication.h"
#include "app/NumberFields.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "editor/DistanceCalculator.h"
#include "editor/EnergyPicture.h"
#include "files/StartFile.h"
#include "files/VarRecord.h"

namespace korvaline {
namespace {

int Bodies(const State& s)
{
  // The grid has MaxSlots rows, so a BodyCount outside 0..MaxSlots cannot drive the fill loops
  // past them; a negative count fills no row.
  return std::clamp<int>(s.BodyCount, 0, MaxSlots);
}

}  // namespace

TEditDlg::TEditDlg(State& state, QWidget* parent, std::function<bool()> taoscopeChecked)
    : QDialog(parent), m_state(state), m_taoscopeChecked(std::move(taoscopeChecked))
{
  setWindowTitle(QStringLiteral(" Editing of gravon's values"));
  QFont f = font();
  f.setPixelSize(11);
  setFont(f);
  buildControls();
  // The controls sit at fixed coordinates, so the dialog keeps that one size.
  setFixedSize(763, 449);
  // Connecting needs the controls, which are null until buildControls has run.
  connectHandlers();
}

void TEditDlg::setTaoscopeQuery(std::function<bool()> taoscopeChecked)
{
  m_taoscopeChecked = std::move(taoscopeChecked);
}

bool TEditDlg::taoscope() const
{
  // With no query set, this gives false and the dialog behaves as under Gravoscope.
  return m_taoscopeChecked && m_taoscopeChecked();
}

void TEditDlg::connectHandlers()
{
  connect(DaonsTable, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
    // Moving within a row changes nothing that the fields show.
    if (row >= 0 && row != previousRow) DaonsTableClick();
  });
  // A double-click on a cell or on a header toggles the grid between positions and velocities.
  connect(DaonsTable, &QTableWidget::cellDoubleClicked, this, [this] { DaonsTableDblClick(); });
  connect(DaonsTable->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this] { DaonsTableDblClick(); });
  connect(Submit, &QPushButton::clicked, this, &TEditDlg::SubmitClick);
  connect(Saveas, &QPushButton::clicked, this, &TEditDlg::SaveasClick);
  connect(OKBtn, &QPushButton::clicked, this, &TEditDlg::runOk);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  for (int k = 1; k <= 4; ++k) {
    connect(Calculators[k - 1].calculate, &QPushButton::clicked, this, [this, k] { CalculateClick(k); });
    connect(Calculators[k - 1].reset, &QPushButton::clicked, this, [this, k] { ResetClick(k); });
  }
  // The plot follows B, C and D as they are typed, without storing them.
  for (QLineEdit* e : {EditB3, EditC3, EditD3})
    connect(e, &QLineEdit::textChanged, this, &TEditDlg::updatePotentialPlot);
}

void TEditDlg::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // A window coming back from being minimised keeps what the user typed.
  if (event->spontaneous()) return;
  // Centres the dialog on the parent's screen, or on its own screen when it has no parent.
  if (const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  FormShow();
}

// ---- Loading the fields ----

void TEditDlg::FormShow()
{
  EditFileName->setText(QString::fromStdString(m_state.FileName));
  LoadGravonFields();
  loadParameterFields();
  FillDaonsTable();
}

void TEditDlg::loadParameterFields()
{
  const std::pair<QLineEdit*, Extended> fields[] = {
      {EditDT, m_state.dt}, {EditA1, m_state.A1}, {EditB1, m_state.B1}, {EditA2, m_state.A2},
      {EditB2, m_state.B2}, {EditC2, m_state.C2}, {EditD2, m_state.D2}, {EditA3, m_state.A3},
      {EditB3, m_state.B3}, {EditC3, m_state.C3}, {EditD3, m_state.D3}};
  // The plot is redrawn afterwards because it reads these fields.
  for (const auto& [field, value] : fields) field->setText(FormatNumber(value));
  updatePotentialPlot();
}

void TEditDlg::LoadGravonFields()
{
  // When no row is current, this shows slot 1.
  const int n = selectedSlot();
  NumberOfTaon->setText(QString::number(n));
  EditX->setText(FormatNumber(m_state.X[n]));
  EditY->setText(FormatNumber(m_state.Y[n]));
  EditZ->setText(FormatNumber(m_state.Z[n]));
  EditV->setText(FormatNumber(m_state.UX[n]));
  EditU->setText(FormatNumber(m_state.UY[n]));
  EditW->setText(FormatNumber(m_state.UZ[n]));
  DaoTrue->setChecked(m_state.Present[n] != 0);
}

void TEditDlg::FillDaonsTable()
{
  // The corner cell reads "Velo" in velocity mode; otherwise it reads "Taons" or "Gravons",
  // following the main window's choice.
  const bool velocities = DlgListVelocities;
  const QString corner = velocities ? QStringLiteral("Velo")
                                    : (taoscope() ? QStringLiteral("Taons") : QStringLiteral("Gravons"));
  // The bool indexes the first dimension: 0 gives the position headers, 1 the velocity headers.
  const char* headers[2][3] = {{"X", "Y", "Z"}, {"u(x)", "u(y)", "u(z)"}};
  DaonsTable->horizontalHeaderItem(0)->setText(corner);
  for (int column = 1; column <= 3; ++column)
    DaonsTable->horizontalHeaderItem(column)->setText(QLatin1String(headers[velocities][column - 1]));

  // Only rows 1..Bodies are written here; rows past the clamped count are not touched.
  for (int slot = 1; slot <= Bodies(m_state); ++slot) {
    const int row = slot - 1;
    DaonsTable->item(row, 0)->setText(QString::number(slot));
    const bool present = m_state.Present[slot] != 0;
    const Extended values[3] = {velocities ? m_state.UX[slot] : m_state.X[slot],
                                velocities ? m_state.UY[slot] : m_state.Y[slot],
                                velocities ? m_state.UZ[slot] : m_state.Z[slot]};
    for (int column = 1; column <= 3; ++column) {
      QTableWidgetItem* cell = DaonsTable->item(row, column);
      // An absent slot shows empty cells, so the calculators read "" for it.
      cell->setText(present ? FormatNumber(values[column - 1]) : QString());
      cell->setToolTip(cell->text());  // the column may be too narrow for 15 digits
    }
  }
}

void TEditDlg::updatePotentialPlot()
{
  auto value = [this](QLineEdit* field, Extended stored) {
    Extended v;
    // A field that does not parse falls back to the stored value, so a half-typed number leaves
    // the plot at the last stored range.
    return TryParseExtended(field->text().toStdString(), DecimalSeparator(), v) ? v : stored;
  };
  // The first argument is +1 under Taoscope and −1 otherwise.
  Image1->setPotential({taoscope() ? +1 : -1, value(EditB3, m_state.B3), value(EditC3, m_state.C3),
                        value(EditD3, m_state.D3)});
}

// ---- The grid ----

int TEditDlg::selectedSlot() const
{
  const int row = DaonsTable->currentRow();
  // Row 0 gives slot 1 and row 59 gives slot 60; no current row (−1) gives slot 1.
  return row >= 0 && row < MaxSlots ? row + 1 : 1;
}

void TEditDlg::selectSlot(int slot)
{
  if (slot < 1 || slot > MaxSlots) throw ListIndexError(slot);
  // The column stays at 1 or more, because column 0 holds the slot numbers and its items are not
  // selectable.
  DaonsTable->setCurrentCell(slot - 1, std::max(1, DaonsTable->currentColumn()));
}

QString TEditDlg::cellText(int column, int row) const
{
  // The error carries the offending index: the row if it is negative, otherwise the column. For
  // example, cellText(5, 2) throws ListIndexError(5).
  if (row < 0 || column < 0 || column > 3) throw ListIndexError(row < 0 ? row : column);
  // Row 0 is the header row, so slot row k is table row k − 1.
  if (row == 0) return DaonsTable->horizontalHeaderItem(column)->text();
  if (row > MaxSlots) return {};
  return DaonsTable->item(row - 1, column)->text();
}

void TEditDlg::DaonsTableClick()
{
  LoadGravonFields();
  // The grid is refilled too, so its corner cell follows the current Taoscope choice.
  FillDaonsTable();
}

void TEditDlg::DaonsTableDblClick()
{
  DlgListVelocities = !DlgListVelocities;
  FillDaonsTable();
}

// ---- Storing and saving ----

void TEditDlg::SubmitClick()
{
  // The slot comes from the label, not from the grid selection, so the values go to the slot whose
  // fields were last loaded.
  const int n = ParseInteger(NumberOfTaon->text().toStdString());
  if (n < 1 || n > MaxSlots) throw ListIndexError(n);
  // Each value is stored before the next field is read, so an unreadable field ends the handler
  // with the earlier values already stored.
  m_state.X[n] = ReadNumber(EditX->text());
  m_state.Y[n] = ReadNumber(EditY->text());
  m_state.Z[n] = ReadNumber(EditZ->text());
  m_state.UX[n] = ReadNumber(EditV->text());
  m_state.UY[n] = ReadNumber(EditU->text());
  m_state.UZ[n] = ReadNumber(EditW->text());
  m_state.Present[n] = DaoTrue->isChecked() ? 1 : 0;
  FillDaonsTable();
  // Show what was stored (rounded to the digits the format keeps).
  LoadGravonFields();
}

void TEditDlg::takeParameters()
{
  const std::pair<QLineEdit*, Extended*> fields[] = {
      {EditDT, &m_state.dt}, {EditA1, &m_state.A1}, {EditB1, &m_state.B1}, {EditA2, &m_state.A2},
      {EditB2, &m_state.B2}, {EditC2, &m_state.C2}, {EditD2, &m_state.D2}, {EditA3, &m_state.A3},
      {EditB3, &m_state.B3}, {EditC3, &m_state.C3}, {EditD3, &m_state.D3}};
  // Reloading shows the stored values in the number format and redraws the plot.
  for (const auto& [field, target] : fields) *target = ReadNumber(field->text());
  loadParameterFields();
}

void TEditDlg::SaveasClick()
{
  const QString name = Dialogs().saveFileName(this, FileDialogSpec{});
  // An empty name means the file dialog was cancelled, and nothing is read or written.
  if (name.isEmpty()) return;
  // The chosen name is only shown; m_state.FileName stays unchanged, and the next showing restores
  // the field from it.
  EditFileName->setText(name);
  // Parameters are taken before writing, so the file gets the typed values; an unreadable field
  // throws before anything is written.
  takeParameters();
  WriteVarFile(m_state, name.toStdString());
}

void TEditDlg::OKBtnClick()
{
  const QString name = Dialogs().saveFileName(this, FileDialogSpec{});
  if (name.isEmpty()) return;
  // The variable file is written before FileName changes, so a failure there leaves the current
  // file name as it was.
  takeParameters();
  WriteVarFile(m_state, name.toStdString());
  m_state.FileName = name.toStdString();
  WriteStartFile(m_state, m_state.FileName);
  // Only occupied slots among the first Bodies are brought up to date.
  for (int i = 1; i <= Bodies(m_state); ++i) {
    if (m_state.Present[i] != 0) SyncSlot(m_state, i);
  }
}

void TEditDlg::runOk()
{
  // OK closes the dialog with the result OK whatever its handler does, so
  // an error is reported here, over the dialog, before it closes.
  try {
    OKBtnClick();
  } catch (...) {
    ReportException(std::current_exception());
  }
  // The dialog is accepted even when the save dialog was cancelled or a step threw.
  accept();
}

// ---- Distance calculators ----

void TEditDlg::CalculateClick(int k)
{
  // at() checks that k is within 1..4.
  Calculator& c = Calculators.at(k - 1);
  // The calculator reads cells through cellText, so it sees what the grid shows, positions or
  // velocities, with "" for absent slots.
  const std::string text = CalculateDistance(
      c.part1->text().toStdString(), c.part2->text().toStdString(),
      [this](int column, int row) { return cellText(column, row).toStdString(); }, DecimalSeparator());
  c.result->setText(QString::fromStdString(text));
}

void TEditDlg::ResetClick(int k)
{
  Calculator& c = Calculators.at(k - 1);
  for (QLineEdit* e : {c.part1, c.part2, c.result}) e->setText(QStringLiteral("0"));
}

}  // namespace korvaline
