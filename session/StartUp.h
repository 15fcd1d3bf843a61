#pragma once
// Start-up: the view's first settings and the configuration named in the
// start file.

#include <string>

#include "core/State.h"
#include "session/Shown.h"

namespace korvaline {

// `LoadLastConfiguration`: the start-up loading, for a state whose FigureView
// is true, usedSlotCount 60 and FigureNo 1.
//   - start file cannot be opened: it is created empty; BuildFigure (the
//     spiral); FileName "ThetraSpiral".
//   - its first line is empty: BuildFigure; FileName "ThetraSpiral".
//   - otherwise LastFileName := that line; FigureView false, Go enabled,
//     FileName := LastFileName shown in the file-name field; then
//       - the configuration does not open: BuildFigure (the easy square) and
//         the field shows "The easy square";
//       - it opens: its record is read and taken over (VarRecToState), and
//         its commentary is loaded when the commentary file opens.
// `out.goEnabled` is always set. Throws InOutError when the start file cannot
// be created or read, or when an opened configuration or commentary cannot
// be read (a configuration shorter than one record: "Read beyond end of
// file"). The state changes made before the failing step stay made, and
// `out` holds what the window had to show up to that step.
void LoadLastConfiguration(State& s, Shown& out);
Shown LoadLastConfiguration(State& s);

// The whole start-up after the window has set the view's centre: Scale 120,
// no rotation increments, figure view of figure 1 over 60 slots, the rotation
// matrix, LoadLastConfiguration, then the pan, zoom and rotation steps
// (5, 3, 0.01), the listing and parameter fields to fill, and idle. An error
// of LoadLastConfiguration ends it there (the later steps are not made).
void StartUp(State& s, Shown& out);

// Whether a file named on the command line is an extended XYZ file (its name
// ends in ".xyz", in any case) rather than a configuration.
bool IsXyzFileName(const std::string& name);

// The start-up with a file named on the command line; `name` as the file
// dialogs give names (absolute). Every step of StartUp is made, the file
// taking the last configuration's place:
//   - a configuration is opened as Open opens it (OpenConfiguration), in
//     place of LoadLastConfiguration, so that the start file then names it;
//   - an extended XYZ file is imported as Import XYZ imports it
//     (ImportXyzConfiguration), after LoadLastConfiguration: untitled, the
//     start file and FileName left alone.
// When the file cannot be opened or holds no record (or no frame), the
// start-up is the one without it: the state and `out` are what StartUp gives.
// When it opened but a later step of Open failed (the start file, the
// commentary), the state is what Open left. Either way the remaining steps
// are made and then that error is thrown, for the window to report it as
// Open reports it. An error of LoadLastConfiguration ends the start-up there,
// as in StartUp.
void StartUp(State& s, const std::string& name, Shown& out);

}  // namespace korvaline
