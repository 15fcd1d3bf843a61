#pragma once
// A PNG reader of the tests' own, sharing nothing with the program's writer
// but zlib's inflate: it checks the signature, every chunk's CRC (computed
// bit by bit here), the header and the filters, and gives the pixels as RGBA.

#include <cstdint>
#include <string>
#include <vector>

namespace korvaline::test {

struct DecodedPng {
  int width = 0, height = 0;
  int bitDepth = 0, colourType = 0, compression = -1, filter = -1, interlace = -1;
  std::vector<std::string> chunks;  // chunk types in file order
  std::vector<std::uint8_t> rgba;   // 4 bytes per pixel; alpha 255 for RGB files
  std::uint8_t r(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  std::uint32_t pixel(int x, int y) const;  // 0xRRGGBBAA
};

// Throws std::runtime_error naming the first thing that is wrong.
DecodedPng DecodePng(const std::string& bytes);

// The CRC-32 of the PNG format, bit by bit.
std::uint32_t PngCrc(const std::string& bytes);

}  // namespace korvaline::test
