// PNG pictures: what another reader (the tests' own decoder, with zlib's
// inflate) finds in the files the writer makes, and writes that fail.

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <stdexcept>

#include "core/Errors.h"
#include "files/AtomicFile.h"
#include "files/PngFile.h"
#include "support/PngDecoder.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

using test::DecodedPng;
using test::DecodePng;

// Pictures that bring every filter into play: flat areas, ramps across and
// down, noise, and a semi-transparent part.
std::vector<std::uint8_t> Pattern(int width, int height, unsigned seed)
{
  // A fixed seed makes each case's pattern reproducible.
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      // x*4/width runs from 0 to 3 across the picture and y*2/height from 0 to 1 down it, taken
      // mod 4. At 640×480, x = 400 in the lower half gives 2 + 1 = 3, the zone with noisy blue.
      // max(…, 1) keeps a zero size from dividing by zero.
      const int zone = (x * 4 / std::max(width, 1) + y * 2 / std::max(height, 1)) % 4;
      p[0] = zone == 0 ? 10 : zone == 1 ? static_cast<std::uint8_t>(x * 3) : static_cast<std::uint8_t>(rng());
      p[1] = zone == 2 ? static_cast<std::uint8_t>(y * 5) : static_cast<std::uint8_t>(x + y);
      p[2] = static_cast<std::uint8_t>(zone == 3 ? rng() : 200);
      // Every third row is opaque; the other rows take x*7, which wraps to cover many alpha
      // values.
      p[3] = static_cast<std::uint8_t>(y % 3 == 0 ? 255 : x * 7);
    }
  return rgba;
}

TEST(PngFile, AnotherReaderFindsTheSamePixels)
{
  struct Case {
    int width, height;
    PngChannels channels;
  };
  // The cases cover single pixels, short and tall pictures, and rows 1100 pixels wide, in both
  // channel layouts.
  const Case cases[] = {
      {1, 1, PngChannels::Rgb},      {1, 1, PngChannels::Rgba},    {3, 2, PngChannels::Rgb},
      {17, 5, PngChannels::Rgba},    {5, 17, PngChannels::Rgb},    {640, 480, PngChannels::Rgb},
      {640, 480, PngChannels::Rgba}, {1100, 3, PngChannels::Rgba},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) +
                             (c.channels == PngChannels::Rgba ? " RGBA" : " RGB");
    const std::vector<std::uint8_t> rgba =
        Pattern(c.width, c.height, static_cast<unsigned>(c.width * 31 + c.height));
    const std::string file = EncodePng(c.width, c.height, rgba, c.channels);
    DecodedPng png;
    try {
      png = DecodePng(file);
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": " << e.what();
      continue;
    }
    EXPECT_EQ(png.width, c.width) << name;
    EXPECT_EQ(png.height, c.height) << name;
    EXPECT_EQ(png.bitDepth, 8) << name;
    // In PNG, colour type 6 is 8-bit RGBA and colour type 2 is 8-bit RGB.
    EXPECT_EQ(png.colourType, c.channels == PngChannels::Rgba ? 6 : 2) << name;
    EXPECT_EQ(png.chunks.front(), "IHDR") << name;
    EXPECT_EQ(png.chunks.back(), "IEND") << name;
    std::vector<std::uint8_t> want = rgba;
    // RGB files drop alpha, which the decoder reports as 255, so the expected pixels are made
    // opaque.
    if (c.channels == PngChannels::Rgb)
      for (std::size_t k = 3; k < want.size(); k += 4) want[k] = 255;
    EXPECT_TRUE(png.rgba == want) << name;
    // Encoding the same picture twice must give identical bytes.
    EXPECT_EQ(EncodePng(c.width, c.height, rgba, c.channels), file) << name << ": not the same bytes twice";
  }
}

TEST(PngFile, LargePicturesAreSplitIntoChunksOfAMegabyte)
{
  // Noise does not compress: more than a megabyte of pixel data.
  const int w = 700, h = 500;
  std::mt19937 rng(5);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  for (auto& b : rgba) b = static_cast<std::uint8_t>(rng());
  const DecodedPng png = DecodePng(EncodePng(w, h, rgba, PngChannels::Rgba));
  EXPECT_EQ(std::count(png.chunks.begin(), png.chunks.end(), "IDAT"), 2);
  EXPECT_TRUE(png.rgba == rgba);
}

TEST(PngFile, SizesThatDoNotMatchAreRefused)
{
  // 16 bytes make four RGBA pixels; input is RGBA even for RGB output. 2×2 matches, 2×3 would need
  // 24 bytes, and zero or negative sizes are refused.
  const std::vector<std::uint8_t> four(4 * 4, 0);
  EXPECT_THROW(EncodePng(0, 4, four, PngChannels::Rgb), std::invalid_argument);
  EXPECT_THROW(EncodePng(4, -1, four, PngChannels::Rgb), std::invalid_argument);
  EXPECT_THROW(EncodePng(2, 3, four, PngChannels::Rgb), std::invalid_argument);
  EXPECT_NO_THROW(EncodePng(2, 2, four, PngChannels::Rgb));
}

// The test's own CRC agrees with the format's check value, so that a wrong
// CRC in a file is not hidden by the same mistake in the test.
TEST(PngFile, TheTestsCrcIsTheFormats)
{
  EXPECT_EQ(test::PngCrc("123456789"), 0xCBF43926u);
  EXPECT_EQ(test::PngCrc("IEND"), 0xAE426082u);
}

TEST(PngFile, AFailedWriteLeavesTheOldFile)
{
  test::TempDir dir;
  const std::string path = dir.file("picture.png");
  test::WriteText(path, "old picture");
  const std::vector<std::uint8_t> rgba(4, 200);
  // Only the Write step fails, and it fails with ENOSPC.
  SetFileFaultHookForTesting([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
  EXPECT_THROW_MSG(WritePngFile(path, 1, 1, rgba, PngChannels::Rgb), InOutError, "Disk full");
  SetFileFaultHookForTesting(nullptr);
  EXPECT_EQ(test::ReadText(path), "old picture");
  WritePngFile(path, 1, 1, rgba, PngChannels::Rgb);
  // The byte 200 is 0xC8 in each colour channel. The file is RGB, so alpha reads back as 0xFF, and
  // the pixel is packed as RRGGBBAA.
  EXPECT_EQ(DecodePng(test::ReadText(path)).pixel(0, 0), 0xC8C8C8FFu);
}

}  // namespace
}  // namespace korvaline
