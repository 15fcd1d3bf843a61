#pragma once
// The energy plot's data without its window: the series of energies against
// the pass count, and the scale that shows all of it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/dynamics/Energy.h"

namespace korvaline {

// The points of the plot, in the order of the passes. At most `maxPoints` are
// held: when full, every other point goes and from then on a pass is taken
// only when it lies at least twice as far past the last point as before, so a
// long run keeps its whole course at a coarser grain.
class EnergySeries {
 public:
  struct Point {
    std::int32_t pass = 0;
    Energies energies;
  };

  explicit EnergySeries(std::size_t maxPoints = 100000);

  // Whether add(pass, …) would keep a point: false for the passes that the
  // thinning skips, so that their energies need not be computed.
  bool wants(std::int32_t pass) const;
  // A pass count that does not grow means that the count started again (a
  // configuration was loaded): the series starts afresh with this point.
  void add(std::int32_t pass, const Energies& energies);
  void clear();

  const std::vector<Point>& points() const { return m_points; }
  // The least distance in passes between two points taken from now on.
  std::int32_t spacing() const { return m_spacing; }

  // EnergyCsvHeader, then one EnergyCsvLine per point, every line ended by
  // '\n': the format of `korvaline-cli run --energy-csv`.
  std::string csv() const;

 private:
  std::size_t m_maxPoints;
  std::int32_t m_spacing = 1;
  std::vector<Point> m_points;
};

// One axis of the plot: from `lo` to `hi`, ticks `step` apart.
struct PlotAxis {
  double lo = 0, hi = 0, step = 1;
  double span() const { return hi - lo; }
};

// Where the plot's axes go. Values are plotted as doubles; one that is not
// finite as a double (NaN, or beyond the double range) is left out.
struct PlotScale {
  bool any = false;  // at least one plottable value
  PlotAxis pass;     // ticks at whole multiples of at least 1 pass
  PlotAxis energy;   // ends on whole ticks
};

// A step of 1, 2 or 5 times a power of ten that divides `range` (> 0) into
// about `ticks` parts.
double NiceStep(double range, int ticks);

// The scale over every plottable value of the three curves: the passes span
// at least 1, an energy range that is flat (relative 1e-12) is padded by 1 %
// of its value (by 1 at zero) on each side, and the energy axis is widened to
// whole ticks of NiceStep(range, 5); pass ticks are NiceStep(range, 6), at
// least 1.
PlotScale AutoScale(const EnergySeries& series);

}  // namespace korvaline
