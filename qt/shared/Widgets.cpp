/*
 * Paints a filled circle with a black one-pixel outline, antialiased and centred in the widget,
 * and passes a label's double clicks to an optional callback.
 */
#include "qt/shared/Widgets.h"

#include <QPainter>

namespace korvaline {

CircleShape::CircleShape(const QColor& brush, QWidget* parent) : QWidget(parent), m_brush(brush) {}

void CircleShape::setBrushColor(const QColor& color)
{
  // An unchanged colour returns early and so asks for no repaint.
  if (m_brush == color) return;
  m_brush = color;
  update();
}

void CircleShape::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(m_brush);
  // The shorter side less one leaves room for the outline: a 100×60 widget gets d = 59, placed at
  // (20.5, 0.5).
  const int d = std::min(width(), height()) - 1;
  p.drawEllipse(QRectF((width() - d) / 2.0, (height() - d) / 2.0, d, d));
}

void DoubleClickLabel::mouseDoubleClickEvent(QMouseEvent*)
{
  if (onDoubleClick) onDoubleClick();
}

}  // namespace korvaline
