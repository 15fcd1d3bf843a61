#pragma once
// The listing grid's model over the listing texts: three value columns under
// fixed headers (X, Y, Z or u(x), u(y), u(z)), one row per slot with the slot
// number as its row header. After a fill only the cells whose text changed
// are reported to the view, so a refresh after every pass stays cheap.

#include <QAbstractTableModel>
#include <vector>

#include "view/Listing.h"

namespace korvaline {

class ListingModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ListingModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  ListingTexts& texts() { return m_texts; }
  const ListingTexts& texts() const { return m_texts; }
  // Tells the view which grid cells (column, row of the 4 x 61 grid) changed.
  void cellsChanged(const std::vector<ListingTexts::Cell>& cells);

  // The rows of these slots get a highlight background (gravons picked in
  // the 3-D View); others none.
  void setHighlightedSlots(const std::vector<int>& picked);
  bool isHighlighted(int slot) const;

 private:
  ListingTexts m_texts;
  std::vector<int> m_highlighted;
};

}  // namespace korvaline
