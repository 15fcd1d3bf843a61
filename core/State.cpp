/*
 * Copies each used slot's committed position and velocity into its working arrays, and its
 * committed position into its display coordinates.
 */
#include "core/State.h"

#include <cstring>

namespace korvaline {

namespace {

void CopyValue(Extended& to, const Extended& from)
{
  // Only the value's ten bytes: any padding after them in `to` is left untouched.
  std::memcpy(&to, &from, 10);
}

}  // namespace

void SyncSlot(Configuration& c, int i)
{
  CopyValue(c.XNew[i], c.X[i]);
  CopyValue(c.DisplayX[i], c.X[i]);
  CopyValue(c.YNew[i], c.Y[i]);
  CopyValue(c.DisplayY[i], c.Y[i]);
  CopyValue(c.ZNew[i], c.Z[i]);
  CopyValue(c.DisplayZ[i], c.Z[i]);
  CopyValue(c.UXNew[i], c.UX[i]);
  CopyValue(c.UYNew[i], c.UY[i]);
  CopyValue(c.UZNew[i], c.UZ[i]);
}

void SyncWorkingAndDisplay(Configuration& c)
{
  for (int i : UsedSlots(c)) SyncSlot(c, i);
}

}  // namespace korvaline
