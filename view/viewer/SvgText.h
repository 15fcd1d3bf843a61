#pragma once
// How the SVG pictures write numbers, colours and text, so that every part
// of a picture writes them alike.

#include <string>
#include <string_view>

#include "view/Canvas.h"

namespace korvaline::viewer {

// Two decimals and '.', independent of the C locale; what is not finite is
// written as 0, and -0.00 as 0.00.
std::string SvgNumber(double v);
// "#rrggbb".
std::string SvgColour(Rgb c);
// `text` with &, <, > and " as entities, for text and attribute values.
std::string SvgEscaped(std::string_view text);

}  // namespace korvaline::viewer
