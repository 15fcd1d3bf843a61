// The view controls: zoom, step-size slider, rotation buttons, drags, pan, numbers,
// spin, centre and the bottom panel's geometry.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/NumberText.h"
#include "core/State.h"
#include "figures/Figures.h"
#include "session/ViewControls.h"
#include "support/TestSupport.h"
#include "view/RecordingCanvas.h"
#include "view/Rotation.h"

namespace korvaline {
namespace {

using Kind = CanvasCall::Kind;

// What a control drew, in one word: "figure", "scene", "nothing", or "both"
// (which no control may say).
std::string DrawnOf(const Shown& shown)
{
  if (shown.figureDrawn && shown.sceneDrawn) return "both";
  if (shown.figureDrawn) return "figure";
  if (shown.sceneDrawn) return "scene";
  return "nothing";
}

// The state after start-up, in configuration view with one gravon at (1, 0, 0).
class ViewControlsTest : public ::testing::Test {
 protected:
  ViewControlsTest()
  {
    s.usedSlotCount = MaxSlots;
    s.FigureNo = 1;
    s.View.Scale = 120;
    s.View.PanStep = 5;
    s.View.ZoomStep = 3;
    s.View.RotStep = 0.01L;
    SetCenter(s.View, 400, 300);
    s.Present[1] = 1;
    s.DisplayX[1] = 1;
  }

  void EnterFigureView()
  {
    s.FigureView = true;
    BuildFigure(s);
  }

  void ExpectNoIncrements() const
  {
    EXPECT_EQ(s.View.DTheta, 0);
    EXPECT_EQ(s.View.DPsi, 0);
    EXPECT_EQ(s.View.DPhi, 0);
  }

  State s;
  RecordingCanvas canvas{400, 300};
  DrawContext ctx{canvas, SceneSwitches{}, PictureArea{0, 0, 400, 300}};
};

TEST_F(ViewControlsTest, ZoomButtons)
{
  struct Case {
    Extended zoomStep, scale;
    Extended zoomedOut, zoomedIn;
  };
  const Case cases[] = {
      {3, 120, 111, 129},     {3, 27, 18, 36},  // exactly 9 steps: still a subtraction
      {3, 20, 20.0L / 3, 29}, {1, 5, 5, 8},    {0.5L, 4, 8, 5.5L},
  };
  for (const Case& c : cases) {
    s.View.ZoomStep = c.zoomStep;
    s.View.Scale = c.scale;
    EXPECT_EQ(DrawnOf(zoomOut(s, ctx)), "scene");
    EXPECT_SAME_BITS(s.View.Scale, c.zoomedOut) << static_cast<double>(c.scale);
    s.View.Scale = c.scale;
    zoomIn(s, ctx);
    EXPECT_SAME_BITS(s.View.Scale, c.zoomedIn) << static_cast<double>(c.scale);
  }
  // The new scale is what the next drawing uses.
  EXPECT_EQ(s.View.ScrX[1], 203);  // round(200 + 1 * 5.5 / 2)
}

// The step-size slider "Amplitude": what the help promises of it, checked
// through what the steps do.
TEST_F(ViewControlsTest, StepSizeSliderSpansItsRangeInGrowingSteps)
{
  // The ends of the range: 0.0005 to 2 radians per press or pixel, 0.5 to 50
  // per zoom step.
  struct End {
    int position;
    Extended rot, zoom;
  };
  for (const End& e : {End{0, 0.0005L, 0.5L}, End{10, 2, 50}}) {
    EXPECT_TRUE(setStepSizes(s.View, e.position));
    EXPECT_SAME_BITS(s.View.RotStep, e.rot) << e.position;
    EXPECT_SAME_BITS(s.View.ZoomStep, e.zoom) << e.position;
  }
  // The slider starts in the middle, at the turn step the program starts
  // with: a drag of 10 pixels turns by 0.1.
  ASSERT_TRUE(setStepSizes(s.View, 5));
  mouseDown(s.View, MouseButton::Left, 0, 0);
  mouseUp(s, MouseButton::Left, 10, 0, ctx);
  EXPECT_SAME_BITS(s.View.Phi, -(10 * 0.01L));
  // At the top end one pixel of drag turns by 2 radians and zooming in adds
  // 3 * 50.
  ASSERT_TRUE(setStepSizes(s.View, 10));
  s.View.Phi = 0;
  mouseDown(s.View, MouseButton::Left, 0, 0);
  mouseUp(s, MouseButton::Left, 1, 0, ctx);
  EXPECT_SAME_BITS(s.View.Phi, Extended(-2));
  s.View.Scale = 120;
  zoomIn(s, ctx);
  EXPECT_SAME_BITS(s.View.Scale, Extended(270));
  canvas.clearCalls();

  // Every position gives a larger step than the one before, and each step is
  // the extended value of a short decimal (a double literal in the steps
  // would not be).
  Extended previousRot = 0, previousZoom = 0;
  for (int position = 0; position <= 10; ++position) {
    SCOPED_TRACE(position);
    EXPECT_TRUE(setStepSizes(s.View, position));
    const Extended rot = s.View.RotStep, zoom = s.View.ZoomStep;
    EXPECT_GT(rot, previousRot);
    EXPECT_GT(zoom, previousZoom);
    EXPECT_GE(rot, 0.0005L);
    EXPECT_LE(rot, 2);
    EXPECT_GE(zoom, 0.5L);
    EXPECT_LE(zoom, 50);
    EXPECT_SAME_BITS(ParseExtended(FormatGeneral(rot)), rot);
    EXPECT_SAME_BITS(ParseExtended(FormatGeneral(zoom)), zoom);
    previousRot = rot;
    previousZoom = zoom;
  }

  // Outside the slider's range nothing changes.
  for (int outside : {-1, 11, 1000}) {
    EXPECT_FALSE(setStepSizes(s.View, outside));
    EXPECT_SAME_BITS(s.View.RotStep, Extended(2)) << outside;
    EXPECT_SAME_BITS(s.View.ZoomStep, Extended(50)) << outside;
  }
  EXPECT_TRUE(canvas.calls().empty());  // setting the steps draws nothing
}

TEST_F(ViewControlsTest, RotationButtonsInConfigurationView)
{
  struct Case {
    RotationButton button;
    Extended ViewState::*angle;
    Extended change;
  };
  const Case cases[] = {
      {RotationButton::ThetaMinus, &ViewState::Theta, -0.01L},
      {RotationButton::ThetaPlus, &ViewState::Theta, 0.01L},
      {RotationButton::PsiMinus, &ViewState::Psi, -0.01L},
      {RotationButton::PsiPlus, &ViewState::Psi, 0.01L},
      {RotationButton::PhiPlus, &ViewState::Phi, 0.01L},
      {RotationButton::PhiMinus, &ViewState::Phi, -0.01L},
  };
  for (const Case& c : cases) {
    s.View.Theta = s.View.Psi = s.View.Phi = 0;
    EXPECT_EQ(DrawnOf(rotate(s, c.button, ctx)), "scene");
    EXPECT_SAME_BITS(s.View.*c.angle, c.change) << static_cast<int>(c.button);
    EXPECT_EQ(s.View.Theta + s.View.Psi + s.View.Phi, c.change) << "only one angle changes";
    ExpectNoIncrements();
  }
  // The picture is drawn with the new angle: Psi = -0.01 lifts (1, 0, 0).
  s.View.Theta = s.View.Psi = s.View.Phi = 0;
  rotate(s, RotationButton::PsiPlus, ctx);
  EXPECT_EQ(s.View.ScrY[1], 150 - static_cast<int>(std::lround(60 * std::sin(0.01))));
}

TEST_F(ViewControlsTest, RotationButtonInFigureViewTurnsOnceAndClearsOnlyItsIncrement)
{
  EnterFigureView();
  s.View.DTheta = 0.2L;
  const Extended x2 = s.DisplayX[2], y2 = s.DisplayY[2];  // point 2 is (1, 0, 0)
  EXPECT_EQ(DrawnOf(rotate(s, RotationButton::PhiPlus, ctx)), "figure");
  EXPECT_EQ(s.View.DPhi, 0);
  EXPECT_SAME_BITS(s.View.DTheta, 0.2L);
  EXPECT_NE(s.DisplayX[2], x2);
  EXPECT_NE(s.DisplayY[2], y2);
  EXPECT_EQ(canvas.count(Kind::LineTo), 67u);
}

TEST_F(ViewControlsTest, LeftDragInConfigurationViewTurnsOnceAndLeavesNoIncrement)
{
  // With ShowSpin on or off: in configuration view no increment is left.
  for (bool spin : {false, true}) {
    s.View.SpinOn = spin;
    for (MouseButton button : {MouseButton::Left, MouseButton::Middle, MouseButton::Right}) {
      s.View.Phi = s.View.Theta = s.View.Psi = 0;
      s.View.Scale = 120;
      mouseDown(s.View, button, 100, 100);
      EXPECT_EQ(DrawnOf(mouseUp(s, button, 110, 100, ctx)), "scene");
      EXPECT_NEAR(static_cast<double>(button == MouseButton::Right ? s.View.Psi : s.View.Phi), -0.1, 1e-18);
      EXPECT_EQ(s.View.Theta, 0);
      ExpectNoIncrements();
    }
  }
  s.View.SpinOn = false;
  // Down by 20: Theta grows by 0.2, Phi keeps its value.
  s.View.Phi = -0.1L;
  mouseDown(s.View, MouseButton::Left, 100, 100);
  mouseUp(s, MouseButton::Left, 100, 120, ctx);
  EXPECT_NEAR(static_cast<double>(s.View.Theta), 0.2, 1e-18);
  EXPECT_NEAR(static_cast<double>(s.View.Phi), -0.1, 1e-18);
  // The right button keeps its own press point.
  EXPECT_EQ(s.View.RightDownY, 100);
  EXPECT_EQ(s.View.LeftDownY, 100);
  mouseDown(s.View, MouseButton::Right, 1, 2);
  EXPECT_EQ(s.View.LeftDownX, 100);
}

TEST_F(ViewControlsTest, RightDragTurnsAboutYAndZooms)
{
  mouseDown(s.View, MouseButton::Right, 50, 50);
  mouseUp(s, MouseButton::Right, 60, 40, ctx);
  EXPECT_NEAR(static_cast<double>(s.View.Psi), -0.1, 1e-18);
  EXPECT_SAME_BITS(s.View.Scale, Extended(150));  // dragging up enlarges
  ExpectNoIncrements();

  // 40 pixels down at ZoomStep 3: Scale 0, every point at the centre.
  s.View.Scale = 120;
  s.View.Psi = 0;
  s.Present[2] = 1;
  s.DisplayZ[2] = -3;
  mouseDown(s.View, MouseButton::Right, 50, 50);
  mouseUp(s, MouseButton::Right, 50, 90, ctx);
  EXPECT_EQ(s.View.Scale, 0);
  for (int i : {1, 2}) {
    EXPECT_EQ(s.View.ScrX[i], 200);
    EXPECT_EQ(s.View.ScrY[i], 150);
  }
}

TEST_F(ViewControlsTest, PressAndReleaseAtOnePointOnlyRedraws)
{
  s.View.Theta = 0.3L;
  const ViewState before = s.View;
  for (MouseButton button : {MouseButton::Left, MouseButton::Right}) {
    canvas.clearCalls();
    mouseDown(s.View, button, 70, 80);
    mouseUp(s, button, 70, 80, ctx);
    EXPECT_SAME_BITS(s.View.Theta, before.Theta);
    EXPECT_SAME_BITS(s.View.Psi, before.Psi);
    EXPECT_SAME_BITS(s.View.Phi, before.Phi);
    EXPECT_SAME_BITS(s.View.Scale, before.Scale);
    EXPECT_EQ(canvas.count(Kind::FillRect), 1u);
  }
}

TEST_F(ViewControlsTest, FigureViewDragWithSpinKeepsTurning)
{
  EnterFigureView();
  toggleSpin(s.View);
  ASSERT_TRUE(s.View.SpinOn);
  // Point 2 is (1, 0, 0); a turn by c about z takes it to (cos c, sin c, 0).
  auto angleOfPoint2 = [&] {
    return std::atan2(static_cast<double>(s.DisplayY[2]), static_cast<double>(s.DisplayX[2]));
  };

  mouseDown(s.View, MouseButton::Left, 100, 100);
  EXPECT_EQ(DrawnOf(mouseUp(s, MouseButton::Left, 150, 100, ctx)), "figure");
  EXPECT_SAME_BITS(s.View.DPhi, -50 * 0.01L);
  EXPECT_NEAR(angleOfPoint2(), -0.5, 1e-15);

  EXPECT_EQ(DrawnOf(spinTick(s, ctx)), "figure");
  EXPECT_NEAR(angleOfPoint2(), -1.0, 1e-15);

  // PhiPlus turns once more by -0.49 and ends the spin.
  rotate(s, RotationButton::PhiPlus, ctx);
  EXPECT_NEAR(angleOfPoint2(), -1.49, 1e-15);
  ExpectNoIncrements();
  spinTick(s, ctx);
  EXPECT_NEAR(angleOfPoint2(), -1.49, 1e-15);

  // A new drag starts a new spin, and stopping the spin ends it without turning.
  mouseDown(s.View, MouseButton::Left, 100, 100);
  mouseUp(s, MouseButton::Left, 110, 100, ctx);
  EXPECT_NEAR(angleOfPoint2(), -1.59, 1e-15);
  EXPECT_EQ(DrawnOf(stopSpin(s, ctx)), "figure");
  ExpectNoIncrements();
  EXPECT_NEAR(angleOfPoint2(), -1.59, 1e-15);
}

TEST_F(ViewControlsTest, FigureViewDragWithoutSpinTurnsOnce)
{
  EnterFigureView();
  mouseDown(s.View, MouseButton::Left, 100, 100);
  mouseUp(s, MouseButton::Left, 150, 100, ctx);
  ExpectNoIncrements();
  EXPECT_NEAR(std::atan2(static_cast<double>(s.DisplayY[2]), static_cast<double>(s.DisplayX[2])), -0.5,
              1e-15);
  canvas.clearCalls();
  EXPECT_EQ(DrawnOf(spinTick(s, ctx)), "nothing");
  EXPECT_TRUE(canvas.calls().empty());
  EXPECT_EQ(toggleSpin(s.View).spinChecked, true);
  EXPECT_EQ(toggleSpin(s.View).spinChecked, false);
  EXPECT_TRUE(canvas.calls().empty());  // no redraw from the menu item itself
}

TEST_F(ViewControlsTest, PanCommandsAndMoveToCenter)
{
  struct Case {
    PanDirection direction;
    int dx, dy;
  };
  const Case cases[] = {{PanDirection::Left, -5, 0},
                        {PanDirection::Right, 5, 0},
                        {PanDirection::Up, 0, -5},
                        {PanDirection::Down, 0, 5}};
  for (const Case& c : cases) {
    s.View.ShiftX = s.View.ShiftY = 0;
    EXPECT_EQ(DrawnOf(pan(s, c.direction, ctx)), "scene");
    EXPECT_EQ(s.View.ScrX[1], 260 + c.dx);
    EXPECT_EQ(s.View.ScrY[1], 150 + c.dy);
    EXPECT_EQ(canvas.pixelAt(260 + c.dx, 150 + c.dy), colors::Aqua);
  }
  s.View.Theta = 0.7L;
  s.View.DPsi = 0.2L;
  s.View.Scale = 33;
  moveToCenter(s, ctx);
  EXPECT_EQ(s.View.Scale, 120);
  EXPECT_EQ(s.View.ShiftX, 0);
  EXPECT_EQ(s.View.ShiftY, 0);
  EXPECT_SAME_BITS(s.View.Theta, 0.7L);
  EXPECT_SAME_BITS(s.View.DPsi, 0.2L);
}

TEST_F(ViewControlsTest, ShowNumbersTogglesAndRedraws)
{
  const Shown shown = toggleNumbers(s, ctx);
  EXPECT_EQ(DrawnOf(shown), "scene");
  EXPECT_TRUE(s.View.ShowNumbers);
  EXPECT_EQ(shown.numbersChecked, true);
  EXPECT_EQ(canvas.count(Kind::TextOut), 1u);
  canvas.clearCalls();
  EXPECT_EQ(toggleNumbers(s, ctx).numbersChecked, false);
  EXPECT_FALSE(s.View.ShowNumbers);
  EXPECT_EQ(canvas.count(Kind::TextOut), 0u);
  EXPECT_EQ(canvas.count(Kind::FillRect), 1u);
}

TEST_F(ViewControlsTest, CentreFromWindowSizeAndPaint)
{
  struct Case {
    int width, panelTop, centerX, centerY;
  };
  const Case cases[] = {{703, 185, 352, 92}, {704, 186, 352, 93}, {701, 183, 350, 92}, {0, 1, 0, 0}};
  for (const Case& c : cases) {
    SetCenter(s.View, c.width, c.panelTop);
    EXPECT_EQ(s.View.CenterX, c.centerX) << c.width;
    EXPECT_EQ(s.View.CenterY, c.centerY) << c.panelTop;
  }

  s.LastFileName = "a.var";
  s.FileName = "The easy square";
  // Only a paint of the scene fills the listing; no other control does.
  const Shown paintedScene = paint(s, 703, 185, ctx);
  EXPECT_EQ(DrawnOf(paintedScene), "scene");
  EXPECT_TRUE(paintedScene.listing);
  EXPECT_FALSE(resize(s, 703, 185, ctx).listing);
  EXPECT_EQ(s.FileName, "a.var");
  EXPECT_EQ(s.View.ScrX[1], 352 + 60);

  EnterFigureView();
  s.FileName = "ThetraSpiral";
  const Shown paintedFigure = paint(s, 600, 100, ctx);
  EXPECT_EQ(DrawnOf(paintedFigure), "figure");
  EXPECT_FALSE(paintedFigure.listing);
  EXPECT_EQ(s.FileName, "ThetraSpiral");
  EXPECT_EQ(s.View.CenterX, 300);
  EXPECT_EQ(DrawnOf(resize(s, 500, 100, ctx)), "figure");
  EXPECT_EQ(s.View.CenterX, 250);
}

TEST_F(ViewControlsTest, ResizeGeometryFromThePanelsLeftEdge)
{
  EXPECT_EQ(panelGeometry(424, 161), (PanelGeometry{422, 132, 422, 419, 417, 64}));
  EXPECT_EQ(panelGeometry(430, 161).listingColumnWidth, 65);  // 395/6 truncated
  EXPECT_EQ(panelGeometry(20, 10).listingColumnWidth, -2);    // -15/6 truncated towards 0
}

}  // namespace
}  // namespace korvaline
