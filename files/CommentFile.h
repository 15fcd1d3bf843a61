#pragma once
// The commentary file: free text kept beside each configuration file and
// edited in the memo on the "Commentary" page.

#include <optional>
#include <string>

namespace korvaline {

// `CommentFileName`: `name` without its last four characters (normally
// ".var"), followed by ".txt"; a name of fewer than four characters is used
// whole. Characters are counted in UTF-8, so a name without an extension never
// loses half a letter; every byte that is not part of a valid UTF-8 sequence
// counts as one character.
std::string CommentFileName(const std::string& name);

// The memo text of the commentary of the configuration file `name` (the file
// CommentFileName(name)), with every CR LF, lone CR and lone LF turned into
// "\n" and nothing else changed (a final line end stays). The bytes are passed
// on as they are; the file is expected in UTF-8.
// std::nullopt when the file cannot be opened (missing, unreadable, a folder):
// the memo then keeps its text. Throws InOutError when reading or closing an
// opened file fails.
std::optional<std::string> LoadCommentText(const std::string& name);

// `SaveComment`: writes `memoText` to CommentFileName(fileName), every line end
// of the text ("\n", "\r\n" or "\r") written as CR LF, with no line end added
// after the last line. Saved atomically. Throws InOutError.
void SaveCommentText(const std::string& fileName, const std::string& memoText);

// The line-end conversions on their own.
std::string CommentTextFromFile(const std::string& fileContent);
std::string CommentFileContent(const std::string& memoText);

}  // namespace korvaline
