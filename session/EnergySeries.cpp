/*
 * Keeps a thinned series of energies against the pass count and derives the plot's scale from it.
 * add clears the series when the pass does not grow and asks wants whether the pass lies far
 * enough past the last point. When the buffer is full, add halves the buffer and doubles the
 * spacing. AutoScale skips values that are not finite and rounds the energy axis to NiceStep
 * ticks.
 */
#include "session/EnergySeries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace korvaline {

// At least 2 points are held, so halving a full buffer always leaves room for the new point.
EnergySeries::EnergySeries(std::size_t maxPoints) : m_maxPoints(std::max<std::size_t>(maxPoints, 2)) {}

bool EnergySeries::wants(std::int32_t pass) const
{
  if (m_points.empty()) return true;
  const std::int64_t last = m_points.back().pass;
  // The last pass is widened to 64 bits, so adding the spacing cannot overflow near the int32
  // limit; with spacing 4 and last pass 100, passes 101 to 103 are skipped and 104 is taken.
  return pass <= last || pass >= last + m_spacing;
}

void EnergySeries::add(std::int32_t pass, const Energies& energies)
{
  if (!m_points.empty() && pass <= m_points.back().pass) clear();
  if (!wants(pass)) return;
  if (m_points.size() >= m_maxPoints) {
    // Keep the first point and every other one after it; the spacing of the
    // kept points doubles, and so does that of the points to come.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_points.size(); i += 2) m_points[kept++] = m_points[i];
    m_points.resize(kept);
    // Doubling stops once the spacing passes half the int32 range, so the spacing never overflows.
    m_spacing = m_spacing > std::numeric_limits<std::int32_t>::max() / 2 ? m_spacing : m_spacing * 2;
    if (!wants(pass)) return;
  }
  m_points.push_back(Point{pass, energies});
}

void EnergySeries::clear()
{
  m_points.clear();
  m_spacing = 1;
}

std::string EnergySeries::csv() const
{
  std::string text = EnergyCsvHeader() + '\n';
  for (const Point& p : m_points) text += EnergyCsvLine(p.pass, p.energies) + '\n';
  return text;
}

double NiceStep(double range, int ticks)
{
  const double raw = range / ticks;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / magnitude;
  // With range 7 and 5 ticks, raw is 1.4, magnitude 1 and f 1.4, giving step 1; with range 17, f
  // is 3.4, giving step 5.
  return (f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10) * magnitude;
}

PlotScale AutoScale(const EnergySeries& series)
{
  PlotScale scale;
  PlotAxis& x = scale.pass;
  PlotAxis& y = scale.energy;
  for (const auto& point : series.points()) {
    for (const Extended e : {point.energies.kinetic, point.energies.potential, point.energies.total}) {
      const double v = static_cast<double>(e);
      if (!std::isfinite(v)) continue;
      if (!scale.any) {
        x.lo = x.hi = point.pass;
        y.lo = y.hi = v;
        scale.any = true;
      }
      x.lo = std::min(x.lo, double(point.pass));
      x.hi = std::max(x.hi, double(point.pass));
      y.lo = std::min(y.lo, v);
      y.hi = std::max(y.hi, v);
    }
  }
  if (x.span() <= 0) x.hi = x.lo + 1;
  if (y.span() <= std::abs(y.hi) * 1e-12) {
    const double pad = y.hi != 0 ? std::abs(y.hi) * 0.01 : 1.0;
    y.lo -= pad;
    y.hi += pad;
  }
  y.step = NiceStep(y.span(), 5);
  y.lo = std::floor(y.lo / y.step) * y.step;
  y.hi = std::ceil(y.hi / y.step) * y.step;
  x.step = std::max(1.0, NiceStep(x.span(), 6));
  return scale;
}

}  // namespace korvaline
