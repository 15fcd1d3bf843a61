#pragma once
// Draws a projected scene into an RGBA picture without any window system:
// shaded, antialiased spheres, antialiased lines with transparency, and text
// in the viewer's bitmap font. The same scene and style always give the same
// bytes.
//
// Everything is drawn over the background in the scene's painter's order
// (ProjectedScene::order), then the labels. A pixel's share of a disc, a
// ring or a line is judged from its centre's distance to the shape's edge
// (a one-pixel ramp), which is what smooths the edges. Shapes are clipped to
// the picture, so coordinates anywhere cost no more than the picture's size.

#include "view/Canvas.h"
#include "view/viewer/ProjectedScene.h"
#include "view/viewer/RgbaImage.h"
#include "view/viewer/Shading.h"

namespace korvaline::viewer {

struct RenderStyle {
  Rgb background = colors::Black;  // also the colour far spheres fade to
  // The background's alpha is 0, so that the picture can be laid over
  // another: what is drawn is opaque where it covers a pixel and as
  // transparent as it leaves it uncovered at its edges. Far spheres still
  // fade towards `background` in colour, never in alpha.
  bool transparent = false;
  Lighting lighting;
  Rgb fixedRing = colors::Yellow;  // the ring around a gravon that stays in place
  double ringGap = 2.5;            // from the disc's edge to the ring's middle, in pixels
  double ringWidth = 1.5;
  int textScale = 1;  // pixels per glyph pixel of the labels
  // The ring around a gravon picked in the View, outside the fixed ring.
  Rgb selectedRing{255, 140, 0};
  double selectedRingWidth = 2.0;
  double ringSpacing = 1.5;  // between the fixed ring's outer edge and the picked ring's inner one
};

// From a disc's edge to the middle of its picked ring: clear of the fixed
// ring.
inline double SelectedRingGap(const RenderStyle& style)
{
  return style.ringGap + style.ringWidth / 2 + style.ringSpacing + style.selectedRingWidth / 2;
}

// Sets `image` to the scene's size, fills it with the background (alpha 0
// when the style is transparent) and draws the scene.
void RenderProjectedScene(const ProjectedScene& scene, const RenderStyle& style, RgbaImage& image);

// The scene as `camera` sees it with `overlays`, drawn into a new picture of
// the camera's viewport size.
RgbaImage RenderViewerScene(const ViewerScene& scene, const Camera& camera, const Overlays& overlays,
                            const RenderStyle& style);

// ---- the drawing steps, for tests and for a caller that composes its own --

// Blends `colour` over pixel (x, y) with `coverage` (0..1); outside the
// picture nothing happens. Over a pixel that is not opaque the coverage adds
// to its alpha and the colours mix in proportion to what each contributes.
void BlendPixel(RgbaImage& image, int x, int y, Rgb colour, double coverage);
void DrawSphere(RgbaImage& image, const ProjectedSphere& sphere, const RenderStyle& style);
void DrawSegment(RgbaImage& image, const ProjectedSegment& segment);
// Text with its top-left corner at (x, y), rounded to the nearest pixel, and
// a one-pixel shadow in the background colour to the lower right.
void DrawText(RgbaImage& image, double x, double y, std::string_view text, Rgb colour, Rgb shadow, int scale);

}  // namespace korvaline::viewer
