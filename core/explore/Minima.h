#pragma once
// Minima found by a search, when two of them are the same, and the list of
// the lowest distinct ones.
//
// Two minima are the same when their energies lie within a relative 1e-9 of
// each other (relative to the larger magnitude, and never less than 1e-9: one
// bond is worth about 1) and their pair-distance fingerprints agree to 1e-6.
// The fingerprint is the distances of all present pairs, sorted within each
// kind of pair (the pair factor of the force law: in "Taoscope" pairs of
// equal and of opposite slot parity differ), so it does not change under
// rotation, translation or renumbering within a kind.
//
// "The same" is not transitive (A may be close to B and B to C while A and C
// are apart), so which minima a list keeps depends on the order they are
// offered in; MinimaList fixes that order's effect exactly (see offer).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Extended.h"
#include "core/State.h"

namespace korvaline {

constexpr Extended SameEnergyTolerance = 1e-9L;    // relative
constexpr Extended SameDistanceTolerance = 1e-6L;  // absolute, per sorted distance

struct Fingerprint {
  // The distances of pairs whose factor is +1, sorted, then those of the
  // pairs whose factor is −1, sorted; `firstNegative` is the index of the
  // first of the latter.
  std::vector<Extended> distances;
  std::size_t firstNegative = 0;
};

// The fingerprint of the present slots 1..BodyCount of `c` in the mode
// `taoscope`, from the committed positions.
Fingerprint PairDistanceFingerprint(const Configuration& c, bool taoscope);

// A minimum a walker found: its energy (the energy plot's potential), the
// largest force component left on a moved gravon, who found it and where,
// and the committed positions of every used slot.
struct Minimum {
  Extended energy = 0;
  Extended largestForce = 0;
  std::int32_t walker = 0;
  std::int64_t hop = 0;
  Fingerprint fingerprint;
  ExtSlots X{}, Y{}, Z{};
};

// Whether `a` and `b` count as the same minimum (see above).
bool SameMinimum(const Minimum& a, const Minimum& b);

// The order of minima: by energy, then walker, then hop. A total order on
// minima of one search, whose (walker, hop) pairs are unique.
bool Precedes(const Minimum& a, const Minimum& b);

// The lowest distinct minima offered, at most `capacity` of them, in the
// order Precedes, no two of them the same.
class MinimaList {
 public:
  explicit MinimaList(std::size_t capacity) : m_capacity(capacity) {}

  // Offers `m` (its energy must be a number). When a kept minimum that is
  // the same as `m` precedes it, `m` is dropped; otherwise `m` is kept and
  // every kept minimum that is the same as `m` goes, and so does the last one
  // when there are more than `capacity`. Returns whether `m` was kept.
  //
  // Offered in the order Precedes, this is the greedy rule "keep a minimum
  // unless it is the same as one kept before it, up to `capacity`": every
  // kept one the new one meets precedes it, so it never removes one.
  bool offer(Minimum m);

  const std::vector<Minimum>& minima() const { return m_minima; }
  std::size_t capacity() const { return m_capacity; }

 private:
  std::size_t m_capacity;
  std::vector<Minimum> m_minima;
};

}  // namespace korvaline
