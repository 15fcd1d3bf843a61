#pragma once
// Drawing of the picture: the gravon configuration as coloured dots
// (`DrawScene`) and the built figure as a wireframe (`DrawFigure`), both on
// a black picture area (`ClearPicture`).

#include "core/State.h"
#include "view/Canvas.h"

namespace korvaline {

// The part of the canvas the picture occupies: from the window's top-left
// corner to its width and the top of the bottom panel (right and bottom
// edges excluded).
using PictureArea = PixelRect;

// The window's check boxes and radio buttons that the scene drawing reads.
struct SceneSwitches {
  bool taoscope = false;
  bool gravoscope = true;
  bool diagonal = false;
};

// Pen and brush black, the picture area filled black. Leaves pen and brush
// black.
void ClearPicture(Canvas& canvas, const PictureArea& area);

// Configuration view: ProjectScene, ClearPicture, then for every present slot
// (1..usedSlotCount) a dot of four pixels at its screen point, red/lime (odd/even)
// under Taoscope or aqua under Gravoscope, the yellow diagonal marks of the
// marked slots under Gravoscope with Diagonal, and with ShowNumbers the slot
// numbers at 2 pixels right of and below each dot, after all dots.
// Slots without a screen point (see view/Rotation.h) are skipped.
void DrawScene(State& s, Canvas& canvas, const SceneSwitches& switches, const PictureArea& area);

// Figure view: RotFromIncrements, ClearPicture; for figure 1 turns points
// 1..19 in place, draws the 51 edges (three white, the rest red) with one
// extra line per row from point 4 on, 67 line calls in all, and with
// ShowNumbers the point numbers in lime at the points themselves.
// Any other FigureNo leaves the picture black and the points unturned.
// Edges that end at a point without a screen point are left out.
void DrawFigure(State& s, Canvas& canvas, const PictureArea& area);

}  // namespace korvaline
