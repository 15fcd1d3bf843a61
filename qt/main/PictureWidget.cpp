/*
 * Keeps an off-screen image the size of the widget for drawing code to fill, and paints it
 * unchanged. A paint that comes without a fresh present() first calls onPaintNeeded, so that the
 * window redraws into the image. Mouse buttons and whole wheel steps are passed to the callbacks,
 * each only when it is set.
 */
#include "qt/main/PictureWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace korvaline {

PictureWidget::PictureWidget(QWidget* parent) : QWidget(parent)
{
  // Each paint covers every pixel with the image, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  m_image = QImage(QSize(1, 1), QImage::Format_RGB32);
  m_image.fill(Qt::black);
}

QImage& PictureWidget::image()
{
  // A widget of zero width or height still gets a 1×1 image. A new size discards the old contents
  // and starts from black.
  const QSize wanted = size().expandedTo(QSize(1, 1));
  if (m_image.size() != wanted) {
    m_image = QImage(wanted, QImage::Format_RGB32);
    m_image.fill(Qt::black);
  }
  return m_image;
}

void PictureWidget::present()
{
  m_fresh = true;
  update();
}

void PictureWidget::paintEvent(QPaintEvent*)
{
  // m_fresh is cleared after each paint, so only the first paint after present() skips the redraw.
  // A resize clears it too, because the image is about to be recreated black.
  if (!m_fresh && onPaintNeeded) onPaintNeeded();
  m_fresh = false;
  QPainter painter(this);
  painter.drawImage(0, 0, image());
}

void PictureWidget::resizeEvent(QResizeEvent*)
{
  m_fresh = false;
}

void PictureWidget::mousePressEvent(QMouseEvent* event)
{
  if (onMouseDown) onMouseDown(event->button(), event->position().toPoint());
}

void PictureWidget::wheelEvent(QWheelEvent* event)
{
  // A step is 15 degrees (120 eighths); fine-grained wheels add up to one.
  m_wheelAngle += event->angleDelta().y();
  // Integer division truncates towards zero, so the remainder keeps its sign. For example, deltas
  // of 60 and then 90 add up to 150, which gives one step and leaves 30; a delta of −150 gives −1
  // step and leaves −30.
  const int steps = m_wheelAngle / 120;
  m_wheelAngle -= steps * 120;
  if (steps != 0 && onWheel) onWheel(steps);
  event->accept();
}

void PictureWidget::mouseReleaseEvent(QMouseEvent* event)
{
  if (onMouseUp) onMouseUp(event->button(), event->position().toPoint());
}

}  // namespace korvaline
