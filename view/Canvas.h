#pragma once
// The drawing surface of the picture: pen, brush and font colour, single
// pixels, lines from the pen position, filled rectangles and text. The scene
// and the figure are drawn through this interface only, so that the same
// drawing code paints the window (QImageCanvas) and the tests' in-memory
// picture (RecordingCanvas).
//
// Coordinates are pixel column and row, x to the right and y downwards.
// They are 64-bit so that callers may add small offsets (the second pixel
// of a dot, the offset of a number) to any 32-bit screen point without
// overflow. Every implementation clips to its own surface: nothing is ever
// written outside it, wherever the coordinates point.

#include <cstdint>
#include <string_view>

namespace korvaline {

using Coord = std::int64_t;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

namespace colors {
constexpr Rgb Black{0, 0, 0};
constexpr Rgb Red{255, 0, 0};
constexpr Rgb Lime{0, 255, 0};
constexpr Rgb Aqua{0, 255, 255};
constexpr Rgb Yellow{255, 255, 0};
constexpr Rgb White{255, 255, 255};
}  // namespace colors

// A rectangle of pixels; the right and bottom edges are excluded.
struct PixelRect {
  Coord left = 0, top = 0, right = 0, bottom = 0;
  friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual int width() const = 0;
  virtual int height() const = 0;

  virtual void setPenColor(Rgb color) = 0;
  virtual void setBrushColor(Rgb color) = 0;
  virtual void setFontColor(Rgb color) = 0;
  virtual Rgb penColor() const = 0;
  virtual Rgb brushColor() const = 0;
  virtual Rgb fontColor() const = 0;

  // Sets one pixel to `color` (pen and brush are not involved).
  virtual void pixel(Coord x, Coord y, Rgb color) = 0;

  // Moves the pen without drawing.
  virtual void moveTo(Coord x, Coord y) = 0;
  // Draws a one-pixel line in the pen colour from the pen position to (x, y)
  // and leaves the pen there. The end pixel itself is not set, so a line of
  // zero length sets nothing; the pixels are those of RasterLine
  // (view/LineRaster.h).
  virtual void lineTo(Coord x, Coord y) = 0;

  // Fills `rect` with the brush colour.
  virtual void fillRect(const PixelRect& rect) = 0;

  // Writes `text` in the font colour with its top-left corner at (x, y), on a
  // box of the brush colour as large as the text.
  virtual void textOut(Coord x, Coord y, std::string_view text) = 0;
};

}  // namespace korvaline
