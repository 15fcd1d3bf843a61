/*
 * Encodes an RGBA buffer as a PNG with 8 bits per channel, either keeping alpha or dropping it for
 * RGB. Each row is copied into a packed row, and FilterRow chooses, per row, the PNG filter whose
 * output bytes have the smallest sum of absolute signed values. The filtered rows are compressed
 * as one zlib stream, split into IDAT chunks of 1 MiB, and framed between the signature, IHDR and
 * IEND. WritePngFile builds the whole file in memory and hands it to WriteFileAtomically.
 */
#include "files/PngFile.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "files/AtomicFile.h"

namespace korvaline {
namespace {

void PutU32(std::string& out, std::uint32_t v)
{
  // Writes big-endian, as PNG requires: 0x01020304 becomes the bytes 01 02 03 04.
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

void AppendChunk(std::string& out, const char type[4], const std::string& data)
{
  // The length counts only the data, not the type or the CRC.
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.append(type, 4);
  out += data;
  // The CRC covers the type and the data.
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data() + typeAt), static_cast<uInt>(4 + data.size()));
  PutU32(out, static_cast<std::uint32_t>(crc));
}

int Paeth(int a, int b, int c)
{
  // The prediction is whichever neighbour lies nearest to a + b − c, preferring a, then b, then c
  // on ties. For example, a=10, b=20, c=15 gives p=15, with distances 5, 5 and 0, so c wins.
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Appends the filter byte and the filtered row; `previous` is the row above
// (zeros for the first), both `stride` bytes of `bpp` bytes per pixel.
void FilterRow(const std::uint8_t* row, const std::uint8_t* previous, std::size_t stride, std::size_t bpp,
               std::string& out, std::array<std::vector<std::uint8_t>, 5>& trial)
{
  std::size_t bestFilter = 0;
  std::uint64_t bestCost = ~std::uint64_t{0};
  // The five candidates are the standard PNG filters: 0 none, 1 left, 2 above, 3 average of left
  // and above, 4 Paeth. `trial` is reused across rows so that they do not reallocate.
  for (std::size_t f = 0; f < 5; ++f) {
    std::vector<std::uint8_t>& t = trial[f];
    t.resize(stride);
    std::uint64_t cost = 0;
    for (std::size_t i = 0; i < stride; ++i) {
      // `a` is the same channel one pixel to the left, `c` is the pixel above that; both are 0 in
      // the first pixel.
      const int a = i >= bpp ? row[i - bpp] : 0;
      const int b = previous[i];
      const int c = i >= bpp ? previous[i - bpp] : 0;
      int predicted = 0;
      switch (f) {
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4:
          predicted = Paeth(a, b, c);
          break;
        default:
          break;
      }
      // The subtraction wraps modulo 256, as the PNG format expects.
      t[i] = static_cast<std::uint8_t>(row[i] - predicted);
      // Bytes read as signed: small differences either way cost little.
      cost += static_cast<std::uint64_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(t[i]))));
    }
    // The strict `<` keeps the lower filter number on a tie, so a row of zeros uses filter 0.
    if (cost < bestCost) {
      bestCost = cost;
      bestFilter = f;
    }
  }
  out += static_cast<char>(bestFilter);
  out.append(reinterpret_cast<const char*>(trial[bestFilter].data()), stride);
}

}  // namespace

std::string EncodePng(int width, int height, std::span<const std::uint8_t> rgba, PngChannels channels)
{
  // These std::invalid_argument checks come before any work, so bad input produces no partial
  // output.
  if (width < 1 || height < 1) throw std::invalid_argument("a PNG picture needs at least one pixel");
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (rgba.size() != pixels * 4)
    throw std::invalid_argument("the pixel bytes do not match the picture's size");

  const std::size_t bpp = channels == PngChannels::Rgba ? 4 : 3;
  const std::size_t stride = static_cast<std::size_t>(width) * bpp;
  std::string filtered;
  filtered.reserve((stride + 1) * static_cast<std::size_t>(height));
  std::vector<std::uint8_t> row(stride), previous(stride, 0);
  std::array<std::vector<std::uint8_t>, 5> trial;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* source = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x)
      for (std::size_t c = 0; c < bpp; ++c) row[x * bpp + c] = source[x * 4 + c];
    FilterRow(row.data(), previous.data(), stride, bpp, filtered, trial);
    // After the swap, this row becomes the next row's `previous`; the buffer that was swapped out
    // is fully overwritten next time.
    row.swap(previous);
  }

  // compressBound gives room for the worst case, and compress2 shrinks packedSize to the real
  // length. It writes the zlib format that IDAT data uses.
  uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(filtered.data()), static_cast<uLong>(filtered.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("the picture could not be compressed");
  packed.resize(packedSize);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutU32(header, static_cast<std::uint32_t>(width));
  PutU32(header, static_cast<std::uint32_t>(height));
  header += static_cast<char>(8);                                      // bits per channel
  // PNG colour type 6 is RGBA and 2 is RGB.
  header += static_cast<char>(channels == PngChannels::Rgba ? 6 : 2);  // colour type
  header.append(3, '\0');  // deflate, adaptive filtering, no interlacing
  AppendChunk(png, "IHDR", header);
  // A chunk may hold at most 2^31 − 1 bytes; pieces of a megabyte keep far below.
  constexpr std::size_t IdatPiece = std::size_t{1} << 20;
  // A stream of 2.5 MiB, for example, becomes three IDAT chunks of 1 MiB, 1 MiB and 0.5 MiB.
  // Decoders join them back into one stream.
  for (std::size_t at = 0; at < packed.size(); at += IdatPiece)
    AppendChunk(png, "IDAT", packed.substr(at, IdatPiece));
  AppendChunk(png, "IEND", {});
  return png;
}

void WritePngFile(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba,
                  PngChannels channels)
{
  // The whole PNG is encoded before the file is opened, so an encoding error leaves any existing
  // file untouched.
  WriteFileAtomically(path, EncodePng(width, height, rgba, channels));
}

}  // namespace korvaline
