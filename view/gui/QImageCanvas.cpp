#include "view/gui/QImageCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstring>

namespace korvaline {
namespace {

QRgb ToQRgb(Rgb c) { return qRgb(c.r, c.g, c.b); }

// Text farther off the picture than this cannot reach it; QPainter takes
// only int coordinates.
constexpr Coord TextCoordLimit = Coord{1} << 24;

}  // namespace

QImageCanvas::QImageCanvas(QImage& image) : m_image(&image) {}

bool QImageCanvas::direct() const
{
  switch (m_image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return true;  // one opaque 0xffRRGGBB word per pixel
    default:
      return false;
  }
}

void QImageCanvas::putPixel(int x, int y, Rgb color)
{
  if (direct()) {
    reinterpret_cast<QRgb*>(m_image->scanLine(y))[x] = ToQRgb(color);
  } else {
    m_image->setPixel(x, y, ToQRgb(color));
  }
}

void QImageCanvas::putRun(int y, int x0, int x1, Rgb color)
{
  const QRgb value = ToQRgb(color);
  if (direct()) {
    QRgb* row = reinterpret_cast<QRgb*>(m_image->scanLine(y));
    std::fill(row + x0, row + x1, value);
  } else {
    for (int x = x0; x < x1; ++x) m_image->setPixel(x, y, value);
  }
}

void QImageCanvas::putRect(int left, int top, int right, int bottom, Rgb color)
{
  if (!direct()) {
    RasterCanvas::putRect(left, top, right, bottom, color);
    return;
  }
  // One row, then copies of it: memcpy is much quicker than a fill loop, and
  // the whole picture is cleared at every redraw.
  putRun(top, left, right, color);
  const uchar* first = m_image->constScanLine(top) + static_cast<std::size_t>(left) * sizeof(QRgb);
  const std::size_t bytes = static_cast<std::size_t>(right - left) * sizeof(QRgb);
  for (int y = top + 1; y < bottom; ++y) {
    std::memcpy(m_image->scanLine(y) + static_cast<std::size_t>(left) * sizeof(QRgb), first, bytes);
  }
}

void QImageCanvas::textOut(Coord x, Coord y, std::string_view text)
{
  if (text.empty() || m_image->isNull()) return;
  if (x > TextCoordLimit || x < -TextCoordLimit || y > TextCoordLimit || y < -TextCoordLimit) return;
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QPainter painter(m_image);
  painter.setClipRect(m_image->rect());
  painter.setFont(m_font);
  const QFontMetrics metrics = painter.fontMetrics();  // of the image, not of a screen
  const QRect box(static_cast<int>(x), static_cast<int>(y), metrics.horizontalAdvance(s), metrics.height());
  const Rgb brush = brushColor(), font = fontColor();
  painter.fillRect(box, QColor(brush.r, brush.g, brush.b));
  painter.setPen(QColor(font.r, font.g, font.b));
  painter.drawText(box.left(), box.top() + metrics.ascent(), s);
}

}  // namespace korvaline
