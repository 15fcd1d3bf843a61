/*
 * Carries out the main window's view controls on ViewState. Each handler changes the centre,
 * scale, shifts, angles or rotation increments, draws through DrawFigure or DrawScene, and returns
 * a Shown marking which one it drew. Rotation works through DTheta, DPsi and DPhi: in
 * configuration view they are added to their angles before DrawScene and cleared after it. In
 * figure view only the increments change, and a drag leaves them set while SpinOn is true.
 * SetCenter runs before drawing on paint and resize because the centre comes from the window's
 * size.
 */
#include "session/ViewControls.h"

#include <array>

namespace korvaline {
namespace {

std::int32_t HalfRounded(int size)
{
  // Dividing in Extended keeps the half for rounding; integer division would give 351 for 703
  // instead of 352.
  return RoundToInt32(static_cast<Extended>(size) / 2);
}

Shown FigureDrawn()
{
  Shown shown;
  shown.figureDrawn = true;
  return shown;
}

Shown SceneDrawn()
{
  Shown shown;
  shown.sceneDrawn = true;
  return shown;
}

}  // namespace

Shown redraw(State& s, Canvas& canvas, const SceneSwitches& switches, const PictureArea& area)
{
  if (s.FigureView) {
    DrawFigure(s, canvas, area);
    return FigureDrawn();
  }
  DrawScene(s, canvas, switches, area);
  return SceneDrawn();
}

Shown redraw(State& s, const DrawContext& ctx)
{
  return redraw(s, ctx.canvas, ctx.switches, ctx.area);
}

void SetCenter(ViewState& v, int windowWidth, int panelTop)
{
  v.CenterX = HalfRounded(windowWidth);
  v.CenterY = HalfRounded(panelTop);
}

Shown paint(State& s, int windowWidth, int panelTop, const DrawContext& ctx)
{
  SetCenter(s.View, windowWidth, panelTop);
  if (s.FigureView) {
    DrawFigure(s, ctx.canvas, ctx.area);
    return FigureDrawn();
  }
  s.FileName = s.LastFileName;
  DrawScene(s, ctx.canvas, ctx.switches, ctx.area);
  Shown shown = SceneDrawn();
  shown.listing = true;
  return shown;
}

PanelGeometry panelGeometry(int controlPanelLeft, int tabsHeight)
{
  const int l = controlPanelLeft;
  return {
      .fileNameWidth = l - 2,
      .commentaryHeight = tabsHeight - 29,
      .commentaryWidth = l - 2,
      .tabsWidth = l - 5,
      .listingWidth = l - 7,
      .listingColumnWidth = (l - 35) / 6,  // C++ division truncates, as the window's does
  };
}

Shown resize(State& s, int windowWidth, int panelTop, const DrawContext& ctx)
{
  SetCenter(s.View, windowWidth, panelTop);
  return redraw(s, ctx);
}

Shown spinTick(State& s, const DrawContext& ctx)
{
  if (!s.View.SpinOn) return {};
  return redraw(s, ctx);
}

void mouseDown(ViewState& v, MouseButton button, int x, int y)
{
  if (button == MouseButton::Right) {
    v.RightDownX = x;
    v.RightDownY = y;
  } else {
    v.LeftDownX = x;
    v.LeftDownY = y;
  }
}

Shown mouseUp(State& s, MouseButton button, int x, int y, const DrawContext& ctx)
{
  ViewState& v = s.View;
  const bool right = button == MouseButton::Right;
  // 64-bit: client coordinates of far-apart events cannot overflow the distance.
  const std::int64_t dx = std::int64_t{x} - (right ? v.RightDownX : v.LeftDownX);
  const std::int64_t dy = std::int64_t{y} - (right ? v.RightDownY : v.LeftDownY);
  if (right) {
    // A right drag turns Psi's increment with its horizontal distance and changes Scale with its
    // vertical one: dragging down 10 pixels with ZoomStep 3 lowers Scale by 30.
    if (dx != 0) v.DPsi = v.DPsi - static_cast<Extended>(dx) * v.RotStep;
    if (dy != 0) v.Scale = v.Scale - static_cast<Extended>(dy) * v.ZoomStep;
  } else {
    if (dx != 0) v.DPhi = v.DPhi - static_cast<Extended>(dx) * v.RotStep;
    if (dy != 0) v.DTheta = v.DTheta + static_cast<Extended>(dy) * v.RotStep;
  }

  Shown shown;
  if (s.FigureView) {
    DrawFigure(s, ctx.canvas, ctx.area);
    shown = FigureDrawn();
  } else {
    // Only the increments this button changed are added to their angles, but all three are cleared
    // once the scene is drawn.
    if (right) {
      v.Psi = v.Psi + v.DPsi;
    } else {
      v.Phi = v.Phi + v.DPhi;
      v.Theta = v.Theta + v.DTheta;
    }
    DrawScene(s, ctx.canvas, ctx.switches, ctx.area);
    v.DPsi = 0;
    v.DPhi = 0;
    v.DTheta = 0;
    shown = SceneDrawn();
  }
  // With spin on, figure view keeps the new increments for later redraws; configuration view has
  // already cleared them above.
  if (!v.SpinOn) {
    v.DPsi = 0;
    v.DPhi = 0;
    v.DTheta = 0;
  }
  return shown;
}

Shown rotate(State& s, RotationButton button, const DrawContext& ctx)
{
  struct Rule {
    Extended ViewState::*increment;
    Extended ViewState::*angle;
    bool subtract;
  };
  // Indexed by the RotationButton value, so the rows must stay in the enum's order, ThetaMinus
  // through PhiMinus.
  static constexpr std::array<Rule, 6> rules{{
      {&ViewState::DTheta, &ViewState::Theta, true},   // ThetaMinus
      {&ViewState::DTheta, &ViewState::Theta, false},  // ThetaPlus
      {&ViewState::DPsi, &ViewState::Psi, true},       // PsiMinus
      {&ViewState::DPsi, &ViewState::Psi, false},      // PsiPlus
      {&ViewState::DPhi, &ViewState::Phi, false},      // PhiPlus
      {&ViewState::DPhi, &ViewState::Phi, true},       // PhiMinus
  }};
  const Rule& rule = rules[static_cast<std::size_t>(button)];
  ViewState& v = s.View;
  Extended& d = v.*rule.increment;
  d = rule.subtract ? d - v.RotStep : d + v.RotStep;

  Shown shown;
  if (s.FigureView) {
    DrawFigure(s, ctx.canvas, ctx.area);
    shown = FigureDrawn();
  } else {
    Extended& a = v.*rule.angle;
    // The accumulated increment is added, not RotStep alone: with DTheta 0.02 and RotStep 0.01,
    // ThetaPlus turns Theta by 0.03.
    a = a + d;
    DrawScene(s, ctx.canvas, ctx.switches, ctx.area);
    shown = SceneDrawn();
  }
  // Only this button's increment is cleared; the other two keep whatever a drag left in them.
  d = 0;
  return shown;
}

Shown stopSpin(State& s, const DrawContext& ctx)
{
  s.View.DPsi = 0;
  s.View.DTheta = 0;
  s.View.DPhi = 0;
  return redraw(s, ctx);
}

Shown zoomOut(State& s, const DrawContext& ctx)
{
  ViewState& v = s.View;
  // At or above nine steps it subtracts three steps, below that it divides: with ZoomStep 3, Scale
  // 120 becomes 111, but Scale 20 becomes about 6.67.
  if (v.Scale >= 9 * v.ZoomStep) {
    v.Scale = v.Scale - 3 * v.ZoomStep;
  } else {
    v.Scale = v.Scale / v.ZoomStep;
  }
  return redraw(s, ctx);
}

Shown zoomIn(State& s, const DrawContext& ctx)
{
  s.View.Scale = s.View.Scale + 3 * s.View.ZoomStep;
  return redraw(s, ctx);
}

bool setStepSizes(ViewState& v, int position)
{
  struct Steps {
    Extended rot, zoom;
  };
  static constexpr std::array<Steps, 11> table{{
      {0.0005L, 0.5L},
      {0.001L, 1.0L},
      {0.002L, 2.0L},
      {0.003L, 3.0L},
      {0.005L, 5.0L},
      {0.01L, 7.0L},
      {0.05L, 10.0L},
      {0.1L, 15.0L},
      {0.5L, 20.0L},
      {1.0L, 30.0L},
      {2.0L, 50.0L},
  }};
  // Positions outside the eleven rows return false and leave both steps as they were.
  if (position < 0 || position >= static_cast<int>(table.size())) return false;
  v.RotStep = table[static_cast<std::size_t>(position)].rot;
  v.ZoomStep = table[static_cast<std::size_t>(position)].zoom;
  return true;
}

Shown toggleSpin(ViewState& v)
{
  v.SpinOn = !v.SpinOn;
  Shown shown;
  shown.spinChecked = v.SpinOn;
  return shown;
}

Shown toggleNumbers(State& s, const DrawContext& ctx)
{
  s.View.ShowNumbers = !s.View.ShowNumbers;
  Shown shown = redraw(s, ctx);
  shown.numbersChecked = s.View.ShowNumbers;
  return shown;
}

Shown moveToCenter(State& s, const DrawContext& ctx)
{
  s.View.Scale = 120;
  s.View.ShiftX = 0;
  s.View.ShiftY = 0;
  return redraw(s, ctx);
}

Shown pan(State& s, PanDirection direction, const DrawContext& ctx)
{
  ViewState& v = s.View;
  // A PanDirection outside the four cases matches nothing and only redraws.
  switch (direction) {
    case PanDirection::Left:
      v.ShiftX = v.ShiftX - v.PanStep;
      break;
    case PanDirection::Right:
      v.ShiftX = v.ShiftX + v.PanStep;
      break;
    case PanDirection::Up:
      v.ShiftY = v.ShiftY - v.PanStep;
      break;
    case PanDirection::Down:
      v.ShiftY = v.ShiftY + v.PanStep;
      break;
  }
  return redraw(s, ctx);
}

}  // namespace korvaline
