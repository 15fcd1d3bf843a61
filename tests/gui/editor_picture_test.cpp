// The editor's drawn illustration and the sampling of the pair potential it
// plots.

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <cmath>
#include <limits>

#include "qt/editor/EnergyPicture.h"

namespace korvaline {
namespace {

const PotentialParameters Usual{-1, 0.3L, 0.671L, 1.2L};
constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended Inf = std::numeric_limits<Extended>::infinity();

TEST(SamplePotential, CoversTheThreeShellsAndTheShortRangeStep)
{
  const PotentialCurve c = SamplePotential(Usual, 400);
  ASSERT_TRUE(c.defined);
  ASSERT_EQ(c.shells.size(), 3u);
  EXPECT_EQ(c.shells[2], ShellRadius(1.2L));
  EXPECT_EQ(c.rMax, 1.25L * ShellRadius(1.2L));
  ASSERT_EQ(c.r.size(), 400u);
  EXPECT_EQ(c.r.front(), 0);
  EXPECT_NEAR(static_cast<double>(c.r.back()), static_cast<double>(c.rMax), 1e-15);
  // Gravoscope: U(0) = +1; the shells rise a little above 1.
  EXPECT_EQ(c.u.front(), 1);
  EXPECT_GT(c.uMax, 1);
  EXPECT_LT(c.uMax, 1.5L);
  EXPECT_LE(c.uMin, 0);

  // Small ranges still show the step at 1 / 9.45.
  EXPECT_EQ(SamplePotential({1, 0.01L, 0.02L, 0.03L}, 10).rMax, 0.25L);
}

TEST(SamplePotential, RangesWithoutAShellLeaveItUndefined)
{
  const PotentialParameters bad[] = {
      {-1, 0, 0.671L, 1.2L}, {1, 0.3L, -1, 1.2L}, {-1, NaN, 1, 1}, {-1, 0.3L, 0.671L, Inf}};
  for (const PotentialParameters& p : bad) {
    const PotentialCurve c = SamplePotential(p, 100);
    EXPECT_FALSE(c.defined);
    EXPECT_TRUE(c.u.empty());
  }
  // A huge range still gives a finite plot range.
  const PotentialCurve huge = SamplePotential({1, 0.3L, 0.671L, 1e4930L}, 50);
  EXPECT_TRUE(huge.defined);
  EXPECT_TRUE(std::isfinite(huge.rMax));
  EXPECT_LT(huge.uMin, huge.uMax);
}

// Pixels of roughly the given colour inside `area`.
int CountColour(const QImage& image, QRect area, QColor colour)
{
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) < 30 && std::abs(c.green() - colour.green()) < 30 &&
          std::abs(c.blue() - colour.blue()) < 30)
        ++n;
    }
  return n;
}

TEST(EnergyPicture, DrawsTheDiagramsAndThePotentialWhereItIsDefined)
{
  EnergyPicture picture;
  picture.resize(212, 385);
  const QRect upper(0, 0, 212, 240), lower(0, 250, 212, 135);
  const QColor purple(128, 0, 128);

  picture.setPotential(Usual);
  QImage image = picture.grab().toImage();
  for (const QColor c : {QColor(0, 0, 200), QColor(200, 0, 0), QColor(0, 128, 0)})
    EXPECT_GT(CountColour(image, upper, c), 100) << c.name().toStdString();
  EXPECT_GT(CountColour(image, lower, purple), 100);

  // Undefined or odd parameters draw without the curve, and without harm.
  const PotentialParameters odd[] = {{-1, 0, 0, 0}, {1, NaN, NaN, NaN}, {1, -1, 2, 3}, {-1, Inf, 1, 1}};
  for (const PotentialParameters& p : odd) {
    picture.setPotential(p);
    image = picture.grab().toImage();
    EXPECT_EQ(CountColour(image, lower, purple), 0);
  }
  // Ranges past what the painter can place are not plotted either.
  picture.setPotential({1, 1e-4000L, 1, 1e4000L});
  EXPECT_EQ(CountColour(picture.grab().toImage(), lower, purple), 0);
  picture.resize(3, 3);  // too small for any plot
  EXPECT_FALSE(picture.grab().isNull());
}

}  // namespace
}  // namespace korvaline
