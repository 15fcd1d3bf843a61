/*
 * Fills a read-only table from a MinimaFolder and turns the activation of a row into a call of the
 * open callback with that row's file path. showFolder replaces the kept folder and rebuilds every
 * cell from it, and openRow reads the same kept folder. Table row r and m_folder.rows[r] therefore
 * stay index for index alike.
 */
#include "qt/minima/MinimaWindow.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "qt/shared/FileNames.h"
#include "qt/shared/Guarded.h"
#include "qt/shared/NumberFields.h"
#include "qt/shared/Placement.h"

namespace korvaline {
namespace {

// Column indexes in the table's order; ColumnCount, last, is the number of columns the table is
// made with.
enum Column { Rank, Energy, LargestForce, Walker, Hop, File, ColumnCount };

// Cells are selectable and enabled but not editable; numbers are right aligned so their digits
// line up.
QTableWidgetItem* Cell(const QString& text, bool number)
{
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

// Energies and forces are written with the desktop's decimal separator, as FormatGeneral formats
// them.
QString Number(Extended value)
{
  return QString::fromStdString(FormatGeneral(value, DecimalSeparator()));
}

QString Whole(std::int64_t value)
{
  return QString::number(value);
}

}  // namespace

MinimaWindow::MinimaWindow(std::function<void(const std::string&)> open, QWidget* parent)
    : QWidget(parent, Qt::Window), m_open(std::move(open))
{
  setWindowTitle(QStringLiteral("Minima"));
  // The main window alone decides when the program ends.
  setAttribute(Qt::WA_QuitOnClose, false);

  m_folderLabel = new QLabel(this);
  m_folderLabel->setObjectName(QStringLiteral("MinimaFolder"));
  m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_table = new QTableWidget(0, ColumnCount, this);
  m_table->setObjectName(QStringLiteral("MinimaTable"));
  m_table->setHorizontalHeaderLabels({QStringLiteral("Rank"), QStringLiteral("Energy"),
                                      QStringLiteral("Largest force"), QStringLiteral("Walker"),
                                      QStringLiteral("Hop"), QStringLiteral("File")});
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  m_table->setTabKeyNavigation(false);
  m_table->verticalHeader()->hide();
  // Rows are a text line plus 6 pixels high, e.g. a 16-pixel font line gives 22-pixel rows.
  m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
  m_table->horizontalHeader()->setStretchLastSection(true);

  auto* column = new QVBoxLayout(this);
  column->addWidget(m_folderLabel);
  column->addWidget(m_table, 1);
  resize(640, 360);
  KeepPlaceBesideMainWindow(*this, QStringLiteral("MinimaWindow"));

  // Double click, or Enter on the current row (the view's "activated").
  connectGuarded(m_table, &QAbstractItemView::activated, this, &MinimaWindow::openRow);
}

void MinimaWindow::showFolder(MinimaFolder folder)
{
  m_folder = std::move(folder);
  m_folderLabel->setText(ShownFileName(m_folder.folder));
  // clearContents deletes the old items but keeps the header labels set in the constructor.
  m_table->clearContents();
  // Row r shows m_folder.rows[r], so openRow can map a table row straight back to its folder row.
  m_table->setRowCount(static_cast<int>(m_folder.rows.size()));
  for (int r = 0; r < m_table->rowCount(); ++r) {
    const MinimaTableRow& row = m_folder.rows[static_cast<std::size_t>(r)];
    m_table->setItem(r, Rank, Cell(Whole(row.rank), true));
    m_table->setItem(r, Energy, Cell(Number(row.energy), true));
    m_table->setItem(r, LargestForce, Cell(Number(row.largestForce), true));
    m_table->setItem(r, Walker, Cell(Whole(row.walker), true));
    m_table->setItem(r, Hop, Cell(Whole(row.hop), true));
    m_table->setItem(r, File, Cell(ShownFileName(row.file), false));
  }
  m_table->resizeColumnsToContents();
  // Row 0 becomes current and the table takes focus, so Enter opens the first row at once; an
  // empty folder leaves no current cell.
  if (m_table->rowCount() > 0) m_table->setCurrentCell(0, Rank);
  m_table->setFocus();
}

void MinimaWindow::openRow(const QModelIndex& index)
{
  // An invalid index, or one past the rows kept, is ignored rather than read beyond m_folder.rows.
  if (!index.isValid() || index.row() >= static_cast<int>(m_folder.rows.size())) return;
  const std::string path = m_folder.pathOf(m_folder.rows[static_cast<std::size_t>(index.row())]);
  // Open's messages do not name the file, which the user picked here from
  // a list of many: the name goes on the message's second line.
  InSecondLine(path, [&] { m_open(path); });
}

}  // namespace korvaline
