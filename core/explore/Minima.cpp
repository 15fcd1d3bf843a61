#include "core/explore/Minima.h"

#include <algorithm>
#include <cmath>

#include "core/dynamics/ForceLaw.h"

namespace korvaline {

Fingerprint PairDistanceFingerprint(const Configuration& c, bool taoscope)
{
  std::vector<Extended> positive, negative;
  const int bodies = UsedSlotCount(c);
  for (int i = 1; i <= bodies; ++i) {
    if (!c.isPresent(i)) continue;
    for (int j = i + 1; j <= bodies; ++j) {
      if (!c.isPresent(j)) continue;
      const Extended dx = c.X[i] - c.X[j], dy = c.Y[i] - c.Y[j], dz = c.Z[i] - c.Z[j];
      const Extended r = std::sqrt((dx * dx + dy * dy) + dz * dz);
      (PairSign(i, j, taoscope) * ModeSign(taoscope) > 0 ? positive : negative).push_back(r);
    }
  }
  std::sort(positive.begin(), positive.end());
  std::sort(negative.begin(), negative.end());
  Fingerprint f;
  f.firstNegative = positive.size();
  f.distances = std::move(positive);
  f.distances.insert(f.distances.end(), negative.begin(), negative.end());
  return f;
}

bool SameMinimum(const Minimum& a, const Minimum& b)
{
  const Extended scale = std::max({std::fabs(a.energy), std::fabs(b.energy), Extended(1)});
  if (!(std::fabs(a.energy - b.energy) <= SameEnergyTolerance * scale)) return false;
  const Fingerprint &fa = a.fingerprint, &fb = b.fingerprint;
  if (fa.firstNegative != fb.firstNegative || fa.distances.size() != fb.distances.size()) return false;
  for (std::size_t k = 0; k < fa.distances.size(); ++k)
    if (!(std::fabs(fa.distances[k] - fb.distances[k]) <= SameDistanceTolerance)) return false;
  return true;
}

bool Precedes(const Minimum& a, const Minimum& b)
{
  if (a.energy != b.energy) return a.energy < b.energy;
  if (a.walker != b.walker) return a.walker < b.walker;
  return a.hop < b.hop;
}

bool MinimaList::offer(Minimum m)
{
  if (m_capacity == 0) return false;
  for (const Minimum& kept : m_minima)
    if (Precedes(kept, m) && SameMinimum(kept, m)) return false;
  std::erase_if(m_minima, [&](const Minimum& kept) { return SameMinimum(kept, m); });
  const auto at = std::upper_bound(m_minima.begin(), m_minima.end(), m, Precedes);
  const bool last = at == m_minima.end();
  m_minima.insert(at, std::move(m));
  if (m_minima.size() > m_capacity) {
    m_minima.pop_back();
    if (last) return false;
  }
  return true;
}

}  // namespace korvaline
