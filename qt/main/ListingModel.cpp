/*
 * Presents the ListingTexts grid, whose column 0 holds the slot numbers and row 0 the column
 * headers, as a table with both of those removed. Every model row and column is therefore the
 * grid's index minus one, and the grid's row 0 and column 0 feed headerData. cellsChanged turns a
 * list of changed grid cells into header signals and one dataChanged rectangle.
 * setHighlightedSlots keeps a list of slot numbers that data() paints with a background.
 */
#include "qt/main/ListingModel.h"

#include <QColor>
#include <algorithm>

namespace korvaline {

ListingModel::ListingModel(QObject* parent) : QAbstractTableModel(parent) {}

int ListingModel::rowCount(const QModelIndex& parent) const
{
  // One fewer than the grid's rows, because grid row 0 holds the headers.
  return parent.isValid() ? 0 : ListingTexts::RowCount - 1;
}

int ListingModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : ListingTexts::ColumnCount - 1;
}

QVariant ListingModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid()) return {};
  // Model row r is slot r + 1, so row 0 is highlighted when slot 1 is in the list.
  if (role == Qt::BackgroundRole)
    return isHighlighted(index.row() + 1) ? QVariant(QColor(255, 200, 120)) : QVariant();
  // The tooltip repeats the text: a narrow column may show only its start.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  return QString::fromStdString(m_texts.text(index.column() + 1, index.row() + 1));
}

QVariant ListingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (role != Qt::DisplayRole || section < 0) return {};
  if (orientation == Qt::Horizontal)
    return section < 3 ? QString::fromStdString(m_texts.text(section + 1, 0)) : QVariant();
  // Vertical headers are the slot numbers taken from grid column 0.
  return section < ListingTexts::RowCount - 1 ? QString::fromStdString(m_texts.text(0, section + 1))
                                              : QVariant();
}

void ListingModel::cellsChanged(const std::vector<ListingTexts::Cell>& cells)
{
  // left starts at 3, above every model column (0 to 2), so the first body cell replaces it; top
  // stays -1 when no body cell changed. For example, grid cells (column 2, row 5) and (column 1,
  // row 9) give rows 4 to 8 and columns 0 to 1.
  int top = -1, bottom = -1, left = 3, right = -1;
  bool headers = false, numbers = false;
  for (const auto& cell : cells) {
    if (cell.row == 0) {
      headers = true;
    } else if (cell.column == 0) {
      numbers = true;
    } else {
      const int row = cell.row - 1, column = cell.column - 1;
      top = top < 0 ? row : std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, column);
      right = std::max(right, column);
    }
  }
  if (headers) Q_EMIT headerDataChanged(Qt::Horizontal, 0, 2);
  if (numbers) Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
  // A single rectangle covers every changed body cell, so unchanged cells inside it are refreshed
  // as well.
  if (top >= 0) Q_EMIT dataChanged(index(top, left), index(bottom, right), {Qt::DisplayRole});
}

void ListingModel::setHighlightedSlots(const std::vector<int>& picked)
{
  // An identical list, in the same order, emits nothing.
  if (picked == m_highlighted) return;
  // Old and new slots are both signalled, so rows that lose the highlight are repainted too; a
  // slot in both lists is signalled twice.
  std::vector<int> touched = m_highlighted;
  touched.insert(touched.end(), picked.begin(), picked.end());
  m_highlighted = picked;
  for (int slot : touched) {
    // Slot numbers outside 1 to rowCount() have no row and are skipped.
    if (slot < 1 || slot > rowCount()) continue;
    Q_EMIT dataChanged(index(slot - 1, 0), index(slot - 1, columnCount() - 1), {Qt::BackgroundRole});
  }
}

bool ListingModel::isHighlighted(int slot) const
{
  return std::find(m_highlighted.begin(), m_highlighted.end(), slot) != m_highlighted.end();
}

}  // namespace korvaline
