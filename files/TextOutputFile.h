#pragma once
// A file written piece by piece while something runs (a trajectory, an energy
// series), so that whatever was written before a failure or a crash is on the
// disk. Unlike WriteFileAtomically it writes in place: a run that stops half
// way leaves the frames written so far.

#include <string>
#include <string_view>

#include "files/FileIo.h"

namespace korvaline {

class TextOutputFile {
 public:
  // Creates the file, or truncates it when it exists (OpenForWriting: a pipe
  // or a device only where the program writes streams, and never waiting).
  // Throws InOutError (3 for an empty name, 5 for a folder, a pipe or a file
  // that may not be written).
  explicit TextOutputFile(const std::string& path);

  // Hands `text` to the system whole. Throws InOutError (101 "Disk full", 32
  // when the program reading a pipe has quit, ...);
  // after a failure the file may end in a part of `text`.
  void write(std::string_view text);

  // Closes the file; later writes throw InOutError(103, "I/O error 103", the
  // runtime's "file not open"). Closing twice does nothing. Throws InOutError
  // when the close fails.
  void close();

  bool isOpen() const { return static_cast<bool>(m_file); }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  FileHandle m_file;
};

}  // namespace korvaline
