#pragma once
// The figure commands of the View menu: Taons (back to configuration view,
// reloading the configuration named in the start file or setting up the easy
// square) and Spiral (the tetrahedral spiral).

#include "core/State.h"
#include "session/Shown.h"

namespace korvaline {

struct TaonsResult : Shown {
  enum class Outcome {
    NotRun,            // an error ended the command before it had an outcome
    StartFileMissing,  // `information` says so; nothing loaded, nothing redrawn
    EasySquare,        // the start file names no file: the easy square, shown at once
    OpenFailed,        // the named configuration did not open: the easy square, no redraw
    Loaded,            // the configuration was read anew from its file
  };
  Outcome outcome = Outcome::NotRun;
};

// Taons: FigureView := false and Go and "0" enabled (before anything can
// fail); read LastFileName from the start file; an empty name gives the easy
// square with FileName "This is a stabil structur of taons"; otherwise
// FileName := LastFileName and its record is read and taken over
// (VarRecToState), or the easy square is set up when it does not open.
// A missing start file gives the information "The start File not found.".
// usedSlotCount, passCount, the parameter fields, the commentary and the start
// file are left alone. The picture and the listing are shown anew for the
// easy square set up at once and for a loaded configuration.
// Throws InOutError when reading the start file or reading an opened
// configuration fails (a short one: "Read beyond end of file"); what was done
// before stays done and `out` says what the window had to show up to then
// (the file-name field already shows the name when the read fails).
void ShowTaons(State& s, TaonsResult& out);
TaonsResult ShowTaons(State& s);

// Spiral: figure view, the figure built, Go and "0" disabled, the picture
// drawn anew.
void ShowSpiral(State& s, Shown& out);

}  // namespace korvaline
