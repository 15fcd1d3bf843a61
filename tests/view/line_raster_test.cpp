// The pixels of lines (shared by every canvas) and the clipping of the
// recording canvas.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "view/LineRaster.h"
#include "view/RecordingCanvas.h"

namespace korvaline {
namespace {

using Pixel = std::pair<Coord, Coord>;
using Pixels = std::vector<Pixel>;

constexpr PixelRect Everywhere{-1000, -1000, 1000, 1000};

Pixels Line(Coord x0, Coord y0, Coord x1, Coord y1, const PixelRect& clip = Everywhere)
{
  Pixels out;
  RasterLine(x0, y0, x1, y1, clip, [&](Coord x, Coord y) { out.emplace_back(x, y); });
  return out;
}

struct LineCase {
  const char* name;
  Coord x0, y0, x1, y1;
  Pixels expected;
};

TEST(LineRaster, PixelsOfSmallLinesLeaveOutTheEnd)
{
  const LineCase cases[] = {
      {"zero length", 3, 3, 3, 3, {}},
      {"one step", 0, 0, 1, 0, {{0, 0}}},
      {"horizontal left", 3, 5, 0, 5, {{3, 5}, {2, 5}, {1, 5}}},
      {"vertical down", 2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}}},
      {"diagonal", 0, 0, 3, -3, {{0, 0}, {1, -1}, {2, -2}}},
      // Exact halves go to the smaller minor coordinate, both ways round.
      {"flat tie", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
      {"flat tie reversed", 4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}}},
      {"flat tie rising", 0, 1, 4, 0, {{0, 1}, {1, 1}, {2, 0}, {3, 0}}},
      {"flat tie rising reversed", 4, 0, 0, 1, {{4, 0}, {3, 0}, {2, 0}, {1, 1}}},
      {"steep tie", 0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
      {"steep tie reversed", 1, 4, 0, 0, {{1, 4}, {1, 3}, {0, 2}, {0, 1}}},
      {"steep tie leftwards", 1, 0, 0, 4, {{1, 0}, {1, 1}, {0, 2}, {0, 3}}},
      {"no tie", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(Line(c.x0, c.y0, c.x1, c.y1), c.expected) << c.name;
  }
}

// Random lines in a small box, and their reverses.
std::vector<std::array<Coord, 4>> RandomLines(int count, Coord range, unsigned seed)
{
  std::mt19937 rng(seed);
  std::uniform_int_distribution<Coord> d(-range, range);
  std::vector<std::array<Coord, 4>> lines;
  for (int i = 0; i < count; ++i) lines.push_back({d(rng), d(rng), d(rng), d(rng)});
  return lines;
}

TEST(LineRaster, EachPixelIsTheNearestAndTheReverseLineCoversTheSamePixels)
{
  for (const auto& [x0, y0, x1, y1] : RandomLines(2000, 40, 7)) {
    const Pixels forward = Line(x0, y0, x1, y1);
    const Coord n = std::max(std::llabs(x1 - x0), std::llabs(y1 - y0));
    ASSERT_EQ(static_cast<Coord>(forward.size()), n);
    const bool xMajor = std::llabs(x1 - x0) > std::llabs(y1 - y0);
    for (Coord t = 0; t < n; ++t) {
      const auto [x, y] = forward[static_cast<std::size_t>(t)];
      // Distance from the exact line along the minor axis, times n: at most n/2.
      const Coord err2 =
          xMajor ? 2 * (y * n - (y0 * n + (y1 - y0) * t)) : 2 * (x * n - (x0 * n + (x1 - x0) * t));
      ASSERT_LE(std::llabs(err2), n) << x0 << "," << y0 << " -> " << x1 << "," << y1 << " step " << t;
    }
    std::set<Pixel> a(forward.begin(), forward.end());
    const Pixels backward = Line(x1, y1, x0, y0);
    std::set<Pixel> b(backward.begin(), backward.end());
    if (n > 0) {
      a.insert({x1, y1});
      b.insert({x0, y0});
    }
    ASSERT_EQ(a, b) << x0 << "," << y0 << " -> " << x1 << "," << y1;
  }
}

TEST(LineRaster, ClippingKeepsExactlyTheVisiblePixels)
{
  const PixelRect clip{-7, -3, 11, 9};
  for (const auto& [x0, y0, x1, y1] : RandomLines(2000, 30, 11)) {
    Pixels expected;
    for (const Pixel& p : Line(x0, y0, x1, y1)) {
      if (p.first >= clip.left && p.first < clip.right && p.second >= clip.top && p.second < clip.bottom) {
        expected.push_back(p);
      }
    }
    ASSERT_EQ(Line(x0, y0, x1, y1, clip), expected) << x0 << "," << y0 << " -> " << x1 << "," << y1;
  }
}

TEST(LineRaster, FarEndPointsCostOnlyTheVisiblePart)
{
  // Walking these lines pixel by pixel would take billions of steps, far
  // beyond the test's time limit; their cost is measured in korvaline-bench
  // (BM_FarLine).
  const PixelRect clip{0, 0, 100, 100};
  const Pixels diagonal = Line(-2147483647, -2147483647, 2147483647, 2147483647, clip);
  const Pixels flat = Line(-2147483647, 50, 2147483647, 51, clip);
  ASSERT_EQ(diagonal.size(), 100u);
  for (Coord i = 0; i < 100; ++i) EXPECT_EQ(diagonal[static_cast<std::size_t>(i)], Pixel(i, i));
  // The line passes half-way between rows 50 and 51 exactly at x = 0, where
  // the half goes to the smaller row; right of it the line is nearer row 51.
  ASSERT_EQ(flat.size(), 100u);
  for (const Pixel& p : flat) EXPECT_EQ(p.second, p.first == 0 ? 50 : 51) << p.first;
  // Beyond the documented limit nothing is drawn at all.
  EXPECT_TRUE(Line(0, 0, LineCoordLimit + 1, 5, clip).empty());
}

TEST(RecordingCanvas, ClipsEveryPrimitiveToThePicture)
{
  RecordingCanvas canvas(10, 6);
  canvas.setBrushColor(colors::Aqua);
  canvas.fillRect({-5, 4, 100, 100});  // rows 4 and 5, all columns
  canvas.pixel(-1, 0, colors::Red);
  canvas.pixel(10, 0, colors::Red);
  canvas.pixel(0, 6, colors::Red);
  canvas.pixel(9, 0, colors::Yellow);
  canvas.setPenColor(colors::White);
  canvas.moveTo(-100, 2);
  canvas.lineTo(100, 2);  // row 2, all columns
  EXPECT_EQ(canvas.countPixels(colors::Aqua), 20u);
  EXPECT_EQ(canvas.countPixels(colors::Red), 0u);
  EXPECT_EQ(canvas.pixelAt(9, 0), colors::Yellow);
  EXPECT_EQ(canvas.countPixels(colors::White), 10u);
  EXPECT_EQ(canvas.penX(), 100);
  EXPECT_EQ(canvas.penY(), 2);
  EXPECT_THROW(canvas.pixelAt(10, 0), std::out_of_range);

  ASSERT_EQ(canvas.count(CanvasCall::Kind::LineTo), 1u);
  const CanvasCall& line = canvas.calls().back();
  EXPECT_EQ(line.kind, CanvasCall::Kind::LineTo);
  EXPECT_EQ(line.fromX, -100);
  EXPECT_EQ(line.x, 100);
  EXPECT_EQ(line.color, colors::White);
}

}  // namespace
}  // namespace korvaline
