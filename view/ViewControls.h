#pragma once
// The view controls of the main window without the window: what the paint,
// resize and timer handlers, the mouse drags in the picture, the nine speed
// buttons, the track bar "Amplitude", the View menu commands and the pan
// commands do to the view state, and when they redraw.
//
// Redraw means `DrawFigure` in figure view and `DrawScene` otherwise. A
// handler that redraws does so itself, at the point of its steps where the
// window does it (some change the state again after drawing), and returns
// what it drew, so that the window knows to show the new picture. None of
// them bounds any value: `Scale` may become zero or negative, angles and pan
// offsets grow without limit.

#include <cstdint>

#include "core/Extended.h"
#include "core/State.h"
#include "view/Canvas.h"
#include "view/SceneDrawing.h"

namespace korvaline {

enum class Drawn { Nothing, Figure, Scene };

// Where a redraw draws, and the window's switches it reads.
struct DrawContext {
  Canvas& canvas;
  SceneSwitches switches;
  PictureArea area;
};

Drawn Redraw(State& s, Canvas& canvas, const SceneSwitches& switches, const PictureArea& area);
Drawn Redraw(State& s, const DrawContext& ctx);

// CenterX = round(windowWidth / 2), CenterY = round(panelTop / 2), halves to
// even (703 gives 352, 185 gives 92). `windowWidth` is the main window's
// outer width, `panelTop` the top of the bottom panel `Pan`.
void SetCenter(ViewState& v, int windowWidth, int panelTop);

// FormPaint: SetCenter, then DrawFigure in figure view; in configuration view
// FileName = LastFileName and DrawScene. Drawn::Scene tells the window to
// fill the listing afterwards, as the paint handler does in configuration
// view only.
Drawn FormPaint(State& s, int windowWidth, int panelTop, const DrawContext& ctx);

// The bottom panel's sizes after a resize, from L = Panel1.Left and the page
// control's height: FName width L-2, Comment height pageControlHeight-29 and
// width L-2, page control width L-5, DaonsTable width L-7 and default column
// width (L-35)/6 truncated. Applied in this order.
struct PanelGeometry {
  int fNameWidth;
  int commentHeight;
  int commentWidth;
  int pageControlWidth;
  int daonsTableWidth;
  int daonsTableDefaultColumnWidth;
  friend bool operator==(const PanelGeometry&, const PanelGeometry&) = default;
};
PanelGeometry FormResizeGeometry(int panel1Left, int pageControlHeight);

// FormResize: SetCenter, then (after the window applied FormResizeGeometry)
// redraw.
Drawn FormResize(State& s, int windowWidth, int panelTop, const DrawContext& ctx);

// TimerTimer (every 300 ms): redraw while SpinOn, else nothing.
Drawn TimerTimer(State& s, const DrawContext& ctx);

enum class MouseButton { Left, Right, Middle };

// FormMouseDown: the right button remembers (x, y) in RightDownX/Y, the left
// and the middle button in LeftDownX/Y.
void FormMouseDown(ViewState& v, MouseButton button, int x, int y);

// FormMouseUp: a drag acts on release, by the distance from the press.
// Right: DPsi -= dx*RotStep, Scale -= dy*ZoomStep. Left/middle:
// DPhi -= dx*RotStep, DTeta += dy*RotStep (a zero distance leaves its value
// alone). Figure view: DrawFigure. Configuration view: right adds DPsi to
// Psi, the others DPhi to Phi and then DTeta to Teta; DrawScene; all three
// increments 0. Finally, with ShowSpin off (SpinOn false), all increments 0.
Drawn FormMouseUp(State& s, MouseButton button, int x, int y, const DrawContext& ctx);

// The six rotation speed buttons: each changes one increment D by RotStep and,
// in configuration view, adds it to its angle A before drawing; D is cleared
// after drawing, the other increments stay.
//   DaoTeta: DTeta - RotStep, Teta     DaoTeta1: DTeta + RotStep, Teta
//   DaoPsi:  DPsi  - RotStep, Psi      DaoPsi1:  DPsi  + RotStep, Psi
//   DaoPhi:  DPhi  + RotStep, Phi      DaoPhi1:  DPhi  - RotStep, Phi
enum class RotationButton { DaoTeta, DaoTeta1, DaoPsi, DaoPsi1, DaoPhi, DaoPhi1 };
Drawn RotationButtonClick(State& s, RotationButton button, const DrawContext& ctx);

// DaoStop: all three increments 0, then redraw.
Drawn DaoStopClick(State& s, const DrawContext& ctx);
// DaoBack (zoom out): Scale -= 3*ZoomStep when Scale >= 9*ZoomStep, else
// Scale /= ZoomStep; then redraw.
Drawn DaoBackClick(State& s, const DrawContext& ctx);
// DaoForvard (zoom in): Scale += 3*ZoomStep, then redraw.
Drawn DaoForvardClick(State& s, const DrawContext& ctx);

// TrackBarChange: RotStep and ZoomStep of position 0..10 (0.0005/0.5 up to
// 2/50); no redraw. A position outside 0..10 changes nothing and returns false.
bool TrackBarChange(ViewState& v, int position);

// ShowSpinClick: SpinOn flips; returns the new value, which the window shows
// as the item's check mark. No redraw; increments untouched.
bool ShowSpinClick(ViewState& v);
// ShowNumbersOfPointsClick: ShowNumbers flips (the window shows it as the
// check mark), then redraw.
Drawn ShowNumbersOfPointsClick(State& s, const DrawContext& ctx);
// MoveToCenterClick: Scale 120, ShiftX and ShiftY 0, then redraw; angles and
// increments are kept.
Drawn MoveToCenterClick(State& s, const DrawContext& ctx);

// The pan commands of the hidden "Manager" menu (Ctrl+arrows): ShiftX or
// ShiftY by PanStep, then redraw. Left1Click is Pan Left, and so on.
enum class PanDirection { Left, Right, Up, Down };
Drawn PanClick(State& s, PanDirection direction, const DrawContext& ctx);

}  // namespace korvaline
