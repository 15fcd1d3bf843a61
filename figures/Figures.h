#pragma once
// The figure builder: the tetrahedral spiral "ThetraSpiral" in figure view and
// the built-in configuration "The easy square" otherwise.

#include "core/Extended.h"
#include "core/Point3.h"
#include "core/State.h"

namespace korvaline {

// (a * P1 + P2) / (a + 1) coordinate by coordinate; `a` is a double, the
// arithmetic is Extended.
Point3 WeightedPoint(double a, const Point3& p1, const Point3& p2);

// Figure view: the display coordinates of all 60 slots (figure 1 in slots
// 1..19, the rest zero). Configuration view: the easy square in slots 1..4,
// its parameters, and zero display coordinates for slots 5..60.
void BuildFigure(State& s);

// The easy square's parameters with every slot empty, 60 slots in use and
// time step `dt`: what a search from random starts places its gravons into.
State EmptyStateWithEasySquareLaw(Extended dt);

}  // namespace korvaline
