#pragma once
// Extended: the 80-bit extended-precision real that every value of the
// simulation, the view and the files is held in.

#include <cmath>
#include <cstdint>
#include <limits>

namespace korvaline {

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "Korvaline needs the 80-bit extended format with a 64-bit mantissa");
static_assert(std::numeric_limits<Extended>::is_iec559, "IEEE-style extended format expected");

// Rounds to the nearest integer, exact halves to the even neighbour (the
// processor's default rounding mode; nearbyintl never raises "inexact").
inline Extended RoundHalfEven(Extended v)
{
  return std::nearbyintl(v);
}

// Rounds half-even to a 32-bit integer. Values that do not fit (and NaN) have
// no integer; the result then saturates (NaN gives 0) and `ok` is cleared.
inline std::int32_t RoundToInt32(Extended v, bool* ok = nullptr)
{
  const Extended r = RoundHalfEven(v);
  bool fits = r >= -2147483648.0L && r <= 2147483647.0L;  // false for NaN
  if (ok) *ok = fits;
  if (fits) return static_cast<std::int32_t>(r);
  if (std::isnan(r)) return 0;
  return r < 0 ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
}

}  // namespace korvaline
