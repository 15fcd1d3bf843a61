/*
 * Drives the main window's figure commands, its picture, panning, zooming, mode switching and
 * mouse turning, and checks each result by counting or locating pixels in the image that
 * PictureWidget holds. Both CountPixels and AquaDotNear compare only the low 24 RGB bits, so the
 * alpha byte of the image's pixels never affects a match. Writing the name of an absent file into
 * the start file before start() makes the window begin with the easy square, whose slot-1 dot
 * lands on a pixel that is known in advance. Tests that skip this step begin in figure view.
 */
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "MainFormFixture.h"
#include "files/VarRecord.h"
#include "qt/main/PictureWidget.h"

namespace korvaline::test {
namespace {

class FiguresTest : public MainFormTest {
 protected:
  // The picture as drawn so far.
  QImage& picture() { return control<PictureWidget>("Picture")->image(); }
};

// Scans every pixel and counts those whose RGB equals colour's, so the cost grows with the image's
// whole area.
int CountPixels(const QImage& image, QRgb colour)
{
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

TEST_F(FiguresTest, TaonsWithAnEmptyStartFileShowsTheEasySquare)
{
  MainWindow& f = start();
  trigger("Daons1");
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_FALSE(state.FigureView);
  EXPECT_EQ(control<QLineEdit>("FName")->text(), "This is a stabil structur of taons");
  EXPECT_TRUE(control<QPushButton>("Go")->isEnabled());
  EXPECT_TRUE(control<QToolButton>("Null00")->isEnabled());
  // Four aqua dots of four pixels each, at the projected corners.
  const QImage& image = picture();
  // Sixteen is exactly four dots of four pixels, so this also requires that no other aqua pixel,
  // such as a number label, is drawn.
  EXPECT_EQ(CountPixels(image, qRgb(0, 255, 255)), 16);
  // A corner at 0.212 with the default scale factor of 60 gives x = round(352 + 12.72) = 365 and y
  // = round(92 - 12.72) = round(79.28) = 79.
  const int x = static_cast<int>(std::nearbyint(352 + 0.212 * 60)),
            y = static_cast<int>(std::nearbyint(92 - 0.212 * 60));
  EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, 0x00FFFFu);
  EXPECT_EQ(f.listingText(1, 2), "0.212");
}

TEST_F(FiguresTest, TaonsWithoutStartFileSaysSoAndLoadsNothing)
{
  start();
  // The start file is removed only after start(), so the window came up normally and only the
  // Taons command finds it missing.
  std::filesystem::remove(startFile);
  trigger("Daons1");
  EXPECT_EQ(dialogs->informations, QStringList{"Korvaline: The start File not found."});
  EXPECT_FALSE(state.FigureView);
  EXPECT_TRUE(control<QPushButton>("Go")->isEnabled());
  EXPECT_FALSE(state.isPresent(1));
}

TEST_F(FiguresTest, SpiralDisablesGoAndDrawsTheWireframe)
{
  WriteText(startFile, temp.file("gone.var"));
  start();
  trigger("Spiral1");
  EXPECT_TRUE(state.FigureView);
  EXPECT_FALSE(control<QPushButton>("Go")->isEnabled());
  EXPECT_FALSE(control<QToolButton>("Null00")->isEnabled());
  // The threshold is loose on purpose. Any wireframe gives more than 20 white pixels, while an
  // empty picture gives none.
  EXPECT_GT(CountPixels(picture(), qRgb(255, 255, 255)), 20);
  EXPECT_TRUE(state.isPresent(1));  // the configuration stays in memory
}

// The top-left pixel of the aqua dot nearest the given point.
QPoint AquaDotNear(const QImage& image, QPoint around)
{
  // Searches squares of growing half-width r from 0 to 29 around the point. Each pass rescans the
  // whole square row by row. It returns the first aqua pixel that has no aqua pixel to its left or
  // above it, which is the top-left corner of a dot. If the given point is already that corner, it
  // is returned at r = 0. It returns (-1, -1) when no dot lies within 29 pixels.
  for (int r = 0; r < 30; ++r)
    for (int y = around.y() - r; y <= around.y() + r; ++y)
      for (int x = around.x() - r; x <= around.x() + r; ++x)
        if (image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) == 0x00FFFF &&
            !(image.valid(x - 1, y) && (image.pixel(x - 1, y) & 0xFFFFFF) == 0x00FFFF) &&
            !(image.valid(x, y - 1) && (image.pixel(x, y - 1) & 0xFFFFFF) == 0x00FFFF))
          return {x, y};
  return {-1, -1};
}

TEST_F(FiguresTest, PanZoomAndMoveToCenterShiftTheDotsByExactPixels)
{
  WriteText(startFile, temp.file("gone.var"));
  MainWindow& f = start();
  f.show();
  QApplication::setActiveWindow(&f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  QLineEdit* dt = control<QLineEdit>("EditDT");
  dt->setFocus();  // a text field must not swallow the pan keys
  f.redraw();
  const QPoint slot1 = AquaDotNear(picture(), {365, 105});
  ASSERT_EQ(slot1, QPoint(365, 105));  // round(352 + 0.212*60), round(92 + 0.212*60)

  QTest::keyClick(dt, Qt::Key_Left, Qt::ControlModifier);
  // Ctrl+Left pans by 5 pixels, so the dot moves exactly (-5, 0). Ctrl+Down then moves it 5 pixels
  // down, because screen y grows downward.
  EXPECT_EQ(state.View.ShiftX, -5);
  EXPECT_EQ(AquaDotNear(picture(), slot1), slot1 - QPoint(5, 0));
  QTest::keyClick(dt, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(AquaDotNear(picture(), slot1), slot1 + QPoint(-5, 5));

  control<QToolButton>("DaoForvard")->click();  // zoom in: Scale 120 -> 129
  EXPECT_EQ(state.View.Scale, 129);
  // With Scale 129 the offset becomes 0.212 * 64.5 = 13.674, so x = round(352 + 13.674 - 5) = 361
  // and y = round(92 + 13.674 + 5) = 111. The same formula with 120 gives the original 365, 105,
  // and the earlier pan is still applied.
  const int x = static_cast<int>(std::nearbyint(352 + 0.212L * 129 / 2 - 5));
  const int y = static_cast<int>(std::nearbyint(92 + 0.212L * 129 / 2 + 5));
  EXPECT_EQ(AquaDotNear(picture(), {x, y}), QPoint(x, y));

  // F8 resets both zoom and pan, because the dot comes back to slot1 itself and not to slot1
  // shifted by (-5, 5).
  QTest::keyClick(dt, Qt::Key_F8);
  EXPECT_EQ(state.View.Scale, 120);
  EXPECT_EQ(AquaDotNear(picture(), slot1), slot1);
}

TEST_F(FiguresTest, ModeAndNumbersShowAtOnce)
{
  WriteText(startFile, temp.file("gone.var"));
  MainWindow& f = start();
  f.redraw();
  // No redraw is called after the mode change, so the counts below prove that the picture is
  // redrawn at once.
  control<QRadioButton>("Taoscope")->setChecked(true);
  EXPECT_TRUE(f.isTaoscope());
  EXPECT_EQ(CountPixels(picture(), qRgb(255, 0, 0)), 8);  // slots 1 and 3
  EXPECT_EQ(CountPixels(picture(), qRgb(0, 255, 0)), 8);  // slots 2 and 4
  control<QRadioButton>("Gravoscope")->setChecked(true);
  EXPECT_FALSE(f.isTaoscope());
  EXPECT_EQ(CountPixels(picture(), qRgb(0, 255, 255)), 16);
  trigger("ShowNumbersOfPoints");
  EXPECT_TRUE(action("ShowNumbersOfPoints")->isChecked());
  // With numbers shown, the count rises above the 16 dot pixels, so the labels are drawn in aqua
  // as well.
  EXPECT_GT(CountPixels(picture(), qRgb(0, 255, 255)), 16);
}

TEST_F(FiguresTest, LeftDragTurnsTheConfigurationOnRelease)
{
  WriteText(startFile, temp.file("gone.var"));
  start();
  PictureWidget* area = control<PictureWidget>("Picture");
  // Dragging 10 pixels to the right sets Phi to -10 * 0.01 = -0.1 when the button is released.
  // DPhi staying 0 shows that the drag leaves no continuing spin.
  QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, {100, 50});
  QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, {110, 50});
  EXPECT_EQ(state.View.Phi, -10 * 0.01L);
  EXPECT_EQ(state.View.DPhi, 0);
  EXPECT_NE(AquaDotNear(picture(), {365, 105}), QPoint(365, 105));
}

}  // namespace
}  // namespace korvaline::test
