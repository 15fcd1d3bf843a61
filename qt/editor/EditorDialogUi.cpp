// Construction of the editor dialog's controls. Positions follow the
// dialog's fixed 763 x 449 layout: picture on the left, fields in the middle,
// the grid and the four distance calculators on the right, the file name
// along the bottom.

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

#include "qt/editor/EditorDialog.h"
#include "qt/editor/EnergyPicture.h"
#include "qt/shared/NumberCellDelegate.h"
#include "qt/shared/NumberFields.h"
#include "qt/shared/WidgetColors.h"
#include "qt/shared/WidgetHelpers.h"

namespace korvaline {
namespace {

// Navy colours the captions, Blue the file name and the star rows, Aqua the base of the four
// force-law fields.
const QColor Navy(0, 0, 128);
const QColor Blue(0, 0, 255);
const QColor Aqua(0, 255, 255);

// With pixels at 0 the font keeps its current size and only turns bold.
void SetBold(QWidget* w, int pixels = 0)
{
  QFont f = w->font();
  f.setBold(true);
  if (pixels > 0) f.setPixelSize(pixels);
  w->setFont(f);
}

// A label placed left of a field and centred on it vertically.
QLabel* FieldCaption(QWidget* parent, const QString& name, const QString& text, const QLineEdit* field,
                     int gap = 3)
{
  // adjustSize comes before the move, so the width and height used for placement are those of the
  // label's text.
  auto* l = Named(new QLabel(text, parent), name);
  l->adjustSize();
  // The label's right edge ends `gap` pixels left of the field and its middle is level with the
  // field's; with a field at y 72 and height 21, a 15-pixel label lands at y 75 after integer
  // division.
  l->move(field->x() - gap - l->width(), field->y() + (field->height() - l->height()) / 2);
  return l;
}

// Narrows the font of two labels on one line until both fit into `width`
// beside each other.
void FitSideBySide(QLabel* left, QLabel* right, int width)
{
  QFont f = left->font();
  // The narrower stretch is applied before any width is measured, so even the starting size is
  // tried condensed.
  f.setStretch(QFont::SemiCondensed);
  // Steps down one pixel at a time from the current size and stops at the first size that fits;
  // when none fits, the loop ends with 8 pixels set, its last try.
  for (int pixels = QFontInfo(f).pixelSize(); pixels >= 8; --pixels) {
    f.setPixelSize(pixels);
    const QFontMetrics fm(f);
    // The 6 pixels leave a gap between the two texts.
    if (fm.horizontalAdvance(left->text()) + fm.horizontalAdvance(right->text()) + 6 <= width) break;
  }
  // Both labels get the same font, so the caption and its result caption match.
  for (QLabel* l : {left, right}) {
    l->setFont(f);
    l->adjustSize();
  }
}

}  // namespace

void EditorDialog::buildControls()
{
  // The captions and fields are coloured for the design's light ground,
  // whatever the desktop's colours.
  setPalette(DesignPalette());
  m_potentialPicture = Named(new EnergyPicture(this), QStringLiteral("Image1"));
  m_potentialPicture->setGeometry(6, 8, 212, 385);

  // Time step and the number of the shown gravon.
  m_dtField = MakeEdit(this, QStringLiteral("EditDT"), QStringLiteral("0,01"), {264, 2, 65, 21});
  FieldCaption(this, QStringLiteral("Label15"), QStringLiteral("dt="), m_dtField);
  QLabel* gravonCaption = MakeLabel(this, QStringLiteral("Label12"), QStringLiteral("Gravon "), {344, 5});
  SetTextColor(gravonCaption, Navy);
  m_slotNumberLabel = Named(new QLabel(QStringLiteral("1"), this), QStringLiteral("NumberOfTaon"));
  SetBold(m_slotNumberLabel, 16);
  // The number sits 4 pixels right of the caption's right edge, so the caption must be sized
  // before this line.
  m_slotNumberLabel->setGeometry(gravonCaption->geometry().right() + 4, 0, 30, 24);

  // The hidden parameters A1, B1 ("for PE") and A2..D2 ("for PES1").
  m_a1Field = Named(new QLineEdit(QStringLiteral("0"), this), QStringLiteral("EditA1"));
  m_b1Field = Named(new QLineEdit(QStringLiteral("0"), this), QStringLiteral("EditB1"));
  m_a2Field = Named(new QLineEdit(QStringLiteral("0"), this), QStringLiteral("EditA2"));
  m_b2Field = Named(new QLineEdit(QStringLiteral("0"), this), QStringLiteral("EditB2"));
  m_c2Field = Named(new QLineEdit(QStringLiteral("0"), this), QStringLiteral("EditC2"));
  m_d2Field = Named(new QLineEdit(QStringLiteral("1.2"), this), QStringLiteral("EditD2"));
  for (QLineEdit* e : {m_a1Field, m_b1Field, m_a2Field, m_b2Field, m_c2Field, m_d2Field}) e->hide();

  // The force law's strength and ranges.
  m_a3Field = MakeEdit(this, QStringLiteral("EditA3"), QStringLiteral("0"), {280, 72, 65, 21});
  m_b3Field = MakeEdit(this, QStringLiteral("EditB3"), QStringLiteral("0"), {360, 72, 65, 21});
  m_c3Field = MakeEdit(this, QStringLiteral("EditC3"), QStringLiteral("0"), {280, 96, 65, 21});
  m_d3Field = MakeEdit(this, QStringLiteral("EditD3"), QStringLiteral("1.2"), {360, 96, 65, 21});
  FieldCaption(this, QStringLiteral("Label17"), QStringLiteral("A="), m_a3Field);
  FieldCaption(this, QStringLiteral("Label21"), QStringLiteral("B="), m_b3Field);
  FieldCaption(this, QStringLiteral("Label22"), QStringLiteral("C="), m_c3Field);
  FieldCaption(this, QStringLiteral("Label16"), QStringLiteral("D="), m_d3Field);
  // The Aqua base marks the four fields of the force law.
  for (QLineEdit* e : {m_a3Field, m_b3Field, m_c3Field, m_d3Field}) SetBaseColor(e, Aqua);

  // The shown gravon.
  MakeLabel(this, QStringLiteral("Label4"), QStringLiteral("Coordinats"), {228, 122});
  m_xField = MakeEdit(this, QStringLiteral("EditX"), QStringLiteral("0"), {280, 136, 137, 21});
  m_yField = MakeEdit(this, QStringLiteral("EditY"), QStringLiteral("0"), {280, 160, 137, 21});
  m_zField = MakeEdit(this, QStringLiteral("EditZ"), QStringLiteral("0"), {280, 184, 137, 21});
  FieldCaption(this, QStringLiteral("Label5"), QStringLiteral("X="), m_xField);
  FieldCaption(this, QStringLiteral("Label6"), QStringLiteral("Y="), m_yField);
  FieldCaption(this, QStringLiteral("Label7"), QStringLiteral("Z="), m_zField);
  MakeLabel(this, QStringLiteral("Label8"), QStringLiteral("VeloCity"), {228, 209});
  // The object names EditV, EditU and EditW belong to u(x), u(y) and u(z) respectively.
  m_uxField = MakeEdit(this, QStringLiteral("EditV"), QStringLiteral("0"), {280, 224, 137, 21});
  m_uyField = MakeEdit(this, QStringLiteral("EditU"), QStringLiteral("0"), {280, 248, 137, 21});
  m_uzField = MakeEdit(this, QStringLiteral("EditW"), QStringLiteral("0"), {280, 272, 137, 21});
  FieldCaption(this, QStringLiteral("Label9"), QStringLiteral("u(x)="), m_uxField);
  FieldCaption(this, QStringLiteral("Label10"), QStringLiteral("u(y)="), m_uyField);
  FieldCaption(this, QStringLiteral("Label11"), QStringLiteral("u(z)="), m_uzField);
  m_presentCheck = Named(new QCheckBox(QStringLiteral("There is Gravon "), this), QStringLiteral("DaoTrue"));
  m_presentCheck->setGeometry(248, 302, 169, 20);

  // Only these nine fields get the number key filter; A2..D2 and A3..D3 do not.
  for (QLineEdit* e :
       {m_dtField, m_a1Field, m_b1Field, m_xField, m_yField, m_zField, m_uxField, m_uyField, m_uzField})
    InstallNumberKeyFilter(e);

  // Buttons. OK is the default: Enter presses it unless a button has the
  // focus, which then is pressed instead (every button here is autoDefault).
  m_storeButton = MakeButton(this, QStringLiteral("Submit"), QStringLiteral("&Yes"), {248, 331, 81, 25});
  m_storeButton->setIcon(
      WithDesignDisabledLook(style()->standardIcon(QStyle::SP_DialogApplyButton), *style()));
  m_saveAsButton = MakeButton(this, QStringLiteral("Saveas"), QStringLiteral("Save As"), {336, 331, 83, 25});
  m_okButton = MakeButton(this, QStringLiteral("OKBtn"), QStringLiteral("OK"), {247, 362, 82, 26});
  m_okButton->setIcon(WithDesignDisabledLook(style()->standardIcon(QStyle::SP_DialogOkButton), *style()));
  // Enter presses OK unless another button has the focus.
  m_okButton->setDefault(true);
  m_cancelButton =
      MakeButton(this, QStringLiteral("CancelBtn"), QStringLiteral("Cancel"), {336, 362, 83, 26});
  m_cancelButton->setIcon(
      WithDesignDisabledLook(style()->standardIcon(QStyle::SP_DialogCancelButton), *style()));

  // The grid and the calculators are built after the buttons, and Qt's default tab order follows
  // the order widgets are made.
  buildGrid();
  buildCalculators();

  // The current file name, shown only.
  QLabel* fileNameCaption = MakeLabel(this, QStringLiteral("Label13"), QStringLiteral("FileName"), {16, 401});
  SetTextColor(fileNameCaption, Navy);
  m_fileNameField =
      MakeEdit(this, QStringLiteral("EditFileName"), QStringLiteral("EditFileName"), {8, 419, 593, 24});
  // Read only: the file name changes only through Save As and OK.
  m_fileNameField->setReadOnly(true);
  SetTextColor(m_fileNameField, Blue);
  SetBold(m_fileNameField);
}

void EditorDialog::buildGrid()
{
  // Four columns: the slot number (looking like the headers) and three
  // values; the header row is the grid's row 0 and stays in view.
  m_slotTable = Named(new QTableWidget(MaxSlots, 4, this), QStringLiteral("DaonsTable"));
  m_slotTable->setGeometry(430, 2, 333, 235);
  m_slotTable->verticalHeader()->hide();
  // Rows are 18 pixels high and cannot be resized by the user.
  m_slotTable->verticalHeader()->setDefaultSectionSize(18);
  m_slotTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_slotTable->verticalHeader()->setMinimumSectionSize(18);
  QHeaderView* header = m_slotTable->horizontalHeader();
  header->setMinimumSectionSize(20);
  header->setDefaultSectionSize(88);
  header->setSectionResizeMode(QHeaderView::Fixed);
  header->setFixedHeight(18);
  header->setSectionsClickable(false);
  header->setHighlightSections(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_slotTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_slotTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // No in-place editing: values change only through the fields and "&Yes".
  m_slotTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_slotTable->setSelectionMode(QAbstractItemView::SingleSelection);
  // A click selects the whole row, which currentCellChanged then reports.
  m_slotTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_slotTable->setWordWrap(false);
  // Tab moves focus out of the grid instead of from cell to cell.
  m_slotTable->setTabKeyNavigation(false);
  // A number too wide for its column loses digits of its fraction, never its
  // exponent, as in the main window's listing.
  m_slotTable->setItemDelegate(new NumberCellDelegate(m_slotTable));

  // Header items are made empty here so fillSlotTable can set their text; without them
  // horizontalHeaderItem would return null.
  for (int column = 0; column < 4; ++column)
    m_slotTable->setHorizontalHeaderItem(column, new QTableWidgetItem(QString()));
  // The number column is 52 pixels and the three value columns 88 each, 316 in all inside the
  // table's 333, which also holds the vertical scroll bar.
  header->resizeSection(0, 52);
  const QBrush fixedCell = palette().button();
  for (int row = 0; row < MaxSlots; ++row) {
    auto* number = new QTableWidgetItem(QString());
    // The number cells are enabled but not selectable, and they get the button colour so they look
    // like the headers.
    number->setFlags(Qt::ItemIsEnabled);
    number->setBackground(fixedCell);
    m_slotTable->setItem(row, 0, number);
    for (int column = 1; column < 4; ++column) {
      auto* value = new QTableWidgetItem(QString());
      value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      m_slotTable->setItem(row, column, value);
    }
  }
  // The grid starts on slot 1, column 1, which selectedSlot reports before any click.
  m_slotTable->setCurrentCell(0, 1);
}

void EditorDialog::buildCalculators()
{
  QLabel* serialNumbers =
      MakeLabel(this, QStringLiteral("Label30"),
                QStringLiteral("S e r i a l   n u m b e r   o f   g r a v o n s  "), {432, 245});
  SetBold(serialNumbers);
  serialNumbers->adjustSize();
  // The left row has 32 stars and the right row 33.
  const QString stars32(32, QLatin1Char('*'));
  QLabel* leftStars = MakeLabel(this, QStringLiteral("Label35"), stars32, {432, 330});
  QLabel* rightStars = MakeLabel(this, QStringLiteral("Label37"), stars32 + QLatin1Char('*'), {600, 330});
  for (QLabel* l : {leftStars, rightStars}) {
    SetTextColor(l, Blue);
    SetBold(l);
    l->adjustSize();
    // Each row is capped at 161 pixels; the left starts at x 432 and the right at x 600.
    l->setFixedWidth(std::min(l->width(), 161));  // the two rows meet in the middle
  }

  // Left column 1 and 2, right column 3 and 4.
  const QPoint origin[4] = {{432, 262}, {432, 344}, {600, 262}, {600, 344}};
  for (int k = 1; k <= 4; ++k) {
    Calculator& c = m_calculators[k - 1];
    const int x = origin[k - 1].x(), y = origin[k - 1].y();
    const QString n = QString::number(k);
    // Object names carry the number: calculator 2 makes "Calculation2Label", "Result2",
    // "Calculate2" and so on.
    QLabel* caption = MakeLabel(this, QStringLiteral("Calculation%1Label").arg(n),
                                QStringLiteral("Calculation of distance %1").arg(n), {x, y});
    QLabel* resultCaption =
        MakeLabel(this, QStringLiteral("Result%1Label").arg(n), QStringLiteral("Result %1").arg(n), {x, y});
    FitSideBySide(caption, resultCaption, 161);
    // Right-aligned at x + 161; for k = 3, x is 600, so its right edge is at 761, inside the
    // 763-pixel dialog.
    resultCaption->move(x + 161 - resultCaption->width(), y);
    // The first field is at x and the second at x + 27; the result at x + 56 with width 105 also
    // ends at x + 161, and the buttons sit 41 pixels below the caption.
    c.first =
        MakeEdit(this, QStringLiteral("Calculation%1First").arg(n), QStringLiteral("0"), {x, y + 17, 25, 21});
    c.second = MakeEdit(this, QStringLiteral("Calculation%1Second").arg(n), QStringLiteral("0"),
                        {x + 27, y + 17, 25, 21});
    c.result =
        MakeEdit(this, QStringLiteral("Result%1").arg(n), QStringLiteral("0"), {x + 56, y + 17, 105, 21});
    c.calculate = MakeButton(this, QStringLiteral("Calculate%1").arg(n),
                             QStringLiteral("Calculate %1").arg(n), {x, y + 41, 72, 25});
    c.reset = MakeButton(this, QStringLiteral("Reset%1").arg(n), QStringLiteral("Reset %1").arg(n),
                         {x + 76, y + 41, 85, 25});
  }
}

}  // namespace korvaline
