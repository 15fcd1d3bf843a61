#pragma once
// The random numbers of one walker of a search. They depend on the search's
// seed and the walker's number alone, and every step from those two to a real
// number is fixed here, so the same arguments give the same search on every
// machine, whatever the number of threads and whatever the timing:
//   - the generator is std::mt19937_64, whose output the C++ standard fixes;
//   - its seed is SplitMix64 of seed + golden gamma · (walker + 1);
//   - a real in [0, 1) is the generator's 64 bits times 2^−64, exact in
//     Extended (the standard's distributions are left to each library).

#include <cstdint>
#include <random>

#include "core/Extended.h"

namespace korvaline {

// The SplitMix64 finaliser of `x` (Steele, Lea, Flood 2014).
std::uint64_t SplitMix64(std::uint64_t x);

// The generator seed of walker `walker` of a search with `seed`.
std::uint64_t WalkerSeed(std::uint64_t seed, std::uint64_t walker);

class WalkerRandom {
 public:
  WalkerRandom(std::uint64_t seed, std::uint64_t walker) : m_bits(WalkerSeed(seed, walker)) {}

  std::uint64_t bits() { return m_bits(); }
  // Uniform in [0, 1), a multiple of 2^−64.
  Extended unit();
  // Uniform in [lo, hi): lo + (hi − lo)·unit().
  Extended between(Extended lo, Extended hi);

 private:
  std::mt19937_64 m_bits;
};

// A point uniform in the ball of radius `radius` about the origin: points
// uniform in the cube around it until one lies in the ball.
struct Offset {
  Extended x = 0, y = 0, z = 0;
};
Offset RandomInBall(WalkerRandom& random, Extended radius);

}  // namespace korvaline
