// The measurement drawn over the viewer's scene: where its lines and its
// label go for two, three and four picks, when nothing is drawn, the plate
// behind the label in pixels, the dashes, and the same in the SVG.

#include <gtest/gtest.h>

#include <cmath>

#include "view/viewer/BitmapFont.h"
#include "view/viewer/MeasurementOverlay.h"
#include "view/viewer/SvgPicture.h"

namespace korvaline::viewer {
namespace {

// Unturned and orthographic: world (x, y, z) is drawn at (320 + 100x,
// 240 + 100z).
Camera Straight()
{
  Camera c;
  c.setViewport(640, 480);
  c.setScale(100);
  c.setEyeDistance(20);
  c.setDepthRange(3);
  return c;
}

// Slots 1..4 at picture points (320, 240), (420, 240), (420, 340) and
// (520, 340), discs of radius 20.
ViewerScene Chain()
{
  ViewerScene scene;
  const Point3 at[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {2, 0, 1}};
  for (int k = 0; k < 4; ++k) scene.spheres.push_back({k + 1, at[k], 0.2L, colors::Aqua, false});
  return scene;
}

// Names the spheres it is given, in their order, with their x.
std::string Echo(const std::vector<SceneSphere>& measured)
{
  std::string text;
  for (const SceneSphere& s : measured)
    text += (text.empty() ? "" : " ") + std::to_string(s.slot) + "@" +
            std::to_string(static_cast<int>(s.centre.x));
  return text;
}

Overlays Measuring(std::vector<int> slots, MeasureLabelText text = Echo)
{
  Overlays o;
  o.trails = false;
  o.measured = std::move(slots);
  o.measureText = std::move(text);
  return o;
}

TEST(MeasurementOverlay, LinesFollowThePicksAndTheLabelSitsOnWhatIsMeasured)
{
  const struct {
    const char* what;
    std::vector<int> picks;
    std::vector<ProjectedMeasurement::Line> lines;
    std::string text;
    double labelX, labelY;
  } cases[] = {
      {"distance: at the middle", {1, 2}, {{320, 240, 420, 240}}, "1@0 2@1", 370, 240},
      {"dihedral: at the middle of the central bond",
       {1, 2, 3, 4},
       {{320, 240, 420, 240}, {420, 240, 420, 340}, {420, 340, 520, 340}},
       "1@0 2@1 3@1 4@2",
       420,
       290},
      {"in pick order", {3, 1}, {{420, 340, 320, 240}}, "3@1 1@0", 370, 290},
  };
  for (const auto& c : cases) {
    const ProjectedScene p = ProjectViewerScene(Chain(), Straight(), Measuring(c.picks));
    ASSERT_TRUE(p.measurement) << c.what;
    const ProjectedMeasurement& m = *p.measurement;
    ASSERT_EQ(m.lines.size(), c.lines.size()) << c.what;
    for (std::size_t k = 0; k < m.lines.size(); ++k) {
      EXPECT_NEAR(m.lines[k].x0, c.lines[k].x0, 1e-9) << c.what;
      EXPECT_NEAR(m.lines[k].y0, c.lines[k].y0, 1e-9) << c.what;
      EXPECT_NEAR(m.lines[k].x1, c.lines[k].x1, 1e-9) << c.what;
      EXPECT_NEAR(m.lines[k].y1, c.lines[k].y1, 1e-9) << c.what;
    }
    EXPECT_EQ(m.text, c.text) << c.what;
    EXPECT_NEAR(m.labelX, c.labelX, 1e-9) << c.what;
    EXPECT_NEAR(m.labelY, c.labelY, 1e-9) << c.what;
  }
}

TEST(MeasurementOverlay, AnAnglesLabelSitsBesideTheVertexAwayFromTheLegs)
{
  const double reach = 20 + AngleLabelGap;  // the vertex's disc radius and the gap
  // Legs to the left and down from (420, 240): the label up and to the right.
  const ProjectedScene bent = ProjectViewerScene(Chain(), Straight(), Measuring({1, 2, 3}));
  ASSERT_TRUE(bent.measurement);
  EXPECT_EQ(bent.measurement->lines.size(), 2u);
  EXPECT_EQ(bent.measurement->text, "1@0 2@1 3@1");
  EXPECT_NEAR(bent.measurement->labelX, 420 + reach / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(bent.measurement->labelY, 240 - reach / std::sqrt(2.0), 1e-9);

  // A straight angle: square to the line.
  ViewerScene straight = Chain();
  straight.spheres[2].centre = {2, 0, 0};
  const ProjectedScene flat = ProjectViewerScene(straight, Straight(), Measuring({1, 2, 3}));
  ASSERT_TRUE(flat.measurement);
  EXPECT_NEAR(flat.measurement->labelX, 420, 1e-9);
  EXPECT_NEAR(std::fabs(flat.measurement->labelY - 240), reach, 1e-9);
}

TEST(MeasurementOverlay, NothingIsDrawnWithoutTwoToFourPicksInTheScene)
{
  const struct {
    const char* what;
    std::vector<int> picks;
  } cases[] = {
      {"none", {}},
      {"one", {2}},
      {"five (Shift+click)", {1, 2, 3, 4, 1}},
      {"a slot without a sphere", {1, 9}},
  };
  const Camera camera = Straight();
  RgbaImage plain, measured;
  RenderProjectedScene(ProjectViewerScene(Chain(), camera, Measuring({})), {}, plain);
  for (const auto& c : cases) {
    const ProjectedScene p = ProjectViewerScene(Chain(), camera, Measuring(c.picks));
    EXPECT_FALSE(p.measurement) << c.what;
    RenderProjectedScene(p, {}, measured);
    EXPECT_EQ(measured.rgba, plain.rgba) << c.what;
    EXPECT_EQ(SvgOfScene(p, {}), SvgOfScene(ProjectViewerScene(Chain(), camera, {.trails = false}), {}))
        << c.what;
  }
  // Without a text for the label: the lines alone.
  const ProjectedScene unlabelled = ProjectViewerScene(Chain(), camera, Measuring({1, 2}, {}));
  ASSERT_TRUE(unlabelled.measurement);
  EXPECT_EQ(unlabelled.measurement->lines.size(), 1u);
  EXPECT_TRUE(unlabelled.measurement->text.empty());
}

TEST(MeasurementOverlay, TheLabelStandsOnAPlateOverSpheresAndBackground)
{
  // The distance's label lies on the line between the discs of 1 and 2; the
  // plate is wide enough to reach over the disc of 1 as well.
  const Camera camera = Straight();
  const auto label = [](const std::vector<SceneSphere>&) { return std::string("12345.678901234"); };
  const ProjectedScene p = ProjectViewerScene(Chain(), camera, Measuring({1, 2}, label));
  const ProjectedScene without = ProjectViewerScene(Chain(), camera, {.trails = false});
  RgbaImage image, plain;
  RenderProjectedScene(p, {}, image);
  RenderProjectedScene(without, {}, plain);

  const PlateBox box = MeasurePlate(*p.measurement, image.width, image.height, 1);
  EXPECT_EQ(box.width, (15 * GlyphAdvance - 1) + 2 * MeasurePlatePadX);
  EXPECT_EQ(box.height, GlyphHeight + 2 * MeasurePlatePadY);
  EXPECT_NEAR(box.left + box.width / 2.0, 370, 1);
  EXPECT_NEAR(box.top + box.height / 2.0, 240, 1);
  ASSERT_LT(box.left, 340) << "the plate reaches over the disc of 1";

  // The plate's lower edge between the discs, over the black background: the plate's colour at its
  // alpha. Over the disc: darker than the disc, yet not the plate's colour.
  const auto over = [](std::uint8_t below, std::uint8_t plate) {
    return static_cast<std::uint8_t>(std::lround(below + (plate - below) * MeasurePlateAlpha));
  };
  const Rgb ground = image.rgbAt(370, box.top + box.height - 1);
  EXPECT_EQ(ground, (Rgb{over(0, MeasurePlateColour.r), over(0, MeasurePlateColour.g),
                         over(0, MeasurePlateColour.b)}));
  const Rgb disc = plain.rgbAt(box.left + 1, 240 - 3);
  const Rgb covered = image.rgbAt(box.left + 1, 240 - 3);
  EXPECT_EQ(covered, (Rgb{over(disc.r, MeasurePlateColour.r), over(disc.g, MeasurePlateColour.g),
                          over(disc.b, MeasurePlateColour.b)}));
  EXPECT_NE(covered, disc);

  // The text in its own colour on top, nothing of it outside the plate.
  int textPixels = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      if (image.rgbAt(x, y) != MeasureTextColour) continue;
      ++textPixels;
      EXPECT_TRUE(x >= box.left && x < box.left + box.width && y >= box.top && y < box.top + box.height)
          << x << "," << y;
    }
  EXPECT_GT(textPixels, 15 * 5);
}

TEST(MeasurementOverlay, LabelGlyphsForAnglesAndCommas)
{
  // A degree sign and a comma are glyphs of their own, one character wide,
  // not the '?' of unknown characters.
  ProjectedMeasurement m;
  m.labelX = 50, m.labelY = 20;
  const auto draw = [&](const std::string& text) {
    ProjectedScene p;
    p.width = 100, p.height = 40;
    m.text = text;
    p.measurement = m;
    RgbaImage image;
    RenderProjectedScene(p, {}, image);
    return image;
  };
  m.text = "63,2\u00B0";
  EXPECT_EQ(MeasurePlate(m, 100, 40, 1).width,
            MeasurePlate(ProjectedMeasurement{{}, "6302?", 50, 20}, 100, 40, 1).width);
  EXPECT_NE(draw("63,2\u00B0").rgba, draw("63?2?").rgba);
  EXPECT_NE(draw("\u00B0").rgba, draw("\u00B1").rgba);
  EXPECT_EQ(draw("\u00B1").rgba, draw("?").rgba) << "any other character reads '?'";
}

TEST(MeasurementOverlay, ThePlateStaysInThePicture)
{
  ProjectedMeasurement m{{}, "90\u00B0", 2, 478};
  const PlateBox box = MeasurePlate(m, 640, 480, 2);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top + box.height, 480);
  EXPECT_EQ(box.width, (3 * GlyphAdvance - 1) * 2 + 2 * MeasurePlatePadX * 2);
}

TEST(MeasurementOverlay, LinesAreDashedInThePickedRingsColour)
{
  ProjectedScene p;
  p.width = 200, p.height = 20;
  p.measurement = ProjectedMeasurement{{{-1e12, 10.5, 190, 10.5}}, "", 0, 0};
  RgbaImage image;
  RenderStyle style;
  RenderProjectedScene(p, style, image);
  int dashed = 0, gaps = 0;
  for (int x = 0; x < 190; ++x) {
    const Rgb c = image.rgbAt(x, 10);
    if (c == Rgb{0, 0, 0})
      ++gaps;
    else
      ++dashed;
    EXPECT_EQ(image.rgbAt(x, 4), (Rgb{0, 0, 0})) << "thin: " << x;
  }
  EXPECT_GT(dashed, 190 / 2);
  EXPECT_GT(gaps, 190 / 10);
  // Where a dash covers the line's middle, the picked rings' colour at the
  // line's alpha.
  const auto over = [](std::uint8_t c) {
    return static_cast<std::uint8_t>(std::lround(c * MeasureLineAlpha));
  };
  bool ringColour = false;
  for (int x = 0; x < 190; ++x)
    ringColour = ringColour ||
                 image.rgbAt(x, 10) ==
                     Rgb{over(style.selectedRing.r), over(style.selectedRing.g), over(style.selectedRing.b)};
  EXPECT_TRUE(ringColour);
}

TEST(MeasurementOverlay, TheSvgDrawsTheSameLinesPlateAndLabel)
{
  const ProjectedScene p = ProjectViewerScene(
      Chain(), Straight(),
      Measuring({1, 2, 3, 4}, [](const std::vector<SceneSphere>&) { return "<63.2\u00B0>"; }));
  const std::string svg = SvgOfScene(p, {});
  const PlateBox box = MeasurePlate(*p.measurement, 640, 480, 1);
  EXPECT_NE(svg.find(">&lt;63.2\u00B0&gt;</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<rect x=\"" + std::to_string(box.left) + "\" y=\"" + std::to_string(box.top) +
                     "\" width=\"" + std::to_string(box.width) + "\" height=\"" + std::to_string(box.height) +
                     "\" fill=\"#282828\" fill-opacity=\"0.70\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<line x1=\"420.00\" y1=\"240.00\" x2=\"420.00\" y2=\"340.00\" stroke=\"#ff8c00\""),
            std::string::npos);
  // Over everything else: after the last sphere.
  EXPECT_GT(svg.find("<rect x="), svg.rfind("<circle"));
  EXPECT_LT(svg.find("<rect x="), svg.find("&lt;63.2"));
}

}  // namespace
}  // namespace korvaline::viewer
