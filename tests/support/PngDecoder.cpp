#include "support/PngDecoder.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

namespace korvaline::test {
namespace {

std::uint32_t U32(const std::string& b, std::size_t at)
{
  if (at + 4 > b.size()) throw std::runtime_error("the file ends inside a number");
  return (std::uint32_t{static_cast<std::uint8_t>(b[at])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(b[at + 1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(b[at + 2])} << 8) |
         std::uint32_t{static_cast<std::uint8_t>(b[at + 3])};
}

int Paeth(int a, int b, int c)
{
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

std::uint32_t DecodedPng::pixel(int x, int y) const
{
  const std::size_t o = (static_cast<std::size_t>(y) * width + x) * 4;
  return (std::uint32_t{rgba[o]} << 24) | (std::uint32_t{rgba[o + 1]} << 16) |
         (std::uint32_t{rgba[o + 2]} << 8) | rgba[o + 3];
}

std::uint32_t PngCrc(const std::string& bytes)
{
  std::uint32_t crc = 0xffffffffu;
  for (const char ch : bytes) {
    crc ^= static_cast<std::uint8_t>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

DecodedPng DecodePng(const std::string& b)
{
  if (b.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) throw std::runtime_error("no PNG signature");
  DecodedPng png;
  std::string packed;
  bool ended = false;
  for (std::size_t at = 8; at < b.size();) {
    if (ended) throw std::runtime_error("bytes after IEND");
    const std::uint32_t length = U32(b, at);
    if (at + 12 + length > b.size()) throw std::runtime_error("a chunk runs past the end");
    const std::string type = b.substr(at + 4, 4);
    const std::string data = b.substr(at + 8, length);
    if (PngCrc(type + data) != U32(b, at + 8 + length)) throw std::runtime_error("bad CRC in " + type);
    png.chunks.push_back(type);
    if (type == "IHDR") {
      if (length != 13) throw std::runtime_error("IHDR is not 13 bytes");
      png.width = static_cast<int>(U32(data, 0));
      png.height = static_cast<int>(U32(data, 4));
      png.bitDepth = static_cast<std::uint8_t>(data[8]);
      png.colourType = static_cast<std::uint8_t>(data[9]);
      png.compression = static_cast<std::uint8_t>(data[10]);
      png.filter = static_cast<std::uint8_t>(data[11]);
      png.interlace = static_cast<std::uint8_t>(data[12]);
    } else if (type == "IDAT") {
      packed += data;
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  if (!ended) throw std::runtime_error("no IEND");
  if (png.chunks.empty() || png.chunks.front() != "IHDR") throw std::runtime_error("IHDR is not first");
  if (png.bitDepth != 8 || (png.colourType != 2 && png.colourType != 6) || png.compression != 0 ||
      png.filter != 0 || png.interlace != 0)
    throw std::runtime_error("not an 8-bit RGB or RGBA picture without interlacing");

  const std::size_t bpp = png.colourType == 6 ? 4 : 3;
  const std::size_t stride = static_cast<std::size_t>(png.width) * bpp;
  std::string raw((stride + 1) * static_cast<std::size_t>(png.height), '\0');
  uLongf rawSize = raw.size();
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                 reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK ||
      rawSize != raw.size())
    throw std::runtime_error("the pixel data do not inflate to the picture's size");

  std::vector<std::uint8_t> previous(stride, 0), row(stride);
  png.rgba.resize(static_cast<std::size_t>(png.width) * png.height * 4);
  for (int y = 0; y < png.height; ++y) {
    const std::size_t base = static_cast<std::size_t>(y) * (stride + 1);
    const int filter = static_cast<std::uint8_t>(raw[base]);
    for (std::size_t i = 0; i < stride; ++i) {
      const int x = static_cast<std::uint8_t>(raw[base + 1 + i]);
      const int a = i >= bpp ? row[i - bpp] : 0, up = previous[i], c = i >= bpp ? previous[i - bpp] : 0;
      int predicted = 0;
      switch (filter) {
        case 0:
          break;
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = up;
          break;
        case 3:
          predicted = (a + up) / 2;
          break;
        case 4:
          predicted = Paeth(a, up, c);
          break;
        default:
          throw std::runtime_error("unknown filter " + std::to_string(filter));
      }
      row[i] = static_cast<std::uint8_t>(x + predicted);
    }
    for (int x = 0; x < png.width; ++x)
      for (int c = 0; c < 4; ++c)
        png.rgba[(static_cast<std::size_t>(y) * png.width + x) * 4 + c] =
            c < static_cast<int>(bpp) ? row[static_cast<std::size_t>(x) * bpp + c] : 255;
    previous.swap(row);
  }
  return png;
}

}  // namespace korvaline::test
