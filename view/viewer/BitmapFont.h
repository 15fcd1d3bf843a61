#pragma once
// The viewer's own small font for slot numbers and axis names, so that the
// picture looks the same with or without a window system: 5 × 7 pixel
// glyphs for digits, letters (lower case drawn as upper case), '-', '.' and
// the blank; any other character is drawn as '?'.

#include <array>
#include <cstdint>
#include <string_view>

namespace korvaline::viewer {

constexpr int GlyphWidth = 5;
constexpr int GlyphHeight = 7;
constexpr int GlyphAdvance = GlyphWidth + 1;  // one blank column between glyphs

// The rows of the glyph of `c`, top first; bit 4 is the leftmost column.
const std::array<std::uint8_t, GlyphHeight>& Glyph(char c);

// Whether `c` has a glyph of its own (not the '?' of unknown characters).
bool HasGlyph(char c);

// The width in pixels of `text` drawn at `scale` pixels per glyph pixel.
int TextWidth(std::string_view text, int scale);

}  // namespace korvaline::viewer
