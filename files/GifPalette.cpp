/*
 * Builds a GIF palette by median cut and maps pixels onto it. GifPaletteBuilder sums pixels into
 * bins over any number of pictures; build() turns nonempty bins into entries, splits boxes of them
 * until 255 exist or none can split, and appends each box's exact mean after the background.
 * GifColourMap finds each colour's nearest entry once and remembers it.
 */
#include "files/GifPalette.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace korvaline {

namespace {

constexpr int BinBits = 6;
// Six bits per channel give 2^18 bins; a pixel 200,100,50 falls in bin 50,25,12.
constexpr std::size_t BinCount = std::size_t{1} << (3 * BinBits);
constexpr std::size_t MaxColours = 256;

std::uint32_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
  return (r << 16) | (g << 8) | b;
}

// A group of pixels of one bin: its mean colour, by which it is sorted, and
// the sums that make a box's mean exact.
struct Entry {
  std::array<int, 3> mean;
  std::uint64_t count, red, green, blue;
};

struct Box {
  std::size_t begin, end;  // entries [begin, end)
  std::uint64_t count;
  int axis;   // the channel of the widest spread
  int range;  // that spread; 0 when the box cannot be split
};

// Sums the box's pixels and picks the channel whose entry means spread widest; on a tie the lower
// channel stays.
Box MakeBox(const std::vector<Entry>& entries, std::size_t begin, std::size_t end)
{
  Box box{begin, end, 0, 0, 0};
  std::array<int, 3> low{255, 255, 255}, high{0, 0, 0};
  for (std::size_t i = begin; i < end; ++i) {
    box.count += entries[i].count;
    for (int c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], entries[i].mean[c]);
      high[c] = std::max(high[c], entries[i].mean[c]);
    }
  }
  for (int c = 0; c < 3; ++c) {
    if (high[c] - low[c] > box.range) {
      box.range = high[c] - low[c];
      box.axis = c;
    }
  }
  if (end - begin < 2) box.range = 0;
  return box;
}

}  // namespace

GifPaletteBuilder::GifPaletteBuilder(std::uint32_t background)
    : m_background(background & 0xffffff), m_bins(BinCount)
{
}

void GifPaletteBuilder::addPicture(std::span<const std::uint8_t> rgba)
{
  // Steps four bytes a pixel; trailing bytes short of a whole pixel are ignored.
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const std::uint32_t r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
    // The background has its own entry; counting it would spend entries on
    // the area it covers.
    if (Pack(r, g, b) == m_background) continue;
    constexpr int Drop = 8 - BinBits;
    Bin& bin = m_bins[((r >> Drop) << (2 * BinBits)) | ((g >> Drop) << BinBits) | (b >> Drop)];
    ++bin.count;
    bin.red += r;
    bin.green += g;
    bin.blue += b;
  }
}

std::vector<std::uint32_t> GifPaletteBuilder::build() const
{
  std::vector<Entry> entries;
  for (const Bin& bin : m_bins) {
    if (bin.count == 0) continue;
    // Rounds to nearest: a sum of 5 over 2 pixels gives 3.
    const auto mean = [&](std::uint64_t sum) { return static_cast<int>((sum + bin.count / 2) / bin.count); };
    entries.push_back(
        {{mean(bin.red), mean(bin.green), mean(bin.blue)}, bin.count, bin.red, bin.green, bin.blue});
  }
  std::vector<Box> boxes;
  // With only background pixels no box exists, and the palette is the background alone.
  if (!entries.empty()) boxes.push_back(MakeBox(entries, 0, entries.size()));
  // Median cut: split the box whose pixels are the most and the most spread
  // out, at the median pixel along its widest channel.
  while (boxes.size() < MaxColours - 1) {
    std::size_t best = boxes.size();
    double bestScore = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const double score = static_cast<double>(boxes[i].count) * boxes[i].range;
      if (score > bestScore) {
        bestScore = score;
        best = i;
      }
    }
    // No box has spread left; stopping keeps the palette no longer than the distinct entries.
    if (best == boxes.size()) break;
    const Box box = boxes[best];
    const auto first = entries.begin() + static_cast<std::ptrdiff_t>(box.begin);
    const auto last = entries.begin() + static_cast<std::ptrdiff_t>(box.end);
    std::sort(first, last,
              [&](const Entry& a, const Entry& b) { return a.mean[box.axis] < b.mean[box.axis]; });
    std::uint64_t below = 0;
    // Advances the cut while the pixels before it stay within half the box: counts 3,1,4,2 (total
    // 10) take 3 and 1, as 4*2<=10, then stop, as 8*2>10.
    std::size_t cut = box.begin;
    while (cut < box.end - 1 && (below + entries[cut].count) * 2 <= box.count) below += entries[cut++].count;
    // Both halves keep at least one entry.
    cut = std::clamp(cut, box.begin + 1, box.end - 1);
    // Both halves are contiguous runs of entries, so sorting one box never disturbs another.
    boxes[best] = MakeBox(entries, box.begin, cut);
    boxes.push_back(MakeBox(entries, cut, box.end));
  }

  // The background is entry 0 whether or not any pixel had it.
  std::vector<std::uint32_t> palette{m_background};
  // Means come from summed channels, so each is the true mean of the box's pixels, not of its bin
  // means.
  for (const Box& box : boxes) {
    std::uint64_t red = 0, green = 0, blue = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
      red += entries[i].red;
      green += entries[i].green;
      blue += entries[i].blue;
    }
    const auto mean = [&](std::uint64_t sum) {
      return static_cast<std::uint32_t>((sum + box.count / 2) / box.count);
    };
    palette.push_back(Pack(mean(red), mean(green), mean(blue)));
  }
  return palette;
}

GifColourMap::GifColourMap(std::vector<std::uint32_t> palette)
    : m_palette(std::move(palette)),
      m_index(new std::uint8_t[std::size_t{1} << 24]),
      m_known((std::size_t{1} << 24) / 64)
{
  if (m_palette.empty() || m_palette.size() > MaxColours)
    throw std::invalid_argument("a GIF palette holds 1 to 256 colours");
}

std::uint8_t GifColourMap::indexOf(std::uint32_t rgb)
{
  rgb &= 0xffffff;
  // Colour 0x000041 (65) has its known bit in word 1, bit 1; m_index is read only once that bit is
  // set.
  std::uint64_t& word = m_known[rgb >> 6];
  const std::uint64_t bit = std::uint64_t{1} << (rgb & 63);
  if (word & bit) return m_index[rgb];
  const int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xff),
            b = static_cast<int>(rgb & 0xff);
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < m_palette.size(); ++i) {
    const int dr = r - static_cast<int>(m_palette[i] >> 16);
    const int dg = g - static_cast<int>((m_palette[i] >> 8) & 0xff);
    const int db = b - static_cast<int>(m_palette[i] & 0xff);
    const int distance = dr * dr + dg * dg + db * db;
    // Strict comparison keeps the lowest of equally near indices; the largest distance, 3*255^2,
    // fits an int.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  word |= bit;
  m_index[rgb] = static_cast<std::uint8_t>(best);
  return static_cast<std::uint8_t>(best);
}

void GifColourMap::map(std::span<const std::uint8_t> rgba, int width, int height, std::uint8_t* out,
                       std::ptrdiff_t stride)
{
  for (int y = 0; y < height; ++y) {
    // Source rows are packed at width*4 bytes; only the output uses stride.
    const std::uint8_t* row = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    std::uint8_t* indices = out + y * stride;
    for (int x = 0; x < width; ++x, row += 4) indices[x] = indexOf(Pack(row[0], row[1], row[2]));
  }
}

}  // namespace korvaline
