#pragma once
// What the 3-D viewer shows, in world coordinates, before any camera: one
// sphere per present gravon (or per point of the figure), the figure's
// edges, and the gravons' trails.
//
// Configuration view: a sphere for every present slot of 1..usedSlotCount at its
// committed position (X, Y, Z), coloured as the classic picture colours its
// dot (aqua under Gravoscope; red for odd and lime for even slots under
// Taoscope). Slots that a plain pass does not move, those above
// MovedSlots (usedSlotCount − 4; − 8 with Construction), are marked fixed.
// Figure view with figure 1: a sphere for each of its 19 points at its
// display coordinates (DisplayX, DisplayY, DisplayZ) as they stand, in the lime of the
// classic picture's point numbers, and its 51 distinct edges in their classic
// colours (figures/FigureWireframe.h). Any other figure shows nothing.
//
// Building reads the state and never changes it.

#include <optional>
#include <vector>

#include "core/Point3.h"
#include "core/State.h"
#include "view/Canvas.h"

namespace korvaline::viewer {

class TrailBuffer;

enum class ColourMode { Gravoscope, Taoscope };

// Classic: the classic picture's colours. ColourBlind: Taoscope's two kinds
// in a pair that eyes without red-green vision still tell apart (see
// SlotColour).
enum class ColourScheme { Classic, ColourBlind };

struct SceneOptions {
  ColourMode mode = ColourMode::Gravoscope;
  // Construction is ticked: slots above usedSlotCount − 8 stay in place.
  bool construction = false;
  // The spheres' radius in world units; 0 or less: AutoSphereRadius.
  Extended sphereRadius = 0;
  ColourScheme scheme = ColourScheme::Classic;
  // Multiplies every sphere's radius, the automatic one, the one given and
  // the figure's points alike.
  Extended radiusScale = 1;
};

// The colour of `slot`'s sphere in configuration view.
Rgb SlotColour(int slot, ColourMode mode, ColourScheme scheme = ColourScheme::Classic);

struct SceneSphere {
  int slot = 0;  // the gravon's slot, or the figure's point number
  Point3 centre;
  Extended radius = 0;
  Rgb colour;
  bool fixed = false;  // a pass leaves it in place
};

// An edge between two spheres, by their index in ViewerScene::spheres.
struct SceneEdge {
  std::size_t from = 0, to = 0;
  Rgb colour;
};

// The recent positions of one gravon, oldest first.
struct SceneTrail {
  int slot = 0;
  std::vector<Point3> points;
  Rgb colour;
};

struct ViewerScene {
  bool figure = false;
  std::vector<SceneSphere> spheres;  // in slot order
  std::vector<SceneEdge> edges;
  std::vector<SceneTrail> trails;

  // The sphere of `slot`, if there is one.
  const SceneSphere* findSlot(int slot) const;
};

// A sphere radius that suits the configuration's spacing: 0.3 of the median
// distance from each present gravon (slots 1..usedSlotCount) to its nearest
// neighbour, ignoring distances that are zero or not finite; 0.1 when there
// is no such distance (fewer than two gravons, or all at one place).
Extended AutoSphereRadius(const Configuration& c);

// The radius of the figure's points: its edges are 1 long.
constexpr Extended FigurePointRadius = 0.12L;

// The scene of `s` (see above). With `trails`, every sphere of configuration
// view whose slot has at least two recorded positions gets its trail, in the
// sphere's colour.
ViewerScene BuildViewerScene(const State& s, const SceneOptions& options,
                             const TrailBuffer* trails = nullptr);

}  // namespace korvaline::viewer
