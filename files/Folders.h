#pragma once
// Folders for the program's own files (start file, recent list).

#include <string>

namespace korvaline {

// Creates the folder that holds `filePath`, with the folders above it that
// are missing; the folder itself, when created here, is private to the user
// (0700), as state folders should be. Throws InOutError.
void EnsureParentFolder(const std::string& filePath);

}  // namespace korvaline
