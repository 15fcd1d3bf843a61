#pragma once
// Draws a table cell whose number is wider than the column shortened by
// dropping digits of its fraction ("-8.6262…E-5"), never its sign, whole
// part or exponent: the main window's listing and the editor's grid show
// their numbers alike. The cell's tooltip keeps the whole value.

#include <QStyledItemDelegate>

namespace korvaline {

class NumberCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The text a cell of `width` pixels shows for `text` in the font `metrics`
  // measures (the width includes the cell's margins).
  static QString fittedText(const QString& text, const QFontMetrics& metrics, int width);

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace korvaline
