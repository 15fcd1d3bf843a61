#include "qt/shared/NumberCellDelegate.h"

#include <QApplication>
#include <QStyle>

#include "qt/shared/NumberFields.h"
#include "view/NumberFit.h"

namespace korvaline {

QString NumberCellDelegate::fittedText(const QString& text, const QFontMetrics& metrics, int width)
{
  const std::string fitted = FitNumberText(text.toStdString(), DecimalSeparator(), [&](std::string_view t) {
    return metrics.horizontalAdvance(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()))) <= width;
  });
  return QString::fromStdString(fitted);
}

void NumberCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
  QStyledItemDelegate::initStyleOption(option, index);
  const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
  // The room the item view leaves for text: the cell less the style's margins
  // on both sides.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1;
  option->text = fittedText(option->text, option->fontMetrics, option->rect.width() - 2 * margin);
  // The shortened text must not be elided a second time.
  option->textElideMode = Qt::ElideNone;
}

}  // namespace korvaline
