/*
 * Draws the window's picture into a QImage through the RasterCanvas primitives. Pixel writes go
 * straight into scan lines when the format stores one 32-bit word per pixel, and through setPixel
 * otherwise. Text is rendered once per text, font and colour pair into a small RGB32 image kept in
 * m_texts, then copied into the picture and clipped to it. setFont empties that cache because the
 * cached images depend on the font.
 */
#include "qt/shared/QImageCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace korvaline {
namespace {

QRgb ToQRgb(Rgb c)
{
  // qRgb sets the alpha byte to 0xff, so every written pixel is opaque.
  return qRgb(c.r, c.g, c.b);
}

// Text farther off the picture than this cannot reach it; QPainter takes
// only int coordinates.
constexpr Coord TextCoordLimit = Coord{1} << 24;

}  // namespace

QImageCanvas::QImageCanvas(QImage& image) : m_image(&image) {}

bool QImageCanvas::direct() const
{
  // Checked on every call because the image may be replaced between calls.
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
    // The run is half-open: x0 up to but not including x1.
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
  // The first row is filled above; every other row copies its bytes. For left 10 and right 110
  // that is 400 bytes per row, for rows top to bottom-1.
  const uchar* first = m_image->constScanLine(top) + static_cast<std::size_t>(left) * sizeof(QRgb);
  const std::size_t bytes = static_cast<std::size_t>(right - left) * sizeof(QRgb);
  for (int y = top + 1; y < bottom; ++y) {
    std::memcpy(m_image->scanLine(y) + static_cast<std::size_t>(left) * sizeof(QRgb), first, bytes);
  }
}

void QImageCanvas::setFont(const QFont& font)
{
  m_font = font;
  m_texts.clear();
}

const QImage& QImageCanvas::renderedText(std::string_view text)
{
  const Rgb brush = brushColor(), font = fontColor();
  std::string key(text);
  // The key is the text, a zero byte, then the six colour bytes, so one text in other colours gets
  // its own image.
  key += '\0';
  for (std::uint8_t c : {brush.r, brush.g, brush.b, font.r, font.g, font.b}) key += static_cast<char>(c);
  if (const auto found = m_texts.find(key); found != m_texts.end()) return found->second;

  // The whole cache is dropped at 1024 entries, which bounds its memory.
  if (m_texts.size() >= 1024) m_texts.clear();  // the program writes only numbers 1..60
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QFontMetrics metrics(m_font, m_image);  // of the image, not of a screen
  // At least 1x1, so a text with no advance still yields a valid image.
  QImage rendered(std::max(metrics.horizontalAdvance(s), 1), std::max(metrics.height(), 1),
                  QImage::Format_RGB32);
  // The ground is the brush colour, so copying the box also paints the text's background.
  rendered.fill(ToQRgb(brush));
  {
    // The painter ends before the image is moved into the map.
    QPainter painter(&rendered);
    painter.setFont(m_font);
    painter.setPen(QColor(font.r, font.g, font.b));
    painter.drawText(0, metrics.ascent(), s);
  }
  // References to map elements survive rehashing; only a clear (setFont or the size limit)
  // invalidates the returned one.
  return m_texts.emplace(std::move(key), std::move(rendered)).first->second;
}

void QImageCanvas::textOut(Coord x, Coord y, std::string_view text)
{
  if (text.empty() || m_image->isNull()) return;
  if (x > TextCoordLimit || x < -TextCoordLimit || y > TextCoordLimit || y < -TextCoordLimit) return;
  const QImage& box = renderedText(text);
  // The box clipped to the picture, in picture coordinates.
  const Coord left = std::max<Coord>(x, 0), top = std::max<Coord>(y, 0);
  const Coord right = std::min<Coord>(x + box.width(), width());
  const Coord bottom = std::min<Coord>(y + box.height(), height());
  if (left >= right || top >= bottom) return;
  for (Coord py = top; py < bottom; ++py) {
    const QRgb* from =
        reinterpret_cast<const QRgb*>(box.constScanLine(static_cast<int>(py - y))) + (left - x);
    if (direct()) {
      QRgb* to = reinterpret_cast<QRgb*>(m_image->scanLine(static_cast<int>(py))) + left;
      std::copy(from, from + (right - left), to);
    } else {
      for (Coord px = left; px < right; ++px) {
        m_image->setPixel(static_cast<int>(px), static_cast<int>(py), from[px - left]);
      }
    }
  }
}

}  // namespace korvaline
