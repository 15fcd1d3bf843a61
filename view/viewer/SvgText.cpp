/*
 * The helpers format text for the SVG writers; std::to_chars is used because it never consults the
 * C locale.
 */
#include "view/viewer/SvgText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace korvaline::viewer {

std::string SvgNumber(double v)
{
  if (!std::isfinite(v)) v = 0;
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  std::string text(buf, res.ptr);
  // to_chars writes small negatives such as -0.001 as "-0.00", so this keeps zero spelled one way.
  if (text == "-0.00") text = "0.00";
  return text;
}

std::string SvgColour(Rgb c)
{
  char buf[8];
  // "#rrggbb" plus its terminator fills exactly the 8 bytes of buf.
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

std::string SvgEscaped(std::string_view text)
{
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace korvaline::viewer
