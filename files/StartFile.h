#pragma once
// The start file, which remembers the last configuration file from one run of
// the program to the next.
//
// The file's whole content is the name, without a line end. Reading takes the
// characters up to the first CR or LF, or to the end of the file, spaces
// included; an empty first line means there is no last file.

#include <optional>
#include <string>

#include "core/State.h"

namespace korvaline {

// Where the start file lives: "C:\Start.drga" on Windows; elsewhere
// ${XDG_STATE_HOME}/korvaline/Start.drga, with $HOME/.local/state standing in
// when XDG_STATE_HOME is unset, empty or not an absolute path. The folder is
// created (mode 0700) when the start file is written or created, not here.
std::string StartFilePath();

// The file `name` in the start file's folder, where the program keeps what
// it remembers between runs besides the last file.
std::string FileBesideStartFile(const std::string& name);

// Tests point the start file elsewhere with this; std::nullopt restores the
// normal place.
void SetStartFilePathForTesting(std::optional<std::string> path);

// The longest first line a start file may have: beyond any file name.
constexpr std::size_t MaxStartFileLine = 8192;

// The first line of the start file, or std::nullopt when it cannot be opened
// for reading. Throws InOutError when reading or closing fails, and when a
// pipe, a device or a socket stands in its place (5 "File access denied");
// Error when its first line is longer than MaxStartFileLine.
std::optional<std::string> ReadStartFileName();

// `WriteStartFile`: LastFileName := name, then the start file's content
// becomes exactly `name` (saved atomically, folder created when missing).
// Throws InOutError; LastFileName has changed even then.
void WriteStartFile(FileState& s, const std::string& name);

// Creates the start file empty (folder created when missing). Throws
// InOutError.
void CreateEmptyStartFile();

}  // namespace korvaline
