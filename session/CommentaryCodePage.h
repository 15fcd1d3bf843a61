#pragma once
// File > "Commentary Code Page": the code page in which commentaries that are
// not UTF-8 are read (and saved back).

#include <optional>
#include <string>

#include "core/State.h"
#include "files/CommentFile.h"

namespace korvaline {

// Makes `page` the code page of commentaries that are not UTF-8 and
// remembers it for the next start (saved first: when that fails nothing
// changes). When the memo shows the commentary of the current file exactly as
// it was read in the old page, the commentary read again in `page` is
// returned, for the memo to show; otherwise (a UTF-8 file, a text the user
// changed, no file) std::nullopt, and the memo keeps its text. Throws
// InOutError.
std::optional<Commentary> ChooseCommentaryCodePage(FileState& s, const std::string& memoText,
                                                   LegacyCodePage page);

// The page to start with: the one remembered, else the one the user's
// language suggests (`locale` as "ru_RU"). A remembered choice that cannot be
// read counts as none.
LegacyCodePage StartingCommentaryCodePage(const std::string& locale);

}  // namespace korvaline
