#include "core/State.h"

#include <cstring>

namespace korvaline {

namespace {

void CopyValue(Extended& to, const Extended& from) { std::memcpy(&to, &from, 10); }

}  // namespace

void SyncSlot(State& s, int i)
{
  CopyValue(s.XNew[i], s.X[i]);
  CopyValue(s.DispX[i], s.X[i]);
  CopyValue(s.YNew[i], s.Y[i]);
  CopyValue(s.DispY[i], s.Y[i]);
  CopyValue(s.ZNew[i], s.Z[i]);
  CopyValue(s.DispZ[i], s.Z[i]);
  CopyValue(s.UXNew[i], s.UX[i]);
  CopyValue(s.UYNew[i], s.UY[i]);
  CopyValue(s.UZNew[i], s.UZ[i]);
}

void SyncWorkingAndDisplay(State& s)
{
  const int n = s.BodyCount < 0 ? 0 : (s.BodyCount > MaxSlots ? MaxSlots : s.BodyCount);
  for (int i = 1; i <= n; ++i) SyncSlot(s, i);
}

}  // namespace korvaline
