/*
 * The zoom keys act at once and return. An arrow only sets a unit direction, which is then scaled
 * into a pan or a turn measured in pixels.
 */
#include "view/viewer/ViewerKeys.h"

namespace korvaline::viewer {

void ApplyViewerKey(Camera& camera, ViewerKey key, bool shift)
{
  double dx = 0, dy = 0;
  switch (key) {
    case ViewerKey::ZoomIn:
      camera.zoomByWheel(1);
      return;
    case ViewerKey::ZoomOut:
      camera.zoomByWheel(-1);
      return;
    case ViewerKey::Left:
      dx = -1;
      break;
    case ViewerKey::Right:
      dx = 1;
      break;
    case ViewerKey::Up:
      dy = -1;
      break;
    case ViewerKey::Down:
      dy = 1;
      break;
  }
  // For example, Shift+Left pans by (-20, 0), while Left alone turns as a drag of (-10, 0) would.
  if (shift)
    camera.pan(dx * KeyPanPixels, dy * KeyPanPixels);
  else
    camera.turnByDrag(dx * KeyTurnPixels, dy * KeyTurnPixels);
}

}  // namespace korvaline::viewer
