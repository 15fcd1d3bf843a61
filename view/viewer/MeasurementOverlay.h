#pragma once
// The measurement between the gravons picked in the View, drawn over the
// scene: with two picks the line between them and the distance at its
// middle; with three the two legs and the angle beside the middle one, on
// the side away from the legs; with four the three bonds and the dihedral
// at the middle of the central bond. The lines are dashed in the colour of
// the picked rings; the label is light text on a dark, partly transparent
// plate, so that it reads over spheres and over any background. Both come
// after everything else, so nothing hides them.
//
// Nothing is drawn with fewer than two or more than four picks, or when a
// picked slot has no sphere in the scene; a bond with an end that has no
// picture point is left out, and so is a label whose place has none.

#include <string>

#include "view/viewer/ProjectedScene.h"
#include "view/viewer/RgbaImage.h"
#include "view/viewer/SoftwareRenderer.h"
#include "view/viewer/ViewerScene.h"

namespace korvaline::viewer {

constexpr double MeasureLineWidth = 1.5;
constexpr double MeasureLineAlpha = 0.9;
constexpr double MeasureDash = 6, MeasureGap = 4;  // in pixels along the line
constexpr Rgb MeasurePlateColour{40, 40, 40};
constexpr double MeasurePlateAlpha = 0.7;
constexpr Rgb MeasureTextColour{240, 240, 240};
// Around the text, in glyph pixels.
constexpr int MeasurePlatePadX = 3, MeasurePlatePadY = 2;
// From the middle disc's edge to the centre of an angle's label.
constexpr double AngleLabelGap = 12;

// The measurement that `overlays.measured` asks for in `scene` as `camera`
// sees it; none when nothing is to be drawn (see above). `projected` holds
// the scene's discs (ProjectViewerScene calls this after placing them).
std::optional<ProjectedMeasurement> ProjectMeasurement(const ViewerScene& scene, const Camera& camera,
                                                       const Overlays& overlays,
                                                       const ProjectedScene& projected);

// The label's plate in the picture at `textScale`: its left, top, width and
// height in whole pixels, kept inside the picture where it fits.
struct PlateBox {
  int left = 0, top = 0, width = 0, height = 0;
};
PlateBox MeasurePlate(const ProjectedMeasurement& m, int pictureWidth, int pictureHeight, int textScale);

// Draws `scene`'s measurement, if it has one, into `image`.
void DrawMeasurement(RgbaImage& image, const ProjectedScene& scene, const RenderStyle& style);

// The same as SVG elements, appended to `svg`.
void AppendMeasurementSvg(std::string& svg, const ProjectedScene& scene, const RenderStyle& style);

}  // namespace korvaline::viewer
