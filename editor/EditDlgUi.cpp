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

#include "app/NumberFields.h"
#include "app/Widgets.h"
#include "editor/EditDlg.h"
#include "editor/EnergyPicture.h"

namespace korvaline {
namespace {

// Colours used for the captions, the file name, the star rows and the force-law fields.
const QColor Navy(0, 0, 128);
const QColor Blue(0, 0, 255);
const QColor Aqua(0, 255, 255);

// A pixel size of 0 keeps the font's current size.
void SetBold(QWidget* w, int pixels = 0)
{
  QFont f = w->font();
  f.setBold(true);
  if (pixels > 0) f.setPixelSize(pixels);
  w->setFont(f);
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y)
{
  auto* l = new QLabel(text, parent);
  l->move(x, y);
  // Sizing the label to its text lets the callers use its width and geometry right away.
  l->adjustSize();
  return l;
}

QLineEdit* MakeEdit(QWidget* parent, const QString& text, QRect geometry)
{
  auto* e = new QLineEdit(text, parent);
  e->setGeometry(geometry);
  return e;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, QRect geometry)
{
  auto* b = new QPushButton(caption, parent);
  b->setGeometry(geometry);
  return b;
}

// A label placed left of a field and centred on it vertically.
QLabel* FieldCaption(QWidget* parent, const QString& text, const QLineEdit* field, int gap = 3)
{
  auto* l = new QLabel(text, parent);
  l->adjustSize();
  // The label's right edge ends `gap` pixels left of the field. For example, a field at x 280 with
  // gap 3 and a label 20 wide puts the label at x 257.
  l->move(field->x() - gap - l->width(), field->y() + (field->height() - l->height()) / 2);
  return l;
}

// Narrows the font of two labels on one line until both fit into `width`
// beside each other.
void FitSideBySide(QLabel* left, QLabel* right, int width)
{
  QFont f = left->font();
  f.setStretch(QFont::SemiCondensed);
  // Tries sizes from the current pixel size down to 8 and keeps the first that fits with 6 pixels
  // between the texts; if none fits, size 8 stays. The semi-condensed stretch is applied in every
  // case.
  for (int pixels = QFontInfo(f).pixelSize(); pixels >= 8; --pixels) {
    f.setPixelSize(pixels);
    const QFontMetrics fm(f);
    if (fm.horizontalAdvance(left->text()) + fm.horizontalAdvance(right->text()) + 6 <= width) break;
  }
  for (QLabel* l : {left, right}) {
    l->setFont(f);
    l->adjustSize();
  }
}

}  // namespace

void TEditDlg::buildControls()
{
  Image1 = new EnergyPicture(this);
  Image1->setGeometry(6, 8, 212, 385);

  // Time step and the number of the shown gravon.
  EditDT = MakeEdit(this, QStringLiteral("0,01"), {264, 2, 65, 21});
  Label15 = FieldCaption(this, QStringLiteral("dt="), EditDT);
  Label12 = MakeLabel(this, QStringLiteral("Gravon "), 344, 5);
  SetTextColor(Label12, Navy);
  NumberOfTaon = new QLabel(QStringLiteral("1"), this);
  SetBold(NumberOfTaon, 16);
  // Placed 4 pixels right of the caption, which depends on the caption already being sized to its
  // text.
  NumberOfTaon->setGeometry(Label12->geometry().right() + 4, 0, 30, 24);

  // The hidden parameters A1, B1 ("for PE") and A2..D2 ("for PES1").
  EditA1 = new QLineEdit(QStringLiteral("0"), this);
  EditB1 = new QLineEdit(QStringLiteral("0"), this);
  EditA2 = new QLineEdit(QStringLiteral("0"), this);
  EditB2 = new QLineEdit(QStringLiteral("0"), this);
  EditC2 = new QLineEdit(QStringLiteral("0"), this);
  EditD2 = new QLineEdit(QStringLiteral("1.2"), this);
  // The hidden fields are still loaded and read with the visible ones, so they carry their values
  // through every save.
  for (QLineEdit* e : {EditA1, EditB1, EditA2, EditB2, EditC2, EditD2}) e->hide();

  // The force law's strength and ranges.
  EditA3 = MakeEdit(this, QStringLiteral("0"), {280, 72, 65, 21});
  EditB3 = MakeEdit(this, QStringLiteral("0"), {360, 72, 65, 21});
  EditC3 = MakeEdit(this, QStringLiteral("0"), {280, 96, 65, 21});
  EditD3 = MakeEdit(this, QStringLiteral("1.2"), {360, 96, 65, 21});
  Label17 = FieldCaption(this, QStringLiteral("A="), EditA3);
  Label21 = FieldCaption(this, QStringLiteral("B="), EditB3);
  Label22 = FieldCaption(this, QStringLiteral("C="), EditC3);
  Label16 = FieldCaption(this, QStringLiteral("D="), EditD3);
  // The aqua background marks the four fields that feed the potential plot.
  for (QLineEdit* e : {EditA3, EditB3, EditC3, EditD3}) SetBaseColor(e, Aqua);

  // The shown gravon.
  Label4 = MakeLabel(this, QStringLiteral("Coordinats"), 228, 122);
  EditX = MakeEdit(this, QStringLiteral("0"), {280, 136, 137, 21});
  EditY = MakeEdit(this, QStringLiteral("0"), {280, 160, 137, 21});
  EditZ = MakeEdit(this, QStringLiteral("0"), {280, 184, 137, 21});
  Label5 = FieldCaption(this, QStringLiteral("X="), EditX);
  Label6 = FieldCaption(this, QStringLiteral("Y="), EditY);
  Label7 = FieldCaption(this, QStringLiteral("Z="), EditZ);
  Label8 = MakeLabel(this, QStringLiteral("VeloCity"), 228, 209);
  EditV = MakeEdit(this, QStringLiteral("0"), {280, 224, 137, 21});
  EditU = MakeEdit(this, QStringLiteral("0"), {280, 248, 137, 21});
  EditW = MakeEdit(this, QStringLiteral("0"), {280, 272, 137, 21});
  Label9 = FieldCaption(this, QStringLiteral("u(x)="), EditV);
  Label10 = FieldCaption(this, QStringLiteral("u(y)="), EditU);
  Label11 = FieldCaption(this, QStringLiteral("u(z)="), EditW);
  DaoTrue = new QCheckBox(QStringLiteral("There is Gravon "), this);
  DaoTrue->setGeometry(248, 302, 169, 20);

  // These nine fields get the number key filter.
  for (QLineEdit* e : {EditDT, EditA1, EditB1, EditX, EditY, EditZ, EditV, EditU, EditW})
    InstallNumberKeyFilter(e);

  // Buttons. OK is the default: Enter presses it unless a button has the
  // focus, which then is pressed instead (every button here is autoDefault).
  Submit = MakeButton(this, QStringLiteral("&Yes"), {248, 331, 81, 25});
  Submit->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  Saveas = MakeButton(this, QStringLiteral("Save As"), {336, 331, 83, 25});
  OKBtn = MakeButton(this, QStringLiteral("OK"), {247, 362, 82, 26});
  OKBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  OKBtn->setDefault(true);
  CancelBtn = MakeButton(this, QStringLiteral("Cancel"), {336, 362, 83, 26});
  CancelBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

  // Qt's default tab order follows creation order: the fields, then the buttons, the grid, the
  // calculators and the file name.
  buildGrid();
  buildCalculators();

  // The current file name, shown only.
  Label13 = MakeLabel(this, QStringLiteral("FileName"), 16, 401);
  SetTextColor(Label13, Navy);
  EditFileName = MakeEdit(this, QStringLiteral("EditFileName"), {8, 419, 593, 24});
  EditFileName->setReadOnly(true);
  SetTextColor(EditFileName, Blue);
  SetBold(EditFileName);
}

void TEditDlg::buildGrid()
{
  // Four columns: the slot number (looking like the headers) and three
  // values; the header row is the grid's row 0 and stays in view.
  DaonsTable = new QTableWidget(MaxSlots, 4, this);
  DaonsTable->setGeometry(430, 2, 333, 235);
  DaonsTable->verticalHeader()->hide();
  // Rows are fixed at 18 pixels, matching the header's height.
  DaonsTable->verticalHeader()->setDefaultSectionSize(18);
  DaonsTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  DaonsTable->verticalHeader()->setMinimumSectionSize(18);
  QHeaderView* header = DaonsTable->horizontalHeader();
  header->setMinimumSectionSize(20);
  header->setDefaultSectionSize(88);
  header->setSectionResizeMode(QHeaderView::Fixed);
  header->setFixedHeight(18);
  header->setSectionsClickable(false);
  header->setHighlightSections(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  DaonsTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  DaonsTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Cells are never edited in place; only FillDaonsTable changes their text.
  DaonsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DaonsTable->setSelectionMode(QAbstractItemView::SingleSelection);
  // Selecting a whole row makes the current row the selected slot.
  DaonsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  DaonsTable->setWordWrap(false);
  // Tab moves the focus out of the grid instead of from cell to cell.
  DaonsTable->setTabKeyNavigation(false);

  for (int column = 0; column < 4; ++column)
    DaonsTable->setHorizontalHeaderItem(column, new QTableWidgetItem(QString()));
  // The slot column is 52 pixels wide and the three value columns take the default 88, so the
  // columns total 316 pixels plus the vertical scroll bar.
  header->resizeSection(0, 52);
  const QBrush fixedCell = palette().button();
  for (int row = 0; row < MaxSlots; ++row) {
    auto* number = new QTableWidgetItem(QString());
    // Slot-number cells are enabled but not selectable, and they take the button brush so they
    // look like the headers.
    number->setFlags(Qt::ItemIsEnabled);
    number->setBackground(fixedCell);
    DaonsTable->setItem(row, 0, number);
    for (int column = 1; column < 4; ++column) {
      auto* value = new QTableWidgetItem(QString());
      value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      DaonsTable->setItem(row, column, value);
    }
  }
  // Starting on row 0, column 1 makes slot 1 the shown gravon and keeps the current column off the
  // number column.
  DaonsTable->setCurrentCell(0, 1);
}

void TEditDlg::buildCalculators()
{
  Label30 = MakeLabel(this, QStringLiteral("S e r i a l   n u m b e r   o f   g r a v o n s  "), 432, 245);
  SetBold(Label30);
  Label30->adjustSize();
  const QString stars32(32, QLatin1Char('*'));
  Label35 = MakeLabel(this, stars32, 432, 330);
  Label37 = MakeLabel(this, stars32 + QLatin1Char('*'), 600, 330);
  for (QLabel* l : {Label35, Label37}) {
    SetTextColor(l, Blue);
    SetBold(l);
    l->adjustSize();
    // Capped at 161 so that the rows starting at x 432 and x 600 do not overlap.
    l->setFixedWidth(std::min(l->width(), 161));  // the two rows meet in the middle
  }

  // Left column 1 and 2, right column 3 and 4.
  const QPoint origin[4] = {{432, 262}, {432, 344}, {600, 262}, {600, 344}};
  for (int k = 1; k <= 4; ++k) {
    Calculator& c = Calculators[k - 1];
    const int x = origin[k - 1].x(), y = origin[k - 1].y();
    c.caption = MakeLabel(this, QStringLiteral("Calculation of distance %1").arg(k), x, y);
    c.resultCaption = MakeLabel(this, QStringLiteral("Result %1").arg(k), x, y);
    FitSideBySide(c.caption, c.resultCaption, 161);
    // Right-aligns the result caption at x + 161; for x 432, its right edge is at 593.
    c.resultCaption->move(x + 161 - c.resultCaption->width(), y);
    // The three fields fill the 161-pixel width: part1 from x to x + 25, part2 from x + 27 to x +
    // 52, result from x + 56 to x + 161.
    c.part1 = MakeEdit(this, QStringLiteral("0"), {x, y + 17, 25, 21});
    c.part2 = MakeEdit(this, QStringLiteral("0"), {x + 27, y + 17, 25, 21});
    c.result = MakeEdit(this, QStringLiteral("0"), {x + 56, y + 17, 105, 21});
    // The two buttons span the same width: Calculate from x to x + 72, Reset from x + 76 to x +
    // 161.
    c.calculate = MakeButton(this, QStringLiteral("Calculate %1").arg(k), {x, y + 41, 72, 25});
    c.reset = MakeButton(this, QStringLiteral("Reset %1").arg(k), {x + 76, y + 41, 85, 25});
  }
}

}  // namespace korvaline
