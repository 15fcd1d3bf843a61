#pragma once
// Whether a command's output can be written, asked before the work that
// makes it: a run, a relaxation or a series of pictures that can take long
// must not end with a result that has nowhere to go.

#include <string>

#include "cli/Options.h"

namespace korvaline::cli {

// Problems with the file `path` that a command will write (atomically, so
// through a temporary file in its folder): "PATH: MESSAGE", e.g. "PATH: the
// folder 'missing' does not exist", "PATH: the folder '.' may not be
// written", "PATH: is a folder, not a file". A pipe or a device named as the
// output is taken as it is.
Problem UnusableOutputFile(const std::string& path);

// Problems with the folder `path` that a command will fill with new files,
// making it when it is missing: "PATH: is a file, not a folder", "PATH: the
// folder 'missing' does not exist", "PATH: may not be written".
Problem UnusableOutputFolder(const std::string& path);

}  // namespace korvaline::cli
