// The viewer's scene: which spheres, colours and marks a configuration or the
// figure gives, the figure's edges, the sphere size, and the trails.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "core/dynamics/Stepping.h"
#include "figures/FigureWireframe.h"
#include "figures/Figures.h"
#include "support/TestSupport.h"
#include "view/viewer/TrailBuffer.h"
#include "view/viewer/ViewerScene.h"

namespace korvaline::viewer {
namespace {

// Builds a state where only the listed slots are present, each at (i, -i, 0.5i), so expectations
// follow from the slot number: slot 7 sits at (7, -7, 3.5). bodyCount becomes usedSlotCount.
State WithSlots(std::initializer_list<int> slots, int bodyCount = MaxSlots)
{
  State s;
  s.usedSlotCount = bodyCount;
  for (int i : slots) {
    s.Present[i] = 1;
    s.X[i] = i;
    s.Y[i] = -i;
    s.Z[i] = 0.5L * i;
  }
  return s;
}

// Keeps the scene's sphere order, so comparing with an ordered vector checks the order too.
std::vector<int> SlotsOf(const ViewerScene& scene)
{
  std::vector<int> out;
  for (const SceneSphere& s : scene.spheres) out.push_back(s.slot);
  return out;
}

TEST(ViewerScene, OneSpherePerPresentGravonAtItsCommittedPosition)
{
  // Slot 60 is present but lies beyond usedSlotCount 50, so only four spheres are expected.
  State s = WithSlots({1, 2, 7, 40, 60}, 50);
  s.DisplayX[7] = 99;  // the display coordinates play no part in configuration view
  const ViewerScene scene = BuildViewerScene(s, {});
  EXPECT_FALSE(scene.figure);
  EXPECT_EQ(SlotsOf(scene), (std::vector<int>{1, 2, 7, 40}));  // 60 is beyond usedSlotCount
  const SceneSphere* seven = scene.findSlot(7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->centre.x, 7);
  EXPECT_EQ(seven->centre.y, -7);
  EXPECT_EQ(seven->centre.z, 3.5L);
  EXPECT_EQ(scene.findSlot(60), nullptr);
  EXPECT_TRUE(scene.edges.empty());
}

TEST(ViewerScene, ColoursFollowTheModeAndTheSlotParityAsTheClassicDots)
{
  struct Case {
    ColourMode mode;
    int slot;
    Rgb colour;
  };
  // Gravoscope is Aqua at either parity. Taoscope is Red for odd slots and Lime for even ones,
  // checked at both ends of the slot range.
  const Case cases[] = {
      {ColourMode::Gravoscope, 1, colors::Aqua}, {ColourMode::Gravoscope, 2, colors::Aqua},
      {ColourMode::Taoscope, 1, colors::Red},    {ColourMode::Taoscope, 2, colors::Lime},
      {ColourMode::Taoscope, 59, colors::Red},   {ColourMode::Taoscope, 60, colors::Lime},
  };
  for (const Case& c : cases) {
    SceneOptions options;
    options.mode = c.mode;
    const ViewerScene scene = BuildViewerScene(WithSlots({c.slot}), options);
    ASSERT_EQ(scene.spheres.size(), 1u);
    EXPECT_EQ(scene.spheres[0].colour, c.colour) << c.slot;
  }
}

TEST(ViewerScene, GravonsAPassLeavesInPlaceAreMarkedFixed)
{
  struct Case {
    int bodyCount;
    bool construction;
    int firstFixed;
  };
  // Each case gives the first slot expected to be fixed. For example, 60 gravons without
  // construction move 56, so slots 57..60 are fixed. A first fixed slot of 1 means no slot moves
  // and every sphere is fixed.
  const Case cases[] = {{60, false, 57}, {60, true, 53}, {20, false, 17}, {3, false, 1}, {8, true, 1}};
  for (const Case& c : cases) {
    State s = WithSlots({}, c.bodyCount);
    for (int i = 1; i <= c.bodyCount; ++i) s.Present[i] = 1;
    SceneOptions options;
    options.construction = c.construction;
    const ViewerScene scene = BuildViewerScene(s, options);
    ASSERT_EQ(static_cast<int>(scene.spheres.size()), c.bodyCount);
    EXPECT_EQ(c.firstFixed, MovedSlots(s, c.construction) + 1);
    for (const SceneSphere& sphere : scene.spheres)
      EXPECT_EQ(sphere.fixed, sphere.slot >= c.firstFixed) << c.bodyCount << " slot " << sphere.slot;
  }
}

TEST(ViewerScene, TheFigureShowsItsPointsAndItsDistinctEdges)
{
  State s;
  s.usedSlotCount = MaxSlots;
  s.FigureView = true;
  s.FigureNo = 1;
  BuildFigure(s);
  s.DisplayX[3] += 0.25L;  // as a spin leaves them: whatever they are now
  // Copied so the check can show that building the scene leaves the display coordinates bit for
  // bit unchanged, the shifted slot 3 included.
  const State before = s;
  const ViewerScene scene = BuildViewerScene(s, {});
  for (int k = 0; k <= MaxSlots; ++k)  // the figure is not turned as DrawFigure turns it
    EXPECT_TRUE(test::SameBits(s.DisplayX[k], before.DisplayX[k]) &&
                test::SameBits(s.DisplayY[k], before.DisplayY[k]) &&
                test::SameBits(s.DisplayZ[k], before.DisplayZ[k]))
        << k;
  EXPECT_TRUE(scene.figure);
  ASSERT_EQ(scene.spheres.size(), 19u);
  for (int k = 1; k <= 19; ++k) {
    const SceneSphere& p = scene.spheres[k - 1];
    EXPECT_EQ(p.slot, k);
    EXPECT_EQ(p.centre.x, s.DisplayX[k]);
    EXPECT_EQ(p.centre.z, s.DisplayZ[k]);
    EXPECT_EQ(p.colour, colors::Lime);
  }
  ASSERT_EQ(scene.edges.size(), 51u);
  std::set<std::pair<int, int>> seen;
  int white = 0;
  for (const SceneEdge& e : scene.edges) {
    // Edges refer to spheres by their index in the scene, not by slot, so the slots are looked up.
    const int a = scene.spheres[e.from].slot, b = scene.spheres[e.to].slot;
    EXPECT_NE(a, b);
    // The pair is ordered smaller first, so a reversed repeat of an edge counts as a duplicate
    // too.
    EXPECT_TRUE(seen.insert({std::min(a, b), std::max(a, b)}).second) << a << "-" << b << " twice";
    white += e.colour == colors::White;
    EXPECT_TRUE(e.colour == colors::White || e.colour == colors::Red);
  }
  EXPECT_EQ(white, 3);
  EXPECT_TRUE(seen.count({1, 2}) && seen.count({2, 10}) && seen.count({10, 16}));

  s.FigureNo = 2;
  // Only figure 1 gives points here; figure 2 gives an empty scene.
  EXPECT_TRUE(BuildViewerScene(s, {}).spheres.empty());
}

// The classic wireframe and the viewer's edges come from one table: every
// line of nonzero length is an edge, every edge a line.
TEST(FigureWireframe, TheEdgesAreTheDistinctLines)
{
  // Lines become unordered pairs; lines from a point to itself are counted, not kept.
  std::set<std::pair<int, int>> fromLines, fromEdges;
  int zeroLength = 0;
  for (const FigureLine& l : FigureLines) {
    if (l.from == l.to) {
      ++zeroLength;
      continue;
    }
    fromLines.insert({std::min(l.from, l.to), std::max(l.from, l.to)});
  }
  for (const FigureLine& e : FigureEdges) fromEdges.insert({std::min(e.from, e.to), std::max(e.from, e.to)});
  EXPECT_EQ(zeroLength, 2);
  EXPECT_EQ(fromEdges.size(), FigureEdges.size());
  EXPECT_EQ(fromLines, fromEdges);
  // After min and max, a < b, so these two bounds check both ends of every edge.
  for (const auto& [a, b] : fromEdges) EXPECT_TRUE(a >= 1 && b <= FigurePointCount);
}

TEST(ViewerScene, SpheresAreSizedByTheSpacing)
{
  constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<Point3> points;
    Extended radius;
  };
  // The expected radii are 0.3 times the median nearest-neighbour distance: 2 apart gives 0.6, and
  // the 0.5 spacing in the NaN case gives 0.15. With no usable spacing (one point, none, or all
  // coinciding) the radius is 0.1.
  const Case cases[] = {
      {"two, 2 apart", {{0, 0, 0}, {2, 0, 0}}, 0.6L},
      {"a row 1, 1, 3 apart: nearest 1, 1, 1, 3; median 1",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0}},
       0.3L},
      {"one", {{4, 4, 4}}, 0.1L},
      {"none", {}, 0.1L},
      {"all at one place", {{1, 1, 1}, {1, 1, 1}}, 0.1L},
      {"one not a number", {{0, 0, 0}, {0, 0.5L, 0}, {NaN, 0, 0}}, 0.15L},
  };
  for (const Case& c : cases) {
    State s;
    s.usedSlotCount = MaxSlots;
    int slot = 0;
    for (const Point3& p : c.points) {
      s.Present[++slot] = 1;
      s.X[slot] = p.x;
      s.Y[slot] = p.y;
      s.Z[slot] = p.z;
    }
    EXPECT_NEAR(static_cast<double>(AutoSphereRadius(s)), static_cast<double>(c.radius), 1e-15) << c.name;
  }
  SceneOptions fixedSize;
  fixedSize.sphereRadius = 0.05L;
  // A set sphereRadius replaces the automatic one.
  EXPECT_EQ(BuildViewerScene(WithSlots({1, 2}), fixedSize).spheres[0].radius, 0.05L);
}

TEST(TrailBuffer, KeepsTheLastPositionsOfEachGravonOldestFirst)
{
  State s = WithSlots({1, 3});
  // Three positions per slot: after five passes slot 1 keeps x = 2, 3, 4, oldest first.
  TrailBuffer trails(3);
  for (int pass = 0; pass < 5; ++pass) {
    s.X[1] = pass;
    s.X[3] = 10 + pass;
    trails.record(s);
  }
  ASSERT_EQ(trails.size(1), 3);
  std::vector<Extended> xs;
  for (const Point3& p : trails.trail(1)) xs.push_back(p.x);
  EXPECT_EQ(xs, (std::vector<Extended>{2, 3, 4}));
  EXPECT_EQ(trails.trail(3).back().x, 14);
  // A slot that was never present has no trail, and slots 0 and 61 outside the range report 0.
  EXPECT_EQ(trails.size(2), 0);
  EXPECT_EQ(trails.size(0), 0);
  EXPECT_EQ(trails.size(61), 0);

  // Shorter keeps the newest, longer keeps all and grows from there.
  trails.setLength(2);
  // Shrinking to 2 drops the oldest, leaving 3, 4. Growing to 4 keeps them, and the next record
  // adds 5.
  EXPECT_EQ(trails.trail(1).front().x, 3);
  trails.setLength(4);
  s.X[1] = 5;
  trails.record(s);
  xs.clear();
  for (const Point3& p : trails.trail(1)) xs.push_back(p.x);
  EXPECT_EQ(xs, (std::vector<Extended>{3, 4, 5}));

  // A gravon that leaves loses its trail; one that comes back starts anew.
  s.Present[1] = 0;
  trails.record(s);
  EXPECT_EQ(trails.size(1), 0);
  s.Present[1] = 1;
  trails.record(s);
  EXPECT_EQ(trails.size(1), 1);
  // Slot 3 grew from 2 positions through three records and stopped at its length of 4.
  EXPECT_EQ(trails.size(3), 4);

  trails.clear();
  EXPECT_EQ(trails.size(3), 0);
  TrailBuffer none(0);
  none.record(s);
  // A length of 0 records nothing.
  EXPECT_EQ(none.size(1), 0);
}

TEST(TrailBuffer, TheSceneTakesTrailsOfTwoPositionsOrMoreInTheSpheresColour)
{
  State s = WithSlots({1, 2});
  TrailBuffer trails(8);
  trails.record(s);
  SceneOptions options;
  options.mode = ColourMode::Taoscope;
  // A single recorded position makes no trail, since a trail needs two positions.
  EXPECT_TRUE(BuildViewerScene(s, options, &trails).trails.empty());
  s.X[2] = 7;
  trails.record(s);
  const ViewerScene scene = BuildViewerScene(s, options, &trails);
  ASSERT_EQ(scene.trails.size(), 2u);
  // Trails come in slot order and take the sphere's colour: even slot 2 is Lime in Taoscope, and
  // its newest point is x = 7.
  EXPECT_EQ(scene.trails[1].slot, 2);
  EXPECT_EQ(scene.trails[1].colour, colors::Lime);
  EXPECT_EQ(scene.trails[1].points.back().x, 7);
  // Not in figure view.
  s.FigureView = true;
  s.FigureNo = 1;
  EXPECT_TRUE(BuildViewerScene(s, options, &trails).trails.empty());
}

}  // namespace
}  // namespace korvaline::viewer
