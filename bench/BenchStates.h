#pragma once
// Configurations shared by the benchmarks.

#include <cmath>
#include <random>

#include "core/ConfigurationNumbers.h"
#include "core/State.h"

namespace korvaline::bench {

// `count` gravons at rest in slots 1..count, at least 0.2 apart in a cube
// whose size keeps the density of a typical configuration (the usual law:
// A3 = 1, B3 = 0.3, C3 = 0.671, D3 = 1.2); `packing` shrinks the cube for a
// dense cluster, where fewer terms vanish. With 60 gravons the slots 57..60
// are fixed, as in every run without Construction.
inline State BenchState(int count, double packing = 1.0)
{
  State s;
  s.usedSlotCount = korvaline::MaxSlots;
  SetStartUpLaw(s);
  s.dt = 0.001L;
  std::mt19937_64 rng(20240611u + static_cast<unsigned>(count));
  const double side = 0.9 * packing * std::cbrt(static_cast<double>(count));
  std::uniform_real_distribution<double> coord(-side / 2, side / 2);
  for (int i = 1; i <= count; ++i) {
    for (;;) {
      const Extended x = coord(rng), y = coord(rng), z = coord(rng);
      bool clear = true;
      for (int j = 1; j < i && clear; ++j) {
        const Extended dx = x - s.X[j], dy = y - s.Y[j], dz = z - s.Z[j];
        clear = dx * dx + dy * dy + dz * dz >= 0.04L;
      }
      if (!clear) continue;
      s.Present[i] = 1;
      s.X[i] = s.XNew[i] = s.DisplayX[i] = x;
      s.Y[i] = s.YNew[i] = s.DisplayY[i] = y;
      s.Z[i] = s.ZNew[i] = s.DisplayZ[i] = z;
      break;
    }
  }
  return s;
}

// The random 60-gravon state: every slot present, gravons at rest placed at
// random (fixed seed) in a cube of side 1.5 at least 0.2 apart, so that most
// pairs lie within the ranges and few terms vanish; A1, B1, A2, B2, C2, D2
// random in [−2, 3] and the start-up law A3 = 1, B3 = 0.3, C3 = 0.671,
// D3 = 1.2. Slots 57..60 stay fixed in a run without Construction.
inline State RandomState60()
{
  State s;
  s.usedSlotCount = korvaline::MaxSlots;
  std::mt19937_64 rng(0x5eed6060u);
  std::uniform_real_distribution<double> param(-2, 3);
  Extended* const free[] = {&s.A1, &s.B1, &s.A2, &s.B2, &s.C2, &s.D2};
  for (Extended* p : free) *p = param(rng);
  SetStartUpLaw(s);
  s.dt = 0.001L;
  std::uniform_real_distribution<double> coord(-0.75, 0.75);
  for (int i = 1; i <= korvaline::MaxSlots; ++i) {
    for (;;) {
      const Extended x = coord(rng), y = coord(rng), z = coord(rng);
      bool clear = true;
      for (int j = 1; j < i && clear; ++j) {
        const Extended dx = x - s.X[j], dy = y - s.Y[j], dz = z - s.Z[j];
        clear = dx * dx + dy * dy + dz * dz >= 0.04L;
      }
      if (!clear) continue;
      s.Present[i] = 1;
      s.X[i] = s.XNew[i] = s.DisplayX[i] = x;
      s.Y[i] = s.YNew[i] = s.DisplayY[i] = y;
      s.Z[i] = s.ZNew[i] = s.DisplayZ[i] = z;
      break;
    }
  }
  return s;
}

}  // namespace korvaline::bench
