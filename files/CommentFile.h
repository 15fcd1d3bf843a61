#pragma once
// The commentary file: free text kept beside each configuration file and
// edited in the memo on the "Commentary" page.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
  Commentary() = default;
  Commentary(std::string shownText, std::optional<LegacyCodePage> encoding)
      : text(std::move(shownText)), legacy(encoding)
  {
  }

  std::string text;  // UTF-8, every line end "\n"
  // The code page of a file that was not UTF-8; none for UTF-8. Saving in
  // the same encoding keeps an unchanged text byte for byte.
  std::optional<LegacyCodePage> legacy;

  // The file as read, and where in it each byte of `text` came from (one
  // more entry for the end), so that a save writes back what the user did
  // not change exactly as it was: a byte-order mark, CR LF, lone CR and LF
  // line ends, a paragraph separator (all "\n" in the text), undefined
  // code-page bytes. Empty for a text that comes from no file.
  std::string fileBytes;
  std::vector<std::uint32_t> fileOffsets;

  // Two commentaries are the same when they show the same in the same
  // encoding, whatever their files looked like.
  friend bool operator==(const Commentary& a, const Commentary& b)
  {
    return a.text == b.text && a.legacy == b.legacy;
  }
};

// The largest commentary read: far beyond any real one, small enough that a
// file that never ends cannot fill the memory.
constexpr std::size_t MaxCommentarySize = 16 << 20;

// The commentary of the configuration file `name` (the file
// CommentFileName(name)): a file of valid UTF-8 is taken as it is, any other
// as text in `legacyPage`; a byte-order mark is left out, every CR LF, lone
// CR, lone LF and paragraph separator (U+2029, which the memo cannot tell
// from a line end) becomes "\n" and nothing else changes (a final line end
// stays). std::nullopt when the file
// cannot be opened (missing, unreadable, a folder): the memo then keeps its
// text. Throws InOutError when reading or closing an opened file fails, and
// Error for a file larger than MaxCommentarySize.
std::optional<Commentary> LoadCommentary(const std::string& name, LegacyCodePage legacyPage);

// The commentary that the file content `bytes` shows, read in `encoding`
// (UTF-8 when none), as LoadCommentary reads it.
Commentary CommentaryOfFile(std::string bytes, std::optional<LegacyCodePage> encoding);

// `SaveComment`: writes `memoText` to CommentFileName(fileName), every line end
// of the text ("\n", "\r\n" or "\r") written as CR LF, with no line end added
// after the last line; in UTF-8, or in the code page `legacy` names. Saved
// atomically. With `asRead`, the commentary as the memo got it (from its file
// or the last save) in the same encoding, the text before and after the part
// the user changed keeps the bytes of that file: an unchanged text is written
// back byte for byte. Returns the commentary now in the file, the `asRead` of
// the next save. Throws UnrepresentableText (before anything is written) for
// a character the code page has no byte for, InOutError when writing fails.
Commentary SaveCommentary(const std::string& fileName, const std::string& memoText,
                          std::optional<LegacyCodePage> legacy = std::nullopt,
                          const Commentary* asRead = nullptr);

// The file content SaveCommentary writes.
std::string CommentFileBytes(const std::string& memoText, std::optional<LegacyCodePage> legacy,
                             const Commentary* asRead = nullptr);

// The line-end conversions on their own.
std::string CommentTextFromFile(const std::string& fileContent);
std::string CommentFileContent(const std::string& memoText);

}  // namespace korvaline
