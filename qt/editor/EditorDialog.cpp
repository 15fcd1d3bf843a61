/*
 * Implements the editor dialog's behaviour on a shared State: loading fields from it, writing one
 * gravon or the parameters back, saving, and the four distance calculators. The controls are made
 * in buildControls and wired in connectHandlers, mostly through connectGuarded. Showing the dialog
 * afresh reloads every field; a row change reloads only the gravon fields and the grid; storing
 * writes the state and reloads what was stored. Grid row r shows slot r + 1, and selectedSlot,
 * selectSlot and cellText translate between the two.
 */
#include "qt/editor/EditorDialog.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableWidget>
#include <algorithm>
#include <utility>

#include "core/ConfigurationNumbers.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "qt/editor/EnergyPicture.h"
#include "qt/shared/DialogProvider.h"
#include "qt/shared/FileNames.h"
#include "qt/shared/Guarded.h"
#include "qt/shared/NumberFields.h"
#include "session/ConfigurationCommands.h"
#include "session/DistanceCalculator.h"

namespace korvaline {
namespace {

}  // namespace

EditorDialog::EditorDialog(State& state, QWidget* parent, std::function<bool()> isTaoscope)
    : QDialog(parent), m_state(state), m_isTaoscope(std::move(isTaoscope))
{
  setWindowTitle(QStringLiteral(" Editing of gravon's values"));
  QFont f = font();
  f.setPixelSize(11);
  setFont(f);
  buildControls();
  // The size is fixed after the controls are built, because their positions assume exactly 763 ×
  // 449.
  setFixedSize(763, 449);
  connectHandlers();
}

bool EditorDialog::taoscope() const
{
  // With no callback given, the dialog behaves as Gravoscope.
  return m_isTaoscope && m_isTaoscope();
}

void EditorDialog::connectHandlers()
{
  // currentCellChanged also fires for column moves within a row, which the row check below
  // ignores.
  connectGuarded(m_slotTable, &QTableWidget::currentCellChanged, this,
                 [this](int row, int, int previousRow, int) {
                   // Moving within a row changes nothing that the fields show.
                   if (row >= 0 && row != previousRow) showSelectedGravon();
                 });
  connectGuarded(m_slotTable, &QTableWidget::cellDoubleClicked, this, [this] { toggleListingMode(); });
  connectGuarded(m_slotTable->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
                 [this] { toggleListingMode(); });
  connectGuarded(m_storeButton, &QPushButton::clicked, this, &EditorDialog::storeGravon);
  connectGuarded(m_saveAsButton, &QPushButton::clicked, this, &EditorDialog::saveAs);
  connectGuarded(m_okButton, &QPushButton::clicked, this, &EditorDialog::acceptWithSave);
  connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // k is captured by value, 1..4, so each button's lambda addresses its own calculator.
  for (int k = 1; k <= 4; ++k) {
    connectGuarded(m_calculators[k - 1].calculate, &QPushButton::clicked, this,
                   [this, k] { calculateDistance(k); });
    connectGuarded(m_calculators[k - 1].reset, &QPushButton::clicked, this,
                   [this, k] { resetCalculator(k); });
  }
  // Only B3, C3 and D3 redraw the plot while typing: they are the three ranges passed to
  // setPotential.
  for (QLineEdit* e : {m_b3Field, m_c3Field, m_d3Field})
    connectGuarded(e, &QLineEdit::textChanged, this, [this] { updatePotentialPlot(); });
}

void EditorDialog::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // A window coming back from being minimised keeps what the user typed.
  if (event->spontaneous()) return;
  // The dialog is centred on the parent's screen when it has a parent, else on its own; it is not
  // moved when no screen is found.
  if (const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  // Loading runs inside guarded, so an error thrown while loading is reported instead of leaving
  // showEvent.
  guarded([this] { loadFields(); });
}

// ---- Loading the fields ----

void EditorDialog::loadFields()
{
  m_fileNameField->setText(QString::fromStdString(m_state.FileName));
  loadGravonFields();
  loadParameterFields();
  fillSlotTable();
}

void EditorDialog::loadParameterFields()
{
  // Each entry of ConfigurationNumbers pairs a State member with its field's object name, so dt
  // and all parameters load through one loop.
  for (const ConfigurationNumber& number : ConfigurationNumbers)
    numberField(number)->setText(FormatNumber(m_state.*number.member));
  updatePotentialPlot();
}

void EditorDialog::loadGravonFields()
{
  // selectedSlot falls back to slot 1 when no row is current, so n always indexes a valid slot.
  const int n = selectedSlot();
  m_slotNumberLabel->setText(QString::number(n));
  m_xField->setText(FormatNumber(m_state.X[n]));
  m_yField->setText(FormatNumber(m_state.Y[n]));
  m_zField->setText(FormatNumber(m_state.Z[n]));
  m_uxField->setText(FormatNumber(m_state.UX[n]));
  m_uyField->setText(FormatNumber(m_state.UY[n]));
  m_uzField->setText(FormatNumber(m_state.UZ[n]));
  m_presentCheck->setChecked(m_state.Present[n] != 0);
}

void EditorDialog::fillSlotTable()
{
  // The bool indexes the header table directly: false picks row 0 (X, Y, Z), true picks row 1 (the
  // velocities).
  const bool velocities = m_listVelocities;
  const QString corner = velocities ? QStringLiteral("Velo")
                                    : (taoscope() ? QStringLiteral("Taons") : QStringLiteral("Gravons"));
  const char* headers[2][3] = {{"X", "Y", "Z"}, {"u(x)", "u(y)", "u(z)"}};
  m_slotTable->horizontalHeaderItem(0)->setText(corner);
  for (int column = 1; column <= 3; ++column)
    m_slotTable->horizontalHeaderItem(column)->setText(QLatin1String(headers[velocities][column - 1]));

  // Only used slots are rewritten; rows of other slots keep the text they already had.
  for (int slot : UsedSlots(m_state)) {
    // Slot s lives in row s - 1; slot 1 is row 0.
    const int row = slot - 1;
    m_slotTable->item(row, 0)->setText(QString::number(slot));
    const bool present = m_state.Present[slot] != 0;
    const Extended values[3] = {velocities ? m_state.UX[slot] : m_state.X[slot],
                                velocities ? m_state.UY[slot] : m_state.Y[slot],
                                velocities ? m_state.UZ[slot] : m_state.Z[slot]};
    for (int column = 1; column <= 3; ++column) {
      QTableWidgetItem* cell = m_slotTable->item(row, column);
      // An absent slot still shows its number in column 0 but blank values.
      cell->setText(present ? FormatNumber(values[column - 1]) : QString());
      cell->setToolTip(cell->text());  // the column may be too narrow for 15 digits
    }
  }
}

void EditorDialog::updatePotentialPlot()
{
  auto value = [this](QLineEdit* field, Extended stored) {
    Extended v;
    // A field that parses with the current decimal separator wins; otherwise the stored value is
    // plotted, so an empty B3 field plots m_state.B3.
    return TryParseExtended(field->text().toStdString(), DecimalSeparator(), v) ? v : stored;
  };
  // The first entry is the sign: +1 for Taoscope, -1 for Gravoscope.
  m_potentialPicture->setPotential({taoscope() ? +1 : -1, value(m_b3Field, m_state.B3),
                                    value(m_c3Field, m_state.C3), value(m_d3Field, m_state.D3)});
}

// ---- The grid ----

int EditorDialog::selectedSlot() const
{
  const int row = m_slotTable->currentRow();
  // Example: current row 4 gives slot 5; row -1 (no selection) gives slot 1.
  return row >= 0 && row < MaxSlots ? row + 1 : 1;
}

void EditorDialog::selectSlot(int slot)
{
  if (slot < 1 || slot > MaxSlots) throw ListIndexError(slot);
  // Keeps the current column but at least column 1, so the selection never lands on the
  // non-selectable number column.
  m_slotTable->setCurrentCell(slot - 1, std::max(1, m_slotTable->currentColumn()));
}

QString EditorDialog::cellText(int column, int row) const
{
  // A negative row or a column outside 0..3 throws, and the error carries the offending index.
  if (row < 0 || column < 0 || column > 3) throw ListIndexError(row < 0 ? row : column);
  if (row == 0) return m_slotTable->horizontalHeaderItem(column)->text();
  // Rows past MaxSlots read as an empty string rather than an error.
  if (row > MaxSlots) return {};
  return m_slotTable->item(row - 1, column)->text();
}

void EditorDialog::showSelectedGravon()
{
  loadGravonFields();
  fillSlotTable();
}

void EditorDialog::toggleListingMode()
{
  m_listVelocities = !m_listVelocities;
  fillSlotTable();
}

// ---- Storing and saving ----

void EditorDialog::storeGravon()
{
  // The slot comes from the label that loadGravonFields set, not from the grid's current row.
  const int n = ParseInteger(m_slotNumberLabel->text().toStdString());
  if (n < 1 || n > MaxSlots) throw ListIndexError(n);
  // onChanging is told before the first write, so the undo step can record the state as it was.
  if (onChanging) onChanging("Store Gravon " + std::to_string(n));
  // ReadNumber throws at a field that holds no number; the values written before it stay written.
  m_state.X[n] = ReadNumber(m_xField->text());
  m_state.Y[n] = ReadNumber(m_yField->text());
  m_state.Z[n] = ReadNumber(m_zField->text());
  m_state.UX[n] = ReadNumber(m_uxField->text());
  m_state.UY[n] = ReadNumber(m_uyField->text());
  m_state.UZ[n] = ReadNumber(m_uzField->text());
  m_state.Present[n] = m_presentCheck->isChecked() ? 1 : 0;
  fillSlotTable();
  // Show what was stored (rounded to the digits the format keeps).
  loadGravonFields();
}

QLineEdit* EditorDialog::numberField(const ConfigurationNumber& number) const
{
  // FindDirectChildrenOnly suffices because every number field is made with the dialog as its
  // parent.
  return findChild<QLineEdit*>(QString::fromLatin1(number.fieldName), Qt::FindDirectChildrenOnly);
}

void EditorDialog::takeParameters()
{
  // Each value is stored before the next field is read.
  for (const ConfigurationNumber& number : ConfigurationNumbers)
    m_state.*number.member = ReadNumber(numberField(number)->text());
  // Reloading shows each stored number in the format's digits.
  loadParameterFields();
}

void EditorDialog::saveAs()
{
  const QString name = Dialogs().saveFileName(this, FileDialogOptions{});
  if (name.isEmpty()) return;
  // The name is shown before the parameters are read, so it stays in the field even when
  // takeParameters throws.
  m_fileNameField->setText(name);
  takeParameters();
  // Save As leaves m_okSaved unchanged.
  SaveEditedConfigurationAs(m_state, SystemFileName(name));
}

void EditorDialog::saveAndTakeOver()
{
  const QString name = Dialogs().saveFileName(this, FileDialogOptions{});
  // A cancelled file dialog returns without saving, and m_okSaved stays false.
  if (name.isEmpty()) return;
  takeParameters();
  SaveEditedConfiguration(m_state, SystemFileName(name));
  // Reached only when the save returned without throwing.
  m_okSaved = true;
}

void EditorDialog::acceptWithSave()
{
  // OK closes the dialog with the result OK whatever saving does, so an error
  // is reported here, over the dialog, before it closes.
  m_okSaved = false;
  // onChanging is called even when the file dialog is then cancelled.
  if (onChanging) onChanging("Edit");
  guarded([this] { saveAndTakeOver(); });
  accept();
}

// ---- Distance calculators ----

void EditorDialog::calculateDistance(int k)
{
  Calculator& c = m_calculators.at(k - 1);
  const std::string text = CalculateDistance(
      c.first->text().toStdString(), c.second->text().toStdString(),
      [this](int column, int row) { return cellText(column, row).toStdString(); }, DecimalSeparator());
  c.result->setText(QString::fromStdString(text));
  // Without this, a long result would show its end instead of its leading digits.
  c.result->setCursorPosition(0);  // the value from its first digit
}

void EditorDialog::resetCalculator(int k)
{
  Calculator& c = m_calculators.at(k - 1);
  // All three fields go back to "0", the same text they are built with.
  for (QLineEdit* e : {c.first, c.second, c.result}) e->setText(QStringLiteral("0"));
}

}  // namespace korvaline
