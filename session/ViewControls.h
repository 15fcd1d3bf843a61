#pragma once
// The view controls of the main window without the window: what a paint, a
// resize and the spin timer do, the mouse drags in the picture, the nine
// speed buttons, the step-size slider "Amplitude", the View menu commands and
// the pan commands do to the view state, and when they redraw.
//
// Redraw means `DrawFigure` in figure view and `DrawScene` otherwise. A
// control that redraws does so itself, at the point of its steps where the
// window does it (some change the state again after drawing), and says in
// the returned Shown what it drew (figureDrawn or sceneDrawn), so that the
// window shows the new picture without drawing it again. None of them bounds
// any value: `Scale` may become zero or negative, angles and pan offsets grow
// without limit.

#include <cstdint>

#include "core/Extended.h"
#include "core/State.h"
#include "session/Shown.h"
#include "view/Canvas.h"
#include "view/SceneDrawing.h"

namespace korvaline {

// Where a redraw draws, and the window's switches it reads.
struct DrawContext {
  Canvas& canvas;
  SceneSwitches switches;
  PictureArea area;
};

Shown redraw(State& s, Canvas& canvas, const SceneSwitches& switches, const PictureArea& area);
Shown redraw(State& s, const DrawContext& ctx);

// CenterX = round(windowWidth / 2), CenterY = round(panelTop / 2), halves to
// even (703 gives 352, 185 gives 92). `windowWidth` is the main window's
// outer width, `panelTop` the top of the bottom panel.
void SetCenter(ViewState& v, int windowWidth, int panelTop);

// A paint of the picture that finds no fresh image: SetCenter, then
// DrawFigure in figure view; in configuration view FileName = LastFileName
// and DrawScene, and the listing is filled afterwards (Shown::listing), as
// after a paint in configuration view only. The paint itself shows what it
// drew: the window does not present it again, which would ask for another
// paint.
Shown paint(State& s, int windowWidth, int panelTop, const DrawContext& ctx);

// The bottom panel's sizes after a resize, from L, the left edge of the
// control panel, and the height of the tabs (listing and commentary): file
// name field width L-2, commentary height tabsHeight-29 and width L-2, tabs
// width L-5, listing width L-7 and the listing's default column width
// (L-35)/6 truncated. Applied in this order.
struct PanelGeometry {
  int fileNameWidth;
  int commentaryHeight;
  int commentaryWidth;
  int tabsWidth;
  int listingWidth;
  int listingColumnWidth;
  friend bool operator==(const PanelGeometry&, const PanelGeometry&) = default;
};
PanelGeometry panelGeometry(int controlPanelLeft, int tabsHeight);

// After a resize: SetCenter, then (after the window applied panelGeometry)
// redraw.
Shown resize(State& s, int windowWidth, int panelTop, const DrawContext& ctx);

// A tick of the spin timer (every 300 ms): redraw while SpinOn, else nothing.
Shown spinTick(State& s, const DrawContext& ctx);

enum class MouseButton { Left, Right, Middle };

// A button pressed in the picture: the right button remembers (x, y) in
// RightDownX/Y, the left and the middle button in LeftDownX/Y.
void mouseDown(ViewState& v, MouseButton button, int x, int y);

// A button released in the picture: a drag acts on release, by the distance
// from the press. Right: DPsi -= dx*RotStep, Scale -= dy*ZoomStep.
// Left/middle: DPhi -= dx*RotStep, DTheta += dy*RotStep (a zero distance
// leaves its value alone). Figure view: DrawFigure. Configuration view: right
// adds DPsi to Psi, the others DPhi to Phi and then DTheta to Theta; DrawScene;
// all three increments 0. Finally, with ShowSpin off (SpinOn false), all
// increments 0.
Shown mouseUp(State& s, MouseButton button, int x, int y, const DrawContext& ctx);

// The six rotation speed buttons, named by what they do to their increment
// D: each changes D by RotStep and, in configuration view, adds it to its
// angle A before drawing; D is cleared after drawing, the other increments
// stay.
//   ThetaMinus: DTheta - RotStep, Theta   ThetaPlus: DTheta + RotStep, Theta   (about x)
//   PsiMinus:  DPsi  - RotStep, Psi    PsiPlus:  DPsi  + RotStep, Psi    (about y)
//   PhiPlus:   DPhi  + RotStep, Phi    PhiMinus: DPhi  - RotStep, Phi    (about z)
enum class RotationButton { ThetaMinus, ThetaPlus, PsiMinus, PsiPlus, PhiPlus, PhiMinus };
Shown rotate(State& s, RotationButton button, const DrawContext& ctx);

// Stop the spin: all three increments 0, then redraw.
Shown stopSpin(State& s, const DrawContext& ctx);
// Zoom out: Scale -= 3*ZoomStep when Scale >= 9*ZoomStep, else
// Scale /= ZoomStep; then redraw.
Shown zoomOut(State& s, const DrawContext& ctx);
// Zoom in: Scale += 3*ZoomStep, then redraw.
Shown zoomIn(State& s, const DrawContext& ctx);

// The step-size slider: RotStep and ZoomStep of position 0..10 (0.0005/0.5
// up to 2/50); no redraw. A position outside 0..10 changes nothing and
// returns false.
bool setStepSizes(ViewState& v, int position);

// View > ShowSpin: SpinOn flips; the new value is the item's check mark
// (Shown::spinChecked). No redraw; increments untouched.
Shown toggleSpin(ViewState& v);
// View > Show Numbers of Points: ShowNumbers flips (its new value the item's
// check mark, Shown::numbersChecked), then redraw.
Shown toggleNumbers(State& s, const DrawContext& ctx);
// View > Move to center: Scale 120, ShiftX and ShiftY 0, then redraw; angles
// and increments are kept.
Shown moveToCenter(State& s, const DrawContext& ctx);

// The pan commands (Ctrl+arrows): ShiftX or ShiftY by PanStep, then redraw.
enum class PanDirection { Left, Right, Up, Down };
Shown pan(State& s, PanDirection direction, const DrawContext& ctx);

}  // namespace korvaline
