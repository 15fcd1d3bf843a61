#pragma once
// A run recorded as it goes: the energies as CSV (the header
// pass,kinetic,potential,total, then one line per recorded pass) and the
// present gravons as extended-XYZ frames, each of every K-th pass. Both
// `korvaline-cli run` (--energy-csv, --trajectory, --every) and the window's
// File > "Record Trajectory…" (the frames of every pass) record through it,
// so that the same run gives the same bytes in either.
//
// Every line and every frame is handed to the system as soon as it is made,
// so a run that stops or fails leaves whole lines and frames of the passes
// recorded so far.

#include <cstdint>
#include <optional>
#include <string>

#include "core/State.h"
#include "files/ExtendedXyz.h"
#include "files/TextOutputFile.h"

namespace korvaline {

struct RecordingFiles {
  std::string energyCsv;   // empty: no energies
  std::string trajectory;  // empty: no frames
  // The passes recorded are those whose count it divides; 1 or more.
  std::int32_t every = 1;
  // Whether an error's message starts with the name of the file it concerns
  // ("NAME: Disk full"): the command line, which may write two files, says
  // which one failed; the window, whose one file the user has just chosen,
  // reports the error alone.
  bool namesFileInErrors = false;
};

class RunRecorder {
 public:
  // Creates (or empties) the energy file and writes its header, then creates
  // the trajectory. Throws InOutError; a trajectory that cannot be created
  // leaves the energy file with its header.
  explicit RunRecorder(RecordingFiles files);

  // Records `s` as the state after pass `info.pass`, when that pass is one to
  // record: the CSV line of its energies in the mode `info.taoscope`, then
  // its frame (with `info` in its comment line). Returns whether it was
  // recorded. Throws InOutError at the first write that fails; the frame is
  // then not tried after a failed CSV line.
  bool record(const State& s, const XyzFrameInfo& info);

  // Closes the energy file, then the trajectory. Throws InOutError at the
  // first close that fails.
  void close();

 private:
  // Runs `f`, a step on `file`, naming the file in its error when asked to.
  template <class F>
  void onFile(const std::string& file, F&& f) const;

  RecordingFiles m_files;
  std::optional<TextOutputFile> m_energies;
  std::optional<XyzTrajectoryWriter> m_trajectory;
};

}  // namespace korvaline
