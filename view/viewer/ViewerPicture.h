#pragma once
// The 3-D View's picture beyond what the scene draws: the picked gravons
// marked, and the camera for a picture of another size than the window's
// (exports).

#include "view/viewer/Camera.h"
#include "view/viewer/ProjectedScene.h"
#include "view/viewer/Selection.h"

namespace korvaline::viewer {

// Marks the spheres whose slot is picked in `selection`.
void MarkSelected(ProjectedScene& scene, const Selection& selection);

// The camera that shows in a `width` × `height` picture what `camera` shows
// in its own: the same target, rotation, projection and eye, with the scale
// and the pan grown by the smaller of the two ratios of the sides, so that
// what fills the view fills the new picture, centred.
Camera CameraForSize(const Camera& camera, int width, int height);

}  // namespace korvaline::viewer
