#include "figures/Figures.h"

#include <cmath>
#include <numbers>

#include "core/ConfigurationNumbers.h"

namespace korvaline {

namespace {

Point3 Slot(const State& s, int k)
{
  return {s.DisplayX[k], s.DisplayY[k], s.DisplayZ[k]};
}

void SetSlot(State& s, int k, const Point3& p)
{
  s.DisplayX[k] = p.x;
  s.DisplayY[k] = p.y;
  s.DisplayZ[k] = p.z;
}

// One row of the chain: reflect slot d through the centroid of the triangle
// (a, b, c) into slot n.
struct ChainStep {
  int n, a, b, c, d;
};

// Each row glues a new tetrahedron onto face (a, b, c) of the previous one;
// the slot numbers are what the wireframe joins, so they must not change.
constexpr ChainStep kSpiralChain[] = {
    {6, 2, 1, 5, 3},      {7, 2, 1, 6, 5},      {8, 6, 2, 7, 1},      {9, 6, 2, 8, 7},
    {10, 8, 2, 9, 6},     {11, 8, 2, 10, 9},    {12, 10, 2, 11, 8},   {13, 10, 2, 12, 11},
    {14, 12, 10, 13, 2},  {15, 12, 10, 14, 13}, {16, 14, 10, 15, 12}, {17, 14, 10, 16, 15},
    {18, 16, 10, 17, 14}, {19, 16, 10, 18, 17},
};

void BuildSpiral(State& s)
{
  // Computed at run time on purpose: the figure is defined by what the
  // Extended sine and square root give, not by an exact closed form.
  const Extended piThird = std::numbers::pi_v<Extended> / 3;
  const Extended triRadius = 0.5L / sinl(piThird);
  const Extended triHeight = sqrtl(1 - 0.5L * 0.5L);
  const Extended apexOffset = sqrtl(triHeight * triHeight - 0.5L * 0.5L);
  // The weight travels as a double, as WeightedPoint takes it.
  const double centroidWeight = static_cast<double>((triHeight - triRadius) / triRadius);

  SetSlot(s, 1, {0, 0, 0});
  SetSlot(s, 2, {1, 0, 0});
  SetSlot(s, 3, {0.5L, 0, triHeight});
  SetSlot(s, 4, {0.5L, apexOffset, triHeight - triRadius});
  SetSlot(s, 5, {0.5L, -apexOffset, triHeight - triRadius});

  for (const ChainStep& row : kSpiralChain) {
    const Point3 m = WeightedPoint(1, Slot(s, row.a), Slot(s, row.b));
    const Point3 g = WeightedPoint(centroidWeight, Slot(s, row.c), m);
    const Point3 d = Slot(s, row.d);
    SetSlot(s, row.n, {2 * g.x - d.x, 2 * g.y - d.y, 2 * g.z - d.z});
  }
}

void BuildEasySquare(State& s)
{
  SetSlot(s, 1, {0.212L, 0.212L, -0.212L});
  SetSlot(s, 2, {0.212L, 0.212L, 0.212L});
  SetSlot(s, 3, {-0.212L, 0.212L, 0.212L});
  SetSlot(s, 4, {-0.212L, 0.212L, -0.212L});

  s.A1 = 1;
  s.B1 = 2.718L;
  // The second term has the shells of the third.
  s.A2 = 1;
  s.B2 = StartUpRanges[0];
  s.C2 = StartUpRanges[1];
  s.D2 = StartUpRanges[2];
  SetStartUpLaw(s);

  for (int i = 1; i <= 4; ++i) {
    s.Present[i] = 1;
    s.UX[i] = 0;
    s.UY[i] = 0;
    s.UZ[i] = 0;
    s.UXNew[i] = s.UX[i];
    s.UYNew[i] = s.UY[i];
    s.UZNew[i] = s.UZ[i];
    s.X[i] = s.DisplayX[i];
    s.XNew[i] = s.X[i];
    s.Y[i] = s.DisplayY[i];
    s.YNew[i] = s.Y[i];
    s.Z[i] = s.DisplayZ[i];
    s.ZNew[i] = s.Z[i];
  }
}

}  // namespace

Point3 WeightedPoint(double a, const Point3& p1, const Point3& p2)
{
  const Extended w = a;
  return {(w * p1.x + p2.x) / (w + 1), (w * p1.y + p2.y) / (w + 1), (w * p1.z + p2.z) / (w + 1)};
}

void BuildFigure(State& s)
{
  for (int i = 1; i <= MaxSlots; ++i) {
    s.DisplayX[i] = 0;
    s.DisplayY[i] = 0;
    s.DisplayZ[i] = 0;
  }
  if (!s.FigureView) {
    BuildEasySquare(s);
    return;
  }
  if (s.FigureNo != 1) return;
  BuildSpiral(s);
}

State EmptyStateWithEasySquareLaw(Extended dt)
{
  State s;
  BuildFigure(s);
  for (int i = 1; i <= MaxSlots; ++i) {
    s.Present[i] = 0;
    s.X[i] = s.Y[i] = s.Z[i] = 0;
    s.UX[i] = s.UY[i] = s.UZ[i] = 0;
    SyncSlot(s, i);
  }
  s.usedSlotCount = MaxSlots;
  s.dt = dt;
  return s;
}

}  // namespace korvaline
