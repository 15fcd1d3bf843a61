#include "core/State.h"

namespace korvaline {

void SyncWorkingAndDisplay(State& s)
{
  for (int i = 1; i <= s.BodyCount; ++i) {
    s.DispX[i] = s.XNew[i] = s.X[i];
    s.DispY[i] = s.YNew[i] = s.Y[i];
    s.DispZ[i] = s.ZNew[i] = s.Z[i];
    s.UXNew[i] = s.UX[i];
    s.UYNew[i] = s.UY[i];
    s.UZNew[i] = s.UZ[i];
  }
}

}  // namespace korvaline
