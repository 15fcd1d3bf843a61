#pragma once
// The code page the user chose for commentaries that are not UTF-8, kept
// from one run of the program to the next in "CodePage.txt" beside the start
// file, as the page's name ("Windows-1251") on one line.

#include <optional>
#include <string>

#include "core/CodePage.h"

namespace korvaline {

std::string CodePageChoicePath();

// The page chosen; std::nullopt when none was chosen or the file cannot be
// opened or names no code page (the user's language then decides). Throws
// InOutError when an opened file cannot be read.
std::optional<LegacyCodePage> ReadCodePageChoice();

// Remembers `page` (saved atomically, folder created when missing). Throws
// InOutError.
void WriteCodePageChoice(LegacyCodePage page);

}  // namespace korvaline
