#pragma once
// The viewer's picture as SVG, for "Export Picture… SVG": the same scene in
// the same painter's order as the rasteriser draws it, each sphere a circle
// filled with a radial gradient that follows the shading (lit side, highlight,
// rim, depth cue), fixed gravons ringed, lines with their width and
// transparency, and the labels as text, over a rectangle of the background
// unless the style is transparent. Numbers are written with '.' and two
// decimals whatever the locale; the same scene gives the same text.

#include <string>

#include "view/viewer/ProjectedScene.h"
#include "view/viewer/SoftwareRenderer.h"

namespace korvaline::viewer {

// A complete SVG document (UTF-8) of `scene`'s width and height.
std::string SvgOfScene(const ProjectedScene& scene, const RenderStyle& style);

}  // namespace korvaline::viewer
