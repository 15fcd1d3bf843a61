// The window's canvas on a QImage: the same pixels as the in-memory canvas for
// the scene and the figure, text on a box of the brush colour, and cheap
// redraws.

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "core/State.h"
#include "figures/Figures.h"
#include "qt/shared/QImageCanvas.h"
#include "view/RecordingCanvas.h"
#include "view/SceneDrawing.h"

namespace korvaline {
namespace {

constexpr int Width = 703;
constexpr int Height = 239;
// Both canvases draw at this size, and Area covers the whole picture from its top-left corner.
constexpr PictureArea Area{0, 0, Width, Height};

// QImage::pixel returns a QRgb for both RGB32 and RGB888, so the same conversion serves each
// format; alpha is dropped.
Rgb PixelOf(const QImage& image, int x, int y)
{
  const QRgb p = image.pixel(x, y);
  return {static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
          static_cast<std::uint8_t>(qBlue(p))};
}

// Counts the pixels in which the two pictures differ.
int Differences(const RecordingCanvas& expected, const QImage& image)
{
  int differences = 0;
  // The loops run over the recording's size, so the image must be at least that large.
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x) differences += expected.pixelAt(x, y) != PixelOf(image, x, y);
  return differences;
}

// The seed is fixed, so every call gives the same positions and two copies of this state draw
// alike.
State SixtyGravons()
{
  State s;
  s.usedSlotCount = MaxSlots;
  s.View.Scale = 120;
  s.View.CenterX = Width / 2;
  s.View.CenterY = Height / 2;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> d(-2.5, 2.5);
  for (int i = 1; i <= MaxSlots; ++i) {
    // Slots 7, 14, 21 and so on are absent, so drawing must skip them.
    s.Present[i] = i % 7 != 0;
    s.DisplayX[i] = d(rng), s.DisplayY[i] = d(rng), s.DisplayZ[i] = d(rng);
  }
  // A NaN coordinate and one far outside the picture both go through the drawing code.
  s.DisplayX[60] = std::numeric_limits<Extended>::quiet_NaN();
  s.DisplayX[59] = 3e7L;  // far off the picture
  s.View.Theta = 0.4L, s.View.Psi = -1.2L, s.View.Phi = 2.0L;
  return s;
}

TEST(QImageCanvas, SameScenePixelsAsTheRecordingCanvas)
{
  for (const SceneSwitches& sw : {SceneSwitches{true, false, false}, SceneSwitches{false, true, true},
                                  SceneSwitches{true, true, true}}) {
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
      // Each canvas gets its own state, so both draws start from the same values, whatever the
      // first draw leaves behind.
      State a = SixtyGravons(), b = SixtyGravons();
      RecordingCanvas recording(Width, Height);
      QImage image(Width, Height, format);
      image.fill(Qt::white);
      QImageCanvas canvas(image);
      DrawScene(a, recording, sw, Area);
      DrawScene(b, canvas, sw, Area);
      EXPECT_EQ(Differences(recording, image), 0)
          << sw.taoscope << sw.gravoscope << sw.diagonal << " " << format;
      // Some black but not nearly all of it, so the match is not between two empty or two filled
      // pictures.
      EXPECT_GT(recording.countPixels(colors::Black), 0u);
      EXPECT_LT(recording.countPixels(colors::Black), static_cast<std::size_t>(Width * Height - 150));
    }
  }
}

TEST(QImageCanvas, SameFigurePixelsAsTheRecordingCanvas)
{
  State a;
  a.FigureView = true;
  a.FigureNo = 1;
  a.View.Scale = 120;
  a.View.CenterX = Width / 2;
  a.View.CenterY = Height / 2;
  a.View.DTheta = 0.05L, a.View.DPsi = 0.2L, a.View.DPhi = -0.3L;
  BuildFigure(a);
  // The copy is taken after BuildFigure, so both states hold the same figure; the 20 turns then
  // check that repeated draws keep matching.
  State b = a;
  RecordingCanvas recording(Width, Height);
  QImage image(Width, Height, QImage::Format_RGB32);
  QImageCanvas canvas(image);
  for (int turn = 0; turn < 20; ++turn) {
    DrawFigure(a, recording, Area);
    DrawFigure(b, canvas, Area);
    ASSERT_EQ(Differences(recording, image), 0) << "turn " << turn;
  }
  EXPECT_GT(recording.countPixels(colors::White), 50u);
  EXPECT_GT(recording.countPixels(colors::Red), 300u);
}

TEST(QImageCanvas, TextSitsOnABoxOfTheBrushColour)
{
  QImage image(120, 60, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QImageCanvas canvas(image);
  QFont font(QStringLiteral("Sans Serif"));
  font.setPixelSize(13);
  canvas.setFont(font);
  canvas.setBrushColor(colors::Black);
  canvas.setFontColor(colors::Lime);
  canvas.textOut(10, 20, "18");

  // 1000 lies beyond the 120×60 image, so the first pixel that is not blue sets left and top.
  int lime = 0, black = 0, left = 1000, top = 1000;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const Rgb p = PixelOf(image, x, y);
      if (p == Rgb{0, 0, 255}) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      black += p == colors::Black;
      // A pixel counts as text when its green is above zero: blue and black pixels both have zero
      // green.
      lime += p.g > 0;
    }
  }
  EXPECT_EQ(left, 10);  // the box starts at the given point, not at a baseline
  EXPECT_EQ(top, 20);
  EXPECT_GT(black, 20);
  EXPECT_GT(lime, 5);

  // Each text keeps its own colours and font, however often it is written.
  auto boxAt = [&](int x0, int y0) {
    // The box is measured along row y0 and column x0 up to the first blue pixel; inside it, the
    // pixels with any red are counted.
    int width = 0, height = 0, red = 0;
    for (int x = x0; x < image.width() && PixelOf(image, x, y0) != Rgb{0, 0, 255}; ++x) ++width;
    for (int y = y0; y < image.height() && PixelOf(image, x0, y) != Rgb{0, 0, 255}; ++y) ++height;
    for (int y = y0; y < y0 + height; ++y)
      for (int x = x0; x < x0 + width; ++x) red += PixelOf(image, x, y).r > 0;
    return std::array<int, 3>{width, height, red};
  };
  image.fill(Qt::blue);
  canvas.textOut(10, 5, "18");
  canvas.setFontColor(colors::Red);
  canvas.textOut(60, 5, "18");
  const auto lime18 = boxAt(10, 5), red18 = boxAt(60, 5);
  EXPECT_EQ(lime18[0], red18[0]);
  EXPECT_EQ(lime18[1], red18[1]);
  // Pixels with red appear only in the second text, so the colour change does not reach the text
  // already written.
  EXPECT_EQ(lime18[2], 0);
  EXPECT_GT(red18[2], 5);
  font.setPixelSize(26);
  canvas.setFont(font);
  canvas.textOut(10, 25, "18");
  // Doubling the pixel size from 13 to 26 must make the box more than 6 pixels taller.
  EXPECT_GT(boxAt(10, 25)[1], lime18[1] + 6);
  image.fill(Qt::blue);

  // Text far off or across the edge of the picture is clipped, not a fault.
  canvas.textOut(-5, -5, "60");
  canvas.textOut(115, 55, "60");
  // Very large coordinates must not overflow into a visible spot.
  canvas.textOut(std::numeric_limits<Coord>::max() / 2, 3, "7");
  canvas.textOut(2147483647, -2147483647, "7");
  // The centre stays blue, while the corners are covered by the texts that cross the edges.
  EXPECT_EQ(PixelOf(image, 60, 30), (Rgb{0, 0, 255}));
  EXPECT_NE(PixelOf(image, 0, 0), (Rgb{0, 0, 255}));
  EXPECT_NE(PixelOf(image, 119, 59), (Rgb{0, 0, 255}));
}

}  // namespace
}  // namespace korvaline
