#pragma once
// A long extended-XYZ trajectory read a frame at a time, in any order: opening
// reads the file once to find where each frame starts (about 16 bytes of
// memory per frame, no frame parsed), and a frame is parsed only when it is
// asked for, from its place in the file. Every frame's atom count is checked
// while opening, as CountXyzFrames does; a frame's content is checked when it
// is read, as ImportXyzFrame does, with the same messages.
//
// The file stays open while the object lives. A file that changes meanwhile
// gives errors, never a hang or a crash.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/State.h"
#include "files/ExtendedXyz.h"
#include "files/FileIo.h"

namespace korvaline {

class XyzTrajectory {
 public:
  // Opens `path` and indexes its frames. Throws InOutError when the file
  // cannot be opened or read (5 "File access denied" for a folder) and
  // XyzError for a file that is no trajectory (the messages of
  // CountXyzFrames), or that cannot be read at any place (a pipe or a device:
  // "'PATH' is not a regular file"). Opening a pipe never waits for a writer.
  explicit XyzTrajectory(const std::string& path);

  // The same; `progress` is told the bytes read so far and may stop the
  // indexing by returning false, which gives nothing.
  static std::optional<XyzTrajectory> open(const std::string& path, const XyzIndexProgress& progress);

  XyzTrajectory(XyzTrajectory&&) = default;
  XyzTrajectory& operator=(XyzTrajectory&&) = default;

  const std::string& path() const { return m_path; }
  // The file's last frame when it is cut short (a run that was killed or ran
  // out of disk): it is not one of the frames, which are the whole ones. A
  // file whose only frame is cut short does not open.
  const std::optional<XyzCutShort>& cutShort() const { return m_cutShort; }
  int frameCount() const { return static_cast<int>(m_starts.size()); }
  std::uint64_t fileSize() const { return m_fileSize; }
  // Where frame k (0 .. frameCount()−1) starts.
  const XyzFrameStart& frameStart(int k) const { return m_starts.at(static_cast<std::size_t>(k)); }

  // Reads frame `frameIndex` into `s` and its comment line into `header`, as
  // ImportXyzFrameAndHeader does: frames count from 0, a negative index
  // counts from the end. Throws XyzError ("There is no frame K: the file
  // holds N frames, counted from 0", or what is wrong with the frame) or
  // InOutError; on any error `s` and `header` are left as they were.
  void readFrame(Configuration& s, int frameIndex, XyzFrameHeader& header) const;

 private:
  XyzTrajectory(std::string path, FileHandle file);
  bool index(const XyzIndexProgress& progress);

  std::string m_path;
  FileHandle m_file;
  std::uint64_t m_fileSize = 0;
  std::vector<XyzFrameStart> m_starts;
  std::optional<XyzCutShort> m_cutShort;
};

}  // namespace korvaline
