#pragma once
// The 256 colours of a GIF movie and the mapping of true-colour pictures onto
// them. The palette is made by median cut from the pictures seen first; one
// colour (the background) is kept exactly as entry 0, so that a flat
// background never changes shade. Every colour then takes its nearest entry
// (the least squared distance in RGB, the lowest index of two as near)
// without dithering: dithering would make still parts of a picture flicker
// from frame to frame and the file larger.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace korvaline {

// Colours are 0xRRGGBB.
class GifPaletteBuilder {
 public:
  explicit GifPaletteBuilder(std::uint32_t background);
  // Counts the colours of an RGBA picture (alpha ignored).
  void addPicture(std::span<const std::uint8_t> rgba);
  // The background first, then at most 255 colours that share the counted
  // pixels out among them; never more colours than were seen.
  std::vector<std::uint32_t> build() const;

 private:
  // Pixels grouped by the upper six bits of each channel; each group keeps
  // its count and the sums of its channels, so that its mean colour is exact.
  struct Bin {
    std::uint64_t count = 0, red = 0, green = 0, blue = 0;
  };
  std::uint32_t m_background;
  std::vector<Bin> m_bins;
};

class GifColourMap {
 public:
  // `palette` holds 1..256 colours.
  explicit GifColourMap(std::vector<std::uint32_t> palette);
  std::uint8_t indexOf(std::uint32_t rgb);
  // The palette indices of a `width` × `height` RGBA picture, a row every
  // `stride` bytes of `out`.
  void map(std::span<const std::uint8_t> rgba, int width, int height, std::uint8_t* out,
           std::ptrdiff_t stride);
  const std::vector<std::uint32_t>& palette() const { return m_palette; }

 private:
  std::vector<std::uint32_t> m_palette;
  // The answer for each of the 2^24 colours once asked: the indices and a bit
  // per colour that says which are known. Only the pages of colours that
  // occur are ever touched.
  std::unique_ptr<std::uint8_t[]> m_index;
  std::vector<std::uint64_t> m_known;
};

}  // namespace korvaline
