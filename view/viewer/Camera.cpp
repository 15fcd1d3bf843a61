/*
 * Keeps the viewer's camera (a rotation held as double rows, a target point, a pan in pixels, a
 * scale and an eye distance) and maps scene points to the picture. toView subtracts the target and
 * turns by the rotation, giving (right, depth, down). project then scales right and down about the
 * viewport's centre plus pan, multiplied in perspective by E/(E − depth). FramingBox gathers
 * spheres as a box in its own rotation's frame, and fit adopts that rotation and derives target,
 * eye distance, depth range and scale from the box. setScale keeps the scale within
 * MinScale..MaxScale, and setPan and setEyeDistance store only finite values.
 */
#include "view/viewer/Camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/State.h"
#include "view/Rotation.h"

namespace korvaline::viewer {
namespace {

// Scale bounds used by setScale; fit also starts from MaxScale, so a box with no width or height
// still gets a finite scale.
constexpr double MinScale = 1e-9;
constexpr double MaxScale = 1e12;

bool IsFinite(const Point3& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Rotation times (x, y, z) with the double entries widened to Extended, so the products keep
// Extended precision; row 0 gives right, row 1 depth, row 2 down.
std::array<Extended, 3> Turn(const Matrix3& r, Extended x, Extended y, Extended z)
{
  std::array<Extended, 3> out{};
  for (int row = 0; row < 3; ++row)
    out[row] = static_cast<Extended>(r[row][0]) * x + static_cast<Extended>(r[row][1]) * y +
               static_cast<Extended>(r[row][2]) * z;
  return out;
}

// Drags add up many small turns; keeping the rows orthonormal stops the
// picture from slowly shearing.
void Orthonormalise(Matrix3& m)
{
  auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  auto normalise = [&](std::array<double, 3>& a) {
    const double n = std::sqrt(dot(a, a));
    if (n > 0)
      for (double& c : a) c /= n;
  };
  // Gram–Schmidt: row 0 normalised, row 1 made perpendicular to it and normalised, row 2 rebuilt
  // as their cross product, so the result is right-handed; a zero-length row is left unscaled
  // instead of being divided by zero.
  normalise(m[0]);
  const double d = dot(m[1], m[0]);
  for (int c = 0; c < 3; ++c) m[1][c] -= d * m[0][c];
  normalise(m[1]);
  m[2] = {m[0][1] * m[1][2] - m[0][2] * m[1][1], m[0][2] * m[1][0] - m[0][0] * m[1][2],
          m[0][0] * m[1][1] - m[0][1] * m[1][0]};
}

Matrix3 Multiply(const Matrix3& a, const Matrix3& b)
{
  Matrix3 m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
  return m;
}

}  // namespace

void FramingBox::add(const Point3& centre, Extended radius)
{
  // Non-finite spheres are ignored, as is a centre whose turned coordinates overflow; the box then
  // stays as it was.
  if (!IsFinite(centre) || !std::isfinite(radius)) return;
  const std::array<Extended, 3> v = Turn(m_rotation, centre.x, centre.y, centre.z);
  const Extended r = std::fabs(radius);
  for (int k = 0; k < 3; ++k) {
    if (!std::isfinite(v[k])) return;
  }
  // The first accepted sphere sets the box and later ones widen it: a centre turned to (1, 2, 3)
  // with radius −0.5 gives low (0.5, 1.5, 2.5) and high (1.5, 2.5, 3.5).
  for (int k = 0; k < 3; ++k) {
    m_low[k] = m_any ? std::min(m_low[k], v[k] - r) : v[k] - r;
    m_high[k] = m_any ? std::max(m_high[k], v[k] + r) : v[k] + r;
  }
  m_any = true;
}

Camera::Camera()
{
  m_rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

void Camera::setViewport(int width, int height)
{
  // A zero or negative size becomes 1, so the halves used for centring and fitting stay positive.
  m_width = std::max(width, 1);
  m_height = std::max(height, 1);
}

void Camera::setAngles(Extended theta, Extended psi, Extended phi)
{
  ViewState v;
  v.Theta = theta;
  v.Psi = psi;
  v.Phi = phi;
  // The same Rx·Ry·Rz as the configuration view, computed in Extended and then narrowed to double.
  RotFromAngles(v);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m_rotation[r][c] = static_cast<double>(v.Rot[r][c]);
}

void Camera::setScale(double scale)
{
  // Zero, negative and NaN become MinScale; +infinity and anything above the bound clamp to
  // MaxScale, so 1e15 gives 1e12.
  if (!(scale > 0)) scale = MinScale;  // also NaN
  m_scale = std::clamp(scale, MinScale, MaxScale);
}

void Camera::setPan(double x, double y)
{
  if (std::isfinite(x)) m_panX = x;
  if (std::isfinite(y)) m_panY = y;
}

void Camera::setEyeDistance(double distance)
{
  if (distance > 0 && std::isfinite(distance)) m_eyeDistance = distance;
}

void Camera::turnByDrag(double dx, double dy)
{
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  const double a = dx * TurnPerPixel, b = dy * TurnPerPixel;
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  // Rows act on (right, depth, down). About the down axis, the front point
  // (depth > 0) moves right; about the right axis it moves down.
  const Matrix3 horizontal{{{ca, sa, 0}, {-sa, ca, 0}, {0, 0, 1}}};
  const Matrix3 vertical{{{1, 0, 0}, {0, cb, -sb}, {0, sb, cb}}};
  // Both turns are applied after the current rotation, so each drag turns about the screen's axes,
  // not the scene's.
  m_rotation = Multiply(vertical, Multiply(horizontal, m_rotation));
  Orthonormalise(m_rotation);
}

void Camera::pan(double dx, double dy)
{
  setPan(m_panX + dx, m_panY + dy);
}

void Camera::zoomByWheel(double steps)
{
  zoomByWheelAt(steps, m_width / 2.0, m_height / 2.0);
}

void Camera::zoomByWheelAt(double steps, double x, double y)
{
  if (!std::isfinite(steps) || !std::isfinite(x) || !std::isfinite(y)) return;
  const double old = m_scale;
  setScale(m_scale * std::pow(ZoomPerStep, steps));
  const double k = m_scale / old;
  // A picture point moves away from (x, y) by the factor k; the pan takes it
  // back: x = c + pan + s·u must hold for the new s and pan.
  const double cx = m_width / 2.0, cy = m_height / 2.0;
  // With width 800, pan 0 and k = 2, zooming at x = 500 sets panX to 500 − 400 − 2·100 = −100, and
  // a point shown at 500 before stays at 500. k comes from the clamped scale, so at a bound the
  // pan is unchanged.
  setPan(x - cx - k * (x - cx - m_panX), y - cy - k * (y - cy - m_panY));
}

void Camera::fit(const FramingBox& box)
{
  if (box.empty()) return;
  std::array<Extended, 3> centre{}, half{};
  for (int k = 0; k < 3; ++k) {
    centre[k] = (box.low()[k] + box.high()[k]) / 2;
    half[k] = (box.high()[k] - box.low()[k]) / 2;
  }
  // The target is the box's centre turned back: the rotation's transpose.
  const Matrix3& r = box.rotation();
  Point3 target;
  Extended* out[3] = {&target.x, &target.y, &target.z};
  for (int c = 0; c < 3; ++c)
    *out[c] = static_cast<Extended>(r[0][c]) * centre[0] + static_cast<Extended>(r[1][c]) * centre[1] +
              static_cast<Extended>(r[2][c]) * centre[2];
  // Rotation, target and pan change only when the centre turns back finitely; a zero radius then
  // keeps the old eye distance, depth range and scale.
  if (!IsFinite(target)) return;
  m_rotation = r;
  m_target = target;
  m_panX = m_panY = 0;

  const double hx = static_cast<double>(half[0]), hy = static_cast<double>(half[1]),
               hz = static_cast<double>(half[2]);
  const double radius = std::sqrt(hx * hx + hy * hy + hz * hz);
  if (!(radius > 0) || !std::isfinite(radius)) return;
  m_eyeDistance = EyeDistanceInRadii * radius;
  m_depthRange = radius;
  // The nearest face of the box is magnified most: f = E / (E − hy).
  const double f = m_projection == Projection::Perspective ? m_eyeDistance / (m_eyeDistance - hy) : 1;
  // With both hx and hz zero the scale stays MaxScale; otherwise the smaller of the width and
  // height fits wins, each scaled by FitFill.
  double scale = MaxScale;
  if (hx > 0) scale = std::min(scale, FitFill * m_width / 2 / (hx * f));
  if (hz > 0) scale = std::min(scale, FitFill * m_height / 2 / (hz * f));
  setScale(scale);
}

double Camera::fitScaleFor(const Point3& centre, Extended radius) const
{
  // Infinity means this sphere sets no bound, so a caller can take the minimum over many; it is
  // also returned for non-finite input or a centre too near the eye.
  constexpr double None = std::numeric_limits<double>::infinity();
  if (!IsFinite(centre) || !std::isfinite(radius)) return None;
  const ViewPoint v = toView(centre);
  const double right = std::fabs(static_cast<double>(v.right)), down = std::fabs(static_cast<double>(v.down));
  const double depth = static_cast<double>(v.depth), r = std::fabs(static_cast<double>(radius));
  double f = 1;
  if (m_projection == Projection::Perspective) {
    const double ahead = m_eyeDistance - depth;
    if (!(ahead > m_eyeDistance * 1e-3)) return None;  // not drawn at all
    f = m_eyeDistance / ahead;
  }
  double scale = None;
  if (right + r > 0) scale = std::min(scale, FitFill * m_width / 2 / ((right + r) * f));
  if (down + r > 0) scale = std::min(scale, FitFill * m_height / 2 / ((down + r) * f));
  return scale;
}

void Camera::centreOn(const Point3& point)
{
  if (!IsFinite(point)) return;
  m_target = point;
  m_panX = m_panY = 0;
}

ViewPoint Camera::toView(const Point3& p) const
{
  const std::array<Extended, 3> v = Turn(m_rotation, p.x - m_target.x, p.y - m_target.y, p.z - m_target.z);
  return {v[0], v[1], v[2]};
}

std::optional<PicturePoint> Camera::project(const Point3& p) const
{
  const ViewPoint v = toView(p);
  const double right = static_cast<double>(v.right), depth = static_cast<double>(v.depth),
               down = static_cast<double>(v.down);
  if (!std::isfinite(right) || !std::isfinite(depth) || !std::isfinite(down)) return std::nullopt;
  double f = 1;
  if (m_projection == Projection::Perspective) {
    // Nearer than a thousandth of the eye distance counts as behind the eye.
    const double ahead = m_eyeDistance - depth;
    // With eye distance 100, depth must be below 99.9; a point at depth 50 is enlarged by f =
    // 100/50 = 2.
    if (!(ahead > m_eyeDistance * 1e-3)) return std::nullopt;
    f = m_eyeDistance / ahead;
  }
  PicturePoint out{m_width / 2.0 + m_panX + right * m_scale * f, m_height / 2.0 + m_panY + down * m_scale * f,
                   depth, f};
  if (!std::isfinite(out.x) || !std::isfinite(out.y)) return std::nullopt;
  return out;
}

double Camera::depthCue(double depth) const
{
  if (!(m_depthRange > 0)) return 0;
  // Gives 0 at depth +range, 0.5 at depth 0 and 1 at −range and beyond; with a range of zero or
  // below it is always 0.
  return std::clamp((m_depthRange - depth) / (2 * m_depthRange), 0.0, 1.0);
}

}  // namespace korvaline::viewer
