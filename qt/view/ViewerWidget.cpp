#include "qt/view/ViewerWidget.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace korvaline {

ViewerWidget::ViewerWidget(QWidget* parent) : QWidget(parent)
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(false);  // moves matter only while a button is down
  setMinimumSize(160, 120);
}

void ViewerWidget::setPicture(const viewer::RgbaImage* picture)
{
  m_picture = picture;
  update();
}

void ViewerWidget::paintEvent(QPaintEvent*)
{
  QElapsedTimer clock;
  clock.start();
  QPainter painter(this);
  const viewer::RgbaImage* p = m_picture;
  const bool whole = p && p->width > 0 && p->height > 0 &&
                     p->rgba.size() == static_cast<std::size_t>(p->width) * p->height * 4;
  if (!whole || p->width < width() || p->height < height()) painter.fillRect(rect(), Qt::black);
  if (whole) {
    // The renderer's bytes as they are: an image over them, no copy. Every
    // pixel is opaque, so RGBX needs no blending.
    const QImage image(p->rgba.data(), p->width, p->height, p->width * 4, QImage::Format_RGBX8888);
    painter.drawImage(0, 0, image);
  }
  painter.end();
  if (onPainted) onPainted(clock.nsecsElapsed() / 1e6);
}

void ViewerWidget::resizeEvent(QResizeEvent*)
{
  if (onResize) onResize(size());
}

void ViewerWidget::mousePressEvent(QMouseEvent* event)
{
  setFocus(Qt::MouseFocusReason);
  if (onMousePress) onMousePress(event);
}

void ViewerWidget::mouseMoveEvent(QMouseEvent* event)
{
  if (onMouseMove) onMouseMove(event);
}

void ViewerWidget::mouseReleaseEvent(QMouseEvent* event)
{
  if (onMouseRelease) onMouseRelease(event);
}

void ViewerWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
  if (onDoubleClick) onDoubleClick(event);
}

void ViewerWidget::wheelEvent(QWheelEvent* event)
{
  // A step is 15 degrees (120 eighths); a fine-grained wheel zooms by parts.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps != 0 && onWheel) onWheel(steps, event->position());
  event->accept();
}

void ViewerWidget::keyPressEvent(QKeyEvent* event)
{
  if (onKey && onKey(event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace korvaline
