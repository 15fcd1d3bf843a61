#pragma once
// Start-up: the view's first settings and the configuration named in the
// start file.

#include "core/State.h"
#include "session/Shown.h"

namespace korvaline {

// `LoadLastConfiguration`: the start-up loading, for a state whose FigureView
// is true, BodyCount 60 and FigureNo 1.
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

}  // namespace korvaline
