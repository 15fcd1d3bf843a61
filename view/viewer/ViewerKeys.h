#pragma once
// What the 3-D View's keys and clicks do to the camera, apart from the
// window: arrows turn as a short drag would, Shift+arrows pan, + and −
// zoom as a wheel step does. Fit (F) and reset (Home) need the scene and
// are the window's.

#include "view/viewer/Camera.h"

namespace korvaline::viewer {

enum class ViewerKey { Left, Right, Up, Down, ZoomIn, ZoomOut };

// An arrow turns the scene as a drag of this many pixels the same way.
constexpr double KeyTurnPixels = 10;
// Shift+arrow moves the picture by this many pixels.
constexpr double KeyPanPixels = 20;
// A press and release of the left button no farther apart than this many
// pixels each way is a click (a pick), not a drag.
constexpr int ClickSlop = 3;

// Applies `key` to `camera`; `shift` makes an arrow pan instead of turn.
void ApplyViewerKey(Camera& camera, ViewerKey key, bool shift);

}  // namespace korvaline::viewer
