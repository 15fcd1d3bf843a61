/*
 * Shades one point of a sphere's disc. NormalAt turns the disc offset into a normal, SphereLight
 * and SphereHighlight weigh it against the light, and ShadeSphere adds both and fades the result
 * towards the fog colour.
 */
#include "view/viewer/Shading.h"

#include <algorithm>
#include <cmath>

namespace korvaline::viewer {
namespace {

struct Normal {
  double x, y, z;
};

Normal NormalAt(double u, double v)
{
  const double rr = u * u + v * v;
  // On or outside the unit circle the normal lies in the picture plane: (2, 0) gives (1, 0, 0).
  if (!(rr < 1)) {
    const double n = rr > 0 ? std::sqrt(rr) : 1;  // NaN falls through to the rim
    return {rr > 0 ? u / n : 0, rr > 0 ? v / n : 0, 0};
  }
  return {u, v, std::sqrt(1 - rr)};
}

// x^n for n a power of two, by squaring: exact in its steps and cheap enough
// for every pixel.
double PowerOfTwoPower(double x, int n)
{
  // n = 32 squares five times and gives x^32. A value that is not a power of two rounds up: n = 3
  // gives x^4.
  for (int k = 1; k < n; k *= 2) x *= x;
  return x;
}

std::uint8_t Channel(double value)
{
  if (!(value > 0)) return 0;  // also NaN
  return static_cast<std::uint8_t>(std::lround(std::min(value, 255.0)));
}

}  // namespace

double SphereLight(double u, double v, const Lighting& l)
{
  const Normal n = NormalAt(u, v);
  const double cosine = n.x * l.lightX + n.y * l.lightY + n.z * l.lightZ;
  return l.ambient + l.diffuse * std::max(0.0, cosine);
}

double SphereHighlight(double u, double v, const Lighting& l)
{
  const Normal n = NormalAt(u, v);
  // The halfway vector is the light direction plus the view direction (0, 0, 1), then normalised.
  double hx = l.lightX, hy = l.lightY, hz = l.lightZ + 1;
  const double length = std::sqrt(hx * hx + hy * hy + hz * hz);
  if (!(length > 0)) return 0;
  hx /= length;
  hy /= length;
  hz /= length;
  const double cosine = std::max(0.0, n.x * hx + n.y * hy + n.z * hz);
  // Shininess is clamped to 1..256 first.
  return l.specular * PowerOfTwoPower(cosine, std::clamp(l.shininess, 1, 256));
}

Rgb ShadeSphere(Rgb base, double u, double v, double cue, Rgb fog, const Lighting& l)
{
  const double light = SphereLight(u, v, l);
  const double white = 255 * SphereHighlight(u, v, l);
  // A cue of 0.5 with fogStrength 0.6 gives fade 0.3; a cue at or below 0 gives no fade.
  const double fade = cue > 0 ? std::min(cue, 1.0) * std::clamp(l.fogStrength, 0.0, 1.0) : 0.0;
  auto mix = [&](std::uint8_t b, std::uint8_t f) {
    // Example: base 200, light 0.9 and white 50 give 230; with fade 0.3 towards fog 0 the channel
    // becomes 161.
    const double lit = std::min(255.0, b * light + white);
    return Channel(lit + (f - lit) * fade);
  };
  return {mix(base.r, fog.r), mix(base.g, fog.g), mix(base.b, fog.b)};
}

}  // namespace korvaline::viewer
