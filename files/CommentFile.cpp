/*
 * Converts commentary files between their bytes and the memo's text, in both directions.
 * CommentaryOfFile decodes a file as UTF-8 or as one legacy page, turns every line end into "\n",
 * and records for each text byte the file offset it came from. CommentFileBytes uses those offsets
 * to splice only the edited middle of the text into the old bytes, so untouched parts are written
 * back exactly. SaveCommentary chains the two around an atomic write and returns the commentary
 * the next save needs.
 */
#include "files/CommentFile.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "files/AtomicFile.h"
#include "files/FileIo.h"

namespace korvaline {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";  // U+2029

bool IsContinuation(unsigned char c)
{
  return (c & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence that starts at `pos`, or 0.
std::size_t SequenceLength(const std::string& s, std::size_t pos)
{
  const auto lead = static_cast<unsigned char>(s[pos]);
  // The lead byte alone sets the claimed length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3,
  // 11110xxx 4; a lone continuation byte or 0xF8 and up gives 0. For the following bytes only the
  // 10xxxxxx form is checked.
  std::size_t len = lead < 0x80             ? 1
                    : (lead & 0xE0) == 0xC0 ? 2
                    : (lead & 0xF0) == 0xE0 ? 3
                    : (lead & 0xF8) == 0xF0 ? 4
                                            : 0;
  if (len == 0 || pos + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k)
    if (!IsContinuation(static_cast<unsigned char>(s[pos + k]))) return 0;
  return len;
}

}  // namespace

std::string CommentFileName(const std::string& name)
{
  // Start offsets of the characters of `name`.
  std::vector<std::size_t> starts;
  for (std::size_t pos = 0; pos < name.size();) {
    starts.push_back(pos);
    const std::size_t len = SequenceLength(name, pos);
    // A byte that starts no valid sequence advances by one, so the loop always moves on and counts
    // it as a character.
    pos += len ? len : 1;
  }
  if (starts.size() < 4) return name + ".txt";
  // Example: "a.var" has starts 0..4; starts[5 - 4] is 1, giving "a.txt".
  return name.substr(0, starts[starts.size() - 4]) + ".txt";
}

std::string CommentTextFromFile(const std::string& fileContent)
{
  std::string text;
  text.reserve(fileContent.size());
  for (std::size_t i = 0; i < fileContent.size(); ++i) {
    const char c = fileContent[i];
    if (c == '\r') {
      text.push_back('\n');
      // CR LF becomes one "\n", a lone CR also becomes "\n", and a lone LF passes through.
      if (i + 1 < fileContent.size() && fileContent[i + 1] == '\n') ++i;
    } else {
      text.push_back(c);
    }
  }
  return text;
}

std::string CommentFileContent(const std::string& memoText)
{
  std::string content;
  content.reserve(memoText.size() + memoText.size() / 16);
  for (std::size_t i = 0; i < memoText.size(); ++i) {
    const char c = memoText[i];
    if (c == '\r' || c == '\n') {
      content += "\r\n";
      // CR LF in the memo yields one CR LF, not two.
      if (c == '\r' && i + 1 < memoText.size() && memoText[i + 1] == '\n') ++i;
    } else {
      content.push_back(c);
    }
  }
  return content;
}

Commentary CommentaryOfFile(std::string bytes, std::optional<LegacyCodePage> encoding)
{
  // A single-byte code page decodes byte by byte; the table spares asking
  // the converter once per byte.
  std::vector<std::string> decoded;
  if (encoding) {
    decoded.resize(256);
    for (int b = 0; b < 256; ++b) decoded[b] = DecodeLegacy(std::string(1, static_cast<char>(b)), *encoding);
  }
  Commentary c;
  c.legacy = encoding;
  std::string& text = c.text;
  std::vector<std::uint32_t>& at = c.fileOffsets;
  text.reserve(bytes.size());
  at.reserve(bytes.size() + 1);
  const std::size_t n = bytes.size();
  // A mark that is skipped gets no text yet stays in the file: the first character then records
  // offset 3, so a save copies the mark from the old bytes.
  std::size_t i = !encoding && bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  // Each character of the text, with the file offset of what it came from.
  auto take = [&](std::string_view character, std::size_t from) {
    text.append(character);
    // Every byte of a character gets the character's start offset, so fileOffsets has one entry
    // per text byte before the end entry.
    at.insert(at.end(), character.size(), static_cast<std::uint32_t>(from));
  };
  while (i < n) {
    const std::size_t from = i;
    const char b = bytes[i];
    if (b == '\r' || b == '\n') {
      // CR LF consumes two file bytes for one "\n"; the next character's offset records the gap.
      i += b == '\r' && i + 1 < n && bytes[i + 1] == '\n' ? 2 : 1;
      take("\n", from);
    } else if (encoding) {
      take(decoded[static_cast<unsigned char>(b)], from);
      ++i;
    } else if (std::string_view(bytes).substr(i, 3) == kParagraphSeparator) {
      take("\n", from);
      i += 3;
    } else {
      // A byte that starts no valid sequence is taken alone, as it is; max keeps the loop moving.
      const std::size_t len = std::max<std::size_t>(SequenceLength(bytes, i), 1);
      take(std::string_view(bytes).substr(i, len), from);
      i += len;
    }
  }
  // The end entry is the offset just past the file, used when a change reaches the end of the
  // text.
  at.push_back(static_cast<std::uint32_t>(n));
  c.fileBytes = std::move(bytes);
  return c;
}

std::optional<Commentary> LoadCommentary(const std::string& name, LegacyCodePage legacyPage)
{
  int code = 0;
  FileHandle file = OpenExistingFile(CommentFileName(name), OpenAccess::ReadOnly, code);
  if (!file) return std::nullopt;
  // Reading one byte more than the limit tells a file of exactly the limit from a longer one.
  std::string content(MaxCommentarySize + 1, '\0');
  content.resize(ReadUpTo(file.fd(), content.data(), content.size()));
  if (content.size() > MaxCommentarySize)
    throw Error("The commentary file " + CommentFileName(name) + " is larger than " +
                std::to_string(MaxCommentarySize >> 20) + " MB and is not read");
  file.close();
  const bool utf8 = IsValidUtf8(content);
  return CommentaryOfFile(std::move(content), utf8 ? std::nullopt : std::optional(legacyPage));
}

std::string CommentFileBytes(const std::string& memoText, std::optional<LegacyCodePage> legacy,
                             const Commentary* asRead)
{
  auto encode = [&](std::string_view part) {
    const std::string content = CommentFileContent(std::string(part));
    return legacy ? EncodeLegacy(content, *legacy) : content;
  };
  // Offsets that do not match the text, or another encoding, make the old bytes useless; the whole
  // text is encoded afresh.
  if (!asRead || asRead->fileOffsets.size() != asRead->text.size() + 1 || asRead->legacy != legacy)
    return encode(memoText);
  const std::string& old = asRead->text;
  const std::string& bytes = asRead->fileBytes;
  const std::size_t common = std::min(old.size(), memoText.size());
  // The unchanged text before and after the change, cut at characters.
  std::size_t before = 0;
  while (before < common && old[before] == memoText[before]) ++before;
  // Moves the cut back to a character start, so a multi-byte character is never split between
  // copied and re-encoded bytes.
  while (before > 0 && before < old.size() && IsContinuation(static_cast<unsigned char>(old[before])))
    --before;
  std::size_t after = 0;
  // The suffix is bounded by common - before so it cannot overlap the prefix. Example: old "abc",
  // new "abXc": before is 2, after is 1, so only "X" is encoded, between the file bytes of "ab"
  // and "c".
  while (after < common - before && old[old.size() - 1 - after] == memoText[memoText.size() - 1 - after])
    ++after;
  while (after > 0 && IsContinuation(static_cast<unsigned char>(old[old.size() - after]))) --after;

  // The unchanged ends are copied as file bytes, so a CR LF, lone CR or mark inside them stays as
  // it was.
  const std::uint32_t changedFrom = asRead->fileOffsets[before];
  const std::uint32_t changedTo = asRead->fileOffsets[old.size() - after];
  std::string content = bytes.substr(0, changedFrom);
  content += encode(std::string_view(memoText).substr(before, memoText.size() - after - before));
  content.append(bytes, changedTo, std::string::npos);
  return content;
}

Commentary SaveCommentary(const std::string& fileName, const std::string& memoText,
                          std::optional<LegacyCodePage> legacy, const Commentary* asRead)
{
  std::string content = CommentFileBytes(memoText, legacy, asRead);
  WriteFileAtomically(CommentFileName(fileName), content);
  // Re-reads what was written, so the returned offsets match the new file for the next save's
  // asRead.
  return CommentaryOfFile(std::move(content), legacy);
}

}  // namespace korvaline
