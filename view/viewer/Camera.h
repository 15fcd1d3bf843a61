#pragma once
// The camera of the 3-D viewer: how the world is turned, moved and scaled
// onto a picture of a given size, and the operations a window's mouse and
// menu commands map to.
//
// View coordinates. A world point p is first taken relative to the target
// point t (the point the camera looks at) and turned by the rotation R:
//   (right, depth, down) = R · (p − t)
// `right` grows to the right of the picture, `down` downwards and `depth`
// towards the viewer (a right-handed frame). R is the classic view's matrix
// for the angles Theta, Psi, Phi (view/Rotation.h), so with the same angles
// the viewer and the classic picture show the configuration from the same
// side, the classic picture's screen x and y being `right` and `down`.
//
// Projection. A point at view coordinates (right, depth, down) lands on the
// picture at
//   x = width/2 + panX + right · scale · f,   y = height/2 + panY + down · scale · f
// in pixel units (pixel (i, j) covers [i, i+1) × [j, j+1)), where f = 1 for
// the orthographic projection and f = E / (E − depth) for the perspective
// one, the eye sitting at the distance E (`eyeDistance`) in front of the
// target. `scale` is pixels per world unit at the target's depth. Points at
// or behind the eye's near limit have no picture point.
//
// The camera is plain data in double precision; points are taken relative to
// the target in extended precision before they are turned, so that large
// coordinates with small differences keep their differences.

#include <array>
#include <optional>
#include <vector>

#include "core/Extended.h"
#include "core/Point3.h"

namespace korvaline::viewer {

// A rotation matrix, rows of the world-to-view turn: R[row][column].
using Matrix3 = std::array<std::array<double, 3>, 3>;

enum class Projection { Orthographic, Perspective };

// A point in view coordinates (see above).
struct ViewPoint {
  Extended right = 0, depth = 0, down = 0;
};

// A point of the picture with its depth and the factor f it was scaled by.
struct PicturePoint {
  double x = 0, y = 0;
  double depth = 0;  // view depth, larger is nearer
  double factor = 1;
};

// What a fit must keep in the picture: balls of world positions and radii,
// gathered as their box in turned (but not moved) coordinates. Fill it with
// the camera whose rotation the fit is for; a box that saw no finite ball is
// empty.
class FramingBox {
 public:
  explicit FramingBox(const Matrix3& rotation) : m_rotation(rotation) {}
  // Adds a ball; balls with a coordinate or radius that is not finite are
  // left out.
  void add(const Point3& centre, Extended radius);
  bool empty() const { return !m_any; }
  const Matrix3& rotation() const { return m_rotation; }
  // Lowest and highest turned coordinates: [0] right, [1] depth, [2] down.
  const std::array<Extended, 3>& low() const { return m_low; }
  const std::array<Extended, 3>& high() const { return m_high; }

 private:
  Matrix3 m_rotation;
  bool m_any = false;
  std::array<Extended, 3> m_low{}, m_high{};
};

class Camera {
 public:
  // Radians of turn per pixel of drag.
  static constexpr double TurnPerPixel = 0.01;
  // Scale factor per wheel step (one notch of a usual wheel).
  static constexpr double ZoomPerStep = 1.15;
  // The part of the picture's width and height a fit fills.
  static constexpr double FitFill = 0.9;
  // A fit puts the eye this many bounding radii in front of the target.
  static constexpr double EyeDistanceInRadii = 4;

  Camera();

  // The picture size in pixels, at least 1 × 1.
  void setViewport(int width, int height);
  int width() const { return m_width; }
  int height() const { return m_height; }

  // R from the classic view's angles (about x, y and z), computed in
  // extended precision as the classic view does and then kept as doubles.
  void setAngles(Extended theta, Extended psi, Extended phi);
  void setRotation(const Matrix3& rotation) { m_rotation = rotation; }
  const Matrix3& rotation() const { return m_rotation; }

  void setProjection(Projection projection) { m_projection = projection; }
  Projection projection() const { return m_projection; }

  void setTarget(const Point3& target) { m_target = target; }
  const Point3& target() const { return m_target; }
  // Pixels per world unit at the target's depth; kept within 1e-9 .. 1e12.
  void setScale(double scale);
  double scale() const { return m_scale; }
  void setPan(double x, double y);
  double panX() const { return m_panX; }
  double panY() const { return m_panY; }
  // The eye's distance in front of the target (perspective), > 0.
  void setEyeDistance(double distance);
  double eyeDistance() const { return m_eyeDistance; }
  // Depth cue: points `depthRange` in front of the target count as near,
  // that far behind it as far (see DepthCue). 0: every point is near.
  void setDepthRange(double range) { m_depthRange = range > 0 ? range : 0; }
  double depthRange() const { return m_depthRange; }

  // ---- what the mouse and the menu do --------------------------------------

  // A drag of (dx, dy) pixels turns the scene as if the drag pulled the point
  // in front of the target: right moves it right, down moves it down. The
  // turn is about the target, in view space, TurnPerPixel radians per pixel.
  void turnByDrag(double dx, double dy);
  // Moves the picture by (dx, dy) pixels.
  void pan(double dx, double dy);
  // Scales by ZoomPerStep^steps (positive steps zoom in) about the picture's
  // centre.
  void zoomByWheel(double steps);
  // The same about the picture point (x, y), which stays where it is: the
  // wheel zooms towards the mouse.
  void zoomByWheelAt(double steps, double x, double y);
  // Frames `box` (filled for this camera's rotation): target at its centre,
  // no pan, the eye EyeDistanceInRadii of its radius away, the depth range
  // its radius, and the scale at which its turned box, seen from the eye,
  // fills FitFill of the width or the height, whichever is tighter. With
  // perspective that box is larger than the balls in it; fitScaleFor then
  // gives the scale that fits the balls themselves (see FitScene). An empty
  // box changes nothing.
  void fit(const FramingBox& box);
  // The largest scale at which the disc of the ball at `centre` with
  // `radius` stays within FitFill of the picture's half width and half height
  // around its centre, with the current target, rotation, projection and eye
  // distance, and no pan. Infinity when the ball sets no bound (a point at
  // the target, or one that is not finite).
  double fitScaleFor(const Point3& centre, Extended radius) const;
  // Looks at `point`: it becomes the target and the pan is cleared.
  void centreOn(const Point3& point);

  // ---- projection -------------------------------------------------------------

  ViewPoint toView(const Point3& p) const;
  // The picture point of `p`; nothing when p is not finite, lies at or behind
  // the eye's near limit, or lands too far away to be drawn.
  std::optional<PicturePoint> project(const Point3& p) const;
  // 0 for points `depthRange` or more in front of the target, 1 for points as
  // far behind it, linear between; 0 when the range is 0.
  double depthCue(double depth) const;

 private:
  int m_width = 640, m_height = 480;
  Matrix3 m_rotation{};
  Projection m_projection = Projection::Perspective;
  Point3 m_target{};
  double m_scale = 100;
  double m_panX = 0, m_panY = 0;
  double m_eyeDistance = 10;
  double m_depthRange = 0;
};

}  // namespace korvaline::viewer
