/*
 * Tabulates measurements over a trajectory's frames, one row per added frame and one cell per
 * measure, with an optional row of energies. The texts and values are stored flat, row after row,
 * and are read back at index row·measureCount + measure. addFrame resets the scratch
 * configuration's numbers, reads the frame into it, measures every Measure and appends the
 * results. The CSV functions and plotted() read those rows back. MeasureTrajectory calls addFrame
 * for every frame in order and gives nothing once progress returns false.
 */
#include "session/MeasurementSeries.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/ConfigurationNumbers.h"
#include "files/ExtendedXyz.h"

namespace korvaline {

// Uses a space after the kind and hyphens between slots, e.g. "angle 5-7-9" for slots 5, 7 and 9.
std::string MeasureColumnName(const Measure& measure)
{
  std::string name = measure.kind == MeasureKind::Distance ? "distance"
                     : measure.kind == MeasureKind::Angle  ? "angle"
                                                           : "dihedral";
  for (std::size_t k = 0; k < measure.slotNumbers.size(); ++k)
    name += (k == 0 ? " " : "-") + std::to_string(measure.slotNumbers[k]);
  return name;
}

MeasurementSeries::MeasurementSeries(std::vector<Measure> measures, bool energies)
    : m_measures(std::move(measures)), m_energies(energies)
{
  // Every measure is checked here, in the same way MeasureOf checks one, so that a bad measure is
  // refused before any frame is read.
  for (const Measure& m : m_measures) {
    if (MeasureKindOf(m.slotNumbers.size()) != m.kind)
      throw std::invalid_argument("the measurement's slots do not suit its kind");
    for (const int slot : m.slotNumbers)
      if (slot < 1 || slot > MaxSlots) throw std::invalid_argument("a measured slot is outside 1..60");
  }
  m_scratch.usedSlotCount = MaxSlots;
}

void MeasurementSeries::addFrame(const XyzTrajectory& trajectory, int frame)
{
  // Every frame starts from the numbers of a new configuration, so that a
  // frame that names no parameter is measured alike wherever it lies.
  for (const ConfigurationNumber& n : ConfigurationNumbers) m_scratch.*n.member = 0;
  XyzFrameHeader header;
  trajectory.readFrame(m_scratch, frame, header);
  TakeNumbers(header, m_scratch);

  m_frames.push_back(frame);
  for (const Measure& m : m_measures) {
    bool present = true;
    // A measure is taken only when every one of its slots is present in this frame; otherwise its
    // cell stays empty and its value stays NaN.
    for (const int slot : m.slotNumbers) present = present && m_scratch.isPresent(slot);
    std::string cell;
    double value = std::numeric_limits<double>::quiet_NaN();
    if (present) {
      // Uses '.' as the decimal separator so that the cells and the CSV do not depend on the
      // locale.
      const MeasureValue measured = MeasureOf(m, m_scratch, '.');
      // A NaN (undefined angle) or an infinity (overflowing distance) leaves the cell empty, so
      // the calculator's error message never reaches the CSV.
      if (std::isfinite(measured.value)) {
        cell = measured.text;
        value = static_cast<double>(measured.value);
      }
    }
    m_texts.push_back(std::move(cell));
    m_values.push_back(value);
  }
  // The Taoscope mode is used only when the frame's header names a mode and that mode is Taoscope;
  // any other case uses Gravoscope.
  if (m_energies) m_energyRows.push_back(ComputeEnergies(m_scratch, header.hasMode && header.taoscope));
}

void MeasurementSeries::clear()
{
  m_frames.clear();
  m_texts.clear();
  m_values.clear();
  m_energyRows.clear();
}

const std::string& MeasurementSeries::text(std::size_t row, std::size_t measure) const
{
  // For example, with three measures, row 2 and measure 1 are at index 7. The row and measure must
  // be in range.
  return m_texts[row * m_measures.size() + measure];
}

std::optional<double> MeasurementSeries::plotted(std::size_t row, std::size_t measure) const
{
  const double v = m_values[row * m_measures.size() + measure];
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::string MeasurementSeries::csvHeader() const
{
  std::string header = "frame";
  for (const Measure& m : m_measures) header += "," + MeasureColumnName(m);
  if (m_energies) header += ",kinetic,potential,total";
  return header;
}

std::string MeasurementSeries::csvLine(std::size_t row) const
{
  std::string line = std::to_string(m_frames[row]);
  for (std::size_t m = 0; m < m_measures.size(); ++m) line += "," + text(row, m);
  if (m_energies) {
    // The energy file's numbers, less its pass column.
    const std::string energies = EnergyCsvLine(0, m_energyRows[row]);
    // EnergyCsvLine starts with the pass column, so cutting at the first comma keeps only the
    // three energies, e.g. "0,0.01,-1.25,-1.24" becomes ",0.01,-1.25,-1.24".
    line += energies.substr(energies.find(','));
  }
  return line;
}

std::string MeasurementSeries::csv() const
{
  std::string out = csvHeader() + '\n';
  for (std::size_t row = 0; row < rows(); ++row) out += csvLine(row) + '\n';
  return out;
}

std::optional<MeasurementSeries> MeasureTrajectory(const XyzTrajectory& trajectory,
                                                   std::vector<Measure> measures, bool energies,
                                                   const MeasureProgress& progress)
{
  MeasurementSeries series(std::move(measures), energies);
  for (int k = 0; k < trajectory.frameCount(); ++k) {
    series.addFrame(trajectory, k);
    // Progress is told k+1, the number of frames measured so far. A false answer discards the
    // whole series, including the rows already measured.
    if (progress && !progress(k + 1)) return std::nullopt;
  }
  return series;
}

}  // namespace korvaline
