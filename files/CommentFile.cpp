#include "files/CommentFile.h"

#include <vector>

#include "core/Errors.h"
#include "files/AtomicFile.h"
#include "files/FileIo.h"

namespace korvaline {

namespace {

bool IsContinuation(unsigned char c)
{
  return (c & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence that starts at `pos`, or 0.
std::size_t SequenceLength(const std::string& s, std::size_t pos)
{
  const auto lead = static_cast<unsigned char>(s[pos]);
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
    pos += len ? len : 1;
  }
  if (starts.size() < 4) return name + ".txt";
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
      if (c == '\r' && i + 1 < memoText.size() && memoText[i + 1] == '\n') ++i;
    } else {
      content.push_back(c);
    }
  }
  return content;
}

std::optional<Commentary> LoadCommentary(const std::string& name, LegacyCodePage legacyPage)
{
  int code = 0;
  FileHandle file = OpenExistingFile(CommentFileName(name), OpenAccess::ReadOnly, code);
  if (!file) return std::nullopt;
  std::string content(MaxCommentarySize + 1, '\0');
  content.resize(ReadUpTo(file.fd(), content.data(), content.size()));
  if (content.size() > MaxCommentarySize)
    throw Error("The commentary file " + CommentFileName(name) + " is larger than " +
                std::to_string(MaxCommentarySize >> 20) + " MB and is not read");
  file.close();
  Commentary commentary;
  if (IsValidUtf8(content)) {
    commentary.text = CommentTextFromFile(content);
  } else {
    commentary.text = CommentTextFromFile(DecodeLegacy(content, legacyPage));
    commentary.legacy = legacyPage;
  }
  return commentary;
}

void SaveCommentary(const std::string& fileName, const std::string& memoText,
                    std::optional<LegacyCodePage> legacy)
{
  const std::string content = CommentFileContent(memoText);
  WriteFileAtomically(CommentFileName(fileName), legacy ? EncodeLegacy(content, *legacy) : content);
}

}  // namespace korvaline
