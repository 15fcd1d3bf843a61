// The picture's settings: supersampling (the same picture, smoother, of the
// asked size, in bands that leave no seam), a transparent ground, the
// background's colour, the spheres' size, the colour-blind scheme, the SVG,
// and the settings as text.

#include <gtest/gtest.h>

#include <cmath>

#include "SceneBuilding.h"
#include "view/viewer/PictureSettings.h"
#include "view/viewer/SvgPicture.h"

namespace korvaline::viewer {
namespace {

// A ringed sphere, a line, a half-transparent line and a label: every kind
// of thing the renderer draws.
ProjectedScene Mixed()
{
  ProjectedScene p = Blank(120, 90);
  AddSphere(p, {57, 0, 50.3, 40.7, 18, 0, 0.4, colors::Aqua, true});
  AddSegment(p, {5, 80, 115, 60, 0, colors::White, 1, 1.6});
  AddSegment(p, {10, 10, 100, 85, 0, colors::Red, 0.5, 2});
  p.labels.push_back({75, 62, "57", colors::Lime});
  return p;
}

RgbaImage Plain(const ProjectedScene& p, const RenderStyle& style = {})
{
  RgbaImage image;
  RenderProjectedScene(p, style, image);
  return image;
}

int Brightness(const RgbaImage& image, int x, int y)
{
  const Rgb c = image.rgbAt(x, y);
  return c.r + c.g + c.b;
}

TEST(PictureSettings, TheDefaultsGiveTodaysPicture)
{
  RenderStyle transparent;
  transparent.transparent = true;
  for (const RenderStyle& style : {RenderStyle{}, transparent}) {
    EXPECT_EQ(RenderPicture(Mixed(), style, 1).rgba, Plain(Mixed(), style).rgba);
  }
  // Through the scene and the camera as the command line and the View call it.
  State s;
  s.usedSlotCount = MaxSlots;
  for (int i : {1, 2, 3}) {
    s.Present[i] = 1;
    s.X[i] = i;
    s.Z[i] = 0.4L * i;
  }
  const PictureSettings defaults;
  const ViewerScene scene = BuildViewerScene(s, SceneOptionsWith(SceneOptions{}, defaults));
  Camera camera;
  camera.setViewport(160, 120);
  FitScene(camera, scene);
  Overlays overlays;
  overlays.numbers = overlays.axes = overlays.box = true;
  overlays.trails = false;
  EXPECT_EQ(RenderPicture(scene, camera, overlays, defaults).rgba,
            RenderViewerScene(BuildViewerScene(s, {}), camera, overlays, {}).rgba);
}

TEST(PictureSettings, SupersamplingGivesTheSamePictureSmoother)
{
  const ProjectedScene scene = Mixed();
  const RgbaImage plain = Plain(scene);
  for (int factor : {2, 3, 4}) {
    SCOPED_TRACE(factor);
    const RgbaImage fine = RenderPicture(scene, {}, factor);
    ASSERT_EQ(fine.width, 120);
    ASSERT_EQ(fine.height, 90);
    EXPECT_NE(fine.rgba, plain.rgba);
    // The same picture: no pixel far from the plain one's but at an edge,
    // and on average very close.
    long total = 0;
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x) total += std::abs(Brightness(fine, x, y) - Brightness(plain, x, y));
    EXPECT_LT(total / (120.0 * 90), 6.0);
    EXPECT_NEAR(Brightness(fine, 50, 40), Brightness(plain, 50, 40), 4) << "inside the disc";
    EXPECT_EQ(fine.rgbAt(2, 2), colors::Black);
    // The fixed ring where it was: its middle 2.5 beyond the edge.
    EXPECT_GT(fine.rgbAt(70, 40).r, 150);
    EXPECT_EQ(fine.rgbAt(70, 40).b, 0);
    // Across the disc's left edge the brightness climbs through values
    // between the background's and the disc's.
    int between = 0;
    for (int x = 28; x < 36; ++x) between += Brightness(fine, x, 40) > 10 && Brightness(fine, x, 40) < 300;
    EXPECT_GE(between, 1);
    // The label stays as crisp as drawn: the glyphs' own pixels.
    EXPECT_EQ(fine.rgbAt(75, 62), plain.rgbAt(75, 62));
  }
  // Asked beyond the bounds, the nearest is taken.
  EXPECT_EQ(RenderPicture(scene, {}, 0).rgba, plain.rgba);
  EXPECT_EQ(RenderPicture(scene, {}, 9).rgba, RenderPicture(scene, {}, MaxSupersample).rgba);
}

TEST(PictureSettings, ALargePictureIsDrawnInBandsWithoutSeams)
{
  // 2000 × 1500 at four times: many bands. A vertical line through all of
  // them is the same in every row; a sphere near the bottom is where it
  // belongs.
  ProjectedScene p = Blank(2000, 1500);
  AddSegment(p, {100.3, -10, 100.3, 1510, 0, colors::White, 1, 3});
  AddSphere(p, {1, 0, 1000.5, 1300.5, 40, 0, 0, colors::Aqua, false});
  RenderStyle style;
  style.transparent = true;
  const RgbaImage image = RenderPicture(p, style, 4);
  ASSERT_EQ(image.width, 2000);
  ASSERT_EQ(image.height, 1500);
  for (int y = 1; y < 1500; ++y) {
    for (int x = 96; x < 105; ++x) {
      ASSERT_EQ(image.alphaAt(x, y), image.alphaAt(x, 0)) << x << " " << y;
    }
  }
  EXPECT_EQ(image.alphaAt(100, 700), 255);
  double sum = 0, sumX = 0, sumY = 0;
  for (int y = 1200; y < 1400; ++y)
    for (int x = 900; x < 1100; ++x) {
      const double a = image.alphaAt(x, y);
      sum += a;
      sumX += a * (x + 0.5);
      sumY += a * (y + 0.5);
    }
  EXPECT_NEAR(sumX / sum, 1000.5, 0.1);
  EXPECT_NEAR(sumY / sum, 1300.5, 0.1);
  EXPECT_NEAR(sum / 255, M_PI * 40 * 40, 40);
}

TEST(PictureSettings, ATransparentGroundLeavesOnlyWhatIsDrawn)
{
  ProjectedScene p = Blank(100, 80);
  AddSphere(p, {1, 0, 30.25, 40.5, 20, 0, 0, colors::Aqua, false});
  AddSphere(p, {2, 1, 75.5, 40.5, 15, 0, 1, colors::Aqua, false});  // far: faded in colour only
  AddSegment(p, {5, 75.5, 95, 75.5, 0, colors::Red, 0.5, 1});
  p.labels.push_back({60, 4, "7", colors::Lime});
  RenderStyle style;
  style.background = {10, 20, 200};
  style.transparent = true;
  for (int factor : {1, 3}) {
    SCOPED_TRACE(factor);
    const RgbaImage image = RenderPicture(p, style, factor);
    EXPECT_EQ(image.alphaAt(0, 0), 0);
    EXPECT_EQ(image.alphaAt(99, 79), 0);
    EXPECT_EQ(image.alphaAt(30, 40), 255);
    EXPECT_EQ(image.alphaAt(75, 40), 255) << "the depth cue fades colour, not alpha";
    EXPECT_EQ(image.rgbAt(75, 40), ShadeSphere(colors::Aqua, 0, 0, 1, style.background, style.lighting));
    // Across the near disc's left edge (at x = 10.25) alpha climbs from 0 to
    // 255 through values between, each such pixel in the disc's own colour.
    int between = 0;
    for (int x = 8; x < 13; ++x) {
      const int a = image.alphaAt(x, 40);
      if (a > 0 && a < 255) {
        ++between;
        const Rgb c = image.rgbAt(x, 40);
        EXPECT_LT(c.r, 60) << "no tint of the background's blue-red at " << x;
      }
    }
    EXPECT_GE(between, 1);
    // A half-transparent line over nothing is half transparent, in its own
    // colour.
    EXPECT_NEAR(image.alphaAt(50, 75), 128, 2);
    EXPECT_EQ(image.rgbAt(50, 75), colors::Red);
    // The label and its shadow are opaque.
    EXPECT_EQ(image.alphaAt(62, 4), 255);
  }
  // Over what is drawn already, a shape mixes in as on an opaque ground.
  RgbaImage ground(3, 1, colors::Black);
  ground.rgba[3] = 0;
  ground.rgba[7] = 100;
  for (int x = 0; x < 3; ++x) BlendPixel(ground, x, 0, colors::White, 0.6);
  EXPECT_EQ(ground.alphaAt(0, 0), 153);
  EXPECT_EQ(ground.rgbAt(0, 0), colors::White);
  // 0.6 new white over 0.4 of the black's 100/255: alpha 0.757, and of the
  // colour 0.6/0.757 is white.
  EXPECT_EQ(ground.alphaAt(1, 0), 193);
  EXPECT_EQ(ground.rgbAt(1, 0), (Rgb{202, 202, 202}));
  EXPECT_EQ(ground.alphaAt(2, 0), 255);
  EXPECT_EQ(ground.rgbAt(2, 0), (Rgb{153, 153, 153}));
}

TEST(PictureSettings, TheBackgroundsColourFillsThePicture)
{
  ProjectedScene p = Blank(40, 30);
  AddSphere(p, {1, 0, 20, 15, 8, 0, 1, colors::Aqua, false});
  PictureSettings settings;
  settings.background = {250, 240, 200};
  for (int factor : {1, 2}) {
    settings.supersample = factor;
    const RgbaImage image = RenderPicture(p, StyleWith(RenderStyle{}, settings), factor);
    EXPECT_EQ(image.rgbAt(0, 0), settings.background);
    EXPECT_EQ(image.alphaAt(0, 0), 255);
    // A far sphere fades towards it.
    EXPECT_GT(image.rgbAt(20, 15).r, 100);
  }
  // The SVG has a ground of that colour, and none when transparent.
  RenderStyle style = StyleWith(RenderStyle{}, settings);
  EXPECT_NE(SvgOfScene(p, style).find("<rect width=\"100%\" height=\"100%\" fill=\"#faf0c8\"/>"),
            std::string::npos);
  settings.transparent = true;
  style = StyleWith(RenderStyle{}, settings);
  const std::string svg = SvgOfScene(p, style);
  EXPECT_EQ(svg.find("<rect"), std::string::npos);
  EXPECT_NE(svg.find("<circle"), std::string::npos);
}

State ThreeInARow()
{
  State s;
  s.usedSlotCount = MaxSlots;
  for (int i : {1, 2, 3}) {
    s.Present[i] = 1;
    s.X[i] = 2 * (i - 2);
  }
  return s;
}

// The widest run of lit pixels along the picture's middle row around x.
int DiscWidth(const RgbaImage& image, int x)
{
  const int y = image.height / 2;
  int left = x, right = x;
  while (left > 0 && Brightness(image, left - 1, y) > 0) --left;
  while (right < image.width - 1 && Brightness(image, right + 1, y) > 0) ++right;
  return right - left + 1;
}

TEST(PictureSettings, TheRadiusScaleGrowsEverySphere)
{
  State s;
  s.usedSlotCount = MaxSlots;
  s.Present[1] = 1;  // alone: 0.1 across, in the picture's middle
  Camera camera;
  camera.setViewport(400, 200);
  camera.setScale(150);
  camera.setProjection(Projection::Orthographic);
  PictureSettings settings;
  const ViewerScene normal = BuildViewerScene(s, SceneOptionsWith({}, settings));
  settings.radiusScale = 2;
  const ViewerScene doubled = BuildViewerScene(s, SceneOptionsWith({}, settings));
  ASSERT_EQ(doubled.spheres.size(), 1u);
  EXPECT_EQ(doubled.spheres[0].radius, 2 * normal.spheres[0].radius);
  const RgbaImage small = RenderPicture(normal, camera, {}, {}),
                  large = RenderPicture(doubled, camera, {}, {});
  const int middle = 200;
  EXPECT_NEAR(DiscWidth(large, middle), 2 * DiscWidth(small, middle), 2);
  EXPECT_GT(DiscWidth(small, middle), 25);
  // A radius given and the figure's points grow alike.
  SceneOptions given = SceneOptionsWith({}, settings);
  given.sphereRadius = 0.25L;
  EXPECT_EQ(BuildViewerScene(ThreeInARow(), given).spheres[2].radius, 0.5L);
  State figure;
  figure.FigureView = true;
  figure.FigureNo = 1;
  EXPECT_EQ(BuildViewerScene(figure, given).spheres.at(0).radius, 2 * FigurePointRadius);
}

TEST(PictureSettings, TheColourBlindSchemeTellsTaoscopesKindsApartOtherwise)
{
  const Rgb classicOdd = SlotColour(1, ColourMode::Taoscope),
            classicEven = SlotColour(2, ColourMode::Taoscope);
  EXPECT_EQ(classicOdd, colors::Red);
  EXPECT_EQ(classicEven, colors::Lime);
  const Rgb odd = SlotColour(3, ColourMode::Taoscope, ColourScheme::ColourBlind);
  const Rgb even = SlotColour(4, ColourMode::Taoscope, ColourScheme::ColourBlind);
  EXPECT_NE(odd, even);
  EXPECT_NE(odd, classicOdd);
  EXPECT_NE(even, classicEven);
  // Apart in the blue-yellow hue, which red-green colour blindness keeps:
  // one clearly bluer than it is red, the other clearly the reverse.
  EXPECT_GT(odd.r - odd.b, 100);
  EXPECT_GT(even.b - even.r, 100);
  EXPECT_EQ(SlotColour(1, ColourMode::Gravoscope, ColourScheme::ColourBlind), colors::Aqua);
  // The scene follows the scheme.
  PictureSettings settings;
  settings.scheme = ColourScheme::ColourBlind;
  SceneOptions options = SceneOptionsWith({}, settings);
  options.mode = ColourMode::Taoscope;
  const ViewerScene scene = BuildViewerScene(ThreeInARow(), options);
  EXPECT_EQ(scene.findSlot(1)->colour, odd);
  EXPECT_EQ(scene.findSlot(2)->colour, even);
}

TEST(PictureSettings, SettingsAsText)
{
  const struct {
    const char* text;
    std::optional<Rgb> colour;
  } colours[] = {
      {"#00ff80", Rgb{0, 255, 128}}, {"#ABcdEF", Rgb{171, 205, 239}}, {"white", colors::White},
      {"Grey", Rgb{128, 128, 128}},  {"gray", Rgb{128, 128, 128}},    {"navy", Rgb{0, 0, 128}},
      {"#12345", std::nullopt},      {"#1234567", std::nullopt},      {"#gg0000", std::nullopt},
      {"00ff80", std::nullopt},      {"purple", std::nullopt},        {"", std::nullopt},
  };
  for (const auto& c : colours) EXPECT_EQ(ParseColour(c.text), c.colour) << c.text;
  EXPECT_EQ(ColourText({0, 255, 128}), "#00ff80");
  EXPECT_EQ(ParseColour(ColourText({1, 2, 3})), (Rgb{1, 2, 3}));
  EXPECT_EQ(ColourNamesText(), "black, white, grey, gray, silver, navy");
  for (const ColourScheme scheme : {ColourScheme::Classic, ColourScheme::ColourBlind})
    EXPECT_EQ(ParseColourScheme(ColourSchemeText(scheme)), scheme);
  EXPECT_EQ(ParseColourScheme("Color-Blind"), ColourScheme::ColourBlind);
  EXPECT_EQ(ParseColourScheme("red-green"), std::nullopt);
}

}  // namespace
}  // namespace korvaline::viewer
