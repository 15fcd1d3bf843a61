#include "view/viewer/ViewerScene.h"

#include <algorithm>
#include <cmath>

#include "core/dynamics/Stepping.h"
#include "figures/FigureWireframe.h"
#include "view/viewer/TrailBuffer.h"

namespace korvaline::viewer {
namespace {

bool IsFinite(const Point3& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

void AddFigure(const State& s, const SceneOptions& options, ViewerScene& scene)
{
  if (s.FigureNo != 1) return;
  const Extended radius = FigurePointRadius * options.radiusScale;
  for (int k = 1; k <= FigurePointCount; ++k)
    scene.spheres.push_back({k, {s.DisplayX[k], s.DisplayY[k], s.DisplayZ[k]}, radius, colors::Lime, false});
  for (const FigureLine& edge : FigureEdges)
    scene.edges.push_back({static_cast<std::size_t>(edge.from - 1), static_cast<std::size_t>(edge.to - 1),
                           edge.white ? colors::White : colors::Red});
}

void AddConfiguration(const State& s, const SceneOptions& options, const TrailBuffer* trails,
                      ViewerScene& scene)
{
  const Extended radius =
      (options.sphereRadius > 0 ? options.sphereRadius : AutoSphereRadius(s)) * options.radiusScale;
  const int moved = MovedSlots(s, options.construction);
  for (int i : UsedSlots(s)) {
    if (!s.isPresent(i)) continue;
    const Rgb colour = SlotColour(i, options.mode, options.scheme);
    scene.spheres.push_back({i, {s.X[i], s.Y[i], s.Z[i]}, radius, colour, i > moved});
    if (trails && trails->size(i) >= 2) scene.trails.push_back({i, trails->trail(i), colour});
  }
}

}  // namespace

Rgb SlotColour(int slot, ColourMode mode, ColourScheme scheme)
{
  if (mode != ColourMode::Taoscope) return colors::Aqua;
  // Red and lime differ mainly in the red-green hue, which protanopes and
  // deuteranopes (about one man in twelve) do not see: to them both look
  // yellowish, apart in lightness only, and that the shading and the depth
  // cue change all over the picture. Orange and sky blue of Okabe and Ito's
  // palette differ in the blue-yellow hue, which every common colour vision
  // keeps, and both stand out on a dark background.
  if (scheme == ColourScheme::ColourBlind) return slot % 2 != 0 ? Rgb{230, 159, 0} : Rgb{86, 180, 233};
  return slot % 2 != 0 ? colors::Red : colors::Lime;
}

const SceneSphere* ViewerScene::findSlot(int slot) const
{
  for (const SceneSphere& sphere : spheres)
    if (sphere.slot == slot) return &sphere;
  return nullptr;
}

Extended AutoSphereRadius(const Configuration& c)
{
  std::vector<Point3> points;
  for (int i : UsedSlots(c)) {
    const Point3 p{c.X[i], c.Y[i], c.Z[i]};
    if (c.isPresent(i) && IsFinite(p)) points.push_back(p);
  }
  std::vector<Extended> nearest;
  for (std::size_t i = 0; i < points.size(); ++i) {
    Extended best = 0;
    for (std::size_t j = 0; j < points.size(); ++j) {
      if (i == j) continue;
      const Extended dx = points[i].x - points[j].x, dy = points[i].y - points[j].y,
                     dz = points[i].z - points[j].z;
      const Extended d = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (d > 0 && std::isfinite(d) && (best == 0 || d < best)) best = d;
    }
    if (best > 0) nearest.push_back(best);
  }
  if (nearest.empty()) return 0.1L;
  const auto middle = nearest.begin() + static_cast<std::ptrdiff_t>(nearest.size() / 2);
  std::nth_element(nearest.begin(), middle, nearest.end());
  return 0.3L * *middle;
}

ViewerScene BuildViewerScene(const State& s, const SceneOptions& options, const TrailBuffer* trails)
{
  ViewerScene scene;
  scene.figure = s.FigureView;
  if (s.FigureView)
    AddFigure(s, options, scene);
  else
    AddConfiguration(s, options, trails, scene);
  return scene;
}

}  // namespace korvaline::viewer
