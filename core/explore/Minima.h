#pragma once
// Minima found by a search, when two of them are the same, and the list of
// the lowest distinct ones.
//
// Two minima are the same when their energies lie within a relative 1e-9 of
// each other (relative to the larger magnitude, and never less than 1e-9: one
// bond is worth about 1) and they have the same bonds (BondSignature). Bonds,
// not distances: the law is flat inside StackRadius and nearly flat between
// its wells, so a minimum comes as a family of geometries of one energy that
// differ along those flat directions (a stacked pair a little apart, a gravon
// with two bonds turned about their axis) by far more than any distance
// tolerance would allow. Such a family has one set of bonds.
//
// "The same" is not transitive (energies A, B, C may lie within the tolerance
// of their neighbours but not of each other), so which minima a list keeps
// depends on the order they are offered in; MinimaList fixes that order's
// effect exactly (see offer).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Extended.h"
#include "core/State.h"

namespace korvaline {

constexpr Extended SameEnergyTolerance = 1e-9L;  // relative
// Closer than this a pair is stacked: the pair potential is flat there.
constexpr Extended StackRadius = 0.05L;
// A bond's label is its pair energy in these units, rounded: coarse enough
// that a family's strained bonds share one, fine enough that the wells of the
// usual law (−1.2307, −1.0196, −1.2009) differ.
constexpr Extended BondLabelsPerUnit = 64;

// The bonds of every gravon, up to rotation, translation and renumbering
// within a kind of gravon (in "Taoscope" the odd and the even slots are two
// kinds). A pair's label is StackedLabel when it is stacked, its pair energy
// c · A3 · U(r) times BondLabelsPerUnit rounded otherwise; pairs whose label
// is 0 (the law's tails) are no bonds. Each gravon's labels are sorted, and
// the gravons sorted by them within each kind.
struct BondSignature {
  static constexpr std::int32_t StackedLabel = 1 << 20;
  static constexpr std::int32_t UndefinedLabel = 1 << 21;  // a pair energy that is not a number
  std::vector<std::vector<std::int32_t>> gravons;          // the first kind, then the second
  std::size_t secondKind = 0;                              // where the second kind starts
  bool operator==(const BondSignature&) const = default;
};

// The signature of the present slots 1..usedSlotCount of `c` in the mode
// `taoscope`, from the committed positions and the law's parameters.
BondSignature BondSignatureOf(const Configuration& c, bool taoscope);

// A minimum a walker found: its energy (the energy plot's potential), the
// largest force component left on a moved gravon, who found it and where,
// and the committed positions of every used slot.
struct Minimum {
  Extended energy = 0;
  Extended largestForce = 0;
  std::int32_t walker = 0;
  std::int64_t hop = 0;
  BondSignature signature;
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
