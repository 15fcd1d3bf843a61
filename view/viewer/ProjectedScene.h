#pragma once
// The viewer's scene as a camera sees it: discs, line segments and labels in
// picture coordinates, in the order a painter draws them (back to front), so
// that the rasteriser and the SVG writer draw the same picture and the window
// can tell which sphere is under the mouse.
//
// Depth order: every sphere and every segment (an edge, a piece of a trail,
// an axis, an edge of the box) is one item, sorted by its depth (a segment's
// is its midpoint's), farthest first; ties keep spheres before segments and
// otherwise the order of building, so the order never depends on the sort's
// whims. Labels (slot numbers, axis names) come after all items and are
// never hidden.
//
// Whatever has no picture point (a coordinate that is not finite, a point at
// or behind the eye) is left out: its sphere, the segments that end at it and
// its label.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "view/Canvas.h"
#include "view/viewer/Camera.h"
#include "view/viewer/ViewerScene.h"

namespace korvaline::viewer {

// The text of a measurement's label, from the measured spheres in pick
// order. The caller measures, so that the label reads as it does elsewhere.
using MeasureLabelText = std::function<std::string(const std::vector<SceneSphere>& measured)>;

// What is drawn besides the spheres and the figure's edges.
struct Overlays {
  bool numbers = false;  // slot numbers (figure: point numbers)
  bool axes = false;     // x, y and z from the world's origin, named X, Y, Z
  bool box = false;      // the box around the spheres
  bool trails = true;    // the scene's trails, when it has any
  // Slots picked for measuring, in pick order: two, three or four of them
  // are drawn as their measurement (view/viewer/MeasurementOverlay.h).
  std::vector<int> measured{};
  MeasureLabelText measureText{};  // none: the measurement's lines only
};

// Discs smaller than this many pixels across are drawn (and picked) at this
// size, so that a far gravon never vanishes.
constexpr double MinDiscRadius = 1.5;

struct ProjectedSphere {
  int slot = 0;
  std::size_t sceneIndex = 0;  // in ViewerScene::spheres
  double x = 0, y = 0;         // the disc's centre in the picture
  double radius = 0;           // in pixels, at least MinDiscRadius
  double depth = 0;            // view depth, larger is nearer
  double cue = 0;              // depth cue, 0 near .. 1 far
  Rgb colour;
  bool fixed = false;
  bool selected = false;  // picked in the View: drawn with a ring of its own
};

struct ProjectedSegment {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double depth = 0;  // of the midpoint
  Rgb colour;
  double alpha = 1;  // 0 transparent .. 1 opaque
  double width = 1;  // in pixels
};

struct ProjectedLabel {
  double x = 0, y = 0;  // top-left corner of the text
  std::string text;
  Rgb colour;
};

// A measurement over the scene: lines from disc centre to disc centre of
// the measured spheres in pick order, and a label centred on (labelX,
// labelY). Drawn after everything else (MeasurementOverlay.h).
struct ProjectedMeasurement {
  struct Line {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  std::vector<Line> lines;
  std::string text;  // empty: no label
  double labelX = 0, labelY = 0;
};

struct DrawItem {
  enum class Kind { Sphere, Segment };
  Kind kind = Kind::Sphere;
  std::size_t index = 0;  // in spheres or segments
};

struct ProjectedScene {
  int width = 0, height = 0;
  std::vector<ProjectedSphere> spheres;
  std::vector<ProjectedSegment> segments;
  std::vector<DrawItem> order;  // every sphere and segment, back to front
  std::vector<ProjectedLabel> labels;
  std::optional<ProjectedMeasurement> measurement;
};

// Widths and colours of the overlays.
constexpr double EdgeWidth = 1.6;
constexpr double TrailWidth = 1.4;
constexpr double AxisWidth = 1.4;
constexpr double BoxWidth = 1.0;
constexpr Rgb BoxColour{128, 128, 128};
constexpr Rgb AxisColours[3] = {{230, 80, 80}, {80, 200, 80}, {90, 130, 255}};
// A label's text is drawn from its corner; the gap between a disc and its
// number.
constexpr double LabelGap = 2;

// The scene as `camera` sees it, with `overlays`. The picture has the
// camera's viewport size.
ProjectedScene ProjectViewerScene(const ViewerScene& scene, const Camera& camera, const Overlays& overlays);

// The sphere under pixel (x, y): of the discs that contain the pixel's centre
// (x + 0.5, y + 0.5), the one drawn last, which is the front-most. Nothing
// when no disc contains it.
const ProjectedSphere* PickSphere(const ProjectedScene& projected, int x, int y);

// The box a fit must keep in the picture for `scene`: every sphere whole.
FramingBox SceneFraming(const ViewerScene& scene, const Camera& camera);

// "Fit": frames every sphere of `scene` with the camera's rotation and
// projection. Camera::fit to their box, then the largest scale at which every
// disc lies within FitFill of the picture's half width and half height
// around its centre (Camera::fitScaleFor); at least one disc reaches that
// bound. A scene without a finite sphere changes nothing.
void FitScene(Camera& camera, const ViewerScene& scene);

}  // namespace korvaline::viewer
