// Drawing of the gravon configuration: dots, colours, diagonal marks, numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "core/State.h"
#include "view/RecordingCanvas.h"
#include "view/Rotation.h"
#include "view/SceneDrawing.h"

namespace korvaline {
namespace {

using Kind = CanvasCall::Kind;
using Pixel = std::pair<int, int>;

constexpr SceneSwitches Gravoscope{.taoscope = false, .gravoscope = true, .diagonal = false};
constexpr SceneSwitches Taoscope{.taoscope = true, .gravoscope = false, .diagonal = false};

// Unturned view with Scale 2 and the centre at the origin: the slot at
// (x, y, z) is drawn at the screen point (x, z).
class SceneTest : public ::testing::Test {
 protected:
  SceneTest()
  {
    s.usedSlotCount = MaxSlots;
    s.View.Scale = 2;
    // Something other than black everywhere, so that clearing shows.
    canvas.setBrushColor(colors::White);
    canvas.fillRect(canvas.bounds());
    canvas.clearCalls();
  }

  void Place(int slot, Extended x, Extended z)
  {
    s.Present[slot] = 1;
    s.DisplayX[slot] = x;
    s.DisplayY[slot] = 0;
    s.DisplayZ[slot] = z;
  }

  std::set<Pixel> PixelsOf(Rgb color) const
  {
    std::set<Pixel> out;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x)
        if (canvas.pixelAt(x, y) == color) out.insert({x, y});
    return out;
  }

  static std::set<Pixel> Dot(int x, int y) { return {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}}; }

  State s;
  RecordingCanvas canvas{200, 150};
  PictureArea area{0, 0, 200, 150};
};

TEST_F(SceneTest, NoOccupiedSlotLeavesAPlainBlackPicture)
{
  DrawScene(s, canvas, {.taoscope = true, .gravoscope = true, .diagonal = true}, area);
  EXPECT_EQ(canvas.countPixels(colors::Black), 200u * 150u);
  ASSERT_EQ(canvas.calls().size(), 3u);
  EXPECT_EQ(canvas.calls()[0].kind, Kind::PenColor);
  EXPECT_EQ(canvas.calls()[1].kind, Kind::BrushColor);
  EXPECT_EQ(canvas.calls()[2].kind, Kind::FillRect);
  EXPECT_EQ(canvas.calls()[2].rect, area);
  EXPECT_EQ(canvas.penColor(), colors::Black);
  EXPECT_EQ(canvas.brushColor(), colors::Black);
}

TEST_F(SceneTest, DotsAreFourPixelsInTheColoursOfTheScheme)
{
  Place(1, 10, 20);
  Place(2, 30, 40);
  struct Case {
    const char* name;
    SceneSwitches switches;
    Rgb slot1, slot2;
  };
  const Case cases[] = {
      {"Taoscope", Taoscope, colors::Red, colors::Lime},
      {"Taoscope, Diagonal has no effect",
       {.taoscope = true, .gravoscope = false, .diagonal = true},
       colors::Red,
       colors::Lime},
      {"Gravoscope", Gravoscope, colors::Aqua, colors::Aqua},
  };
  for (const Case& c : cases) {
    canvas.clearCalls();
    DrawScene(s, canvas, c.switches, area);
    if (c.slot1 == c.slot2) {
      std::set<Pixel> both = Dot(10, 20);
      both.merge(Dot(30, 40));
      EXPECT_EQ(PixelsOf(c.slot1), both) << c.name;
    } else {
      EXPECT_EQ(PixelsOf(c.slot1), Dot(10, 20)) << c.name;
      EXPECT_EQ(PixelsOf(c.slot2), Dot(30, 40)) << c.name;
    }
    EXPECT_EQ(canvas.countPixels(colors::Black), 200u * 150u - 8) << c.name;
    EXPECT_EQ(canvas.count(Kind::Pixel), 8u) << c.name;
  }
  // The dot's pixels in their order: top-left, right, below, below right.
  const auto& calls = canvas.calls();
  const auto first =
      std::find_if(calls.begin(), calls.end(), [](const CanvasCall& c) { return c.kind == Kind::Pixel; });
  ASSERT_GE(calls.end() - first, 4);
  const Pixel order[] = {{10, 20}, {11, 20}, {10, 21}, {11, 21}};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Pixel(first[k].x, first[k].y), order[k]);
}

TEST_F(SceneTest, DiagonalMarksOfASquare)
{
  Place(53, 100, 100);
  Place(54, 108, 100);
  Place(55, 108, 108);
  Place(56, 100, 108);
  DrawScene(s, canvas, {.taoscope = false, .gravoscope = true, .diagonal = true}, area);
  EXPECT_EQ(PixelsOf(colors::Yellow),
            (std::set<Pixel>{{104, 100}, {102, 100}, {106, 100}, {106, 104}, {102, 104}}));
  EXPECT_EQ(PixelsOf(colors::Aqua).size(), 16u);

  // Without Diagonal, or with slot 53 empty, there are no marks.
  DrawScene(s, canvas, Gravoscope, area);
  EXPECT_TRUE(PixelsOf(colors::Yellow).empty());
  s.Present[53] = 0;
  DrawScene(s, canvas, {.taoscope = false, .gravoscope = true, .diagonal = true}, area);
  EXPECT_TRUE(PixelsOf(colors::Yellow).empty());
}

TEST_F(SceneTest, DiagonalMarksUseTheOldEntryOfAnEmptyPartner)
{
  // Slot 58's row: partner 59, towards 60 and 57. 59 is empty; its screen
  // entry still holds an earlier point.
  Place(58, 10, 10);
  Place(60, 30, 10);
  Place(57, 10, 30);
  s.View.ScrX[59] = 21;
  s.View.ScrY[59] = 10;
  DrawScene(s, canvas, {.taoscope = false, .gravoscope = true, .diagonal = true}, area);
  // m = (15.5, 10): round(m) = (16, 10); (m+S58)/2 = (12.75, 10) -> 13;
  // (m+S59)/2 = (18.25, 10) -> 18; (m+S60)/2 = (22.75, 10) -> 23;
  // (m+S57)/2 = (12.75, 20) -> (13, 20).
  EXPECT_EQ(PixelsOf(colors::Yellow), (std::set<Pixel>{{16, 10}, {13, 10}, {18, 10}, {23, 10}, {13, 20}}));
}

TEST_F(SceneTest, MarksRoundTheirMidpointsHalfToEven)
{
  // S7 = (0, 0), S13 = (3, 1): m = (1.5, 0.5) rounds to (2, 0);
  // (m+S7)/2 = (0.75, 0.25) -> (1, 0); (m+S13)/2 = (2.25, 0.75) -> (2, 1);
  // S19 = (1, 5): (m+S19)/2 = (1.25, 2.75) -> (1, 3);
  // S1 = (5, 3): (m+S1)/2 = (3.25, 1.75) -> (3, 2).
  Place(7, 0, 0);
  Place(13, 3, 1);
  Place(19, 1, 5);
  Place(1, 5, 3);
  s.View.ShiftX = 50;  // keep every pixel away from the dots' overlaps
  s.View.ShiftY = 50;
  DrawScene(s, canvas, {.taoscope = false, .gravoscope = true, .diagonal = true}, area);
  const std::set<Pixel> expected{{52, 50}, {51, 50}, {52, 51}, {51, 53}, {53, 52}};
  for (const Pixel& p : expected) {
    const bool inADot =
        Dot(50, 50).count(p) || Dot(53, 51).count(p) || Dot(51, 55).count(p) || Dot(55, 53).count(p);
    if (!inADot) {
      EXPECT_EQ(canvas.pixelAt(p.first, p.second), colors::Yellow) << p.first << "," << p.second;
    }
  }
  auto marks = [&] {
    std::set<Pixel> out;
    for (const CanvasCall& c : canvas.calls()) {
      if (c.kind == Kind::Pixel && c.color == colors::Yellow) out.insert({c.x, c.y});
    }
    return out;
  };
  EXPECT_EQ(marks(), expected);

  // Off the picture to the upper left the same halves round the same way
  // (an even shift keeps the parity of every rounded value).
  s.View.ShiftX = -50;
  s.View.ShiftY = -50;
  canvas.clearCalls();
  DrawScene(s, canvas, {.taoscope = false, .gravoscope = true, .diagonal = true}, area);
  std::set<Pixel> shifted;
  for (const Pixel& p : expected) shifted.insert({p.first - 100, p.second - 100});
  EXPECT_EQ(marks(), shifted);
}

TEST_F(SceneTest, NumbersFollowAllDotsTwoPixelsRightAndBelow)
{
  Place(1, 10, 20);
  Place(2, 30, 40);
  Place(5, 50, 60);
  s.View.ShowNumbers = true;
  struct Case {
    const char* name;
    SceneSwitches switches;
    Rgb colors[3];
  };
  const Case cases[] = {
      {"Gravoscope", Gravoscope, {colors::Aqua, colors::Aqua, colors::Aqua}},
      {"Taoscope", Taoscope, {colors::Red, colors::Lime, colors::Red}},
  };
  for (const Case& c : cases) {
    canvas.clearCalls();
    DrawScene(s, canvas, c.switches, area);
    const auto& calls = canvas.calls();
    std::vector<CanvasCall> texts;
    std::size_t lastPixel = 0, firstText = calls.size();
    for (std::size_t k = 0; k < calls.size(); ++k) {
      if (calls[k].kind == Kind::Pixel) lastPixel = k;
      if (calls[k].kind == Kind::TextOut) {
        firstText = std::min(firstText, k);
        texts.push_back(calls[k]);
      }
    }
    EXPECT_LT(lastPixel, firstText) << c.name;
    ASSERT_EQ(texts.size(), 3u) << c.name;
    const int slots[] = {1, 2, 5};
    for (int k = 0; k < 3; ++k) {
      const int i = slots[k];
      EXPECT_EQ(texts[k].text, std::to_string(i)) << c.name;
      EXPECT_EQ(texts[k].x, s.View.ScrX[i] + 2) << c.name;
      EXPECT_EQ(texts[k].y, s.View.ScrY[i] + 2) << c.name;
      EXPECT_EQ(texts[k].color, c.colors[k]) << c.name << " slot " << i;
      EXPECT_EQ(texts[k].background, colors::Black) << c.name;
    }
  }
  s.View.ShowNumbers = false;
  canvas.clearCalls();
  DrawScene(s, canvas, Gravoscope, area);
  EXPECT_EQ(canvas.count(Kind::TextOut), 0u);
}

TEST_F(SceneTest, SlotsWithoutAPixelAreSkippedAndNothingIsDrawnOffThePicture)
{
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended huge = std::pow(10.0L, 4000);
  Place(1, nan, 5);
  Place(2, 5, inf);
  Place(3, -inf, -inf);
  Place(4, huge, 5);
  Place(5, 2147483647, 2147483647);  // a pixel, far off the picture
  Place(6, -2147483647, 10);
  Place(25, -1, -1);    // one pixel of its dot on the picture
  Place(26, 199, 149);  // one pixel of its dot on the picture
  Place(27, 40, 40);
  Place(53, 60, 60);  // marked slot with an ordinary partner ...
  Place(54, nan, 1);  // ... that has no pixel
  s.View.ShowNumbers = true;
  for (const SceneSwitches& sw : {Gravoscope, Taoscope, SceneSwitches{true, true, true}}) {
    canvas.clearCalls();
    DrawScene(s, canvas, sw, area);
    for (int i : {1, 2, 3, 4, 54}) EXPECT_FALSE(HasScreenPoint(s.View, i)) << i;
    std::set<std::string> numbers;
    for (const CanvasCall& c : canvas.calls()) {
      if (c.kind == Kind::TextOut) numbers.insert(c.text);
    }
    for (const char* skipped : {"1", "2", "3", "4", "54"}) EXPECT_EQ(numbers.count(skipped), 0u) << skipped;
    EXPECT_EQ(numbers.count("5"), 1u);
    EXPECT_EQ(canvas.pixelAt(0, 0) != colors::Black, true);
    EXPECT_EQ(canvas.pixelAt(199, 149) != colors::Black, true);
    EXPECT_EQ(canvas.countPixels(colors::Yellow), 0u);
    // Dots of slots 27 and 53 whole, one pixel each of slots 25 and 26.
    EXPECT_EQ(canvas.countPixels(colors::Black), 200u * 150u - 10u);
  }
}

}  // namespace
}  // namespace korvaline
