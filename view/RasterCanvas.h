#pragma once
// The part of a canvas that every pixel surface shares: the pen, brush and
// font colours, the pen position, clipping, and the rasterising of pixels,
// lines and rectangles. A surface supplies only the writing of one clipped
// pixel and of one clipped horizontal run, and the drawing of text, so the
// window's picture and the tests' in-memory picture get identical pixels.

#include "view/Canvas.h"

namespace korvaline {

class RasterCanvas : public Canvas {
 public:
  void setPenColor(Rgb color) override { m_pen = color; }
  void setBrushColor(Rgb color) override { m_brush = color; }
  void setFontColor(Rgb color) override { m_font = color; }
  Rgb penColor() const override { return m_pen; }
  Rgb brushColor() const override { return m_brush; }
  Rgb fontColor() const override { return m_font; }

  void pixel(Coord x, Coord y, Rgb color) override;
  void moveTo(Coord x, Coord y) override;
  void lineTo(Coord x, Coord y) override;
  void fillRect(const PixelRect& rect) override;

  Coord penX() const { return m_penX; }
  Coord penY() const { return m_penY; }

  // The whole surface, the rectangle every drawing is clipped to.
  PixelRect bounds() const { return {0, 0, width(), height()}; }

 protected:
  // (x, y) lies on the surface.
  virtual void putPixel(int x, int y, Rgb color) = 0;
  // Sets pixels x0 .. x1-1 of row y, all on the surface, x0 < x1.
  virtual void putRun(int y, int x0, int x1, Rgb color) = 0;
  // Fills a non-empty rectangle that lies on the surface. By default row by
  // row; a surface may do it faster (the picture is cleared at every redraw).
  virtual void putRect(int left, int top, int right, int bottom, Rgb color);

 private:
  Rgb m_pen{};
  Rgb m_brush{255, 255, 255};
  Rgb m_font{};
  Coord m_penX = 0, m_penY = 0;
};

}  // namespace korvaline
