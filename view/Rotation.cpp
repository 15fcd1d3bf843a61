#include "view/Rotation.h"

#include <algorithm>
#include <cmath>

namespace korvaline {
namespace {

void BuildRot(ViewState& v, Extended a, Extended b, Extended c)
{
  const Extended sa = std::sin(a), ca = std::cos(a);
  const Extended sb = std::sin(b), cb = std::cos(b);
  const Extended sc = std::sin(c), cc = std::cos(c);
  auto& r = v.Rot;
  r[0][0] = cb * cc;
  r[0][1] = -cb * sc;
  r[0][2] = sb;
  r[1][0] = sa * sb * cc + ca * sc;
  r[1][1] = -sa * sb * sc + ca * cc;
  r[1][2] = -sa * cb;
  r[2][0] = -ca * sb * cc + sa * sc;
  r[2][1] = ca * sb * sc + sa * cc;
  r[2][2] = ca * cb;
}

// The pixel of one screen coordinate, rounded half to even, or false when it
// has none. The bounds are the halves around the usable 32-bit range, so every
// value inside rounds to -2147483647 .. 2147483647. Quiet comparisons (NaN
// fails them without raising "invalid") and llrintl, which rounds in the
// processor's default mode, keep this both cheap and free of floating-point
// exception flags: it runs for every gravon at every redraw.
bool ToPixel(Extended value, std::int32_t& out)
{
  if (!(std::isgreater(value, -2147483647.5L) && std::isless(value, 2147483647.5L))) return false;
  out = static_cast<std::int32_t>(std::llrint(value));
  return true;
}

int CappedSlotCount(int n)
{
  return std::clamp(n, 0, MaxSlots);
}

}  // namespace

void RotFromIncrements(ViewState& v)
{
  BuildRot(v, v.DTheta, v.DPsi, v.DPhi);
}

void RotFromAngles(ViewState& v)
{
  BuildRot(v, v.Theta, v.Psi, v.Phi);
}

void RotatePoint(const ViewState& v, Extended& x, Extended& y, Extended& z)
{
  const auto& r = v.Rot;
  const Extended nx = r[0][0] * x + r[0][1] * y + r[0][2] * z;
  const Extended ny = r[1][0] * x + r[1][1] * y + r[1][2] * z;
  const Extended nz = r[2][0] * x + r[2][1] * y + r[2][2] * z;
  x = nx;
  y = ny;
  z = nz;
}

ScreenPoint ProjectPoint(const ViewState& v, Extended rotatedX, Extended rotatedZ)
{
  const Extended hx = rotatedX * v.Scale / 2;
  const Extended hz = rotatedZ * v.Scale / 2;
  const Extended sx = (static_cast<Extended>(v.CenterX) + hx) + v.ShiftX;
  const Extended sy = (static_cast<Extended>(v.CenterY) + hz) + v.ShiftY;
  ScreenPoint p;
  std::int32_t px = 0, py = 0;
  if (ToPixel(sx, px) && ToPixel(sy, py)) {
    p.x = px;
    p.y = py;
  }
  return p;
}

bool HasScreenPoint(const ViewState& v, int slot)
{
  return v.ScrX[slot] != NoScreenPoint && v.ScrY[slot] != NoScreenPoint;
}

void RotateFigurePoints(State& s, int n)
{
  auto& v = s.View;
  const int count = CappedSlotCount(n);
  for (int i = 1; i <= count; ++i) {
    RotatePoint(v, s.DisplayX[i], s.DisplayY[i], s.DisplayZ[i]);
    const ScreenPoint p = ProjectPoint(v, s.DisplayX[i], s.DisplayZ[i]);
    v.ScrX[i] = p.x;
    v.ScrY[i] = p.y;
  }
}

void ProjectScene(State& s)
{
  auto& v = s.View;
  RotFromAngles(v);
  for (int i : UsedSlots(s)) {
    if (!s.isPresent(i)) continue;
    Extended x = s.DisplayX[i], y = s.DisplayY[i], z = s.DisplayZ[i];
    RotatePoint(v, x, y, z);
    v.ViewX[i] = x;
    v.ViewY[i] = y;
    v.ViewZ[i] = z;
    const ScreenPoint p = ProjectPoint(v, x, z);
    v.ScrX[i] = p.x;
    v.ScrY[i] = p.y;
  }
}

}  // namespace korvaline
