#include "qt/view/ElidedLabel.h"

#include <QResizeEvent>
#include <algorithm>

namespace korvaline {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
  // The width is the layout's to give; the text's length has no say in it.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
  if (text == m_fullText && !QLabel::text().isEmpty()) return;
  m_fullText = text;
  setToolTip(text);
  elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
  QLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::elide()
{
  const int room = contentsRect().width() - 2 * margin();
  const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(room, 0));
  if (shown != QLabel::text()) setText(shown);
}

}  // namespace korvaline
