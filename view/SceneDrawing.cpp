#include "view/SceneDrawing.h"

#include <algorithm>
#include <array>
#include <string>

#include "figures/FigureWireframe.h"
#include "view/Rotation.h"

namespace korvaline {
namespace {

// Marked slot i, its partner j and the two slots k1, k2 towards which one
// more mark points from the middle of i-j.
struct DiagonalRow {
  int i, j, k1, k2;
};

constexpr std::array<DiagonalRow, 8> DiagonalRows{{
    {53, 54, 55, 56},
    {58, 59, 60, 57},
    {12, 18, 24, 6},
    {11, 17, 23, 5},
    {10, 16, 22, 4},
    {9, 15, 21, 3},
    {8, 14, 20, 2},
    {7, 13, 19, 1},
}};

const DiagonalRow* FindDiagonalRow(int slot)
{
  for (const DiagonalRow& row : DiagonalRows) {
    if (row.i == slot) return &row;
  }
  return nullptr;
}

// round(numerator / divisor) with halves to even, in integers (exact, and
// without the cost of changing the floating-point environment).
Coord RoundedQuotient(Coord numerator, Coord divisor)
{
  Coord q = numerator / divisor;
  Coord r = numerator % divisor;
  if (r < 0) {  // floor division
    q -= 1;
    r += divisor;
  }
  if (2 * r > divisor || (2 * r == divisor && q % 2 != 0)) q += 1;
  return q;
}

void DrawDot(Canvas& canvas, Coord x, Coord y, Rgb color)
{
  canvas.pixel(x, y, color);
  canvas.pixel(x + 1, y, color);
  canvas.pixel(x, y + 1, color);
  canvas.pixel(x + 1, y + 1, color);
}

void DrawDiagonalMarks(const ViewState& v, Canvas& canvas, const DiagonalRow& row)
{
  // j, k1 and k2 are taken as their entries stand, occupied or not; only a
  // slot without a screen point leaves out the marks that would need it.
  if (!HasScreenPoint(v, row.i) || !HasScreenPoint(v, row.j)) return;
  const Coord mx2 = Coord{v.ScrX[row.i]} + v.ScrX[row.j];  // twice the midpoint m
  const Coord my2 = Coord{v.ScrY[row.i]} + v.ScrY[row.j];
  canvas.pixel(RoundedQuotient(mx2, 2), RoundedQuotient(my2, 2), colors::Yellow);
  for (int other : {row.i, row.j, row.k1, row.k2}) {
    if (!HasScreenPoint(v, other)) continue;
    // (m + S) / 2 = (2m + 2S) / 4
    canvas.pixel(RoundedQuotient(mx2 + 2 * Coord{v.ScrX[other]}, 4),
                 RoundedQuotient(my2 + 2 * Coord{v.ScrY[other]}, 4), colors::Yellow);
  }
}

Rgb TaoscopeColor(int slot)
{
  return slot % 2 != 0 ? colors::Red : colors::Lime;
}

}  // namespace

void ClearPicture(Canvas& canvas, const PictureArea& area)
{
  canvas.setPenColor(colors::Black);
  canvas.setBrushColor(colors::Black);
  canvas.fillRect(area);
}

void DrawScene(State& s, Canvas& canvas, const SceneSwitches& switches, const PictureArea& area)
{
  ProjectScene(s);
  ClearPicture(canvas, area);
  const ViewState& v = s.View;
  const SlotRange slots = UsedSlots(s);
  auto drawable = [&](int i) { return s.isPresent(i) && HasScreenPoint(v, i); };

  if (switches.taoscope) {
    for (int i : slots) {
      if (drawable(i)) DrawDot(canvas, v.ScrX[i], v.ScrY[i], TaoscopeColor(i));
    }
  }
  if (switches.gravoscope) {
    for (int i : slots) {
      if (!drawable(i)) continue;
      DrawDot(canvas, v.ScrX[i], v.ScrY[i], colors::Aqua);
      if (switches.diagonal) {
        if (const DiagonalRow* row = FindDiagonalRow(i)) DrawDiagonalMarks(v, canvas, *row);
      }
    }
  }
  if (!v.ShowNumbers) return;
  if (switches.taoscope) {
    for (int i : slots) {
      if (!drawable(i)) continue;
      canvas.setFontColor(TaoscopeColor(i));
      canvas.textOut(Coord{v.ScrX[i]} + 2, Coord{v.ScrY[i]} + 2, std::to_string(i));
    }
  }
  if (switches.gravoscope) {
    for (int i : slots) {
      if (!drawable(i)) continue;
      canvas.setFontColor(colors::Aqua);
      canvas.textOut(Coord{v.ScrX[i]} + 2, Coord{v.ScrY[i]} + 2, std::to_string(i));
    }
  }
}

void DrawFigure(State& s, Canvas& canvas, const PictureArea& area)
{
  ViewState& v = s.View;
  RotFromIncrements(v);
  ClearPicture(canvas, area);
  if (s.FigureNo != 1) return;
  RotateFigurePoints(s, FigurePointCount);

  Rgb pen = colors::Black;  // as ClearPicture left it
  int penAt = 0;            // the point the last line ended at; 0: none
  for (const FigureLine& line : FigureLines) {
    if (!HasScreenPoint(v, line.from) || !HasScreenPoint(v, line.to)) {
      penAt = 0;
      continue;
    }
    const Rgb color = line.white ? colors::White : colors::Red;
    if (color != pen) {
      canvas.setPenColor(color);
      pen = color;
    }
    if (line.from != penAt) canvas.moveTo(v.ScrX[line.from], v.ScrY[line.from]);
    canvas.lineTo(v.ScrX[line.to], v.ScrY[line.to]);
    penAt = line.to;
  }

  if (!v.ShowNumbers) return;
  canvas.setFontColor(colors::Lime);
  for (int k = 1; k <= FigurePointCount; ++k) {
    if (HasScreenPoint(v, k)) canvas.textOut(v.ScrX[k], v.ScrY[k], std::to_string(k));
  }
}

}  // namespace korvaline
