/*
 * Turns the picked slots into a projected measurement and draws it, either into pixels or as SVG
 * elements. ProjectMeasurement projects each picked sphere's centre, joins consecutive picture
 * points into lines and picks the label's place, and it asks overlays.measureText for the text
 * only when that place is finite. MeasurePlate sizes the label's plate from the text's glyph
 * count. DrawMeasurement and AppendMeasurementSvg both call it, so the picture and the SVG put the
 * plate in the same place.
 */
#include "view/viewer/MeasurementOverlay.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "view/viewer/BitmapFont.h"
#include "view/viewer/SvgText.h"

namespace korvaline::viewer {
namespace {

using Rows = std::array<std::uint8_t, GlyphHeight>;

// Beyond the viewer's font: the degree sign of the angles and the comma of
// a decimal separator.
constexpr Rows Degree{0b01100, 0b10010, 0b10010, 0b01100, 0, 0, 0};
constexpr Rows Comma{0, 0, 0, 0, 0b00110, 0b00110, 0b01100};

// The glyphs of a UTF-8 label, one per character.
std::vector<const Rows*> LabelGlyphs(std::string_view text)
{
  std::vector<const Rows*> glyphs;
  for (std::size_t k = 0; k < text.size();) {
    const auto byte = static_cast<unsigned char>(text[k]);
    // An ASCII byte is one glyph, and ',' takes the Comma rows instead of the font's glyph.
    if (byte < 0x80) {
      glyphs.push_back(text[k] == ',' ? &Comma : &Glyph(text[k]));
      ++k;
      continue;
    }
    // A multibyte character is its lead byte plus each following byte of the form 10xxxxxx; any
    // such character other than the degree sign shows as '?'.
    std::size_t end = k + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    glyphs.push_back(text.substr(k, end - k) == "\u00B0" ? &Degree : &Glyph('?'));
    k = end;
  }
  return glyphs;
}

int LabelTextWidth(std::size_t glyphCount, int scale)
{
  // n glyphs take n·GlyphAdvance − 1 font columns, since the gap after the last glyph is dropped,
  // times the scale; an empty label is 0 wide rather than −scale.
  return glyphCount == 0 ? 0 : (static_cast<int>(glyphCount) * GlyphAdvance - 1) * scale;
}

const ProjectedSphere* DiscOf(const ProjectedScene& projected, std::size_t sceneIndex)
{
  // A linear search by sceneIndex; it gives nullptr when the projected scene holds no disc for
  // that sphere.
  for (const ProjectedSphere& s : projected.spheres)
    if (s.sceneIndex == sceneIndex) return &s;
  return nullptr;
}

// Beside the vertex b, away from both legs: along the outer bisector of the
// angle as the picture shows it, or square to a straight one.
std::pair<double, double> AngleLabelDirection(const PicturePoint& a, const PicturePoint& b,
                                              const PicturePoint& c)
{
  // A zero or overflowing length gives the zero vector, which the caller treats as a missing
  // direction.
  const auto unit = [](double x, double y) -> std::pair<double, double> {
    const double n = std::hypot(x, y);
    return n > 0 && std::isfinite(n) ? std::pair{x / n, y / n} : std::pair{0.0, 0.0};
  };
  const auto [ux, uy] = unit(a.x - b.x, a.y - b.y);
  const auto [wx, wy] = unit(c.x - b.x, c.y - b.y);
  // The sum of the two unit legs points into the angle, so its negation points away from both;
  // legs along +x and +y give (−1, −1)/√2.
  auto [dx, dy] = unit(-(ux + wx), -(uy + wy));
  // Opposite legs cancel to zero, and the label then goes square to the first leg; if the first
  // leg has no length, the second has none either, and the label goes up (−y).
  if (dx == 0 && dy == 0) std::tie(dx, dy) = ux != 0 || uy != 0 ? std::pair{-uy, ux} : std::pair{0.0, -1.0};
  return {dx, dy};
}

// The part of the line from (x0, y0) to (x1, y1) inside the box [lo, hi]²
// given as parameters t0 ≤ t1 of 0..1; false when none.
bool ClipLine(const ProjectedMeasurement::Line& l, double xlo, double ylo, double xhi, double yhi, double& t0,
              double& t1)
{
  // Each edge gives p·t ≤ q: a negative p is where the line enters and raises t0, a positive p is
  // where it leaves and lowers t1.
  t0 = 0;
  t1 = 1;
  const double dx = l.x1 - l.x0, dy = l.y1 - l.y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {l.x0 - xlo, xhi - l.x0, l.y0 - ylo, yhi - l.y0};
  for (int k = 0; k < 4; ++k) {
    // A non-finite end point rejects the whole line instead of clipping it.
    if (!std::isfinite(p[k]) || !std::isfinite(q[k])) return false;
    // A line parallel to an edge is kept only when its start lies on the inner side of that edge.
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double r = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
  }
  return t0 <= t1;
}

}  // namespace

std::optional<ProjectedMeasurement> ProjectMeasurement(const ViewerScene& scene, const Camera& camera,
                                                       const Overlays& overlays,
                                                       const ProjectedScene& projected)
{
  const std::size_t n = overlays.measured.size();
  if (n < 2 || n > 4) return std::nullopt;
  std::vector<SceneSphere> spheres;
  std::vector<std::optional<PicturePoint>> points;
  std::vector<const ProjectedSphere*> discs;
  for (int slot : overlays.measured) {
    const SceneSphere* sphere = scene.findSlot(slot);
    // Any picked slot without a sphere drops the whole measurement, whatever the other slots give.
    if (!sphere) return std::nullopt;
    spheres.push_back(*sphere);
    points.push_back(camera.project(sphere->centre));
    // The disc is matched by the sphere's index in scene.spheres, found from its address, so
    // findSlot's pointer must point into that vector.
    discs.push_back(DiscOf(projected, static_cast<std::size_t>(sphere - scene.spheres.data())));
  }

  ProjectedMeasurement m;
  // Picks are joined in order (first to second, second to third, third to fourth); a pair with a
  // missing picture point is skipped, and the other pairs stay.
  for (std::size_t k = 1; k < n; ++k)
    if (points[k - 1] && points[k])
      m.lines.push_back({points[k - 1]->x, points[k - 1]->y, points[k]->x, points[k]->y});

  // Where the label goes: the middle of the distance or of the central bond,
  // or beside the angle's vertex.
  std::optional<std::pair<double, double>> place;
  if (n == 2 || n == 4) {
    // n/2 − 1 and n/2 are picks 0 and 1 for a distance, and picks 1 and 2 (the central bond) for a
    // dihedral.
    const auto& a = points[n / 2 - 1];
    const auto& b = points[n / 2];
    if (a && b) place = std::pair{(a->x + b->x) / 2, (a->y + b->y) / 2};
  } else if (points[0] && points[1] && points[2]) {
    const auto [dx, dy] = AngleLabelDirection(*points[0], *points[1], *points[2]);
    // The disc's radius keeps the label clear of the middle sphere; without a disc the label sits
    // just AngleLabelGap from the centre.
    const double reach = (discs[1] ? discs[1]->radius : 0) + AngleLabelGap;
    place = std::pair{points[1]->x + dx * reach, points[1]->y + dy * reach};
  }
  // With no finite place, or no measureText, the lines can still be drawn, but there is no label.
  if (place && std::isfinite(place->first) && std::isfinite(place->second) && overlays.measureText) {
    m.text = overlays.measureText(spheres);
    std::tie(m.labelX, m.labelY) = *place;
  }
  if (m.lines.empty() && m.text.empty()) return std::nullopt;
  return m;
}

PlateBox MeasurePlate(const ProjectedMeasurement& m, int pictureWidth, int pictureHeight, int textScale)
{
  const int scale = std::max(textScale, 1);
  PlateBox box;
  box.width = LabelTextWidth(LabelGlyphs(m.text).size(), scale) + 2 * MeasurePlatePadX * scale;
  box.height = GlyphHeight * scale + 2 * MeasurePlatePadY * scale;
  // Inside the picture where it fits; a plate larger than the picture keeps
  // its left (top) edge at the picture's.
  const auto start = [](double centre, int size, int limit) {
    // A plate as large as the picture, or a non-finite centre, starts at 0; otherwise the plate is
    // centred and clamped, so width 50 around x 10 in a 640-wide picture rounds −15 up to 0.
    if (size >= limit || !std::isfinite(centre)) return 0;
    return static_cast<int>(
        std::clamp(std::round(centre - size / 2.0), 0.0, static_cast<double>(limit - size)));
  };
  box.left = start(m.labelX, box.width, pictureWidth);
  box.top = start(m.labelY, box.height, pictureHeight);
  return box;
}

void DrawMeasurement(RgbaImage& image, const ProjectedScene& scene, const RenderStyle& style)
{
  if (!scene.measurement) return;
  const ProjectedMeasurement& m = *scene.measurement;
  // Dashes counted from each line's start, so that a dash keeps its place on
  // the line when the line reaches out of the picture.
  const double period = MeasureDash + MeasureGap;
  // The clip box reaches past each side, so a line leaving the picture is not cut square at its
  // border.
  const double margin = MeasureLineWidth + 2;
  for (const ProjectedMeasurement::Line& line : m.lines) {
    double t0 = 0, t1 = 0;
    if (!ClipLine(line, -margin, -margin, image.width + margin, image.height + margin, t0, t1)) continue;
    const double dx = line.x1 - line.x0, dy = line.y1 - line.y0;
    const double x0 = line.x0 + t0 * dx, y0 = line.y0 + t0 * dy;
    const double x1 = line.x0 + t1 * dx, y1 = line.y0 + t1 * dy;
    // The clipped part is at most the picture's diagonal long.
    const double length = std::hypot(x1 - x0, y1 - y0);
    // The negated test also skips a NaN length.
    if (!(length > 0)) continue;
    // phase is the clipped-off length modulo the period, so dashes stay aligned to the unclipped
    // start: with period 10 and 23 pixels clipped, phase is 3, and the first dash covers 0..3.
    double phase = std::fmod(t0 * std::hypot(dx, dy), period);
    if (!std::isfinite(phase)) phase = 0;
    const auto at = [&](double along) {
      const double t = along / length;
      return std::pair{x0 + t * (x1 - x0), y0 + t * (y1 - y0)};
    };
    for (double from = -phase; from < length; from += period) {
      const double to = std::min(from + MeasureDash, length);
      // A dash that ends before the visible part begins is skipped; one that starts before it is
      // cut at 0.
      if (to <= 0) continue;
      const auto [xa, ya] = at(std::max(from, 0.0));
      const auto [xb, yb] = at(to);
      DrawSegment(image, {xa, ya, xb, yb, 0, style.selectedRing, MeasureLineAlpha, MeasureLineWidth});
    }
  }
  if (m.text.empty()) return;
  const int scale = std::max(style.textScale, 1);
  const PlateBox box = MeasurePlate(m, image.width, image.height, scale);
  // The plate is blended only over rows and columns inside the image, because a plate larger than
  // the picture overhangs it.
  for (int y = std::max(box.top, 0); y < std::min(box.top + box.height, image.height); ++y)
    for (int x = std::max(box.left, 0); x < std::min(box.left + box.width, image.width); ++x)
      BlendPixel(image, x, y, MeasurePlateColour, MeasurePlateAlpha);
  const int left = box.left + MeasurePlatePadX * scale, top = box.top + MeasurePlatePadY * scale;
  const std::vector<const Rows*> glyphs = LabelGlyphs(m.text);
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    const int glyphLeft = left + static_cast<int>(k) * GlyphAdvance * scale;
    for (int row = 0; row < GlyphHeight; ++row)
      for (int col = 0; col < GlyphWidth; ++col) {
        // Column 0 reads the row's bit 0x10, so the leftmost column is the row's highest bit.
        if (!((*glyphs[k])[row] & (0x10 >> col))) continue;
        // Each set glyph pixel fills a scale × scale block of picture pixels.
        for (int sy = 0; sy < scale; ++sy)
          for (int sx = 0; sx < scale; ++sx)
            BlendPixel(image, glyphLeft + col * scale + sx, top + row * scale + sy, MeasureTextColour, 1);
      }
  }
}

void AppendMeasurementSvg(std::string& svg, const ProjectedScene& scene, const RenderStyle& style)
{
  if (!scene.measurement) return;
  const ProjectedMeasurement& m = *scene.measurement;
  // SVG lines are written unclipped, and stroke-dasharray counts dashes from each line's own
  // start, as the raster dashes do.
  for (const ProjectedMeasurement::Line& line : m.lines) {
    svg += "<line x1=\"" + SvgNumber(line.x0) + "\" y1=\"" + SvgNumber(line.y0) + "\" x2=\"" +
           SvgNumber(line.x1) + "\" y2=\"" + SvgNumber(line.y1) + "\" stroke=\"" +
           SvgColour(style.selectedRing) + "\" stroke-width=\"" + SvgNumber(MeasureLineWidth) +
           "\" stroke-opacity=\"" + SvgNumber(MeasureLineAlpha) + "\" stroke-dasharray=\"" +
           SvgNumber(MeasureDash) + " " + SvgNumber(MeasureGap) + "\"/>\n";
  }
  if (m.text.empty()) return;
  const int scale = std::max(style.textScale, 1);
  // Uses the plate placement that the raster drawing computes, so both outputs agree.
  const PlateBox box = MeasurePlate(m, scene.width, scene.height, scale);
  svg += "<rect x=\"" + std::to_string(box.left) + "\" y=\"" + std::to_string(box.top) + "\" width=\"" +
         std::to_string(box.width) + "\" height=\"" + std::to_string(box.height) + "\" fill=\"" +
         SvgColour(MeasurePlateColour) + "\" fill-opacity=\"" + SvgNumber(MeasurePlateAlpha) + "\"/>\n";
  // Centred on the plate; the font's capitals stand on the glyphs' bottom
  // line, as the other labels' do.
  svg += "<text x=\"" + SvgNumber(box.left + box.width / 2.0) + "\" y=\"" +
         std::to_string(box.top + (MeasurePlatePadY + GlyphHeight) * scale) +
         "\" text-anchor=\"middle\" font-family=\"monospace\" font-size=\"" + std::to_string(9 * scale) +
         "\" fill=\"" + SvgColour(MeasureTextColour) + "\">" + SvgEscaped(m.text) + "</text>\n";
}

}  // namespace korvaline::viewer
