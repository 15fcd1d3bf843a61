#include "figures/Figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "support/TestSupport.h"

namespace korvaline {
namespace {

using test::SameBits;

Extended Distance(const State& s, int i, int j)
{
  const Extended dx = s.DisplayX[i] - s.DisplayX[j];
  const Extended dy = s.DisplayY[i] - s.DisplayY[j];
  const Extended dz = s.DisplayZ[i] - s.DisplayZ[j];
  return sqrtl(dx * dx + dy * dy + dz * dz);
}

State FigureState(int figureNo)
{
  State s;
  s.FigureView = true;
  s.FigureNo = figureNo;
  return s;
}

// A state whose every slot and parameter holds something recognisable, so
// that a write where none belongs shows up.
State BusyState()
{
  State s;
  s.usedSlotCount = 60;
  s.passCount = 1234;
  s.dt = 0.0125L;
  s.FileName = "C:\\data\\busy.var";
  s.A1 = 11;
  s.B1 = 12;
  s.A2 = 21;
  s.B2 = 22;
  s.C2 = 23;
  s.D2 = 24;
  s.A3 = 31;
  s.B3 = 32;
  s.C3 = 33;
  s.D3 = 34;
  for (int i = 1; i <= MaxSlots; ++i) {
    s.Present[i] = (i % 3 == 0) ? 2 : 1;
    s.X[i] = i + 0.1L;
    s.Y[i] = i + 0.2L;
    s.Z[i] = i + 0.3L;
    s.UX[i] = -i - 0.1L;
    s.UY[i] = -i - 0.2L;
    s.UZ[i] = -i - 0.3L;
    s.XNew[i] = 100 + i;
    s.YNew[i] = 200 + i;
    s.ZNew[i] = 300 + i;
    s.UXNew[i] = -100 - i;
    s.UYNew[i] = -200 - i;
    s.UZNew[i] = -300 - i;
    s.DisplayX[i] = 7 * i;
    s.DisplayY[i] = 8 * i;
    s.DisplayZ[i] = 9 * i;
  }
  return s;
}

// Everything BuildFigure may never touch in figure view: the whole
// configuration apart from the display coordinates, and the run fields.
void ExpectAllButDisplayEqual(const State& a, const State& b)
{
  for (int i = 1; i <= MaxSlots; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a.Present[i], b.Present[i]);
    EXPECT_SAME_BITS(a.X[i], b.X[i]);
    EXPECT_SAME_BITS(a.Y[i], b.Y[i]);
    EXPECT_SAME_BITS(a.Z[i], b.Z[i]);
    EXPECT_SAME_BITS(a.UX[i], b.UX[i]);
    EXPECT_SAME_BITS(a.UY[i], b.UY[i]);
    EXPECT_SAME_BITS(a.UZ[i], b.UZ[i]);
    EXPECT_SAME_BITS(a.XNew[i], b.XNew[i]);
    EXPECT_SAME_BITS(a.YNew[i], b.YNew[i]);
    EXPECT_SAME_BITS(a.ZNew[i], b.ZNew[i]);
    EXPECT_SAME_BITS(a.UXNew[i], b.UXNew[i]);
    EXPECT_SAME_BITS(a.UYNew[i], b.UYNew[i]);
    EXPECT_SAME_BITS(a.UZNew[i], b.UZNew[i]);
  }
  const Extended State::*params[] = {&State::dt, &State::A1, &State::B1, &State::A2, &State::B2, &State::C2,
                                     &State::D2, &State::A3, &State::B3, &State::C3, &State::D3};
  for (auto p : params) EXPECT_SAME_BITS(a.*p, b.*p);
  EXPECT_EQ(a.usedSlotCount, b.usedSlotCount);
  EXPECT_EQ(a.passCount, b.passCount);
  EXPECT_EQ(a.FileName, b.FileName);
  EXPECT_EQ(a.FigureView, b.FigureView);
  EXPECT_EQ(a.FigureNo, b.FigureNo);
}

TEST(WeightedPoint, WeightMultipliesTheFirstPoint)
{
  const Point3 p1{3, 6, -9}, p2{0, 0, 0};
  const Point3 mid = WeightedPoint(1, p1, p2);
  EXPECT_EQ(mid.x, 1.5L);
  EXPECT_EQ(mid.y, 3);
  EXPECT_EQ(mid.z, -4.5L);
  // (P1 + 2 P2) / 3: a third of the way from P2 to P1.
  const Point3 third = WeightedPoint(0.5, p1, p2);
  EXPECT_EQ(third.x, 1);
  EXPECT_EQ(third.y, 2);
  EXPECT_EQ(third.z, -3);
}

TEST(Spiral, PointsMatchTheirTable)
{
  struct Row {
    int slot;
    double x, y, z;
  };
  const Row table[] = {
      {1, 0.0000000000, 0.0000000000, 0.0000000000},   {2, 1.0000000000, 0.0000000000, 0.0000000000},
      {3, 0.5000000000, 0.0000000000, 0.8660254038},   {4, 0.5000000000, 0.7071067812, 0.2886751346},
      {5, 0.5000000000, -0.7071067812, 0.2886751346},  {6, 0.5000000000, -0.4714045208, -0.6735753141},
      {7, 0.5000000000, 0.3928371007, -0.7377253440},  {8, 1.3333333333, -0.0523782801, -0.9408671053},
      {9, 1.3888888889, -0.7420256346, -0.3385696023}, {10, 1.9814814815, -0.0581980890, -0.1793824910},
      {11, 1.4876543210, 0.6683080552, -0.4082634620}, {12, 1.6460905350, 0.4591182576, 0.5491031367},
      {13, 1.5973936900, -0.4010279428, 0.6547438924}, {14, 2.4833104710, -0.0000718495, 0.6829763587},
      {15, 2.4765279683, 0.6682601555, 0.0470541105},  {16, 2.9814560788, -0.0524581129, -0.1820044846},
      {17, 2.4876373859, -0.7420788564, 0.1673388115}, {18, 2.4837394932, -0.5684181894, -0.8123418014},
      {19, 2.4768139831, 0.2893625956, -0.9498246629},
  };
  State s = FigureState(1);
  BuildFigure(s);
  // The table is rounded to 10 decimals: half a unit of the last place, plus
  // a little for the double literals.
  const double tol = 0.5e-10 + 1e-15;
  for (const Row& r : table) {
    SCOPED_TRACE(r.slot);
    EXPECT_NEAR(static_cast<double>(s.DisplayX[r.slot]), r.x, tol);
    EXPECT_NEAR(static_cast<double>(s.DisplayY[r.slot]), r.y, tol);
    EXPECT_NEAR(static_cast<double>(s.DisplayZ[r.slot]), r.z, tol);
  }
  for (int i = 20; i <= MaxSlots; ++i) {
    EXPECT_EQ(s.DisplayX[i], 0) << i;
    EXPECT_EQ(s.DisplayY[i], 0) << i;
    EXPECT_EQ(s.DisplayZ[i], 0) << i;
  }
}

TEST(Spiral, DistancesOfTheStartingTetrahedron)
{
  State s = FigureState(1);
  BuildFigure(s);
  const Extended eps = 8 * std::numeric_limits<Extended>::epsilon();
  EXPECT_EQ(Distance(s, 1, 2), 1);
  EXPECT_NEAR(Distance(s, 1, 3), 1, eps);
  EXPECT_NEAR(Distance(s, 2, 3), 1, eps);
  const Extended lateral = sqrtl(5.0L / 6);
  for (int k : {1, 2, 3}) EXPECT_NEAR(Distance(s, 5, k), lateral, eps) << k;
  EXPECT_NEAR(static_cast<double>(lateral), 0.9128709292, 0.5e-10);
  // Slot 4 is the mirror image of slot 5 in the plane y = 0.
  EXPECT_SAME_BITS(s.DisplayX[4], s.DisplayX[5]);
  EXPECT_SAME_BITS(s.DisplayY[4], -s.DisplayY[5]);
  EXPECT_SAME_BITS(s.DisplayZ[4], s.DisplayZ[5]);
}

TEST(Spiral, SlotSixIsTheReflectionOfSlotThree)
{
  State s = FigureState(1);
  BuildFigure(s);
  const Extended eps = 8 * std::numeric_limits<Extended>::epsilon();
  EXPECT_NEAR(s.DisplayX[6], 0.5L, eps);
  EXPECT_NEAR(s.DisplayY[6], -sqrtl(2) / 3, eps);
  EXPECT_NEAR(s.DisplayZ[6], -7 * sqrtl(3) / 18, eps);
}

TEST(Spiral, DoesNotDependOnPreviousDisplayCoordinates)
{
  State clean = FigureState(1);
  BuildFigure(clean);
  State busy = BusyState();
  busy.FigureView = true;
  busy.FigureNo = 1;
  BuildFigure(busy);
  for (int i = 1; i <= MaxSlots; ++i) {
    SCOPED_TRACE(i);
    EXPECT_SAME_BITS(busy.DisplayX[i], clean.DisplayX[i]);
    EXPECT_SAME_BITS(busy.DisplayY[i], clean.DisplayY[i]);
    EXPECT_SAME_BITS(busy.DisplayZ[i], clean.DisplayZ[i]);
  }
  // A second call gives the same as the first.
  BuildFigure(busy);
  for (int i = 1; i <= MaxSlots; ++i) EXPECT_SAME_BITS(busy.DisplayZ[i], clean.DisplayZ[i]) << i;
}

TEST(FigureView, LeavesTheConfigurationAlone)
{
  for (int figureNo : {1, 2}) {
    SCOPED_TRACE(figureNo);
    State before = BusyState();
    before.FigureView = true;
    before.FigureNo = figureNo;
    State after = before;
    BuildFigure(after);
    ExpectAllButDisplayEqual(before, after);
  }
}

TEST(FigureView, UnknownFigureGivesAllZeroPoints)
{
  State s = BusyState();
  s.FigureView = true;
  s.FigureNo = 2;
  BuildFigure(s);
  for (int i = 1; i <= MaxSlots; ++i) {
    EXPECT_SAME_BITS(s.DisplayX[i], 0.0L) << i;
    EXPECT_SAME_BITS(s.DisplayY[i], 0.0L) << i;
    EXPECT_SAME_BITS(s.DisplayZ[i], 0.0L) << i;
  }
}

TEST(EasySquare, FourGravonsAtRestWithItsParameters)
{
  State s = BusyState();
  s.FigureView = false;
  BuildFigure(s);
  struct Corner {
    Extended x, y, z;
  };
  const Corner corners[] = {{0.212L, 0.212L, -0.212L},
                            {0.212L, 0.212L, 0.212L},
                            {-0.212L, 0.212L, 0.212L},
                            {-0.212L, 0.212L, -0.212L}};
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    const Corner& c = corners[i - 1];
    EXPECT_EQ(s.Present[i], 1);
    for (auto [disp, pos, next, want] : {std::tuple{s.DisplayX[i], s.X[i], s.XNew[i], c.x},
                                         std::tuple{s.DisplayY[i], s.Y[i], s.YNew[i], c.y},
                                         std::tuple{s.DisplayZ[i], s.Z[i], s.ZNew[i], c.z}}) {
      EXPECT_SAME_BITS(disp, want);
      EXPECT_SAME_BITS(pos, want);
      EXPECT_SAME_BITS(next, want);
    }
    for (Extended v : {s.UX[i], s.UY[i], s.UZ[i], s.UXNew[i], s.UYNew[i], s.UZNew[i]})
      EXPECT_SAME_BITS(v, 0.0L);
  }
  EXPECT_SAME_BITS(s.A1, 1.0L);
  EXPECT_SAME_BITS(s.B1, 2.718L);
  EXPECT_SAME_BITS(s.A2, 1.0L);
  EXPECT_SAME_BITS(s.B2, 0.3L);
  EXPECT_SAME_BITS(s.C2, 0.671L);
  EXPECT_SAME_BITS(s.D2, 1.2L);
  EXPECT_SAME_BITS(s.A3, 1.0L);
  EXPECT_SAME_BITS(s.B3, 0.3L);
  EXPECT_SAME_BITS(s.C3, 0.671L);
  EXPECT_SAME_BITS(s.D3, 1.2L);
}

TEST(EasySquare, LeavesOtherSlotsAndRunFieldsAlone)
{
  const State before = [] {
    State s = BusyState();
    s.FigureView = false;
    s.FigureNo = 1;
    return s;
  }();
  State after = before;
  BuildFigure(after);
  for (int i = 5; i <= MaxSlots; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after.Present[i], before.Present[i]);
    EXPECT_SAME_BITS(after.X[i], before.X[i]);
    EXPECT_SAME_BITS(after.Y[i], before.Y[i]);
    EXPECT_SAME_BITS(after.Z[i], before.Z[i]);
    EXPECT_SAME_BITS(after.UX[i], before.UX[i]);
    EXPECT_SAME_BITS(after.UY[i], before.UY[i]);
    EXPECT_SAME_BITS(after.UZ[i], before.UZ[i]);
    EXPECT_SAME_BITS(after.XNew[i], before.XNew[i]);
    EXPECT_SAME_BITS(after.YNew[i], before.YNew[i]);
    EXPECT_SAME_BITS(after.ZNew[i], before.ZNew[i]);
    EXPECT_SAME_BITS(after.UXNew[i], before.UXNew[i]);
    EXPECT_SAME_BITS(after.UYNew[i], before.UYNew[i]);
    EXPECT_SAME_BITS(after.UZNew[i], before.UZNew[i]);
    EXPECT_SAME_BITS(after.DisplayX[i], 0.0L);
    EXPECT_SAME_BITS(after.DisplayY[i], 0.0L);
    EXPECT_SAME_BITS(after.DisplayZ[i], 0.0L);
  }
  EXPECT_SAME_BITS(after.dt, before.dt);
  EXPECT_EQ(after.usedSlotCount, before.usedSlotCount);
  EXPECT_EQ(after.passCount, before.passCount);
  EXPECT_EQ(after.FileName, before.FileName);
  EXPECT_FALSE(after.FigureView);
}

}  // namespace
}  // namespace korvaline
