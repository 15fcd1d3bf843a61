#pragma once
// The start file, which remembers the last configuration file from one run of
// the program to the next, and the start-up loading through it.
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

// Tests point the start file elsewhere with this; std::nullopt restores the
// normal place.
void SetStartFilePathForTesting(std::optional<std::string> path);

// The first line of the start file, or std::nullopt when it cannot be opened
// for reading. Throws InOutError when reading or closing fails.
std::optional<std::string> ReadStartFileName();

// `WriteStartFile`: LastFileName := name, then the start file's content
// becomes exactly `name` (saved atomically, folder created when missing).
// Throws InOutError; LastFileName has changed even then.
void WriteStartFile(State& s, const std::string& name);

// What the main window does with its controls after LoadLastConfiguration.
struct StartupLoad {
  bool goEnabled = false;                  // enable Go
  std::optional<std::string> fnameText;    // new text of FName; nullopt: unchanged ("File Name")
  std::optional<std::string> commentText;  // new memo text; nullopt: the memo keeps its text
};

// `LoadLastConfiguration`: the start-up loading, for a state whose FigureView
// is true, BodyCount 60 and FigureNo 1. Touches no window: the outcome says
// what the window has to show.
//   - start file cannot be opened: it is created empty; BuildFigure (the
//     spiral); FileName "ThetraSpiral".
//   - its first line is empty: BuildFigure; FileName "ThetraSpiral".
//   - otherwise LastFileName := that line; FigureView false, Go enabled,
//     FileName := LastFileName shown in FName; then
//       - the configuration does not open: BuildFigure (the easy square) and
//         FName shows "The easy square";
//       - it opens: its record is read and taken over (VarRecToState), and
//         its commentary is loaded when the commentary file opens.
// Throws InOutError when the start file cannot be created or read, or when an
// opened configuration or commentary cannot be read (a configuration shorter
// than one record: "Read beyond end of file"). The state changes made before
// the failing step stay made, and `out` holds what the window had to do up to
// that step (Go enabled and FName showing the name once the name was read).
void LoadLastConfiguration(State& s, StartupLoad& out);
StartupLoad LoadLastConfiguration(State& s);

}  // namespace korvaline
