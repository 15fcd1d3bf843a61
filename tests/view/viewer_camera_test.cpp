// The viewer's camera: the classic view's angles, the projection, and what
// drags, the wheel, pan, fit and centring do to the picture.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "view/Rotation.h"
#include "view/viewer/Camera.h"
#include "view/viewer/ProjectedScene.h"
#include "view/viewer/ViewerScene.h"

namespace korvaline::viewer {
namespace {

constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();

Camera Plain(Projection projection, int width = 640, int height = 480)
{
  Camera c;
  c.setViewport(width, height);
  c.setProjection(projection);
  c.setScale(100);
  return c;
}

PicturePoint At(const Camera& c, const Point3& p)
{
  const auto q = c.project(p);
  EXPECT_TRUE(q.has_value());
  return q.value_or(PicturePoint{});
}

TEST(ViewerCamera, AnglesTurnAsTheClassicView)
{
  const Extended angles[][3] = {{0, 0, 0}, {0.3L, 0, 0}, {0, -1.2L, 0}, {0, 0, 2.5L}, {0.4L, 0.9L, -0.7L}};
  const Point3 points[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.25L, -0.5L, 2}};
  for (const auto& a : angles) {
    Camera c = Plain(Projection::Orthographic);
    c.setScale(1);
    c.setAngles(a[0], a[1], a[2]);
    ViewState v;
    v.Theta = a[0];
    v.Psi = a[1];
    v.Phi = a[2];
    RotFromAngles(v);
    for (const Point3& p : points) {
      Extended x = p.x, y = p.y, z = p.z;
      RotatePoint(v, x, y, z);
      const PicturePoint q = At(c, p);
      // The classic picture's x and y are the turned x and z; depth is the turned y.
      EXPECT_NEAR(q.x - 320, static_cast<double>(x), 1e-12);
      EXPECT_NEAR(q.y - 240, static_cast<double>(z), 1e-12);
      EXPECT_NEAR(q.depth, static_cast<double>(y), 1e-12);
    }
  }
}

TEST(ViewerCamera, PerspectiveMagnifiesWhatIsNearAndDropsWhatIsBehindTheEye)
{
  Camera c = Plain(Projection::Perspective);
  c.setEyeDistance(4);
  // Unturned: depth is y. A point 1 in front is seen 4/3 as large, 1 behind 4/5.
  EXPECT_NEAR(At(c, {1, 1, 0}).x - 320, 100 * 4.0 / 3, 1e-9);
  EXPECT_NEAR(At(c, {1, -1, 0}).x - 320, 100 * 4.0 / 5, 1e-9);
  EXPECT_NEAR(At(c, {0, 1, 1}).factor, 4.0 / 3, 1e-12);
  EXPECT_FALSE(c.project({0, 4, 0}).has_value());  // at the eye
  EXPECT_FALSE(c.project({0, 9, 0}).has_value());  // behind it
  EXPECT_FALSE(c.project({NaN, 0, 0}).has_value());
  EXPECT_FALSE(c.project({0, 0, std::numeric_limits<Extended>::infinity()}).has_value());
  // Orthographic: depth plays no part.
  c.setProjection(Projection::Orthographic);
  EXPECT_DOUBLE_EQ(At(c, {1, 1, 0}).x, At(c, {1, -30, 0}).x);
}

TEST(ViewerCamera, LargeCoordinatesKeepTheirDifferences)
{
  // About 1e12 from the origin and a micrometre apart: a double cannot tell
  // the two apart (its step there is 1.2e-4); the camera takes the
  // difference in extended precision (step 1.2e-7) before scaling it.
  Camera c = Plain(Projection::Orthographic);
  c.setScale(1e6);
  const Point3 base{1e12L, 0, 0}, near{1e12L + 1e-6L, 0, 0};
  c.centreOn(base);
  const double apart = static_cast<double>((near.x - base.x) * 1e6L);
  EXPECT_GT(apart, 0.9);
  EXPECT_NEAR(At(c, near).x - At(c, base).x, apart, 1e-9);
}

TEST(ViewerCamera, ADragPullsTheFrontPointAlong)
{
  struct Case {
    double dx, dy;
    int signX, signY;  // where the point in front of the target goes
  };
  const Case cases[] = {{30, 0, 1, 0}, {-30, 0, -1, 0}, {0, 25, 0, 1}, {0, -25, 0, -1}, {20, 20, 1, 1}};
  for (const Case& k : cases) {
    for (const Projection projection : {Projection::Orthographic, Projection::Perspective}) {
      Camera c = Plain(projection);
      c.setAngles(0.3L, -0.2L, 0.5L);
      c.setTarget({1, 2, 3});
      // The world point at view coordinates (0, 1, 0): straight in front.
      const auto& r = c.rotation();
      const Point3 front{1 + r[1][0], 2 + r[1][1], 3 + r[1][2]};
      const PicturePoint before = At(c, front), target = At(c, c.target());
      c.turnByDrag(k.dx, k.dy);
      const PicturePoint after = At(c, front);
      EXPECT_EQ((after.x > before.x + 1e-9) - (after.x < before.x - 1e-9), k.signX) << k.dx << "," << k.dy;
      EXPECT_EQ((after.y > before.y + 1e-9) - (after.y < before.y - 1e-9), k.signY) << k.dx << "," << k.dy;
      // The turn is about the target, which stays where it is.
      EXPECT_NEAR(At(c, c.target()).x, target.x, 1e-9);
      EXPECT_NEAR(At(c, c.target()).y, target.y, 1e-9);
    }
  }
}

TEST(ViewerCamera, ManyDragsKeepTheRotationARotation)
{
  Camera c;
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> d(-40, 40);
  for (int k = 0; k < 5000; ++k) c.turnByDrag(d(rng), d(rng));
  const auto& r = c.rotation();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double dot = r[i][0] * r[j][0] + r[i][1] * r[j][1] + r[i][2] * r[j][2];
      EXPECT_NEAR(dot, i == j ? 1 : 0, 1e-12);
    }
  const double det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                     r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                     r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
  EXPECT_NEAR(det, 1, 1e-12);  // never a mirror
}

TEST(ViewerCamera, PanAndWheel)
{
  for (const Projection projection : {Projection::Orthographic, Projection::Perspective}) {
    Camera c = Plain(projection);
    c.setAngles(0.1L, 0.2L, 0.3L);
    const Point3 p{0.4L, -0.3L, 0.2L};
    const PicturePoint before = At(c, p);
    c.pan(12, -7);
    EXPECT_NEAR(At(c, p).x, before.x + 12, 1e-9);
    EXPECT_NEAR(At(c, p).y, before.y - 7, 1e-9);

    // About the picture's centre: distances from it grow by the step.
    const PicturePoint panned = At(c, p);
    c.zoomByWheel(2);
    EXPECT_NEAR(At(c, p).x - 320, (panned.x - 320) * Camera::ZoomPerStep * Camera::ZoomPerStep, 1e-9);
    c.zoomByWheel(-2);
    EXPECT_NEAR(At(c, p).x, panned.x, 1e-9);

    // About the mouse: the point under it stays put, others move away.
    const PicturePoint under = At(c, p), other = At(c, {0, 0, 0});
    c.zoomByWheelAt(3, under.x, under.y);
    EXPECT_NEAR(At(c, p).x, under.x, 1e-9);
    EXPECT_NEAR(At(c, p).y, under.y, 1e-9);
    EXPECT_GT(std::hypot(At(c, {0, 0, 0}).x - under.x, At(c, {0, 0, 0}).y - under.y),
              std::hypot(other.x - under.x, other.y - under.y));

    // Any number of steps leaves a usable scale.
    c.zoomByWheel(1e6);
    EXPECT_TRUE(std::isfinite(c.scale()) && c.scale() > 0);
    c.zoomByWheel(-1e7);
    EXPECT_TRUE(std::isfinite(c.scale()) && c.scale() > 0);
    c.zoomByWheel(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isfinite(c.scale()) && c.scale() > 0);
  }
}

TEST(ViewerCamera, CentreOnPutsThePointInTheMiddle)
{
  Camera c = Plain(Projection::Perspective);
  c.setAngles(1, 2, 3);
  c.pan(40, 40);
  c.centreOn({5, -6, 7});
  EXPECT_NEAR(At(c, {5, -6, 7}).x, 320, 1e-9);
  EXPECT_NEAR(At(c, {5, -6, 7}).y, 240, 1e-9);
  c.centreOn({NaN, 0, 0});  // ignored
  EXPECT_NEAR(At(c, {5, -6, 7}).x, 320, 1e-9);
}

ViewerScene Balls(const std::vector<Point3>& centres, Extended radius)
{
  ViewerScene scene;
  int slot = 0;
  for (const Point3& p : centres) scene.spheres.push_back({++slot, p, radius, colors::Aqua, false});
  return scene;
}

TEST(ViewerCamera, FitFramesEverything)
{
  std::mt19937_64 rng(8);
  std::uniform_real_distribution<double> u(-2, 2);
  std::vector<Point3> cloud;
  for (int k = 0; k < 60; ++k) cloud.push_back({u(rng), u(rng), u(rng) * 0.3});
  struct Case {
    const char* name;
    ViewerScene scene;
  };
  const Case scenes[] = {
      {"easy square", Balls({{0.212L, 0.212L, -0.212L},
                             {0.212L, 0.212L, 0.212L},
                             {-0.212L, 0.212L, 0.212L},
                             {-0.212L, 0.212L, -0.212L}},
                            0.127L)},
      {"a row along x", Balls({{-5, 0, 0}, {0, 0, 0}, {5, 0, 0}}, 0.5L)},
      {"one sphere far out", Balls({{1e6L, -3e6L, 2}}, 0.25L)},
      {"a flat cloud", Balls(cloud, 0.1L)},
  };
  const Extended angles[][3] = {{0, 0, 0}, {1.2L, 0.3L, -0.4L}, {0, 1.5707963L, 0}};
  const int sizes[][2] = {{640, 480}, {200, 800}, {1, 1}};
  for (const Case& c : scenes) {
    for (const auto& a : angles) {
      for (const auto& size : sizes) {
        for (const Projection projection : {Projection::Orthographic, Projection::Perspective}) {
          Camera camera = Plain(projection, size[0], size[1]);
          camera.setAngles(a[0], a[1], a[2]);
          camera.pan(100, -50);
          FitScene(camera, c.scene);
          const ProjectedScene p = ProjectViewerScene(c.scene, camera, {});
          const std::string where =
              std::string(c.name) + " at " + std::to_string(size[0]) + "x" + std::to_string(size[1]) +
              (projection == Projection::Perspective ? " perspective" : " orthographic");
          ASSERT_EQ(p.spheres.size(), c.scene.spheres.size()) << where;
          if (size[0] == 1) continue;  // smaller than the least disc drawn
          // Every disc within FitFill of the half width and height around
          // the picture's centre, and one of them at that bound.
          const double halfW = Camera::FitFill * size[0] / 2, halfH = Camera::FitFill * size[1] / 2;
          double reach = 0;
          for (const ProjectedSphere& s : p.spheres) {
            const double dx = std::fabs(s.x - size[0] / 2.0) + s.radius,
                         dy = std::fabs(s.y - size[1] / 2.0) + s.radius;
            EXPECT_LE(dx, halfW * (1 + 1e-9)) << where;
            EXPECT_LE(dy, halfH * (1 + 1e-9)) << where;
            reach = std::max({reach, dx / halfW, dy / halfH});
          }
          EXPECT_NEAR(reach, 1, 1e-9) << where;
        }
      }
    }
  }
}

TEST(ViewerCamera, FitOfNothingChangesNothing)
{
  Camera c = Plain(Projection::Perspective);
  c.pan(5, 5);
  ViewerScene scene = Balls({{NaN, 0, 0}}, 1);
  FitScene(c, scene);
  EXPECT_EQ(c.panX(), 5);
  EXPECT_EQ(c.scale(), 100);
}

TEST(ViewerCamera, DepthCueRunsFromNearToFar)
{
  Camera c;
  EXPECT_EQ(c.depthCue(-5), 0);  // no range: all near
  c.setDepthRange(2);
  EXPECT_EQ(c.depthCue(2), 0);
  EXPECT_EQ(c.depthCue(0), 0.5);
  EXPECT_EQ(c.depthCue(-2), 1);
  EXPECT_EQ(c.depthCue(-50), 1);
  EXPECT_LT(c.depthCue(1), c.depthCue(0.5));
}

}  // namespace
}  // namespace korvaline::viewer
