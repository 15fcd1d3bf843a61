#include "core/dynamics/PairPotential.h"

#include <cfenv>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace korvaline {
namespace {

// Keeps the floating-point environment (status flags included) as the caller
// left it: the force law reads the x87 flags to find its errors.
class KeepFloatEnvironment {
 public:
  KeepFloatEnvironment() { std::fegetenv(&m_env); }
  ~KeepFloatEnvironment() { std::fesetenv(&m_env); }
  KeepFloatEnvironment(const KeepFloatEnvironment&) = delete;
  KeepFloatEnvironment& operator=(const KeepFloatEnvironment&) = delete;

 private:
  std::fenv_t m_env;
};

// Where a term is certainly zero, powl would only underflow to 0 the slow
// way; skipping it keeps the energies cheap enough to follow a run.
//   x1 >= 1.89: x1^19 > 1.8e5, so x1^(-x1^19) < 1.89^(-1.8e5) < 1e-49000.
//   y >= 1.6:   y^20 > 1.2e4, the exponent 10(2.5 - y^20)/y < -7.5e4 and
//               y^exponent < 1.6^(-7.5e4) < 1e-15000.
// Both lie far below the smallest extended denormal (about 3.6e-4951).
constexpr Extended ShortRangeZeroFrom = 1.89L;
constexpr Extended RangeZeroFrom = 1.6L;

// b^e for b > 0 through exp2 and log2, several times faster than powl for
// the huge exponents of these terms and accurate far beyond what a plot or
// an energy sum needs (relative error about |e·log2 b| · 1e-19).
Extended Pow(Extended b, Extended e)
{
  if (!(b > 0)) return std::pow(b, e);  // 0, negative and NaN bases as powl has them
  return std::exp2(e * std::log2(b));
}

Extended ShortRange(Extended r, int modeSign)
{
  const Extended x1 = 9.45L * r;
  if (x1 >= ShortRangeZeroFrom) return 0;
  return -static_cast<Extended>(modeSign) * Pow(x1, -std::pow(x1, 19.0L));
}

Extended LongRange(Extended r)
{
  const Extended x2 = 0.09L * r;
  return 1.25e-12L * Pow(x2, 75.0L / x2);
}

Extended Range(Extended r, Extended range)
{
  const Extended y = (1.029L / range) * r;
  if (y >= RangeZeroFrom) return 0;
  return Pow(y, 10.0L * (2.5L - std::pow(y, 20.0L)) / y);
}

}  // namespace

Extended ShortRangePotential(Extended r, int modeSign) noexcept
{
  KeepFloatEnvironment keep;
  return ShortRange(r, modeSign);
}

Extended LongRangePotential(Extended r) noexcept
{
  KeepFloatEnvironment keep;
  return LongRange(r);
}

Extended RangePotential(Extended r, Extended range) noexcept
{
  KeepFloatEnvironment keep;
  // A range of 0 or below has no shell; the force law fails there too.
  if (!(range > 0)) return std::numeric_limits<Extended>::quiet_NaN();
  return Range(r, range);
}

Extended PairPotential(Extended r, const PotentialParameters& p) noexcept
{
  KeepFloatEnvironment keep;
  return PairPotentialKeepingNoEnvironment(r, p);
}

Extended PairPotentialKeepingNoEnvironment(Extended r, const PotentialParameters& p) noexcept
{
  Extended u = ShortRange(r, p.modeSign) + LongRange(r);
  for (const Extended range : {p.B3, p.C3, p.D3}) {
    if (!(range > 0)) return std::numeric_limits<Extended>::quiet_NaN();
    u += Range(r, range);
  }
  return u;
}

Extended ShellRadius(Extended range) noexcept
{
  KeepFloatEnvironment keep;
  return range / 1.029L;
}

}  // namespace korvaline
