/*
 * Adjusts a projected scene and a camera for pictures drawn outside the window.
 */
#include "view/viewer/ViewerPicture.h"

#include <algorithm>

namespace korvaline::viewer {

void MarkSelected(ProjectedScene& scene, const Selection& selection)
{
  for (ProjectedSphere& sphere : scene.spheres) sphere.selected = selection.contains(sphere.slot);
}

Camera CameraForSize(const Camera& camera, int width, int height)
{
  Camera sized = camera;
  sized.setViewport(width, height);
  // The ratios are taken after setViewport, against the original size. For example, going from
  // 800×600 to 1600×900 gives ratios 2 and 1.5, so grow is 1.5 and both scale and pan are
  // multiplied by 1.5.
  const double grow = std::min(static_cast<double>(sized.width()) / camera.width(),
                               static_cast<double>(sized.height()) / camera.height());
  sized.setScale(camera.scale() * grow);
  sized.setPan(camera.panX() * grow, camera.panY() * grow);
  return sized;
}

}  // namespace korvaline::viewer
