#include "view/viewer/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>

#include "view/viewer/BitmapFont.h"
#include "view/viewer/MeasurementOverlay.h"

namespace korvaline::viewer {
namespace {

// The pixel rows or columns lo..hi (inclusive) that the span [from, to]
// touches, within 0..limit-1; false when none. Done in double before any
// conversion, so far-away coordinates never overflow an int.
bool PixelSpan(double from, double to, int limit, int& lo, int& hi)
{
  const double a = std::max(0.0, std::floor(from));
  const double b = std::min(static_cast<double>(limit) - 1, std::ceil(to));
  if (!(a <= b)) return false;  // also NaN
  lo = static_cast<int>(a);
  hi = static_cast<int>(b);
  return true;
}

std::uint8_t Mix(std::uint8_t from, std::uint8_t to, double share)
{
  return static_cast<std::uint8_t>(std::lround(from + (to - from) * share));
}

Rgb Faded(Rgb colour, Rgb fog, double share)
{
  return {Mix(colour.r, fog.r, share), Mix(colour.g, fog.g, share), Mix(colour.b, fog.b, share)};
}

void SetPixel(RgbaImage& image, int x, int y, Rgb colour)
{
  if (!image.contains(x, y)) return;
  const std::size_t o = image.offset(x, y);
  image.rgba[o] = colour.r;
  image.rgba[o + 1] = colour.g;
  image.rgba[o + 2] = colour.b;
  image.rgba[o + 3] = 255;
}

// Calls plot(x, y, dx, dy, d) for the pixels whose centre lies within `outer`
// of (cx, cy): (dx, dy) is the centre's offset from it, d its distance.
template <class Plot>
void ForPixelsNear(const RgbaImage& image, double cx, double cy, double outer, Plot&& plot)
{
  int ylo = 0, yhi = 0;
  if (!PixelSpan(cy - outer, cy + outer, image.height, ylo, yhi)) return;
  for (int py = ylo; py <= yhi; ++py) {
    const double dy = py + 0.5 - cy;
    if (std::fabs(dy) > outer) continue;
    const double span = std::sqrt(outer * outer - dy * dy);
    int xlo = 0, xhi = 0;
    if (!PixelSpan(cx - span, cx + span, image.width, xlo, xhi)) continue;
    for (int px = xlo; px <= xhi; ++px) {
      const double dx = px + 0.5 - cx;
      plot(px, py, dx, dy, std::sqrt(dx * dx + dy * dy));
    }
  }
}

}  // namespace

void BlendPixel(RgbaImage& image, int x, int y, Rgb colour, double coverage)
{
  if (!image.contains(x, y) || !(coverage > 0)) return;
  if (coverage >= 1) {
    SetPixel(image, x, y, colour);
    return;
  }
  const std::size_t o = image.offset(x, y);
  const int below = image.rgba[o + 3];
  if (below == 255) {
    image.rgba[o] = Mix(image.rgba[o], colour.r, coverage);
    image.rgba[o + 1] = Mix(image.rgba[o + 1], colour.g, coverage);
    image.rgba[o + 2] = Mix(image.rgba[o + 2], colour.b, coverage);
    return;
  }
  // Porter and Duff's "over" on a transparent ground: the new colour takes
  // `coverage` of the pixel, what lies below keeps its alpha of the rest.
  const double kept = below / 255.0 * (1 - coverage);
  const double alpha = coverage + kept;
  auto over = [&](std::uint8_t from, std::uint8_t to) {
    return static_cast<std::uint8_t>(std::lround((to * coverage + from * kept) / alpha));
  };
  image.rgba[o] = over(image.rgba[o], colour.r);
  image.rgba[o + 1] = over(image.rgba[o + 1], colour.g);
  image.rgba[o + 2] = over(image.rgba[o + 2], colour.b);
  image.rgba[o + 3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
}

void DrawSphere(RgbaImage& image, const ProjectedSphere& s, const RenderStyle& style)
{
  const double r = s.radius;
  if (!(r > 0) || !std::isfinite(s.x) || !std::isfinite(s.y)) return;
  ForPixelsNear(image, s.x, s.y, r + 0.5, [&](int px, int py, double dx, double dy, double d) {
    const double coverage = std::clamp(r - d + 0.5, 0.0, 1.0);
    if (coverage <= 0) return;
    BlendPixel(image, px, py, ShadeSphere(s.colour, dx / r, dy / r, s.cue, style.background, style.lighting),
               coverage);
  });
  auto drawRing = [&](double ring, double width, Rgb colour) {
    const double half = width / 2;
    ForPixelsNear(image, s.x, s.y, ring + half + 0.5, [&](int px, int py, double, double, double d) {
      BlendPixel(image, px, py, colour, std::clamp(half + 0.5 - std::fabs(d - ring), 0.0, 1.0));
    });
  };
  if (s.fixed) {
    drawRing(
        r + style.ringGap, style.ringWidth,
        Faded(style.fixedRing, style.background, std::clamp(s.cue, 0.0, 1.0) * style.lighting.fogStrength));
  }
  // A picked gravon stands out however far it lies: its ring is not faded.
  if (s.selected) drawRing(r + SelectedRingGap(style), style.selectedRingWidth, style.selectedRing);
}

void DrawSegment(RgbaImage& image, const ProjectedSegment& s)
{
  const double half = std::max(s.width, 0.0) / 2;
  const double alpha = std::clamp(s.alpha, 0.0, 1.0);
  if (!(alpha > 0)) return;
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double length2 = dx * dx + dy * dy;
  if (!std::isfinite(length2)) return;
  // A pixel's share falls from full to none as its centre goes from half − 0.5
  // to half + 0.5 away from the segment (round ends included).
  auto share = [&](int px, int py) {
    const double cx = px + 0.5, cy = py + 0.5;
    const double t =
        length2 > 0 ? std::clamp(((cx - s.x0) * dx + (cy - s.y0) * dy) / length2, 0.0, 1.0) : 0.0;
    const double ex = s.x0 + t * dx - cx, ey = s.y0 + t * dy - cy;
    return std::clamp(half + 0.5 - std::sqrt(ex * ex + ey * ey), 0.0, 1.0) * alpha;
  };
  // Along the major axis, one short run of pixels across the line per step:
  // within the reach of the line on a slope of at most 1.
  const double reach = half + 1;
  const double across = reach * 1.5 + 1;
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  const double m0 = xMajor ? s.x0 : s.y0, m1 = xMajor ? s.x1 : s.y1;
  const double n0 = xMajor ? s.y0 : s.x0, dm = m1 - m0, dn = (xMajor ? s.y1 : s.x1) - n0;
  int lo = 0, hi = 0;
  if (!PixelSpan(std::min(m0, m1) - reach, std::max(m0, m1) + reach, xMajor ? image.width : image.height, lo,
                 hi))
    return;
  for (int major = lo; major <= hi; ++major) {
    const double t = dm != 0 ? std::clamp((major + 0.5 - m0) / dm, 0.0, 1.0) : 0.0;
    const double centre = n0 + t * dn;
    int nlo = 0, nhi = 0;
    if (!PixelSpan(centre - across, centre + across, xMajor ? image.height : image.width, nlo, nhi)) continue;
    for (int minor = nlo; minor <= nhi; ++minor) {
      const int px = xMajor ? major : minor, py = xMajor ? minor : major;
      const double coverage = share(px, py);
      if (coverage > 0) BlendPixel(image, px, py, s.colour, coverage);
    }
  }
}

void DrawText(RgbaImage& image, double x, double y, std::string_view text, Rgb colour, Rgb shadow, int scale)
{
  scale = std::max(scale, 1);
  const double width = TextWidth(text, scale), height = GlyphHeight * scale;
  if (!(x < image.width && y < image.height && x + width + 1 > 0 && y + height + 1 > 0)) return;
  const int left = static_cast<int>(std::lround(x)), top = static_cast<int>(std::lround(y));
  auto plot = [&](int offset, Rgb c) {
    for (std::size_t k = 0; k < text.size(); ++k) {
      const auto& rows = Glyph(text[k]);
      const int glyphLeft = left + static_cast<int>(k) * GlyphAdvance * scale;
      for (int row = 0; row < GlyphHeight; ++row)
        for (int col = 0; col < GlyphWidth; ++col) {
          if (!(rows[row] & (0x10 >> col))) continue;
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx)
              SetPixel(image, glyphLeft + col * scale + sx + offset, top + row * scale + sy + offset, c);
        }
    }
  };
  plot(1, shadow);
  plot(0, colour);
}

void RenderProjectedScene(const ProjectedScene& scene, const RenderStyle& style, RgbaImage& image)
{
  // The window draws every frame into the same picture: no new memory then.
  if (image.width == scene.width && image.height == scene.height &&
      image.rgba.size() == static_cast<std::size_t>(scene.width) * scene.height * 4)
    image.fill(style.background);
  else
    image = RgbaImage(scene.width, scene.height, style.background);
  if (style.transparent)
    for (std::size_t o = 3; o < image.rgba.size(); o += 4) image.rgba[o] = 0;
  for (const DrawItem& item : scene.order) {
    if (item.kind == DrawItem::Kind::Sphere)
      DrawSphere(image, scene.spheres[item.index], style);
    else
      DrawSegment(image, scene.segments[item.index]);
  }
  for (const ProjectedLabel& label : scene.labels)
    DrawText(image, label.x, label.y, label.text, label.colour, style.background, style.textScale);
  DrawMeasurement(image, scene, style);
}

RgbaImage RenderViewerScene(const ViewerScene& scene, const Camera& camera, const Overlays& overlays,
                            const RenderStyle& style)
{
  RgbaImage image;
  RenderProjectedScene(ProjectViewerScene(scene, camera, overlays), style, image);
  return image;
}

}  // namespace korvaline::viewer
