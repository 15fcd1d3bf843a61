#include "core/dynamics/Energy.h"

#include <cfenv>
#include <charconv>
#include <cmath>

#include "core/dynamics/ForceLaw.h"
#include "core/dynamics/PairPotential.h"
#include "core/dynamics/X87.h"

namespace korvaline {
namespace {

// Runs with every exception masked and the force law's precision, and gives
// the caller back its environment, status flags included: a run between two
// passes must find the flags exactly as its last step left them.
class QuietFloatEnvironment {
 public:
  QuietFloatEnvironment()
  {
    std::feholdexcept(&m_env);
    x87::LoadControlWord(x87::ForceLawControlWord);
  }
  ~QuietFloatEnvironment() { std::fesetenv(&m_env); }
  QuietFloatEnvironment(const QuietFloatEnvironment&) = delete;
  QuietFloatEnvironment& operator=(const QuietFloatEnvironment&) = delete;

 private:
  std::fenv_t m_env;
};

void AppendNumber(std::string& out, Extended v)
{
  if (std::isnan(v)) {
    out += "nan";  // no sign: readers disagree on what "-nan" is
    return;
  }
  char buf[64];
  // The shortest text that reads back as the same 80-bit value; "inf" and
  // "-inf" for infinities. Never depends on the C locale.
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

}  // namespace

Energies ComputeEnergies(const State& s, bool taoscope)
{
  QuietFloatEnvironment quiet;
  const int bodies = UsedSlotCount(s);
  const PotentialParameters law{ModeSign(taoscope), s.B3, s.C3, s.D3};

  Energies e;
  for (int i = 1; i <= bodies; ++i) {
    if (!s.isPresent(i)) continue;
    e.kinetic += 0.5L * ((s.UX[i] * s.UX[i] + s.UY[i] * s.UY[i]) + s.UZ[i] * s.UZ[i]);
  }
  for (int i = 1; i <= bodies; ++i) {
    if (!s.isPresent(i)) continue;
    for (int j = i + 1; j <= bodies; ++j) {
      if (!s.isPresent(j)) continue;
      const Extended dx = s.X[i] - s.X[j], dy = s.Y[i] - s.Y[j], dz = s.Z[i] - s.Z[j];
      const Extended r = std::sqrt((dx * dx + dy * dy) + dz * dz);
      // The force law's pair factor: the force on i is c · A3 · R · (unit
      // vector from j to i) with R = −U′, so the pair energy is c · A3 · U.
      const Extended c = static_cast<Extended>(PairSign(i, j, taoscope) * ModeSign(taoscope));
      e.potential += c * s.A3 * PairPotentialKeepingNoEnvironment(r, law);
    }
  }
  e.total = e.kinetic + e.potential;
  return e;
}

std::string EnergyCsvHeader()
{
  return "pass,kinetic,potential,total";
}

std::string EnergyCsvLine(std::int32_t pass, const Energies& e)
{
  std::string line = std::to_string(pass);
  for (const Extended v : {e.kinetic, e.potential, e.total}) {
    line += ',';
    AppendNumber(line, v);
  }
  return line;
}

}  // namespace korvaline
