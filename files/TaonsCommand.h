#pragma once
// The Taons command (View > Show Images > Taons, F5): back to configuration
// view, reloading the configuration named in the start file or setting up the
// easy square. The window part (message box, buttons, redraw, listing) stays
// with the window; this is the part that works on the state and the files.

#include <optional>
#include <string>

#include "core/State.h"

namespace korvaline {

struct TaonsResult {
  enum class Outcome {
    NotRun,            // an error ended the command before it had an outcome
    StartFileMissing,  // show `message`; nothing loaded, nothing redrawn
    EasySquare,        // the start file names no file: the easy square, shown at once
    OpenFailed,        // the named configuration did not open: the easy square, no redraw
    Loaded,            // the configuration was read anew from its file
  };
  Outcome outcome = Outcome::NotRun;
  // Go and Null00 are enabled whatever happens: the command switches to
  // configuration view before anything can fail.
  std::optional<std::string> message;    // "The start File not found." (information box, OK)
  std::optional<std::string> fnameText;  // new text of FName; nullopt: unchanged
  bool redraw = false;                   // draw the scene and refresh the listing grid
};

// `Daons1Click` without the window: FigureView := false; read LastFileName
// from the start file; an empty name gives the easy square with FileName
// "This is a stabil structur of taons"; otherwise FileName := LastFileName and
// its record is read and taken over (VarRecToState), or the easy square is set
// up when it does not open. BodyCount, StepCount, the parameter fields, the
// commentary and the start file are left alone.
// Throws InOutError when reading the start file or reading an opened
// configuration fails (a short one: "Read beyond end of file"); what was done
// before stays done and `out` says what the window had to do up to then
// (FName already shows the name when the configuration's read fails).
void TaonsCommand(State& s, TaonsResult& out);
TaonsResult TaonsCommand(State& s);

}  // namespace korvaline
