/*
 * Clips pixels, lines and rectangles to the surface before calling putPixel, putRun or putRect.
 * Those methods therefore only ever get on-surface coordinates, and the int casts cannot truncate.
 * Lines are rasterised by RasterLine against bounds().
 */
#include "view/RasterCanvas.h"

#include <algorithm>

#include "view/LineRaster.h"

namespace korvaline {

void RasterCanvas::pixel(Coord x, Coord y, Rgb color)
{
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  putPixel(static_cast<int>(x), static_cast<int>(y), color);
}

void RasterCanvas::moveTo(Coord x, Coord y)
{
  m_penX = x;
  m_penY = y;
}

void RasterCanvas::lineTo(Coord x, Coord y)
{
  const Rgb pen = m_pen;
  RasterLine(m_penX, m_penY, x, y, bounds(),
             [this, pen](Coord px, Coord py) { putPixel(static_cast<int>(px), static_cast<int>(py), pen); });
  // The pen moves to the end point even when no pixel of the line is visible, so the next lineTo
  // continues from there.
  m_penX = x;
  m_penY = y;
}

void RasterCanvas::fillRect(const PixelRect& rect)
{
  const Coord left = std::max<Coord>(rect.left, 0);
  const Coord top = std::max<Coord>(rect.top, 0);
  const Coord right = std::min<Coord>(rect.right, width());
  const Coord bottom = std::min<Coord>(rect.bottom, height());
  if (left >= right || top >= bottom) return;
  putRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom),
          m_brush);
}

void RasterCanvas::putRect(int left, int top, int right, int bottom, Rgb color)
{
  for (int y = top; y < bottom; ++y) putRun(y, left, right, color);
}

}  // namespace korvaline
