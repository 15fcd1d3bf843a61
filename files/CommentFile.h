#pragma once
// The commentary file: free text kept beside each configuration file and
// edited in the memo on the "Commentary" page.

#include <optional>
#include <string>

#include "files/LegacyText.h"

namespace korvaline {

// `CommentFileName`: `name` without its last four characters (normally
// ".var"), followed by ".txt"; a name of fewer than four characters is used
// whole. Characters are counted in UTF-8, so a name without an extension never
// loses half a letter; every byte that is not part of a valid UTF-8 sequence
// counts as one character.
std::string CommentFileName(const std::string& name);

// A commentary as the memo shows it, and how its file was encoded.
struct Commentary {
  std::string text;  // UTF-8, every line end "\n"
  // The code page of a file that was not UTF-8; none for UTF-8. Saving in
  // the same encoding keeps an unchanged text byte for byte.
  std::optional<LegacyCodePage> legacy;
  friend bool operator==(const Commentary&, const Commentary&) = default;
};

// The largest commentary read: far beyond any real one, small enough that a
// file that never ends cannot fill the memory.
constexpr std::size_t MaxCommentarySize = 16 << 20;

// The commentary of the configuration file `name` (the file
// CommentFileName(name)): a file of valid UTF-8 is taken as it is, any other
// as text in `legacyPage`; every CR LF, lone CR and lone LF becomes "\n" and
// nothing else changes (a final line end stays). std::nullopt when the file
// cannot be opened (missing, unreadable, a folder): the memo then keeps its
// text. Throws InOutError when reading or closing an opened file fails, and
// Error for a file larger than MaxCommentarySize.
std::optional<Commentary> LoadCommentary(const std::string& name, LegacyCodePage legacyPage);

// `SaveComment`: writes `memoText` to CommentFileName(fileName), every line end
// of the text ("\n", "\r\n" or "\r") written as CR LF, with no line end added
// after the last line; in UTF-8, or in the code page `legacy` names. Saved
// atomically. Throws UnrepresentableText (before anything is written) for a
// character the code page has no byte for, InOutError when writing fails.
void SaveCommentary(const std::string& fileName, const std::string& memoText,
                    std::optional<LegacyCodePage> legacy = std::nullopt);

// The line-end conversions on their own.
std::string CommentTextFromFile(const std::string& fileContent);
std::string CommentFileContent(const std::string& memoText);

}  // namespace korvaline
