#pragma once
// The pixels of a one-pixel line, shared by every canvas so that the window's
// picture and the tests' in-memory picture hold exactly the same pixels.
//
// The rule is the classic integer line of the window system's LineTo
// (Bresenham's algorithm with the window system's tie rule):
//  - The line runs from (x0, y0) towards (x1, y1); the start pixel is set and
//    the end pixel is left out, so a line of zero length sets nothing and a
//    polyline sets every joint exactly once.
//  - The major axis is x when |dx| > |dy|, otherwise y. One pixel is set for
//    each step t = 0 .. n-1 along it (n = |dx| or |dy|), at major coordinate
//    start + t * sign.
//  - The minor coordinate is the one nearest to the exact line at that step,
//    start + sign * t * |dminor| / |dmajor|. When the exact line passes
//    exactly half-way between two pixels, the pixel with the smaller minor
//    coordinate is taken (the upper one for a flat line, the left one for a
//    steep line), whichever way the line runs. A line and its reverse
//    therefore set the same pixels except for their left-out ends.
//
// Clipping does not change which pixels a line has: the visible part is
// computed directly (from the step at which the line enters the clip
// rectangle), so a line between far-away points costs no more than the
// width or height of the clip rectangle and never hangs.

#include <cstdint>
#include <cstdlib>

#include "view/Canvas.h"

namespace korvaline {

// Lines whose end points lie farther than this from the origin are not drawn
// at all (their arithmetic would not fit 64 bits). Screen points are 32-bit,
// so no line of the program comes near it.
constexpr Coord LineCoordLimit = Coord{1} << 60;

// Calls plot(x, y) for every pixel of the line from (x0, y0) to (x1, y1)
// that lies inside `clip` (right and bottom edges excluded), in the order of
// the line.
template <class Plot>
void RasterLine(Coord x0, Coord y0, Coord x1, Coord y1, const PixelRect& clip, Plot&& plot)
{
  for (Coord c : {x0, y0, x1, y1}) {
    if (c > LineCoordLimit || c < -LineCoordLimit) return;
  }
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;

  const Coord dx = x1 - x0;
  const Coord dy = y1 - y0;
  const Coord adx = std::llabs(dx);
  const Coord ady = std::llabs(dy);
  if (adx == 0 && ady == 0) return;

  const bool xMajor = adx > ady;
  // Major and minor axis in one frame: M(t) = m0 + ms*t, m(t) = n0 + ns*k(t).
  const Coord m0 = xMajor ? x0 : y0;
  const Coord n0 = xMajor ? y0 : x0;
  const Coord ms = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const Coord minorDelta = xMajor ? dy : dx;
  const Coord ns = minorDelta > 0 ? 1 : (minorDelta < 0 ? -1 : 0);
  const Coord steps = xMajor ? adx : ady;
  const Coord along = xMajor ? ady : adx;
  const Coord mLo = xMajor ? clip.left : clip.top;
  const Coord mHi = xMajor ? clip.right : clip.bottom;
  const Coord nLo = xMajor ? clip.top : clip.left;
  const Coord nHi = xMajor ? clip.bottom : clip.right;

  // Steps whose major coordinate lies inside the clip range.
  Coord tFirst = 0, tEnd = steps;  // [tFirst, tEnd)
  if (ms > 0) {
    if (mLo - m0 > tFirst) tFirst = mLo - m0;
    if (mHi - m0 < tEnd) tEnd = mHi - m0;
  } else {
    if (m0 - mHi + 1 > tFirst) tFirst = m0 - mHi + 1;
    if (m0 - mLo + 1 < tEnd) tEnd = m0 - mLo + 1;
  }
  if (tFirst >= tEnd) return;

  // k(t) = floor((2*t*along + steps - bias) / (2*steps)): the nearest offset,
  // with a half rounded down when the minor coordinate grows (bias 1) and up
  // when it shrinks (bias 0), so that ties go to the smaller coordinate.
  const Coord bias = ns > 0 ? 1 : 0;
  const Coord denom = 2 * steps;
  const __int128 num = static_cast<__int128>(2) * tFirst * along + steps - bias;
  Coord k = static_cast<Coord>(num / denom);
  Coord rem = static_cast<Coord>(num % denom);
  const Coord remStep = 2 * along;

  Coord major = m0 + ms * tFirst;
  for (Coord t = tFirst; t < tEnd; ++t) {
    const Coord minor = n0 + ns * k;
    if (minor >= nLo && minor < nHi) {
      if (xMajor) {
        plot(major, minor);
      } else {
        plot(minor, major);
      }
    }
    major += ms;
    rem += remStep;
    if (rem >= denom) {
      rem -= denom;
      ++k;
    }
  }
}

}  // namespace korvaline
