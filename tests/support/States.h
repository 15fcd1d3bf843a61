#pragma once
// States built by hand for the tests of every area.

#include "core/State.h"

namespace korvaline::test {

// A state as start-up leaves it: 60 slots in use, all absent.
inline State EmptyState()
{
  State s;
  s.usedSlotCount = MaxSlots;
  return s;
}

// Puts a gravon into `slot`, at rest unless given a velocity, with working and
// display values in step.
inline void Place(State& s, int slot, Extended x, Extended y, Extended z, Extended ux = 0, Extended uy = 0,
                  Extended uz = 0)
{
  s.Present[slot] = 1;
  s.X[slot] = s.XNew[slot] = s.DisplayX[slot] = x;
  s.Y[slot] = s.YNew[slot] = s.DisplayY[slot] = y;
  s.Z[slot] = s.ZNew[slot] = s.DisplayZ[slot] = z;
  s.UX[slot] = s.UXNew[slot] = ux;
  s.UY[slot] = s.UYNew[slot] = uy;
  s.UZ[slot] = s.UZNew[slot] = uz;
}

}  // namespace korvaline::test
