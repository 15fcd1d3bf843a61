#pragma once
// A picture in memory as 8-bit RGBA: row by row from the top, four bytes per
// pixel in the order red, green, blue, alpha. This is the byte layout a
// window system takes without conversion (Qt's QImage::Format_RGBA8888) and
// the one the PNG writer reads.

#include <cstdint>
#include <vector>

#include "view/Canvas.h"

namespace korvaline::viewer {

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width · height · 4 bytes

  RgbaImage() = default;
  // A picture of `width` × `height` (each at least 0) filled with `fill`, opaque.
  RgbaImage(int width, int height, Rgb fill);

  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::size_t offset(int x, int y) const { return (static_cast<std::size_t>(y) * width + x) * 4; }
  Rgb rgbAt(int x, int y) const
  {
    const std::size_t o = offset(x, y);
    return {rgba[o], rgba[o + 1], rgba[o + 2]};
  }
  std::uint8_t alphaAt(int x, int y) const { return rgba[offset(x, y) + 3]; }
  // Every pixel `fill`, opaque.
  void fill(Rgb fill);
};

}  // namespace korvaline::viewer
