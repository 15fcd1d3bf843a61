/*
 * Creates and fills the RGBA buffer. The constructor sizes it to width·height·4 bytes before it is
 * filled.
 */
#include "view/viewer/RgbaImage.h"

#include <algorithm>

namespace korvaline::viewer {

RgbaImage::RgbaImage(int w, int h, Rgb fillColour) : width(std::max(w, 0)), height(std::max(h, 0))
{
  // A negative size is clamped to 0 and gives an empty buffer.
  rgba.resize(static_cast<std::size_t>(width) * height * 4);
  fill(fillColour);
}

void RgbaImage::fill(Rgb c)
{
  for (std::size_t o = 0; o + 3 < rgba.size(); o += 4) {
    rgba[o] = c.r;
    rgba[o + 1] = c.g;
    rgba[o + 2] = c.b;
    rgba[o + 3] = 255;
  }
}

}  // namespace korvaline::viewer
