/*
 * Turns a ViewerScene into picture-space discs, segments and labels for one camera, then orders
 * them back to front. ProjectViewerScene fills one ProjectedScene: AddSpheres records each
 * sphere's picture point in a list indexed like scene.spheres, and the edge loop reads that list
 * so that edges to a left-out sphere are dropped. The overlays add more segments through a
 * Projector that writes into the same output. Only once every sphere and segment exists are they
 * sorted with DrawnBefore into `order`; slot numbers and the measurement follow.
 */
#include "view/viewer/ProjectedScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "view/viewer/MeasurementOverlay.h"

namespace korvaline::viewer {
namespace {

// Items in depth order, farthest first; the sort key ties are broken so that
// the same scene always gives the same order.
struct SortKey {
  double depth;
  DrawItem item;
};

// Larger depth is nearer, so the smaller depth comes first. Equal depths put a sphere before a
// segment, then the lower index first: a sphere and a segment both at depth 2 give the sphere
// first.
bool DrawnBefore(const SortKey& a, const SortKey& b)
{
  if (a.depth != b.depth) return a.depth < b.depth;
  if (a.item.kind != b.item.kind) return a.item.kind == DrawItem::Kind::Sphere;
  return a.item.index < b.item.index;
}

// Holds references to the camera and the output, so it must not outlive either.
class Projector {
 public:
  Projector(const Camera& camera, ProjectedScene& out) : m_camera(camera), m_out(out) {}

  void segment(const Point3& a, const Point3& b, Rgb colour, double alpha, double width)
  {
    const auto pa = m_camera.project(a), pb = m_camera.project(b);
    // If either end has no picture point, the whole segment is dropped.
    if (!pa || !pb) return;
    segment(*pa, *pb, colour, alpha, width);
  }

  void segment(const PicturePoint& a, const PicturePoint& b, Rgb colour, double alpha, double width)
  {
    // The mean of the ends' depths is the sort key.
    m_out.segments.push_back({a.x, a.y, b.x, b.y, (a.depth + b.depth) / 2, colour, alpha, width});
  }

 private:
  const Camera& m_camera;
  ProjectedScene& m_out;
};

Rgb Lighter(Rgb c)
{
  // Each channel moves a third of the way towards 255 by integer division: 30 becomes 30 + 225/3 =
  // 105, and 255 stays 255.
  auto up = [](std::uint8_t v) { return static_cast<std::uint8_t>(v + (255 - v) / 3); };
  return {up(c.r), up(c.g), up(c.b)};
}

void AddSpheres(const ViewerScene& scene, const Camera& camera, ProjectedScene& out,
                std::vector<std::optional<PicturePoint>>& points)
{
  for (std::size_t k = 0; k < scene.spheres.size(); ++k) {
    const SceneSphere& s = scene.spheres[k];
    // Pushed even when empty, so that points[k] always belongs to scene.spheres[k].
    points.push_back(camera.project(s.centre));
    const auto& p = points.back();
    if (!p) continue;
    // Pixels = world radius × camera scale × the point's perspective factor.
    double radius = static_cast<double>(s.radius) * camera.scale() * p->factor;
    if (!std::isfinite(radius)) continue;
    radius = std::max(radius, MinDiscRadius);
    // `selected` starts false here.
    out.spheres.push_back(
        {s.slot, k, p->x, p->y, radius, p->depth, camera.depthCue(p->depth), s.colour, s.fixed, false});
  }
}

void AddTrails(const ViewerScene& scene, Projector& projector)
{
  for (const SceneTrail& trail : scene.trails) {
    // Piece k of n points gets alpha 0.85·k/(n − 1): n = 5 gives 0.2125, 0.425, 0.6375, 0.85. With
    // fewer than two points the loop never runs.
    const std::size_t n = trail.points.size();
    // Older pieces fade out: the newest is nearly opaque, the oldest faint.
    for (std::size_t k = 1; k < n; ++k)
      projector.segment(trail.points[k - 1], trail.points[k], trail.colour,
                        0.85 * static_cast<double>(k) / static_cast<double>(n - 1), TrailWidth);
  }
}

// The box around the spheres, in world coordinates.
std::optional<std::pair<Point3, Point3>> SphereBox(const ViewerScene& scene)
{
  std::optional<std::pair<Point3, Point3>> box;
  for (const SceneSphere& s : scene.spheres) {
    const Point3& c = s.centre;
    // The absolute value keeps low ≤ high even for a negative radius.
    const Extended r = std::fabs(s.radius);
    const Point3 low{c.x - r, c.y - r, c.z - r}, high{c.x + r, c.y + r, c.z + r};
    // A sphere with any non-finite corner is skipped; with none left, the result is empty.
    if (!std::isfinite(low.x) || !std::isfinite(low.y) || !std::isfinite(low.z) || !std::isfinite(high.x) ||
        !std::isfinite(high.y) || !std::isfinite(high.z))
      continue;
    if (!box) {
      box = std::pair{low, high};
      continue;
    }
    box->first = {std::min(box->first.x, low.x), std::min(box->first.y, low.y),
                  std::min(box->first.z, low.z)};
    box->second = {std::max(box->second.x, high.x), std::max(box->second.y, high.y),
                   std::max(box->second.z, high.z)};
  }
  return box;
}

void AddBox(const ViewerScene& scene, Projector& projector)
{
  const auto box = SphereBox(scene);
  if (!box) return;
  // Bit 0 picks x, bit 1 y and bit 2 z from the high corner: 5 gives (high.x, low.y, high.z).
  const auto corner = [&](int bits) {
    return Point3{bits & 1 ? box->second.x : box->first.x, bits & 2 ? box->second.y : box->first.y,
                  bits & 4 ? box->second.z : box->first.z};
  };
  // The twelve edges join corners that differ in one coordinate.
  for (int a = 0; a < 8; ++a)
    for (int bit : {1, 2, 4})
      if (!(a & bit)) projector.segment(corner(a), corner(a | bit), BoxColour, 1, BoxWidth);
}

// Axes from the origin, half as long as the spheres' box is wide: from a
// centred origin they reach the box's sides.
void AddAxes(const ViewerScene& scene, const Camera& camera, Projector& projector, ProjectedScene& out)
{
  Extended length = 0;
  if (const auto box = SphereBox(scene)) {
    length =
        std::max({box->second.x - box->first.x, box->second.y - box->first.y, box->second.z - box->first.z}) /
        2;
  }
  // The length falls back to 1 when there is no box, or its widest side is 0 or not finite. A box
  // 4 × 2 × 6 gives 3.
  if (!(length > 0) || !std::isfinite(length)) length = 1;
  static const char* const Names[3] = {"X", "Y", "Z"};
  const auto origin = camera.project({0, 0, 0});
  // Without a picture point for the origin, no axis and no name is drawn.
  if (!origin) return;
  for (int k = 0; k < 3; ++k) {
    Point3 tip{0, 0, 0};
    (k == 0 ? tip.x : k == 1 ? tip.y : tip.z) = length;
    const auto end = camera.project(tip);
    if (!end) continue;
    projector.segment(*origin, *end, AxisColours[k], 1, AxisWidth);
    out.labels.push_back({end->x + LabelGap, end->y + LabelGap, Names[k], AxisColours[k]});
  }
}

}  // namespace

ProjectedScene ProjectViewerScene(const ViewerScene& scene, const Camera& camera, const Overlays& overlays)
{
  ProjectedScene out;
  out.width = camera.width();
  out.height = camera.height();
  Projector projector(camera, out);

  std::vector<std::optional<PicturePoint>> points;  // per scene sphere
  AddSpheres(scene, camera, out, points);
  for (const SceneEdge& e : scene.edges) {
    // An edge is skipped when either end's index is out of range or that sphere has no picture
    // point.
    if (e.from >= points.size() || e.to >= points.size() || !points[e.from] || !points[e.to]) continue;
    projector.segment(*points[e.from], *points[e.to], e.colour, 1, EdgeWidth);
  }
  if (overlays.trails) AddTrails(scene, projector);
  if (overlays.box) AddBox(scene, projector);
  if (overlays.axes) AddAxes(scene, camera, projector, out);

  std::vector<SortKey> keys;
  keys.reserve(out.spheres.size() + out.segments.size());
  // An item's index is its position in out.spheres or out.segments, which is what DrawItem::index
  // refers to.
  for (std::size_t k = 0; k < out.spheres.size(); ++k)
    keys.push_back({out.spheres[k].depth, {DrawItem::Kind::Sphere, k}});
  for (std::size_t k = 0; k < out.segments.size(); ++k)
    keys.push_back({out.segments[k].depth, {DrawItem::Kind::Segment, k}});
  std::sort(keys.begin(), keys.end(), DrawnBefore);
  for (const SortKey& key : keys) out.order.push_back(key.item);

  if (overlays.numbers) {
    for (const ProjectedSphere& s : out.spheres) {
      // Below and to the right of the disc, as the classic picture puts its
      // numbers below and to the right of the dot.
      const double offset = s.radius * 0.7071 + LabelGap;
      out.labels.push_back({s.x + offset, s.y + offset, std::to_string(s.slot), Lighter(s.colour)});
    }
  }
  // Last, because it reads the finished spheres of `out`.
  out.measurement = ProjectMeasurement(scene, camera, overlays, out);
  return out;
}

const ProjectedSphere* PickSphere(const ProjectedScene& projected, int x, int y)
{
  // Tests the pixel's centre.
  const double px = x + 0.5, py = y + 0.5;
  // From the back of `order`, which holds the front-most item; the first disc that contains the
  // point wins. Segments are skipped even where they cover a disc.
  for (auto it = projected.order.rbegin(); it != projected.order.rend(); ++it) {
    if (it->kind != DrawItem::Kind::Sphere) continue;
    const ProjectedSphere& s = projected.spheres[it->index];
    const double dx = px - s.x, dy = py - s.y;
    // A point exactly on the rim counts.
    if (dx * dx + dy * dy <= s.radius * s.radius) return &s;
  }
  return nullptr;
}

FramingBox SceneFraming(const ViewerScene& scene, const Camera& camera)
{
  FramingBox box(camera.rotation());
  for (const SceneSphere& s : scene.spheres) box.add(s.centre, s.radius);
  return box;
}

void FitScene(Camera& camera, const ViewerScene& scene)
{
  const FramingBox box = SceneFraming(scene, camera);
  // With an empty box, neither the fit nor the scale is changed.
  if (box.empty()) return;
  camera.fit(box);
  double scale = std::numeric_limits<double>::infinity();
  // The smallest scale any sphere allows. If it stays infinite, the scale Camera::fit set remains.
  for (const SceneSphere& s : scene.spheres) scale = std::min(scale, camera.fitScaleFor(s.centre, s.radius));
  if (std::isfinite(scale)) camera.setScale(scale);
}

}  // namespace korvaline::viewer
