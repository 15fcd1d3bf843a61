// What the 3-D View does apart from its widgets: the frame throttle that
// bounds its share of the thread, the picking order of the selection, the
// keys' effect on the camera, the camera of an exported picture of another
// size, and the ring of a picked gravon.

#include <gtest/gtest.h>

#include "view/viewer/FrameThrottle.h"
#include "view/viewer/Selection.h"
#include "view/viewer/SoftwareRenderer.h"
#include "view/viewer/SvgPicture.h"
#include "view/viewer/ViewerKeys.h"
#include "view/viewer/ViewerPicture.h"

namespace korvaline::viewer {
namespace {

// Share 0.05 means each millisecond of a frame's cost pushes the next frame 20 ms past that
// frame's start.
TEST(FrameThrottle, WaitsTheFrameCostOverItsShareAfterTheFrameStarted)
{
  FrameThrottle throttle(0.05);
  EXPECT_TRUE(throttle.due(0)) << "the first frame comes at once";
  throttle.started(100);
  throttle.spent(2);
  throttle.spent(1);  // drawing, then showing on the screen
  // Costs within one frame add up: 2 + 1 = 3 ms, and 3 / 0.05 = 60, so the next frame is due at
  // 100 + 60 = 160.
  EXPECT_DOUBLE_EQ(throttle.nextDueMs(), 100 + 3 / 0.05);
  EXPECT_FALSE(throttle.due(159.9));
  EXPECT_TRUE(throttle.due(160));

  // Starting a frame begins a new sum. Only 0.1 counts here, so the next frame is due at 200 + 0.1
  // / 0.05 = 202, not 200 + 3.1 / 0.05.
  throttle.started(200);  // a cheap frame may follow soon
  throttle.spent(0.1);
  EXPECT_DOUBLE_EQ(throttle.nextDueMs(), 202);
  throttle.spent(-5);
  throttle.spent(std::numeric_limits<double>::quiet_NaN());
  EXPECT_DOUBLE_EQ(throttle.nextDueMs(), 202) << "nonsense costs count nothing";

  // After reset a frame is due at once, even at 200.5, which is before the 202 the last frame set.
  throttle.reset();
  EXPECT_TRUE(throttle.due(200.5));
}

TEST(FrameThrottle, KeepsItsShareWithinBounds)
{
  // Shares below 0.001 are raised to it, shares above 1 are cut to 1, and NaN gets 0.05.
  const struct {
    double asked, kept;
  } cases[] = {
      {0.05, 0.05}, {0, 0.001}, {-1, 0.001}, {2, 1}, {std::numeric_limits<double>::quiet_NaN(), 0.05}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(FrameThrottle(c.asked).share(), c.kept) << c.asked;
}

TEST(FrameThrottle, DrawingTakesAtMostItsShareOfAnyStretchOfTime)
{
  // A caller that draws whenever the throttle lets it, with frames of
  // varying cost, over ten seconds of one-millisecond ticks.
  FrameThrottle throttle(0.05);
  double drawing = 0;
  const double costs[] = {3, 0.5, 9, 3.3, 1};
  int k = 0;
  // Each drawn frame moves the clock on by its cost as well as by the tick, so drawing time is
  // spent time, as it would be for a real caller.
  for (double now = 0; now < 10000; now += 1) {
    if (!throttle.due(now)) continue;
    throttle.started(now);
    const double cost = costs[k++ % 5];
    throttle.spent(cost);
    drawing += cost;
    now += cost;
  }
  // The bound allows one frame beyond the share: the dearest cost, 9 ms, over the 10000 ms run.
  EXPECT_LE(drawing / 10000, 0.05 + 9.0 / 10000);
  EXPECT_GT(drawing / 10000, 0.04) << "and draws as often as it may";
}

// Plain clicks keep up to four slots. A fifth click, or a click on any slot already picked, clears
// the list and keeps only the clicked slot.
TEST(Selection, ClicksPickUpToFourThenStartAgain)
{
  const struct {
    const char* what;
    std::vector<int> clicks;
    std::vector<int> picked;
  } cases[] = {
      {"one", {5}, {5}},
      {"two for a distance", {5, 7}, {5, 7}},
      {"three for an angle", {5, 7, 9}, {5, 7, 9}},
      {"four for a dihedral", {5, 7, 9, 2}, {5, 7, 9, 2}},
      {"a fifth starts again", {5, 7, 9, 2, 4}, {4}},
      {"a picked one starts again", {5, 7, 5}, {5}},
      {"the first of four picked again starts again", {5, 7, 9, 2, 5}, {5}},
  };
  for (const auto& c : cases) {
    Selection s;
    for (int slot : c.clicks) s.click(slot);
    EXPECT_EQ(s.picked(), c.picked) << c.what;
  }
}

TEST(Selection, ShiftClickAddsOrTakesOutWithoutLimitAndRetainKeepsOrder)
{
  Selection s;
  // Toggling has no limit of four: five slots stay picked.
  for (int slot : {1, 2, 3, 4, 5}) s.toggle(slot);
  EXPECT_EQ(s.picked(), (std::vector<int>{1, 2, 3, 4, 5}));
  s.toggle(3);
  EXPECT_EQ(s.picked(), (std::vector<int>{1, 2, 4, 5}));
  EXPECT_TRUE(s.contains(4));
  EXPECT_FALSE(s.contains(3));
  // retain keeps only the slots the predicate accepts, in the order they were picked.
  s.retain([](int slot) { return slot % 2 == 1 || slot == 4; });
  EXPECT_EQ(s.picked(), (std::vector<int>{1, 4, 5}));
  s.clear();
  EXPECT_TRUE(s.empty());
}

Camera TestCamera()
{
  Camera c;
  c.setViewport(200, 100);
  c.setAngles(0.3L, -0.2L, 0.1L);
  c.setScale(50);
  return c;
}

TEST(ViewerKeys, ArrowsTurnShiftArrowsPanPlusAndMinusZoom)
{
  const struct {
    ViewerKey key;
    bool shift;
    double turnX, turnY, panX, panY, zoomSteps;
  } cases[] = {
      {ViewerKey::Left, false, -KeyTurnPixels, 0, 0, 0, 0},
      {ViewerKey::Right, false, KeyTurnPixels, 0, 0, 0, 0},
      {ViewerKey::Up, false, 0, -KeyTurnPixels, 0, 0, 0},
      {ViewerKey::Down, false, 0, KeyTurnPixels, 0, 0, 0},
      {ViewerKey::Left, true, 0, 0, -KeyPanPixels, 0, 0},
      {ViewerKey::Down, true, 0, 0, 0, KeyPanPixels, 0},
      {ViewerKey::ZoomIn, false, 0, 0, 0, 0, 1},
      {ViewerKey::ZoomOut, true, 0, 0, 0, 0, -1},
  };
  for (const auto& c : cases) {
    Camera byKey = TestCamera(), expected = TestCamera();
    ApplyViewerKey(byKey, c.key, c.shift);
    // The expected camera gets the same call each key stands for. EXPECT_EQ on the rotation then
    // needs the very same numbers, not just an equal turn.
    if (c.turnX || c.turnY) expected.turnByDrag(c.turnX, c.turnY);
    if (c.panX || c.panY) expected.pan(c.panX, c.panY);
    if (c.zoomSteps) expected.zoomByWheel(c.zoomSteps);
    EXPECT_EQ(byKey.rotation(), expected.rotation()) << static_cast<int>(c.key) << c.shift;
    EXPECT_EQ(byKey.panX(), expected.panX());
    EXPECT_EQ(byKey.panY(), expected.panY());
    EXPECT_EQ(byKey.scale(), expected.scale());
    // ZoomOut with shift still zooms one step out, so shift changes only what the arrows do.
    const bool changed = byKey.rotation() != TestCamera().rotation() || byKey.panX() != 0 ||
                         byKey.panY() != 0 || byKey.scale() != TestCamera().scale();
    EXPECT_TRUE(changed) << "every key moves the view";
  }
}

TEST(CameraForSize, AGreaterPictureShowsTheSameViewScaledAboutItsCentre)
{
  Camera camera = TestCamera();
  camera.setPan(10, -4);
  const Point3 points[] = {{0, 0, 0}, {0.5L, -0.25L, 0.1L}, {-1, 2, 0.3L}};
  const struct {
    int width, height;
    double growth;
  } sizes[] = {{400, 200, 2}, {800, 200, 2}, {200, 300, 1}, {100, 50, 0.5}};
  for (const auto& size : sizes) {
    const Camera sized = CameraForSize(camera, size.width, size.height);
    EXPECT_EQ(sized.width(), size.width);
    EXPECT_EQ(sized.height(), size.height);
    for (const Point3& p : points) {
      const auto a = camera.project(p), b = sized.project(p);
      ASSERT_TRUE(a && b);
      // Offsets from the centre, pan included, grow by that factor in both directions.
      EXPECT_NEAR(b->x - size.width / 2.0, (a->x - 100) * size.growth, 1e-9);
      EXPECT_NEAR(b->y - size.height / 2.0, (a->y - 50) * size.growth, 1e-9);
    }
  }
}

ProjectedScene OneSphere(bool selected)
{
  ProjectedScene p;
  p.width = 60;
  p.height = 60;
  // Slot 7 drawn at (30, 30) with radius 10 in a 60 × 60 picture. The last field is the selected
  // flag.
  p.spheres.push_back({7, 0, 30, 30, 10, 0, 0, Rgb{0, 255, 255}, false, selected});
  p.order.push_back({DrawItem::Kind::Sphere, 0});
  return p;
}

TEST(PickedRing, APickedGravonIsRingedOutsideItsDiscAndOnlyThere)
{
  const RenderStyle style;
  RgbaImage plain, picked;
  RenderProjectedScene(OneSphere(false), style, plain);
  RenderProjectedScene(OneSphere(true), style, picked);
  // On the ring's middle, right of the disc: the ring's colour.
  const int ringX = 30 + static_cast<int>(10 + SelectedRingGap(style));
  EXPECT_EQ(picked.rgbAt(ringX, 30), style.selectedRing);
  EXPECT_EQ(plain.rgbAt(ringX, 30), style.background);
  // The disc itself is untouched.
  for (int x = 22; x < 38; ++x) EXPECT_EQ(picked.rgbAt(x, 30), plain.rgbAt(x, 30)) << x;
  EXPECT_NE(SvgOfScene(OneSphere(true), style), SvgOfScene(OneSphere(false), style));

  ProjectedScene marked = OneSphere(false);
  Selection selection;
  selection.click(7);
  MarkSelected(marked, selection);
  EXPECT_TRUE(marked.spheres[0].selected);
  // Clicking 8 after 7 keeps both, as a pair for a distance. Toggling 7 then takes it out, so
  // marking again must clear the flag.
  selection.click(8);
  selection.toggle(7);
  MarkSelected(marked, selection);
  EXPECT_FALSE(marked.spheres[0].selected);
}

}  // namespace
}  // namespace korvaline::viewer
