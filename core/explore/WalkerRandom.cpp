/*
 * Turns a search seed and a walker number into that walker's generator seed through SplitMix64,
 * then turns the generator's 64-bit output into reals and ball points, so each walker's numbers
 * follow from those two values alone.
 */
#include "core/explore/WalkerRandom.h"

namespace korvaline {

std::uint64_t SplitMix64(std::uint64_t x)
{
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::uint64_t WalkerSeed(std::uint64_t seed, std::uint64_t walker)
{
  // Unsigned arithmetic wraps modulo 2^64, and the + 1 keeps walker 0 from passing the search seed
  // to SplitMix64 unchanged.
  return SplitMix64(seed + 0x9E3779B97F4A7C15ull * (walker + 1));
}

Extended WalkerRandom::unit()
{
  // Every 64-bit integer is exact in a 64-bit significand.
  return static_cast<Extended>(m_bits()) * 0x1p-64L;
}

Extended WalkerRandom::between(Extended lo, Extended hi)
{
  return lo + (hi - lo) * unit();
}

Offset RandomInBall(WalkerRandom& random, Extended radius)
{
  for (;;) {
    const Offset o{random.between(-radius, radius), random.between(-radius, radius),
                   random.between(-radius, radius)};
    // Each try lands in the ball with probability π/6, about 52%; with radius 0 the first try
    // returns the origin.
    if ((o.x * o.x + o.y * o.y) + o.z * o.z <= radius * radius) return o;
  }
}

}  // namespace korvaline
