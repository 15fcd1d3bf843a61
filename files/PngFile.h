#pragma once
// PNG pictures without a window system, for the command line's renders: 8 bits
// per channel, RGB or RGBA, no interlacing, the rows filtered with the
// heuristic the format's authors recommend (per row the filter whose output
// has the smallest sum of magnitudes) and compressed with zlib.

#include <cstdint>
#include <span>
#include <string>

namespace korvaline {

enum class PngChannels { Rgb, Rgba };

// The PNG file of a `width` × `height` picture given as RGBA bytes, row by
// row from the top (see view/viewer/RgbaImage.h); with PngChannels::Rgb the
// alpha bytes are dropped. The same picture always gives the same bytes.
// Throws std::invalid_argument when the size is not 1..2^31−1 each way or the
// bytes do not match it.
std::string EncodePng(int width, int height, std::span<const std::uint8_t> rgba, PngChannels channels);

// Writes EncodePng(...) to `path` through WriteFileAtomically: a failed write
// leaves an existing file as it was. Throws InOutError.
void WritePngFile(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba,
                  PngChannels channels);

}  // namespace korvaline
