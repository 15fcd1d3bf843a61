#pragma once
// Measurements over time: the distances, angles and dihedrals between
// gravons (session/Measurement.h) and, on request, the energies, in every
// frame of a trajectory. `korvaline-cli measure` writes them as CSV and the
// 3-D View's "Plot Over Time…" draws them and exports the same CSV.
//
// A frame is read as Import XYZ reads one into a configuration as the
// program starts with it: 60 empty slots, dt and every parameter 0, then the
// positions, velocities, dt and parameters that the frame names. Its energies
// are those of core/dynamics/Energy.h in the mode its comment line names
// (Gravoscope when it names none), as the View colours the frame.
//
// The CSV, every line ended by '\n', '.' as decimal separator whatever the
// locale:
//   frame,distance 5-7,angle 5-7-9,dihedral 1-2-3-4,kinetic,potential,total
//   0,0.5,90,63.2,0.01,-1.25,-1.24
// The first column is the frame's index, counted from 0 as the View counts
// frames. A measure's column is named by its kind and its slots in the order
// given ("angle 5-7-9" is the angle at 7; "dihedral 1-2-3-4" the turn about
// the bond 2-3). Its cells are the measurement's number exactly as the View's
// status line shows it, without the unit (angles in degrees). A cell is
// empty where the measurement has no number: a slot absent from the frame,
// an angle or dihedral that is undefined (coincident or collinear gravons),
// a distance too large to compute. The energy columns come only when asked
// for, with as many digits as `run --energy-csv` writes ("nan", "inf" and
// "-inf" where they are not finite).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/State.h"
#include "core/dynamics/Energy.h"
#include "files/XyzTrajectory.h"
#include "session/Measurement.h"

namespace korvaline {

// A measure's column name: "distance 5-7", "angle 5-7-9", "dihedral 1-2-3-4".
std::string MeasureColumnName(const Measure& measure);

class MeasurementSeries {
 public:
  // The series of `measures` (each with as many slots 1..60 as its kind
  // needs), with the energies when `energies`. Throws std::invalid_argument
  // for a measure that does not suit its kind.
  MeasurementSeries(std::vector<Measure> measures, bool energies);

  const std::vector<Measure>& measures() const { return m_measures; }
  bool hasEnergies() const { return m_energies; }

  // Measures `frame` of `trajectory` and adds it as the next row. Throws as
  // XyzTrajectory::readFrame does; the series is then as it was.
  void addFrame(const XyzTrajectory& trajectory, int frame);
  void clear();

  std::size_t rows() const { return m_frames.size(); }
  int frame(std::size_t row) const { return m_frames[row]; }
  // The cell of measure `measure` in `row`: the number's text, or empty.
  const std::string& text(std::size_t row, std::size_t measure) const;
  // Its value for a plot (lengths, degrees): nothing where the cell is empty.
  std::optional<double> plotted(std::size_t row, std::size_t measure) const;
  // The energies of `row` (a series with energies only).
  const Energies& energies(std::size_t row) const { return m_energyRows[row]; }

  std::string csvHeader() const;  // without the line end
  std::string csvLine(std::size_t row) const;
  // The header and every row, each line ended by '\n'.
  std::string csv() const;

 private:
  std::vector<Measure> m_measures;
  bool m_energies = false;
  std::vector<int> m_frames;
  // Row after row, one cell per measure.
  std::vector<std::string> m_texts;
  std::vector<double> m_values;  // NaN for an empty cell
  std::vector<Energies> m_energyRows;
  State m_scratch;  // the frame being read, kept to spare a large state per frame
};

// Told the frames measured so far; returning false stops the measuring.
using MeasureProgress = std::function<bool(int framesDone)>;

// Every frame of `trajectory` (its whole frames: a last frame cut short is
// not one of them), measured in order. Throws as XyzTrajectory::readFrame
// does, for the first frame that cannot be read; with `progress`, nothing
// once it has stopped the measuring.
std::optional<MeasurementSeries> MeasureTrajectory(const XyzTrajectory& trajectory,
                                                   std::vector<Measure> measures, bool energies,
                                                   const MeasureProgress& progress = {});

}  // namespace korvaline
