/*
 * Writes a projected scene as one SVG document: a defs block with one radial gradient per sphere,
 * then the optional background rectangle, then spheres with their rings and segments in the
 * scene's painter's order, then labels and the measurement overlay. Each gradient's id is "g" plus
 * the sphere's index, and each circle names its fill by that same index, so the defs must be
 * written before any shape refers to them. Every number, colour and piece of text goes through
 * SvgNumber, SvgColour and SvgEscaped.
 */
#include "view/viewer/SvgPicture.h"

#include <algorithm>
#include <cmath>

#include "view/viewer/BitmapFont.h"
#include "view/viewer/MeasurementOverlay.h"
#include "view/viewer/SvgText.h"

namespace korvaline::viewer {
namespace {

// The shading along the line from the lit point of the disc to the opposite
// rim, which the gradient's focus and stops follow.
struct GradientStop {
  double offset;
  Rgb colour;
};

// The focus sits where the light direction (lx, ly) falls when the disc's -1..1 square is mapped
// onto the gradient's 0..1 box; for example, lx = -0.4 gives fx = 0.5 - 0.2 = 0.30.
void AppendGradient(std::string& out, std::size_t id, const ProjectedSphere& s, const RenderStyle& style)
{
  const Lighting& l = style.lighting;
  const double lx = l.lightX, ly = l.lightY;
  const double n = std::sqrt(lx * lx + ly * ly);
  // The rim point is the unit vector opposite the light. A light with no sideways part (n = 0)
  // takes the rim straight down at (0, 1), so the stops still have a direction.
  const double rimX = n > 0 ? -lx / n : 0, rimY = n > 0 ? -ly / n : 1;
  out += "<radialGradient id=\"g" + std::to_string(id) + "\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\" fx=\"" +
         SvgNumber(0.5 + lx / 2) + "\" fy=\"" + SvgNumber(0.5 + ly / 2) + "\">";
  // Each stop samples the shading a fraction t of the way from the lit point to the rim. For light
  // (-0.4, -0.3), n = 0.5 and the rim is (0.8, 0.6), so the stop at t = 0.5 samples (0.2, 0.15).
  for (const double t : {0.0, 0.15, 0.5, 0.8, 1.0}) {
    const double u = lx + t * (rimX - lx), v = ly + t * (rimY - ly);
    out += "<stop offset=\"" + SvgNumber(t) + "\" stop-color=\"" +
           SvgColour(ShadeSphere(s.colour, u, v, s.cue, style.background, l)) + "\"/>";
  }
  out += "</radialGradient>\n";
}

}  // namespace

std::string SvgOfScene(const ProjectedScene& scene, const RenderStyle& style)
{
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(scene.width) + "\" height=\"" +
         std::to_string(scene.height) + "\" viewBox=\"0 0 " + std::to_string(scene.width) + " " +
         std::to_string(scene.height) + "\">\n";
  out += "<defs>\n";
  // The id k is the sphere's index in scene.spheres, which is the item.index the circles use in
  // their fill url.
  for (std::size_t k = 0; k < scene.spheres.size(); ++k) AppendGradient(out, k, scene.spheres[k], style);
  out += "</defs>\n";
  // A transparent picture has no ground of its own: what it is laid over
  // shows through.
  if (!style.transparent)
    out += "<rect width=\"100%\" height=\"100%\" fill=\"" + SvgColour(style.background) + "\"/>\n";

  const double fog = std::clamp(style.lighting.fogStrength, 0.0, 1.0);
  for (const DrawItem& item : scene.order) {
    if (item.kind == DrawItem::Kind::Sphere) {
      const ProjectedSphere& s = scene.spheres[item.index];
      out += "<circle cx=\"" + SvgNumber(s.x) + "\" cy=\"" + SvgNumber(s.y) + "\" r=\"" +
             SvgNumber(s.radius) + "\" fill=\"url(#g" + std::to_string(item.index) + ")\"/>\n";
      if (s.fixed) {
        // The fixed ring fades towards the background by cue × fog. With cue 0.5 and fog 0.6 the
        // share is 0.3, so a channel going from 255 to 0 gives lround(255 - 76.5) = 179. The
        // uint8_t difference is promoted to int, so it can go negative.
        const double share = std::clamp(s.cue, 0.0, 1.0) * fog;
        auto mix = [&](std::uint8_t a, std::uint8_t b) {
          return static_cast<std::uint8_t>(std::lround(a + (b - a) * share));
        };
        const Rgb ring{mix(style.fixedRing.r, style.background.r), mix(style.fixedRing.g, style.background.g),
                       mix(style.fixedRing.b, style.background.b)};
        out += "<circle cx=\"" + SvgNumber(s.x) + "\" cy=\"" + SvgNumber(s.y) + "\" r=\"" +
               SvgNumber(s.radius + style.ringGap) + "\" fill=\"none\" stroke=\"" + SvgColour(ring) +
               "\" stroke-width=\"" + SvgNumber(style.ringWidth) + "\"/>\n";
      }
      // The picked ring is drawn after the fixed ring and further out by SelectedRingGap, so the
      // two strokes do not overlap.
      if (s.selected) {
        out += "<circle cx=\"" + SvgNumber(s.x) + "\" cy=\"" + SvgNumber(s.y) + "\" r=\"" +
               SvgNumber(s.radius + SelectedRingGap(style)) + "\" fill=\"none\" stroke=\"" +
               SvgColour(style.selectedRing) + "\" stroke-width=\"" + SvgNumber(style.selectedRingWidth) +
               "\"/>\n";
      }
    } else {
      const ProjectedSegment& g = scene.segments[item.index];
      out += "<line x1=\"" + SvgNumber(g.x0) + "\" y1=\"" + SvgNumber(g.y0) + "\" x2=\"" + SvgNumber(g.x1) +
             "\" y2=\"" + SvgNumber(g.y1) + "\" stroke=\"" + SvgColour(g.colour) + "\" stroke-width=\"" +
             SvgNumber(g.width) + "\"";
      // Opacity is written only below 1, so opaque lines carry no extra attribute; the clamp turns
      // a negative alpha into 0.
      if (g.alpha < 1) out += " stroke-opacity=\"" + SvgNumber(std::clamp(g.alpha, 0.0, 1.0)) + "\"";
      out += " stroke-linecap=\"round\"/>\n";
    }
  }
  // The bitmap font's glyphs are 7 pixels tall; a monospace font of 9 pixels
  // has capitals about as tall, standing on the glyphs' bottom line.
  const int scale = std::max(style.textScale, 1);
  for (const ProjectedLabel& label : scene.labels) {
    // SVG places text by its baseline, so the label's top y moves down by the glyph height; at
    // scale 2 that is 14 pixels, with a font size of 18.
    out += "<text x=\"" + SvgNumber(label.x) + "\" y=\"" + SvgNumber(label.y + GlyphHeight * scale) +
           "\" font-family=\"monospace\" font-size=\"" + std::to_string(9 * scale) + "\" fill=\"" +
           SvgColour(label.colour) + "\">" + SvgEscaped(label.text) + "</text>\n";
  }
  // Written after the labels, so the measurements lie on top of everything else.
  AppendMeasurementSvg(out, scene, style);
  out += "</svg>\n";
  return out;
}

}  // namespace korvaline::viewer
