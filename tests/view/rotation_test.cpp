// Rotation matrix, turning of points and projection onto the picture.

#include "view/Rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/State.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

using Matrix = std::array<std::array<Extended, 3>, 3>;

// A quarter turn through this value leaves cosine terms only near zero, far under half a pixel, so
// the quarter-turn cases below can still expect exact pixels.
constexpr Extended HalfPi = std::numbers::pi_v<Extended> / 2;
constexpr Extended Inf = std::numeric_limits<Extended>::infinity();
constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();

// With Scale 120 and the centre at (352, 92), a unit of x or z moves a point 60 pixels, and screen
// y grows with z. For example, (1, y, -0.5) projects to (352 + 60, 92 - 30) = (412, 62).
class RotationTest : public ::testing::Test {
 protected:
  RotationTest()
  {
    s.usedSlotCount = MaxSlots;
    s.View.Scale = 120;
    s.View.CenterX = 352;
    s.View.CenterY = 92;
  }

  // Projects the unturned point (x, y, z) with the current angles.
  ScreenPoint Project(Extended x, Extended y, Extended z)
  {
    // The matrix is rebuilt from Theta, Psi and Phi on every call, so a test only needs to set the
    // angles first. RotatePoint turns x, y and z in place, and only the turned x and z reach the
    // screen.
    RotFromAngles(s.View);
    RotatePoint(s.View, x, y, z);
    return ProjectPoint(s.View, x, z);
  }

  // Only presence and the display coordinates are set; the screen and view arrays keep whatever
  // they held before.
  void Place(int slot, Extended x, Extended y, Extended z)
  {
    s.Present[slot] = 1;
    s.DisplayX[slot] = x;
    s.DisplayY[slot] = y;
    s.DisplayZ[slot] = z;
  }

  State s;
};

// The zero-initialised m is needed because each element is summed over k.
Matrix Multiply(const Matrix& a, const Matrix& b)
{
  Matrix m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) m[r][c] += a[r][k] * b[k][c];
  return m;
}

TEST_F(RotationTest, MatrixIsRxRyRzOfTheAnglesOrOfTheIncrements)
{
  // The three angles are distinct and nonzero, so a wrong order of the factors would change the
  // result.
  const Extended a = 0.3L, b = -1.1L, c = 2.5L;
  const Matrix rx{{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}};
  const Matrix ry{{{std::cos(b), 0, std::sin(b)}, {0, 1, 0}, {-std::sin(b), 0, std::cos(b)}}};
  const Matrix rz{{{std::cos(c), -std::sin(c), 0}, {std::sin(c), std::cos(c), 0}, {0, 0, 1}}};
  // The expected matrix is Rx·Ry·Rz, in that order.
  const Matrix expected = Multiply(Multiply(rx, ry), rz);

  s.View.Theta = a, s.View.Psi = b, s.View.Phi = c;
  RotFromAngles(s.View);
  const Matrix fromAngles = s.View.Rot;
  // The view is reset so that the increments path starts from defaults. The check below asks for
  // bit equality, not just closeness, between the two paths.
  s.View = ViewState{};
  s.View.DTheta = a, s.View.DPsi = b, s.View.DPhi = c;
  RotFromIncrements(s.View);
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 3; ++col) {
      EXPECT_NEAR(static_cast<double>(fromAngles[r][col]), static_cast<double>(expected[r][col]), 1e-15);
      EXPECT_SAME_BITS(s.View.Rot[r][col], fromAngles[r][col]);
    }
  }
  // Element (2,1) as written: sa*sb*cc + ca*sc, in Extended.
  EXPECT_SAME_BITS(fromAngles[1][0], std::sin(a) * std::sin(b) * std::cos(c) + std::cos(a) * std::sin(c));
}

TEST_F(RotationTest, ZeroIncrementsGiveTheExactIdentity)
{
  // A planted nonzero shows that the matrix is overwritten, not added to.
  s.View.Rot[0][1] = 5;
  RotFromIncrements(s.View);
  // Exact ones and zeros (some zeros are -0, as -cb*sc gives).
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(s.View.Rot[r][c], Extended(r == c ? 1 : 0)) << r << "," << c;
}

TEST_F(RotationTest, ProjectionIgnoresDepth)
{
  // A y as large as 1e300 still lands on the same pixel, because y is dropped after turning.
  for (Extended y : {5.0L, -3.0L, 0.0L, 1e300L}) {
    const ScreenPoint p = Project(1, y, -0.5L);
    EXPECT_EQ(p.x, 412);
    EXPECT_EQ(p.y, 62);
  }
}

TEST_F(RotationTest, ScreenHalvesRoundToEven)
{
  struct Case {
    int center;
    Extended shift;
    int expected;
  };
  const Case cases[] = {
      {352, 0.5L, 352}, {352, 1.5L, 354}, {0, -0.5L, 0}, {0, -1.5L, -2}, {352, 0.4999L, 352}};
  for (const Case& c : cases) {
    s.View.CenterX = c.center;
    s.View.ShiftX = c.shift;
    s.View.CenterY = c.center;
    s.View.ShiftY = c.shift;
    const ScreenPoint p = Project(0, 0, 0);
    EXPECT_EQ(p.x, c.expected) << c.center << " + " << static_cast<double>(c.shift);
    EXPECT_EQ(p.y, c.expected) << c.center << " + " << static_cast<double>(c.shift);
  }
}

TEST_F(RotationTest, QuarterTurnsAboutEachAxis)
{
  struct Case {
    const char* name;
    Extended theta, psi, phi;
    Extended x, y, z;
    int sx, sy;
  };
  const Case cases[] = {
      {"Theta: +y lands below", HalfPi, 0, 0, 0, 1, 0, 352, 92 + 60},
      {"Theta: +z lands on the centre", HalfPi, 0, 0, 0, 0, 1, 352, 92},
      {"Psi: +x lands above", 0, HalfPi, 0, 1, 0, 0, 352, 92 - 60},
      {"Phi: +y lands left", 0, 0, HalfPi, 0, 1, 0, 352 - 60, 92},
  };
  for (const Case& c : cases) {
    s.View.Theta = c.theta, s.View.Psi = c.psi, s.View.Phi = c.phi;
    const ScreenPoint p = Project(c.x, c.y, c.z);
    EXPECT_EQ(p.x, c.sx) << c.name;
    EXPECT_EQ(p.y, c.sy) << c.name;
  }
}

TEST_F(RotationTest, FigureTurnsByTheIncrementsOnlyWhenTheyAreNotZero)
{
  Place(1, 1, 0, 0);
  Place(2, 0.3L, -0.7L, 0.2L);
  // The full copy is kept so the untouched slot can be compared bit for bit.
  const State before = s;
  // Zero increments give the exact identity, so even 1000 applications leave the coordinates
  // bit-identical.
  RotFromIncrements(s.View);
  for (int i = 0; i < 1000; ++i) RotateFigurePoints(s, 19);
  EXPECT_SAME_BITS(s.DisplayX[2], before.DisplayX[2]);
  EXPECT_SAME_BITS(s.DisplayY[2], before.DisplayY[2]);
  EXPECT_SAME_BITS(s.DisplayZ[2], before.DisplayZ[2]);

  // 100 steps of 0.01 make one radian about y. The 1e-15 tolerance bounds the error that builds up
  // over the steps.
  s.View.DPsi = 0.01L;
  RotFromIncrements(s.View);
  for (int i = 0; i < 100; ++i) RotateFigurePoints(s, 19);
  // One radian about y: (1, 0, 0) -> (cos 1, 0, -sin 1).
  EXPECT_NEAR(static_cast<double>(s.DisplayX[1]), std::cos(1.0), 1e-15);
  EXPECT_NEAR(static_cast<double>(s.DisplayY[1]), 0.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(s.DisplayZ[1]), -std::sin(1.0), 1e-15);
  // RotateFigurePoints also refreshes the screen entries, using the same 60-pixel unit.
  EXPECT_EQ(s.View.ScrX[1], 352 + static_cast<int>(std::lround(60 * std::cos(1.0))));
  EXPECT_EQ(s.View.ScrY[1], 92 - static_cast<int>(std::lround(60 * std::sin(1.0))));
}

TEST_F(RotationTest, RotateFigurePointsTouchesOnlyTheFirstNSlots)
{
  s.View.DPhi = 0.5L;
  RotFromIncrements(s.View);
  for (int i = 1; i <= MaxSlots; ++i) Place(i, 1, 1, 1);
  // -7 marks every screen entry, to show which slots get written.
  s.View.ScrX.fill(-7);
  const State before = s;

  // Counts of zero or below change nothing.
  RotateFigurePoints(s, 0);
  RotateFigurePoints(s, -3);
  EXPECT_EQ(s.DisplayX, before.DisplayX);
  EXPECT_EQ(s.View.ScrX, before.View.ScrX);

  // A count of 19 reaches slots 1 to 19; slot 20 keeps its marker.
  RotateFigurePoints(s, 19);
  EXPECT_NE(s.DisplayX[19], before.DisplayX[19]);
  EXPECT_NE(s.View.ScrX[19], -7);
  EXPECT_EQ(s.DisplayX[20], before.DisplayX[20]);
  EXPECT_EQ(s.View.ScrX[20], -7);

  RotateFigurePoints(s, 1000);  // capped at the last slot
  EXPECT_NE(s.View.ScrX[MaxSlots], -7);
}

TEST_F(RotationTest, ProjectSceneSkipsEmptySlots)
{
  Place(1, 1, 5, -0.5L);
  Place(2, 2, 2, 2);
  s.Present[2] = 0;
  // Stale values in the empty slot must survive ProjectScene untouched.
  s.View.ScrX[2] = 11, s.View.ScrY[2] = 12;
  s.View.ViewX[2] = 13, s.View.ViewY[2] = 14, s.View.ViewZ[2] = 15;
  s.View.Theta = 0.1L;
  ProjectScene(s);
  EXPECT_EQ(s.View.ScrX[2], 11);
  EXPECT_EQ(s.View.ScrY[2], 12);
  EXPECT_EQ(s.View.ViewX[2], 13);
  EXPECT_EQ(s.View.ViewY[2], 14);
  EXPECT_EQ(s.View.ViewZ[2], 15);
  // The occupied slot is turned into ViewX..ViewZ; the display coordinates stay.
  EXPECT_SAME_BITS(s.DisplayY[1], Extended(5));
  // The view coordinates are Rot times the display vector, computed in this order of terms.
  EXPECT_SAME_BITS(s.View.ViewY[1], s.View.Rot[1][0] * 1 + s.View.Rot[1][1] * 5 + s.View.Rot[1][2] * -0.5L);
  EXPECT_EQ(s.View.ScrX[1], ProjectPoint(s.View, s.View.ViewX[1], s.View.ViewZ[1]).x);
}

TEST_F(RotationTest, PointsWithoutAPixelGetNoScreenPoint)
{
  // 10^4000 is far beyond any int pixel.
  const Extended huge = std::pow(10.0L, 4000);  // finite in Extended, but no pixel
  struct Case {
    const char* name;
    Extended x, z;
    bool drawable;
  };
  // The limits follow from 352 + 60x. A case ending exactly on 2147483647 is drawable, and one
  // more is not. On the left, -2147483647 is the last drawable value. -2147483648 fits in an int,
  // yet it is expected to give no screen point.
  const Case cases[] = {
      {"NaN", NaN, 0, false},
      {"NaN depth-free z", 0, NaN, false},
      {"infinite", Inf, 0, false},
      {"minus infinite", 0, -Inf, false},
      {"1e4000", huge, 0, false},
      {"-1e4000", 0, -huge, false},
      {"last pixel right", (2147483647.0L - 352) / 60, 0, true},
      {"one beyond", (2147483648.0L - 352) / 60, 0, false},
      {"last pixel left", (-2147483647.0L - 352) / 60, 0, true},
      {"the reserved value", (-2147483648.0L - 352) / 60, 0, false},
  };
  for (const Case& c : cases) {
    const ScreenPoint p = ProjectPoint(s.View, c.x, c.z);
    EXPECT_EQ(p.drawable(), c.drawable) << c.name;
    if (!c.drawable) {
      EXPECT_EQ(p.x, NoScreenPoint) << c.name;
      EXPECT_EQ(p.y, NoScreenPoint) << c.name;
    }
  }
  // A NaN scale or a NaN angle leaves no point with a pixel.
  Place(1, 1, 1, 1);
  // A NaN angle makes the matrix NaN, so every turned point fails.
  s.View.Phi = NaN;
  ProjectScene(s);
  EXPECT_FALSE(HasScreenPoint(s.View, 1));
  s.View.Phi = 0;
  s.View.Scale = NaN;
  ProjectScene(s);
  EXPECT_FALSE(HasScreenPoint(s.View, 1));
  // A zero scale multiplies every offset to nothing.
  s.View.Scale = 0;  // every point on the centre
  ProjectScene(s);
  EXPECT_EQ(s.View.ScrX[1], 352);
  EXPECT_EQ(s.View.ScrY[1], 92);
}

}  // namespace
}  // namespace korvaline
