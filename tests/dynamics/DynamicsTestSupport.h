#pragma once
// Helpers of the dynamics tests: configurations built by hand or at random,
// and a bit-for-bit comparison of everything a step may touch.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "core/ConfigurationNumbers.h"
#include "core/State.h"
#include "support/States.h"
#include "support/TestSupport.h"

namespace korvaline::test {

// The usual parameters of the stored configurations.
inline void UsualLaw(State& s)
{
  SetStartUpLaw(s);
}

// The first difference in bits between two states, over every array a step
// or a commit writes (slots 0..60) and passCount; empty when there is none.
inline std::string FirstDifference(const State& a, const State& b)
{
  struct Field {
    const char* name;
    const ExtSlots Configuration::*member;
  };
  static const Field fields[] = {
      {"X", &Configuration::X},
      {"Y", &Configuration::Y},
      {"Z", &Configuration::Z},
      {"UX", &Configuration::UX},
      {"UY", &Configuration::UY},
      {"UZ", &Configuration::UZ},
      {"XNew", &Configuration::XNew},
      {"YNew", &Configuration::YNew},
      {"ZNew", &Configuration::ZNew},
      {"UXNew", &Configuration::UXNew},
      {"UYNew", &Configuration::UYNew},
      {"UZNew", &Configuration::UZNew},
      {"DisplayX", &Configuration::DisplayX},
      {"DisplayY", &Configuration::DisplayY},
      {"DisplayZ", &Configuration::DisplayZ},
  };
  for (const Field& f : fields)
    for (int i = 0; i <= MaxSlots; ++i)
      if (!SameBits((a.*f.member)[i], (b.*f.member)[i]))
        return std::string(f.name) + "[" + std::to_string(i) + "]";
  if (a.passCount != b.passCount) return "passCount";
  return {};
}

class ConfigurationMaker {
 public:
  explicit ConfigurationMaker(std::uint64_t seed) : m_rng(seed) {}

  std::mt19937_64& rng() { return m_rng; }
  Extended Uniform(Extended lo, Extended hi)
  {
    return lo + (hi - lo) * static_cast<Extended>(std::uniform_real_distribution<double>(0, 1)(m_rng));
  }
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(m_rng); }

  // `gravons` present slots chosen among 1..60 (so fixed slots above the
  // moved range occur), spread over a random extent from a tenth of a unit
  // to tens of units, some pairs 0.05 to 0.3 apart, some coordinates shared
  // exactly (differences of +0 and −0), −0 velocities, absent slots with
  // stray values, random ranges, strength and dt.
  State Make(int gravons)
  {
    State s = EmptyState();
    int slots[MaxSlots];
    for (int i = 0; i < MaxSlots; ++i) slots[i] = i + 1;
    std::shuffle(slots, slots + MaxSlots, m_rng);

    const Extended extents[] = {0.1L, 0.6L, 2, 8, 40};
    const Extended extent = extents[Pick(0, 4)];
    for (int k = 0; k < gravons; ++k) {
      const int slot = slots[k];
      Extended p[3];
      if (k > 0 && Chance(0.3)) {
        // Close to an earlier gravon: 0.05 to 0.3 apart, often along an axis
        // so that the other coordinate differences are exactly zero.
        const int other = slots[Pick(0, k - 1)];
        const Extended d = Uniform(0.05L, 0.3L);
        p[0] = s.X[other];
        p[1] = s.Y[other];
        p[2] = s.Z[other];
        if (Chance(0.5)) {
          p[Pick(0, 2)] += Chance(0.5) ? d : -d;
        } else {
          for (Extended& c : p) c += Uniform(-d, d) * 0.6L;
        }
      } else {
        for (Extended& c : p) c = Uniform(-extent, extent);
        if (Chance(0.2)) p[Pick(0, 2)] = Chance(0.5) ? 0.0L : -0.0L;  // shared planes through 0
      }
      Extended u[3];
      for (Extended& c : u) {
        const int kind = Pick(0, 4);
        c = kind == 0 ? -0.0L : (kind == 1 ? 0.0L : Uniform(-0.5L, 0.5L));
      }
      Place(s, slot, p[0], p[1], p[2], u[0], u[1], u[2]);
    }
    // Absent slots keep stray values, some on top of a present gravon.
    for (int k = gravons; k < MaxSlots; ++k) {
      const int slot = slots[k];
      if (Chance(0.3) && gravons > 0) {
        const int other = slots[Pick(0, gravons - 1)];
        s.X[slot] = s.X[other];
        s.Y[slot] = s.Y[other];
        s.Z[slot] = s.Z[other];
      } else {
        s.X[slot] = Uniform(-5, 5);
      }
      s.XNew[slot] = Uniform(-1, 1);
      s.UX[slot] = Uniform(-1, 1);
    }

    const Extended strengths[] = {1, -1.7L, 0, Uniform(-3, 3)};
    s.A3 = strengths[Pick(0, 3)];
    s.B3 = Uniform(0.15L, 1.5L);
    s.C3 = Uniform(0.15L, 2.5L);
    s.D3 = Uniform(0.15L, 4);
    const Extended dts[] = {0.001L, 0.01L, Uniform(-0.02L, 0.05L), 0};
    s.dt = dts[Pick(0, 3)];
    return s;
  }

 private:
  std::mt19937_64 m_rng;
};

}  // namespace korvaline::test
