/*
 * Records a run as it goes. The constructor opens whichever of the energy CSV and the trajectory
 * are named, record writes each selected pass to both, and close closes them. Every file step goes
 * through onFile, which adds the file's name to errors when namesFileInErrors is set.
 */
#include "session/RunRecorder.h"

#include <utility>

#include "core/Errors.h"
#include "core/dynamics/Energy.h"

namespace korvaline {

template <class F>
void RunRecorder::onFile(const std::string& file, F&& f) const
{
  if (m_files.namesFileInErrors) {
    InContext(file, std::forward<F>(f));
  } else {
    std::forward<F>(f)();
  }
}

RunRecorder::RunRecorder(RecordingFiles files) : m_files(std::move(files))
{
  if (!m_files.energyCsv.empty()) {
    // The energy file is created and given its header before the trajectory is created, so a
    // failure to create the trajectory leaves the energy file with its header.
    onFile(m_files.energyCsv, [&] {
      m_energies.emplace(m_files.energyCsv);
      m_energies->write(EnergyCsvHeader() + "\n");
    });
  }
  if (!m_files.trajectory.empty())
    onFile(m_files.trajectory, [&] { m_trajectory.emplace(m_files.trajectory); });
}

bool RunRecorder::record(const State& s, const XyzFrameInfo& info)
{
  // With every = 10, passes 0, 10, 20 and so on are recorded, and pass 0 always is.
  if (info.pass % m_files.every != 0) return false;
  if (m_energies) {
    onFile(m_files.energyCsv,
           [&] { m_energies->write(EnergyCsvLine(info.pass, ComputeEnergies(s, info.taoscope)) + "\n"); });
  }
  // Runs only after the CSV line has succeeded, because a throw from the energy write leaves
  // record first.
  if (m_trajectory) onFile(m_files.trajectory, [&] { m_trajectory->write(s, info); });
  return true;
}

void RunRecorder::close()
{
  if (m_energies) onFile(m_files.energyCsv, [&] { m_energies->close(); });
  if (m_trajectory) onFile(m_files.trajectory, [&] { m_trajectory->close(); });
}

}  // namespace korvaline
