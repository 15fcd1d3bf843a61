// The viewer's projected scene: painter's order, picking, what is left out,
// labels, and the shading the spheres are drawn with.

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>

#include "view/viewer/ProjectedScene.h"
#include "view/viewer/Shading.h"

namespace korvaline::viewer {
namespace {

constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();

// Unturned and orthographic: world (x, y, z) is drawn at (320 + 100x,
// 240 + 100z) with depth y, nearer for larger y.
Camera Straight(Projection projection = Projection::Orthographic)
{
  Camera c;
  c.setViewport(640, 480);
  c.setProjection(projection);
  c.setScale(100);
  c.setEyeDistance(20);
  c.setDepthRange(3);
  return c;
}

SceneSphere Ball(int slot, Extended x, Extended y, Extended z, Extended r = 0.3L, Rgb colour = colors::Aqua)
{
  return {slot, {x, y, z}, r, colour, false};
}

TEST(ViewerProjection, ItemsAreDrawnBackToFront)
{
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(-2, 2);
  ViewerScene scene;
  for (int k = 1; k <= 60; ++k) scene.spheres.push_back(Ball(k, u(rng), u(rng), u(rng)));
  for (std::size_t k = 1; k < 60; k += 3) scene.edges.push_back({k - 1, k, colors::Red});
  scene.trails.push_back({1, {{0, -3, 0}, {0, 0, 0}, {0, 3, 0}}, colors::Aqua});
  for (const Projection projection : {Projection::Orthographic, Projection::Perspective}) {
    const ProjectedScene p = ProjectViewerScene(scene, Straight(projection), {.box = true});
    ASSERT_EQ(p.order.size(), p.spheres.size() + p.segments.size());
    std::set<std::pair<int, std::size_t>> items;
    double last = -1e300;
    for (const DrawItem& item : p.order) {
      items.insert({static_cast<int>(item.kind), item.index});
      const double depth =
          item.kind == DrawItem::Kind::Sphere ? p.spheres[item.index].depth : p.segments[item.index].depth;
      EXPECT_GE(depth, last);
      last = depth;
    }
    EXPECT_EQ(items.size(), p.order.size()) << "an item drawn twice";
    EXPECT_EQ(p.segments.size(), 20u + 2 + 12);
  }
}

TEST(ViewerProjection, EqualDepthsAreOrderedTheSameWayEveryTime)
{
  ViewerScene scene;
  for (int k = 1; k <= 5; ++k) scene.spheres.push_back(Ball(k, k * 0.1L, 0, 0));
  scene.edges.push_back({0, 4, colors::White});
  const ProjectedScene p = ProjectViewerScene(scene, Straight(), {});
  // All at depth 0: spheres first, in building order, then the edge.
  ASSERT_EQ(p.order.size(), 6u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(p.order[k].kind, DrawItem::Kind::Sphere);
    EXPECT_EQ(p.order[k].index, k);
  }
  EXPECT_EQ(p.order[5].kind, DrawItem::Kind::Segment);
}

TEST(ViewerProjection, PickingFindsTheFrontSphereUnderThePixel)
{
  // Two overlapping spheres; which one is nearer, and which one comes first
  // in the scene, are varied.
  struct Case {
    Extended depthA, depthB;
    int front;
  };
  const Case cases[] = {{1, -1, 1}, {-1, 1, 2}, {0.5L, 0.25L, 1}, {-2, -1.5L, 2}};
  for (const Case& c : cases) {
    for (const bool swapped : {false, true}) {
      ViewerScene scene;
      scene.spheres.push_back(Ball(1, 0, c.depthA, 0, 0.5L));
      scene.spheres.push_back(Ball(2, 0.3L, c.depthB, 0, 0.5L));
      if (swapped) std::swap(scene.spheres[0], scene.spheres[1]);
      for (const Projection projection : {Projection::Orthographic, Projection::Perspective}) {
        const ProjectedScene p = ProjectViewerScene(scene, Straight(projection), {});
        // Pixel (335, 240): between the two centres, inside both discs.
        const ProjectedSphere* hit = PickSphere(p, 335, 240);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->slot, c.front) << c.depthA << " " << c.depthB << " " << swapped;
        // Only sphere 1 reaches this far left, only sphere 2 this far right.
        ASSERT_NE(PickSphere(p, 290, 240), nullptr);
        EXPECT_EQ(PickSphere(p, 290, 240)->slot, 1);
        ASSERT_NE(PickSphere(p, 390, 240), nullptr);
        EXPECT_EQ(PickSphere(p, 390, 240)->slot, 2);
        EXPECT_EQ(PickSphere(p, 320, 100), nullptr);
        EXPECT_EQ(PickSphere(p, -5, 900), nullptr);
      }
    }
  }
}

TEST(ViewerProjection, PickingUsesThePixelsCentreAndTheDiscsEdge)
{
  ViewerScene scene;
  scene.spheres.push_back(Ball(7, 0, 0, 0, 0.1L));  // radius 10 pixels at (320, 240)
  const ProjectedScene p = ProjectViewerScene(scene, Straight(), {});
  EXPECT_NE(PickSphere(p, 329, 240), nullptr);  // centre 329.5: 9.5 away
  EXPECT_EQ(PickSphere(p, 330, 240), nullptr);  // 10.5 away
  EXPECT_NE(PickSphere(p, 310, 239), nullptr);  // (-9.5, -0.5): inside
  EXPECT_EQ(PickSphere(p, 327, 247), nullptr);  // (7.5, 7.5): 10.6 away
}

TEST(ViewerProjection, WhatHasNoPicturePointIsLeftOut)
{
  ViewerScene scene;
  scene.spheres.push_back(Ball(1, 0, 0, 0));
  scene.spheres.push_back(Ball(2, NaN, 0, 0));
  scene.spheres.push_back(Ball(3, 0, 50, 0));  // behind the eye in perspective
  scene.spheres.push_back(Ball(4, 1, 0, 0, std::numeric_limits<Extended>::infinity()));
  scene.edges.push_back({0, 1, colors::Red});
  scene.edges.push_back({0, 2, colors::Red});
  scene.edges.push_back({0, 9, colors::Red});  // no such sphere
  scene.trails.push_back({1, {{0, 0, 0}, {NaN, 0, 0}, {1, 0, 0}, {2, 0, 0}}, colors::Aqua});
  const ProjectedScene p = ProjectViewerScene(scene, Straight(Projection::Perspective), {.numbers = true});
  ASSERT_EQ(p.spheres.size(), 1u);
  EXPECT_EQ(p.spheres[0].slot, 1);
  EXPECT_EQ(p.segments.size(), 1u);  // the trail's last piece only
  ASSERT_EQ(p.labels.size(), 1u);
  EXPECT_EQ(p.labels[0].text, "1");
}

TEST(ViewerProjection, LabelsAndOverlays)
{
  ViewerScene scene;
  scene.spheres.push_back(Ball(12, 0, 0, 0, 0.2L, colors::Red));
  scene.spheres.push_back(Ball(5, 1, 1, 1, 0.2L, colors::Lime));
  const Camera camera = Straight();
  EXPECT_TRUE(ProjectViewerScene(scene, camera, {}).labels.empty());
  EXPECT_EQ(ProjectViewerScene(scene, camera, {}).segments.size(), 0u);

  const ProjectedScene numbered = ProjectViewerScene(scene, camera, {.numbers = true});
  ASSERT_EQ(numbered.labels.size(), 2u);
  EXPECT_EQ(numbered.labels[0].text, "12");
  EXPECT_EQ(numbered.labels[1].text, "5");
  // Below and to the right of the disc, outside it.
  EXPECT_GT(numbered.labels[0].x, 320 + 20 * 0.7);
  EXPECT_GT(numbered.labels[0].y, 240 + 20 * 0.7);

  const ProjectedScene axes = ProjectViewerScene(scene, camera, {.axes = true});
  ASSERT_EQ(axes.labels.size(), 3u);
  EXPECT_EQ(axes.labels[0].text + axes.labels[1].text + axes.labels[2].text, "XYZ");
  ASSERT_EQ(axes.segments.size(), 3u);
  // From the origin: X to the right, Z downwards, Y towards the viewer.
  EXPECT_EQ(axes.segments[0].x0, 320);
  EXPECT_GT(axes.segments[0].x1, 320);
  EXPECT_GT(axes.segments[2].y1, 240);
  EXPECT_GT(axes.segments[1].depth, 0);

  const ProjectedScene box = ProjectViewerScene(scene, camera, {.box = true});
  EXPECT_EQ(box.segments.size(), 12u);
  // Around the spheres: from −0.2 to 1.2 in x.
  double left = 1e9, right = -1e9;
  for (const ProjectedSegment& s : box.segments) {
    left = std::min({left, s.x0, s.x1});
    right = std::max({right, s.x0, s.x1});
  }
  EXPECT_NEAR(left, 300, 1e-9);
  EXPECT_NEAR(right, 440, 1e-9);
}

TEST(ViewerProjection, TrailsFadeTowardsTheirOldEnd)
{
  ViewerScene scene;
  scene.trails.push_back({1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, colors::Aqua});
  const ProjectedScene p = ProjectViewerScene(scene, Straight(), {});
  ASSERT_EQ(p.segments.size(), 3u);
  EXPECT_LT(p.segments[0].alpha, p.segments[1].alpha);
  EXPECT_LT(p.segments[1].alpha, p.segments[2].alpha);
  EXPECT_TRUE(ProjectViewerScene(scene, Straight(), {.trails = false}).segments.empty());
}

TEST(ViewerShading, LightFallsFromTheViewersSideAndFadesWithDepth)
{
  const Lighting l;
  // From the point that faces the light to the opposite rim the light only falls.
  const double lx = l.lightX, ly = l.lightY;
  const double n = std::hypot(lx, ly);
  double last = 1e9;
  for (int k = 0; k <= 100; ++k) {
    const double t = k / 100.0;
    const double u = lx + t * (-lx / n - lx), v = ly + t * (-ly / n - ly);
    const double light = SphereLight(u, v, l);
    EXPECT_LE(light, last + 1e-12) << t;
    last = light;
  }
  EXPECT_NEAR(SphereLight(lx, ly, l), l.ambient + l.diffuse, 1e-4);  // full light where it faces the light
  EXPECT_NEAR(last, l.ambient, 1e-9);                                // the far rim gets the ambient light
  // The middle of the disc, facing the viewer, is lit: the light is on the viewer's side.
  EXPECT_GT(SphereLight(0, 0, l), l.ambient + 0.75 * l.diffuse);
  // The highlight is brightest halfway between the light and the viewer.
  EXPECT_GT(SphereHighlight(lx / 2, ly / 2, l), SphereHighlight(0, 0, l));
  EXPECT_GT(SphereHighlight(lx / 2, ly / 2, l), SphereHighlight(lx, ly, l));

  // Farther is darker on black and paler on white, step by step.
  Rgb previous = ShadeSphere(colors::Aqua, 0, 0, 0, colors::Black, l);
  for (int k = 1; k <= 10; ++k) {
    const Rgb c = ShadeSphere(colors::Aqua, 0, 0, k / 10.0, colors::Black, l);
    EXPECT_LE(c.g, previous.g);
    EXPECT_LE(c.b, previous.b);
    previous = c;
  }
  EXPECT_LT(ShadeSphere(colors::Red, 0.2, 0.2, 1, colors::Black, l).r,
            ShadeSphere(colors::Red, 0.2, 0.2, 0, colors::Black, l).r);
  EXPECT_GT(ShadeSphere(colors::Red, 0.2, 0.2, 1, colors::White, l).g,
            ShadeSphere(colors::Red, 0.2, 0.2, 0, colors::White, l).g);
  // Outside the disc it is the rim; no value breaks it.
  EXPECT_EQ(ShadeSphere(colors::Lime, 3, 4, 0, colors::Black, l),
            ShadeSphere(colors::Lime, 0.6, 0.8, 0, colors::Black, l));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Rgb odd = ShadeSphere(colors::Lime, nan, nan, nan, colors::Black, l);
  EXPECT_LE(odd.g, 255);
}

}  // namespace
}  // namespace korvaline::viewer
