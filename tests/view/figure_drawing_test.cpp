// Drawing of the figure wireframe: the 67 line calls, their colours, the
// numbers, and the turning of the figure's points.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "core/State.h"
#include "figures/Figures.h"
#include "support/TestSupport.h"
#include "view/LineRaster.h"
#include "view/RecordingCanvas.h"
#include "view/Rotation.h"
#include "view/SceneDrawing.h"

namespace korvaline {
namespace {

using Kind = CanvasCall::Kind;
using Edge = std::pair<int, int>;

// The lines in drawing order, row by row: the triangle, then a->k, b->k,
// k->c and the return c->k; rows 6 and 7 have k->k before k->c instead.
const char* const ExpectedLines =
    "1-2 2-3 3-1 "
    "1-4 2-4 4-3 3-4 "
    "1-5 2-5 5-3 3-5 "
    "1-6 2-6 6-6 6-5 "
    "1-7 2-7 7-7 7-6 "
    "2-8 6-8 8-7 7-8 "
    "2-9 6-9 9-8 8-9 "
    "2-10 8-10 10-9 9-10 "
    "2-11 8-11 11-10 10-11 "
    "2-12 10-12 12-11 11-12 "
    "2-13 10-13 13-12 12-13 "
    "10-14 12-14 14-13 13-14 "
    "10-15 12-15 15-14 14-15 "
    "10-16 14-16 16-15 15-16 "
    "10-17 14-17 17-16 16-17 "
    "10-18 16-18 18-17 17-18 "
    "10-19 16-19 19-18 18-19";

std::vector<Edge> ParseLines(const char* text)
{
  std::vector<Edge> edges;
  std::istringstream in(text);
  std::string item;
  while (in >> item) {
    const auto dash = item.find('-');
    edges.emplace_back(std::stoi(item.substr(0, dash)), std::stoi(item.substr(dash + 1)));
  }
  return edges;
}

class FigureTest : public ::testing::Test {
 protected:
  FigureTest()
  {
    s.usedSlotCount = MaxSlots;
    s.FigureView = true;
    s.FigureNo = 1;
    s.View.Scale = 120;
    s.View.CenterX = 200;
    s.View.CenterY = 150;
    BuildFigure(s);
  }

  // The figure point drawn at a screen position.
  int PointAt(Coord x, Coord y) const
  {
    int found = 0;
    for (int k = 1; k <= 19; ++k) {
      if (s.View.ScrX[k] == x && s.View.ScrY[k] == y) {
        EXPECT_EQ(found, 0) << "two points share a pixel";
        found = k;
      }
    }
    return found;
  }

  std::vector<CanvasCall> Lines() const
  {
    std::vector<CanvasCall> lines;
    for (const CanvasCall& c : canvas.calls()) {
      if (c.kind == Kind::LineTo) lines.push_back(c);
    }
    return lines;
  }

  State s;
  RecordingCanvas canvas{400, 300};
  PictureArea area{0, 0, 400, 300};
};

TEST_F(FigureTest, SixtySevenLinesInTheirOrderAndColours)
{
  // Points with distinct pixels, so that each line's ends name its points
  // (in the spiral, 4 and 5 differ only in depth).
  for (int k = 1; k <= 19; ++k) {
    s.DisplayX[k] = k - 10;
    s.DisplayZ[k] = k % 5 - 2;
  }
  s.View.Scale = 20;
  DrawFigure(s, canvas, area);
  const std::vector<Edge> expected = ParseLines(ExpectedLines);
  ASSERT_EQ(expected.size(), 67u);
  const std::vector<CanvasCall> lines = Lines();
  ASSERT_EQ(lines.size(), 67u);
  const std::set<Edge> white{{1, 2}, {2, 10}, {10, 16}};
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const Edge drawn{PointAt(lines[n].fromX, lines[n].fromY), PointAt(lines[n].x, lines[n].y)};
    EXPECT_EQ(drawn, expected[n]) << "line " << n;
    EXPECT_EQ(lines[n].color, white.count(expected[n]) ? colors::White : colors::Red) << "line " << n;
  }
  // The pen colour is set only when it changes: black to clear, then
  // white, red, white, red, white, red.
  std::vector<Rgb> pens;
  for (const CanvasCall& c : canvas.calls()) {
    if (c.kind == Kind::PenColor) pens.push_back(c.color);
  }
  EXPECT_EQ(pens, (std::vector<Rgb>{colors::Black, colors::White, colors::Red, colors::White, colors::Red,
                                    colors::White, colors::Red}));
  // The pen moves only where the previous line did not end at the next start.
  std::size_t moves = 0;
  for (std::size_t n = 0; n < expected.size(); ++n) {
    if (n == 0 || expected[n - 1].second != expected[n].first) ++moves;
  }
  EXPECT_EQ(canvas.count(Kind::MoveTo), moves);
}

TEST_F(FigureTest, OnlyTheThreeWhiteEdgesLeaveWhitePixels)
{
  DrawFigure(s, canvas, area);
  std::set<std::pair<Coord, Coord>> whiteEdgePixels;
  for (const Edge& e : std::vector<Edge>{{1, 2}, {2, 10}, {10, 16}}) {
    RasterLine(s.View.ScrX[e.first], s.View.ScrY[e.first], s.View.ScrX[e.second], s.View.ScrY[e.second],
               canvas.bounds(), [&](Coord x, Coord y) {
                 whiteEdgePixels.insert({x, y});
               });
  }
  std::size_t white = 0;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (canvas.pixelAt(x, y) != colors::White) continue;
      ++white;
      EXPECT_EQ(whiteEdgePixels.count({x, y}), 1u) << x << "," << y;
    }
  }
  EXPECT_GT(white, 60u);  // most of three edges of about 60 pixels each
  EXPECT_GT(canvas.countPixels(colors::Red), 300u);
  // Every point of the figure is the start of some line, so its pixel is set.
  for (int k = 1; k <= 19; ++k) EXPECT_NE(canvas.pixelAt(s.View.ScrX[k], s.View.ScrY[k]), colors::Black) << k;
}

TEST_F(FigureTest, ZeroLengthLinesSetNothing)
{
  // With Scale 0 every point lands on the centre: all 67 lines have zero
  // length and, leaving out their end pixel, set nothing at all.
  s.View.Scale = 0;
  DrawFigure(s, canvas, area);
  EXPECT_EQ(Lines().size(), 67u);
  EXPECT_EQ(canvas.countPixels(colors::Black), 400u * 300u);
}

TEST_F(FigureTest, NumbersSitOnThePointsInLimeAfterAllLines)
{
  s.View.ShowNumbers = true;
  DrawFigure(s, canvas, area);
  const auto& calls = canvas.calls();
  std::vector<CanvasCall> texts;
  std::size_t lastLine = 0;
  for (std::size_t n = 0; n < calls.size(); ++n) {
    if (calls[n].kind == Kind::LineTo) lastLine = n;
    if (calls[n].kind == Kind::TextOut) {
      EXPECT_GT(n, lastLine);
      texts.push_back(calls[n]);
    }
  }
  ASSERT_EQ(texts.size(), 19u);
  for (int k = 1; k <= 19; ++k) {
    const CanvasCall& t = texts[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(t.text, std::to_string(k));
    EXPECT_EQ(t.x, s.View.ScrX[k]);
    EXPECT_EQ(t.y, s.View.ScrY[k]);
    EXPECT_EQ(t.color, colors::Lime);
    EXPECT_EQ(t.background, colors::Black);
  }
}

TEST_F(FigureTest, ZeroIncrementsRedrawTheSamePictureForever)
{
  const State before = s;
  DrawFigure(s, canvas, area);
  const std::vector<Rgb> first = canvas.pixels();
  for (int n = 0; n < 100; ++n) DrawFigure(s, canvas, area);
  EXPECT_EQ(canvas.pixels(), first);
  for (int k = 1; k <= 19; ++k) {
    EXPECT_SAME_BITS(s.DisplayX[k], before.DisplayX[k]);
    EXPECT_SAME_BITS(s.DisplayY[k], before.DisplayY[k]);
    EXPECT_SAME_BITS(s.DisplayZ[k], before.DisplayZ[k]);
  }
}

TEST_F(FigureTest, IncrementsTurnOnlyTheNineteenPointsOfFigureOne)
{
  for (int i = 20; i <= MaxSlots; ++i) {
    s.DisplayX[i] = i, s.DisplayY[i] = 1, s.DisplayZ[i] = -1;
  }
  s.View.ScrX[20] = 77;
  s.View.DPhi = 0.3L;
  State before = s;
  DrawFigure(s, canvas, area);
  EXPECT_NE(s.DisplayX[19], before.DisplayX[19]);
  for (int i = 20; i <= MaxSlots; ++i) EXPECT_SAME_BITS(s.DisplayX[i], before.DisplayX[i]);
  EXPECT_EQ(s.View.ScrX[20], 77);

  // Any other figure number: a black picture, nothing turned.
  s.FigureNo = 2;
  before = s;
  canvas.clearCalls();
  DrawFigure(s, canvas, area);
  EXPECT_EQ(canvas.countPixels(colors::Black), 400u * 300u);
  EXPECT_EQ(canvas.count(Kind::LineTo), 0u);
  EXPECT_EQ(s.DisplayX, before.DisplayX);
}

TEST_F(FigureTest, EdgesOfAPointWithoutAPixelAreLeftOut)
{
  s.DisplayX[10] = std::numeric_limits<Extended>::quiet_NaN();
  s.DisplayZ[16] = 2147483000.0L / 60;  // a pixel, far below the picture
  s.View.ShowNumbers = true;
  DrawFigure(s, canvas, area);
  int withTen = 0;
  for (const Edge& e : ParseLines(ExpectedLines)) withTen += (e.first == 10 || e.second == 10);
  EXPECT_EQ(Lines().size(), 67u - static_cast<std::size_t>(withTen));
  for (const CanvasCall& c : canvas.calls()) {
    if (c.kind == Kind::TextOut) {
      EXPECT_NE(c.text, "10");
    }
  }
  EXPECT_GT(canvas.countPixels(colors::Red), 100u);
  // After a left-out edge the pen moves to the next edge's start again.
  for (const CanvasCall& c : Lines()) EXPECT_FALSE(c.fromX == NoScreenPoint || c.x == NoScreenPoint);
}

}  // namespace
}  // namespace korvaline
