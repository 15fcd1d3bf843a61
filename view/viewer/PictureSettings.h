#pragma once
// How the 3-D viewer's picture looks beyond what the camera sees: the
// background's colour, a transparent ground, the spheres' size, the colour
// scheme and supersampling. The View draws its window with the colour, the
// size and the scheme; a finished picture (an export, `korvaline-cli
// render`) follows all of them through RenderPicture. The defaults give
// today's picture byte for byte.
//
// Supersampling draws the picture at S times its width and height, with
// every length of the drawing (positions, radii, line widths, rings, the
// labels' glyphs) S times as long, and averages each S × S block into one
// pixel: the same picture with smoother edges. The average weighs each
// colour by its alpha, so that on a transparent ground an edge fades out in
// alpha without taking on the background's colour. The large picture is
// drawn a band of rows at a time, so that memory stays small whatever the
// size.

#include <optional>
#include <string>
#include <string_view>

#include "view/Canvas.h"
#include "view/viewer/Camera.h"
#include "view/viewer/ProjectedScene.h"
#include "view/viewer/RgbaImage.h"
#include "view/viewer/SoftwareRenderer.h"
#include "view/viewer/ViewerScene.h"

namespace korvaline::viewer {

constexpr int MaxSupersample = 4;

struct PictureSettings {
  Rgb background = colors::Black;
  bool transparent = false;  // a finished picture's background has alpha 0 (PNG, SVG)
  Extended radiusScale = 1;  // multiplies the spheres' radius (SceneOptions::radiusScale)
  ColourScheme scheme = ColourScheme::Classic;
  int supersample = 1;  // 1 .. MaxSupersample, a finished picture's
};

// `options` with the settings' radius scale and colour scheme.
SceneOptions SceneOptionsWith(SceneOptions options, const PictureSettings& settings);
// `style` with the settings' background and transparency.
RenderStyle StyleWith(RenderStyle style, const PictureSettings& settings);

// `scene` with every length `factor` times as long: the picture's size,
// positions, radii and line widths (depths and cues as they are); labels
// at the whole pixel DrawText puts them at, times `factor`.
ProjectedScene ScaledScene(const ProjectedScene& scene, int factor);
// `style` with its rings and the labels' glyphs `factor` times as large.
RenderStyle ScaledStyle(const RenderStyle& style, int factor);

// The picture of `scene` drawn with `style`, supersampled `supersample`
// times (kept within 1 .. MaxSupersample); of the scene's size. With 1 it is
// exactly what RenderProjectedScene draws.
RgbaImage RenderPicture(const ProjectedScene& scene, const RenderStyle& style, int supersample);

// The finished picture of `scene` as `camera` sees it with `overlays`,
// following every setting; of the camera's viewport size. The scene is built
// by the caller, with SceneOptionsWith for its options.
RgbaImage RenderPicture(const ViewerScene& scene, const Camera& camera, const Overlays& overlays,
                        const PictureSettings& settings);

// ---- settings as text (the command line, the remembered settings) ----

// "#rrggbb" (hexadecimal digits in either case) or one of the names
// ColourNamesText lists; nothing for anything else.
std::optional<Rgb> ParseColour(std::string_view text);
// "#rrggbb" in lower case.
std::string ColourText(Rgb colour);
// The colour names ParseColour knows, for help texts: "black, white, ...".
std::string ColourNamesText();

// "classic" and "colour-blind" ("color-blind" is read too).
std::optional<ColourScheme> ParseColourScheme(std::string_view text);
std::string ColourSchemeText(ColourScheme scheme);

}  // namespace korvaline::viewer
