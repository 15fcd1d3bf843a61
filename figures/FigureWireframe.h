#pragma once
// The wireframe of figure 1, the tetrahedral spiral, in one place: the lines
// the classic picture draws, in its drawing order (DrawFigure), and the
// distinct edges those lines trace (the 3-D viewer). The point numbers are
// the figure's slots 1..FigurePointCount (see figures/Figures.h).

#include <array>
#include <cstddef>

namespace korvaline {

// The points of figure 1: slots 1..19.
constexpr int FigurePointCount = 19;

// One line of the wireframe, drawn from point `from` to point `to`; white or
// else red.
struct FigureLine {
  int from, to;
  bool white;
};

namespace figure_detail {

// The triangle 1-2-3, then for every point k from 4 on the edges a->k, b->k,
// k->c to the triangle it stands on, plus one more line: back along the
// third edge (c->k), or for points 6 and 7 a line of zero length at k drawn
// before the third edge. White are 1->2, 2->10 and 10->16.
constexpr std::array<FigureLine, 67> BuildFigureLines()
{
  struct Row {
    int k, a, b, c;
  };
  constexpr Row rows[] = {
      {4, 1, 2, 3},     {5, 1, 2, 3},     {6, 1, 2, 5},     {7, 1, 2, 6},
      {8, 2, 6, 7},     {9, 2, 6, 8},     {10, 2, 8, 9},    {11, 2, 8, 10},
      {12, 2, 10, 11},  {13, 2, 10, 12},  {14, 10, 12, 13}, {15, 10, 12, 14},
      {16, 10, 14, 15}, {17, 10, 14, 16}, {18, 10, 16, 17}, {19, 10, 16, 18},
  };
  std::array<FigureLine, 67> lines{};
  std::size_t n = 0;
  lines[n++] = {1, 2, true};
  lines[n++] = {2, 3, false};
  lines[n++] = {3, 1, false};
  for (const Row& r : rows) {
    lines[n++] = {r.a, r.k, r.k == 10 || r.k == 16};
    lines[n++] = {r.b, r.k, false};
    if (r.k == 6 || r.k == 7) {
      lines[n++] = {r.k, r.k, false};
      lines[n++] = {r.k, r.c, false};
    } else {
      lines[n++] = {r.k, r.c, false};
      lines[n++] = {r.c, r.k, false};
    }
  }
  return lines;
}

constexpr bool SameEdge(const FigureLine& a, const FigureLine& b)
{
  return (a.from == b.from && a.to == b.to) || (a.from == b.to && a.to == b.from);
}

// How many distinct edges of nonzero length `lines` trace.
template <std::size_t N>
constexpr std::size_t CountEdges(const std::array<FigureLine, N>& lines)
{
  std::size_t count = 0;
  for (std::size_t i = 0; i < N; ++i) {
    bool seen = lines[i].from == lines[i].to;
    for (std::size_t j = 0; j < i && !seen; ++j) seen = SameEdge(lines[i], lines[j]);
    if (!seen) ++count;
  }
  return count;
}

// Each distinct edge once, as the first line that draws it.
template <std::size_t Edges, std::size_t N>
constexpr std::array<FigureLine, Edges> DistinctEdges(const std::array<FigureLine, N>& lines)
{
  std::array<FigureLine, Edges> edges{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < N; ++i) {
    bool seen = lines[i].from == lines[i].to;
    for (std::size_t j = 0; j < i && !seen; ++j) seen = SameEdge(lines[i], lines[j]);
    if (!seen) edges[n++] = lines[i];
  }
  return edges;
}

}  // namespace figure_detail

// The 67 lines of the classic picture in drawing order; retraced edges and
// the two lines of zero length included, because the picture's pixels depend
// on them.
constexpr std::array<FigureLine, 67> FigureLines = figure_detail::BuildFigureLines();

// The 51 distinct edges of the wireframe, each with the colour it is drawn in.
constexpr std::array<FigureLine, figure_detail::CountEdges(FigureLines)> FigureEdges =
    figure_detail::DistinctEdges<figure_detail::CountEdges(FigureLines)>(FigureLines);
static_assert(FigureEdges.size() == 51);

}  // namespace korvaline
