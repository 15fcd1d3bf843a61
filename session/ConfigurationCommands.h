#pragma once
// The window's commands that load, save or replace the configuration: Open,
// Save, Save As, Import XYZ, the editor's OK and Save As, New after OK, and
// "0". Each changes the state and says in `out` what the window has to show;
// dialogs (which file, which answer) stay with the window, which passes their
// outcome in.
//
// On an error a command throws and leaves made what it did before the
// failing step; `out` then describes exactly that.

#include <string>

#include "core/State.h"
#include "files/ExtendedXyz.h"
#include "session/Shown.h"

namespace korvaline {

// Open: configuration view, Go and "0" enabled, FileName := name shown in the
// file-name field; the record is read (InOutError with the open's code when
// the file does not open, "Read beyond end of file" when it is short), the
// start file names the file, the record is taken over, the pass count starts
// at 0; the picture, the listing and the parameter fields are shown anew;
// the commentary beside the file is loaded when it opens; the file goes on
// the recent list.
void OpenConfiguration(State& s, const std::string& name, Shown& out);

// Save: writes the configuration to FileName when a configuration file is
// behind the picture (HasFile); in figure view nothing. Without a file it
// writes nothing and says that a name is needed: the window then asks as
// Save As does. Throws InOutError (the old file is then intact).
enum class SaveOutcome { Saved, NeedsName, NothingToSave };
SaveOutcome SaveConfiguration(State& s);

// Save As with a chosen name: FileName := name, shown in the file-name field;
// the configuration is written there, the start file names it and it goes on
// the recent list. Throws InOutError.
void SaveConfigurationAs(State& s, const std::string& name, Shown& out);

// Import XYZ: frame 0 of the extended-XYZ file `name` becomes the
// configuration (dt and the parameters too, where its comment line names
// them), shown as Open shows one; it is untitled (no file behind it, so Save
// asks for a name) and the file-name field says so (UntitledText). FileName,
// the start file and the recent list are left alone: the .xyz file is no
// configuration file. Throws XyzError or InOutError before anything has
// changed.
void ImportXyzConfiguration(State& s, const std::string& name, Shown& out);

// The steps of Import XYZ after the frame is in the slots of `s`: dt and the
// parameters that `header` names, then shown untitled as imported from
// `name`. Loading a trajectory's frame shows it the same way.
void ShowImportedFrame(State& s, const XyzFrameHeader& header, const std::string& name, Shown& out);

// The file-name field's text for a configuration imported from `importedFrom`.
std::string UntitledText(const std::string& importedFrom);

// The editor's OK with a chosen name: the edited configuration is written
// there (as SaveEditedConfigurationAs writes it), becomes FileName and is
// named in the start file; the working and display values of the present
// slots follow the committed ones. Throws InOutError.
void SaveEditedConfiguration(State& s, const std::string& name);

// The editor's Save As with a chosen name: the edited configuration is
// written there, and that is all: FileName, the start file and the working
// and display values stay as they are, and the window shows nothing new (the
// dialog shows the name in its own field). Throws InOutError.
void SaveEditedConfigurationAs(State& s, const std::string& name);

// New, after the editor closed with OK: configuration view, Go and "0"
// enabled, the file name shown, the pass count at 0, picture, listing and
// parameter fields shown anew, the file (the start file's) on the recent
// list.
void ShowEditedConfiguration(State& s, Shown& out);

// "0": every velocity of the used slots set to zero when idle in
// configuration view; returns false (and changes nothing) otherwise. The
// listing is shown anew; the window then offers Save As.
bool ZeroVelocitiesCommand(State& s, Shown& out);

}  // namespace korvaline
