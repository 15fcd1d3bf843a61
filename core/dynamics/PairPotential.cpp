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

Extended ShortRange(Extended r, int modeSign)
{
  const Extended x1 = 9.45L * r;
  return -static_cast<Extended>(modeSign) * std::pow(x1, -std::pow(x1, 19.0L));
}

Extended LongRange(Extended r)
{
  const Extended x2 = 0.09L * r;
  return 1.25e-12L * std::pow(x2, 75.0L / x2);
}

Extended Range(Extended r, Extended range)
{
  const Extended y = (1.029L / range) * r;
  return std::pow(y, 10.0L * (2.5L - std::pow(y, 20.0L)) / y);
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
