#include "view/viewer/PictureSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "view/viewer/MeasurementOverlay.h"

namespace korvaline::viewer {
namespace {

// Pixels of the large picture drawn at once (16 MB of RGBA).
constexpr std::int64_t BandPixels = std::int64_t{1} << 22;

struct NamedColour {
  const char* name;
  Rgb colour;
};

// Backgrounds people ask for; anything else is given as #rrggbb.
constexpr NamedColour ColourNames[] = {
    {"black", colors::Black},  {"white", colors::White},    {"grey", {128, 128, 128}},
    {"gray", {128, 128, 128}}, {"silver", {192, 192, 192}}, {"navy", {0, 0, 128}},
};

int HexDigit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Lower(std::string_view text)
{
  std::string out(text);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// `from` with every vertical position `dy` lower, into `to` (whose vectors
// are reused from band to band).
void ShiftDown(const ProjectedScene& from, double dy, ProjectedScene& to)
{
  to.spheres = from.spheres;
  to.segments = from.segments;
  to.labels = from.labels;
  for (ProjectedSphere& s : to.spheres) s.y += dy;
  for (ProjectedSegment& s : to.segments) {
    s.y0 += dy;
    s.y1 += dy;
  }
  for (ProjectedLabel& l : to.labels) l.y += dy;
}

// Rows `top` .. of `out` from `band`, `factor` times as large each way: each
// pixel the average of its block, the colours weighed by their alpha. A
// block with nothing in it keeps the background's colour at alpha 0.
void AverageInto(const RgbaImage& band, int factor, int top, Rgb background, RgbaImage& out)
{
  const int rows = band.height / factor;
  const std::uint32_t count = static_cast<std::uint32_t>(factor * factor);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < out.width; ++x) {
      std::uint32_t alpha = 0, red = 0, green = 0, blue = 0;
      for (int sy = 0; sy < factor; ++sy)
        for (int sx = 0; sx < factor; ++sx) {
          const std::size_t o = band.offset(x * factor + sx, y * factor + sy);
          const std::uint32_t a = band.rgba[o + 3];
          alpha += a;
          red += band.rgba[o] * a;
          green += band.rgba[o + 1] * a;
          blue += band.rgba[o + 2] * a;
        }
      const std::size_t o = out.offset(x, top + y);
      if (alpha == 0) {
        out.rgba[o] = background.r;
        out.rgba[o + 1] = background.g;
        out.rgba[o + 2] = background.b;
        out.rgba[o + 3] = 0;
        continue;
      }
      out.rgba[o] = static_cast<std::uint8_t>((red + alpha / 2) / alpha);
      out.rgba[o + 1] = static_cast<std::uint8_t>((green + alpha / 2) / alpha);
      out.rgba[o + 2] = static_cast<std::uint8_t>((blue + alpha / 2) / alpha);
      out.rgba[o + 3] = static_cast<std::uint8_t>((alpha + count / 2) / count);
    }
}

}  // namespace

SceneOptions SceneOptionsWith(SceneOptions options, const PictureSettings& settings)
{
  options.radiusScale = settings.radiusScale;
  options.scheme = settings.scheme;
  return options;
}

RenderStyle StyleWith(RenderStyle style, const PictureSettings& settings)
{
  style.background = settings.background;
  style.transparent = settings.transparent;
  return style;
}

ProjectedScene ScaledScene(const ProjectedScene& scene, int factor)
{
  ProjectedScene out = scene;
  const double f = factor;
  out.width = scene.width * factor;
  out.height = scene.height * factor;
  for (ProjectedSphere& s : out.spheres) {
    s.x *= f;
    s.y *= f;
    s.radius *= f;
  }
  for (ProjectedSegment& s : out.segments) {
    s.x0 *= f;
    s.y0 *= f;
    s.x1 *= f;
    s.y1 *= f;
    s.width *= f;
  }
  // Labels at the whole pixel they take at the small size: each glyph pixel
  // then fills whole blocks and the text stays as crisp as it is drawn.
  for (ProjectedLabel& l : out.labels) {
    l.x = std::round(l.x) * f;
    l.y = std::round(l.y) * f;
  }
  if (out.measurement) {
    for (ProjectedMeasurement::Line& l : out.measurement->lines) {
      l.x0 *= f;
      l.y0 *= f;
      l.x1 *= f;
      l.y1 *= f;
    }
    out.measurement->labelX *= f;
    out.measurement->labelY *= f;
  }
  return out;
}

RenderStyle ScaledStyle(const RenderStyle& style, int factor)
{
  RenderStyle out = style;
  out.ringGap *= factor;
  out.ringWidth *= factor;
  out.selectedRingWidth *= factor;
  out.ringSpacing *= factor;
  out.textScale = std::max(style.textScale, 1) * factor;
  return out;
}

RgbaImage RenderPicture(const ProjectedScene& scene, const RenderStyle& style, int supersample)
{
  const int factor = std::clamp(supersample, 1, MaxSupersample);
  RgbaImage out;
  if (factor == 1 || scene.width <= 0 || scene.height <= 0) {
    RenderProjectedScene(scene, style, out);
    return out;
  }
  out = RgbaImage(scene.width, scene.height, style.background);
  const ProjectedScene large = ScaledScene(scene, factor);
  const RenderStyle largeStyle = ScaledStyle(style, factor);
  // Rows of the finished picture per band.
  const std::int64_t perRow = static_cast<std::int64_t>(large.width) * factor;
  const int bandRows = static_cast<int>(std::clamp<std::int64_t>(BandPixels / perRow, 1, scene.height));
  ProjectedScene band;
  band.width = large.width;
  band.order = large.order;
  RgbaImage bandPicture;
  for (int top = 0; top < scene.height; top += bandRows) {
    const int rows = std::min(bandRows, scene.height - top);
    ShiftDown(large, -static_cast<double>(top) * factor, band);
    band.height = rows * factor;
    RenderProjectedScene(band, largeStyle, bandPicture);
    AverageInto(bandPicture, factor, top, style.background, out);
  }
  // The measurement is drawn at the picture's own size, as it is on the
  // screen: its dashes and its plate are measured in the picture's pixels.
  if (scene.measurement) DrawMeasurement(out, scene, style);
  return out;
}

RgbaImage RenderPicture(const ViewerScene& scene, const Camera& camera, const Overlays& overlays,
                        const PictureSettings& settings)
{
  return RenderPicture(ProjectViewerScene(scene, camera, overlays), StyleWith(RenderStyle{}, settings),
                       settings.supersample);
}

std::optional<Rgb> ParseColour(std::string_view text)
{
  if (text.size() == 7 && text[0] == '#') {
    int digits[6];
    for (int k = 0; k < 6; ++k)
      if ((digits[k] = HexDigit(text[k + 1])) < 0) return std::nullopt;
    auto byte = [&](int k) { return static_cast<std::uint8_t>(digits[k] * 16 + digits[k + 1]); };
    return Rgb{byte(0), byte(2), byte(4)};
  }
  const std::string name = Lower(text);
  for (const NamedColour& c : ColourNames)
    if (name == c.name) return c.colour;
  return std::nullopt;
}

std::string ColourText(Rgb colour)
{
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
  return text;
}

std::string ColourNamesText()
{
  std::string text;
  for (const NamedColour& c : ColourNames) {
    if (!text.empty()) text += ", ";
    text += c.name;
  }
  return text;
}

std::optional<ColourScheme> ParseColourScheme(std::string_view text)
{
  const std::string name = Lower(text);
  if (name == "classic") return ColourScheme::Classic;
  if (name == "colour-blind" || name == "color-blind") return ColourScheme::ColourBlind;
  return std::nullopt;
}

std::string ColourSchemeText(ColourScheme scheme)
{
  return scheme == ColourScheme::ColourBlind ? "colour-blind" : "classic";
}

}  // namespace korvaline::viewer
