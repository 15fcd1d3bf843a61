#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "MainFormFixture.h"
#include "files/VarRecord.h"
#include "view/gui/PictureWidget.h"

namespace korvaline::test {
namespace {

int CountPixels(const QImage& image, QRgb colour)
{
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

TEST_F(MainFormTest, TaonsWithAnEmptyStartFileShowsTheEasySquare)
{
  TMainForm& f = start();
  handle([&] { f.Daons1->trigger(); });
  EXPECT_TRUE(dialogs->errors.isEmpty());
  EXPECT_FALSE(state.FigureView);
  EXPECT_EQ(f.FName->text(), "This is a stabil structur of taons");
  EXPECT_TRUE(f.Go->isEnabled());
  EXPECT_TRUE(f.Null00->isEnabled());
  // Four aqua dots of four pixels each, at the projected corners.
  const QImage& image = f.Picture->image();
  EXPECT_EQ(CountPixels(image, qRgb(0, 255, 255)), 16);
  const int x = static_cast<int>(std::nearbyint(352 + 0.212 * 60)), y = static_cast<int>(std::nearbyint(92 - 0.212 * 60));
  EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, 0x00FFFFu);
  EXPECT_EQ(f.listingText(1, 2), "0.212");
}

TEST_F(MainFormTest, TaonsWithoutStartFileSaysSoAndLoadsNothing)
{
  TMainForm& f = start();
  std::filesystem::remove(startFile);
  handle([&] { f.Daons1->trigger(); });
  EXPECT_EQ(dialogs->informations, QStringList{"Korvaline: The start File not found."});
  EXPECT_FALSE(state.FigureView);
  EXPECT_TRUE(f.Go->isEnabled());
  EXPECT_FALSE(state.isPresent(1));
}

TEST_F(MainFormTest, SpiralDisablesGoAndDrawsTheWireframe)
{
  WriteText(startFile, temp.file("gone.var"));
  TMainForm& f = start();
  handle([&] { f.Spiral1->trigger(); });
  EXPECT_TRUE(state.FigureView);
  EXPECT_FALSE(f.Go->isEnabled());
  EXPECT_FALSE(f.Null00->isEnabled());
  EXPECT_GT(CountPixels(f.Picture->image(), qRgb(255, 255, 255)), 20);
  EXPECT_TRUE(state.isPresent(1));  // the configuration stays in memory
}

}  // namespace
}  // namespace korvaline::test
