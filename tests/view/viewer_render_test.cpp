// The viewer's software rendering and its SVG: pixels of spheres, rings,
// lines and text, the painter's order on the picture, clipping, and the same
// bytes for the same scene.

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <random>

#include "SceneBuilding.h"
#include "view/viewer/BitmapFont.h"
#include "view/viewer/SoftwareRenderer.h"
#include "view/viewer/SvgPicture.h"

namespace korvaline::viewer {
namespace {

RgbaImage Render(const ProjectedScene& p, const RenderStyle& style = {})
{
  RgbaImage image;
  RenderProjectedScene(p, style, image);
  return image;
}

int Brightness(Rgb c)
{
  return c.r + c.g + c.b;
}

TEST(ViewerRender, AnEmptySceneIsTheBackground)
{
  RenderStyle style;
  style.background = {10, 20, 30};
  const RgbaImage image = Render(Blank(7, 3), style);
  ASSERT_EQ(image.width, 7);
  ASSERT_EQ(image.height, 3);
  ASSERT_EQ(image.rgba.size(), 7u * 3 * 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(image.rgbAt(x, y), style.background);
      EXPECT_EQ(image.alphaAt(x, y), 255);
    }
}

TEST(ViewerRender, ASphereIsShadedWithASmoothEdge)
{
  ProjectedScene p = Blank();
  AddSphere(p, {1, 0, 50.25, 40.5, 20, 0, 0, colors::Aqua, false});
  const RgbaImage image = Render(p);
  // Inside shaded aqua, lit from the upper left, nothing beyond the edge.
  const Rgb centre = image.rgbAt(50, 40);
  EXPECT_LT(centre.r, centre.g);
  EXPECT_GT(centre.g, 150);
  EXPECT_GT(Brightness(image.rgbAt(42, 32)), Brightness(image.rgbAt(58, 48)));
  EXPECT_EQ(image.rgbAt(50, 40 + 22), colors::Black);
  EXPECT_EQ(image.rgbAt(50 + 21, 40), colors::Black);
  // Along a row through the middle the edge pixels are part covered: darker
  // than the disc just inside, but not background.
  int partial = 0;
  for (int x = 0; x < 100; ++x) {
    const double d = std::fabs(x + 0.5 - 50.25);
    const Rgb c = image.rgbAt(x, 40);
    if (d > 20.5) {
      EXPECT_EQ(c, colors::Black) << x;
    }
    if (d > 19.5 && d < 20.5) {
      EXPECT_NE(c, colors::Black) << x;
      ++partial;
    }
  }
  EXPECT_EQ(partial, 2);
  // Exactly half covered: the edge pixel is the shade at the rim, half mixed in.
  ProjectedScene half = Blank();
  AddSphere(half, {1, 0, 50.5, 40.5, 10, 0, 0, colors::White, false});
  const RgbaImage h = Render(half);
  const Rgb rim = ShadeSphere(colors::White, 1, 0, 0, colors::Black, Lighting{});
  EXPECT_NEAR(h.rgbAt(60, 40).g, rim.g / 2.0, 1.0);
}

TEST(ViewerRender, FartherSpheresAreDarker)
{
  ProjectedScene p = Blank(200, 80);
  AddSphere(p, {1, 0, 50, 40, 20, -1, 1.0, colors::Red, false});
  AddSphere(p, {2, 1, 150, 40, 20, 1, 0.0, colors::Red, false});
  const RgbaImage image = Render(p);
  EXPECT_LT(image.rgbAt(50, 40).r, image.rgbAt(150, 40).r);
}

TEST(ViewerRender, NearSpheresCoverFarOnes)
{
  // Drawn in the scene's order: the one drawn last is the one seen.
  ProjectedScene p = Blank();
  const ProjectedSphere far{1, 0, 40, 40, 20, -1, 0, colors::Red, false};
  const ProjectedSphere near{2, 1, 60, 40, 20, 1, 0, colors::Lime, false};
  AddSphere(p, far);
  AddSphere(p, near);
  ProjectedScene alone = Blank();
  AddSphere(alone, near);
  const RgbaImage image = Render(p), nearAlone = Render(alone);
  EXPECT_EQ(image.rgbAt(50, 40), nearAlone.rgbAt(50, 40));
  EXPECT_GT(image.rgbAt(50, 40).g, 100);
  EXPECT_GT(image.rgbAt(25, 40).r, 100);
}

TEST(ViewerRender, FixedGravonsAreRinged)
{
  ProjectedScene p = Blank();
  AddSphere(p, {57, 0, 50, 40, 15, 0, 0, colors::Aqua, true});
  const RgbaImage image = Render(p);
  // The ring's middle is 2.5 beyond the disc's edge: pixel centre 67.5.
  EXPECT_EQ(image.rgbAt(67, 40), colors::Yellow);
  EXPECT_EQ(image.rgbAt(50, 40 - 18), colors::Yellow);
  EXPECT_EQ(image.rgbAt(70, 40), colors::Black);
  p.spheres[0].fixed = false;
  EXPECT_EQ(Render(p).rgbAt(67, 40), colors::Black);
}

TEST(ViewerRender, LinesHaveTheirWidthColourAndAlpha)
{
  ProjectedScene p = Blank();
  AddSegment(p, {10, 20.5, 90, 20.5, 0, colors::White, 1, 1});
  AddSegment(p, {10, 50.5, 90, 50.5, 0, colors::White, 0.5, 3});
  const RgbaImage image = Render(p);
  EXPECT_EQ(image.rgbAt(50, 20), colors::White);
  EXPECT_EQ(image.rgbAt(50, 19), colors::Black);
  EXPECT_EQ(image.rgbAt(50, 21), colors::Black);
  EXPECT_EQ(image.rgbAt(95, 20), colors::Black);  // past the round end
  // Three pixels wide at half strength.
  for (int y : {49, 50, 51}) EXPECT_NEAR(image.rgbAt(50, y).g, 128, 1) << y;
  EXPECT_EQ(image.rgbAt(50, 48), colors::Black);
  // Steep and diagonal lines are as continuous as flat ones: every row of a
  // steep line and every column of a diagonal one has a lit pixel.
  ProjectedScene q = Blank();
  AddSegment(q, {30.5, 5.5, 37.5, 75.5, 0, colors::Red, 1, 1});
  AddSegment(q, {60.5, 5.5, 95.5, 40.5, 0, colors::Red, 1, 1});
  const RgbaImage lines = Render(q);
  for (int y = 6; y < 75; ++y) {
    int lit = 0;
    for (int x = 25; x < 45; ++x) lit = std::max<int>(lit, lines.rgbAt(x, y).r);
    EXPECT_GT(lit, 120) << y;
  }
  for (int x = 61; x < 95; ++x) {
    int lit = 0;
    for (int y = 0; y < 50; ++y) lit = std::max<int>(lit, lines.rgbAt(x, y).r);
    EXPECT_GT(lit, 150) << x;
  }
}

TEST(ViewerRender, TextIsTheBitmapFontsGlyphs)
{
  RgbaImage image(40, 20, colors::Black);
  DrawText(image, 3, 4, "17", colors::Lime, {0, 0, 1}, 1);
  for (int k = 0; k < 2; ++k) {
    const auto& rows = Glyph("17"[k]);
    for (int row = 0; row < GlyphHeight; ++row)
      for (int col = 0; col < GlyphWidth; ++col) {
        const bool set = rows[row] & (0x10 >> col);
        const Rgb c = image.rgbAt(3 + k * GlyphAdvance + col, 4 + row);
        EXPECT_EQ(c == colors::Lime, set) << k << " " << row << " " << col;
      }
  }
  // The shadow, one pixel to the lower right, keeps the text readable on a sphere.
  EXPECT_EQ(image.rgbAt(3 + 2 + 1, 4 + 0 + 1), (Rgb{0, 0, 1}));  // below the top of the '1'
  // Doubled, each glyph pixel is a 2 × 2 block; far away, nothing happens.
  RgbaImage big(40, 20, colors::Black);
  DrawText(big, 0, 0, "1", colors::White, colors::Black, 2);
  EXPECT_EQ(big.rgbAt(4, 0), colors::White);
  EXPECT_EQ(big.rgbAt(5, 1), colors::White);
  EXPECT_EQ(TextWidth("17", 2), 22);
  DrawText(big, 1e300, -1e300, "1", colors::White, colors::Black, 1);
  DrawText(big, -std::numeric_limits<double>::infinity(), 0, "1", colors::White, colors::Black, 1);
  EXPECT_TRUE(HasGlyph('z') && HasGlyph('-') && !HasGlyph('#'));
  EXPECT_EQ(Glyph('#'), Glyph('?'));
}

TEST(ViewerRender, ShapesAnywhereAreClipped)
{
  ProjectedScene p = Blank(64, 48);
  // Far away, huge, or both: each is drawn within the picture or not at all,
  // and quickly (a huge disc costs no more than the picture).
  AddSphere(p, {1, 0, -1e12, 5, 3, 0, 0, colors::Red, true});
  AddSphere(p, {2, 0, 32, 24, 1e9, 0, 0, colors::Aqua, true});
  AddSegment(p, {-1e12, -1e12, 1e12, 1e12, 0, colors::White, 1, 2});
  AddSegment(p, {1e15, 0, 1e15 + 1, 0, 0, colors::White, 1, 2});
  AddSegment(p, {5, 5, 5, 5, 0, colors::White, 1, 3});  // a dot
  const RgbaImage image = Render(p);
  EXPECT_EQ(image.rgba.size(), 64u * 48 * 4);
  EXPECT_NE(image.rgbAt(60, 5), colors::Black);  // inside the huge disc
  EXPECT_NE(image.rgbAt(60, 5), colors::White);
  EXPECT_EQ(image.rgbAt(24, 24), colors::White);  // on the diagonal, drawn over the disc
  EXPECT_EQ(image.rgbAt(5, 5), colors::White);
}

ProjectedScene RandomScene(unsigned seed)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> x(-20, 820), y(-20, 620), r(2, 40);
  ProjectedScene p = Blank(800, 600);
  for (int k = 1; k <= 60; ++k)
    AddSphere(p,
              {k, 0, x(rng), y(rng), r(rng), 0, (k % 10) / 10.0, k % 2 ? colors::Red : colors::Lime, k > 56});
  for (int k = 0; k < 30; ++k) AddSegment(p, {x(rng), y(rng), x(rng), y(rng), 0, colors::White, 0.6, 1.5});
  p.labels.push_back({100, 100, "42", colors::White});
  return p;
}

TEST(ViewerRender, TheSameSceneGivesTheSameBytes)
{
  const ProjectedScene p = RandomScene(1);
  const RgbaImage first = Render(p);
  RgbaImage again(800, 600, colors::White);  // drawn over an old picture of the same size
  RenderProjectedScene(p, {}, again);
  EXPECT_TRUE(first.rgba == again.rgba);
  EXPECT_FALSE(first.rgba == Render(RandomScene(2)).rgba);
}

TEST(ViewerSvg, HoldsTheSameSceneInTheSameOrder)
{
  ProjectedScene p = Blank(320, 200);
  AddSphere(p, {1, 0, 100, 100, 30, -1, 0.5, colors::Red, false});
  AddSegment(p, {0, 0, 320, 200, 0, colors::White, 0.5, 1.5});
  AddSphere(p, {57, 1, 150.25, 90, 30, 1, 0, colors::Lime, true});
  p.labels.push_back({160, 100, "57<", colors::Lime});
  const std::string svg = SvgOfScene(p, {});
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("width=\"320\" height=\"200\""), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<radialGradient"), 2u);
  EXPECT_EQ(count("<circle"), 3u);  // two spheres and one ring
  EXPECT_EQ(count("<line"), 1u);
  EXPECT_EQ(count("<text"), 1u);
  EXPECT_NE(svg.find("stroke-opacity=\"0.50\""), std::string::npos);
  EXPECT_NE(svg.find("cx=\"150.25\""), std::string::npos);
  EXPECT_NE(svg.find(">57&lt;</text>"), std::string::npos);
  EXPECT_NE(svg.find("stroke=\"#ffff00\""), std::string::npos);
  // Painter's order: the red sphere, the line, the lime sphere.
  EXPECT_LT(svg.find("url(#g0)"), svg.find("<line"));
  EXPECT_LT(svg.find("<line"), svg.find("url(#g1)"));
  // The far, red sphere's gradient is darker than the near one would be.
  const std::string firstStop = "id=\"g0\"";
  const std::size_t stop = svg.find("stop-color=\"#", svg.find(firstStop));
  ASSERT_NE(stop, std::string::npos);
  EXPECT_LT(std::stoi(svg.substr(stop + 13, 2), nullptr, 16),
            ShadeSphere(colors::Red, -0.35, -0.45, 0, colors::Black, Lighting{}).r);

  // Written with '.' whatever the locale says.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
    EXPECT_EQ(SvgOfScene(p, {}), svg);
    std::setlocale(LC_NUMERIC, before.c_str());
  }
}

}  // namespace
}  // namespace korvaline::viewer
