/*
 * Remembers the chosen legacy code page between runs as its name on one line of a file beside the
 * start file; reading maps that line back to a page, and writing saves it atomically.
 */
#include "files/CodePageChoice.h"

#include "files/AtomicFile.h"
#include "files/FileIo.h"
#include "files/Folders.h"
#include "files/LegacyText.h"
#include "files/StartFile.h"

namespace korvaline {

std::string CodePageChoicePath()
{
  return FileBesideStartFile("CodePage.txt");
}

std::optional<LegacyCodePage> ReadCodePageChoice()
{
  int code = 0;
  FileHandle file = OpenExistingFile(CodePageChoicePath(), OpenAccess::ReadOnly, code);
  if (!file) return std::nullopt;
  // A name is a dozen bytes; anything much longer names no page anyway.
  std::string head(64, '\0');
  head.resize(ReadUpTo(file.fd(), head.data(), head.size()));
  file.close();
  // Drops the line end that WriteCodePageChoice appends, and anything after it.
  head = head.substr(0, head.find_first_of("\r\n"));
  LegacyCodePage page{};
  if (!CodePageFromName(head, page)) return std::nullopt;
  return page;
}

void WriteCodePageChoice(LegacyCodePage page)
{
  const std::string path = CodePageChoicePath();
  EnsureParentFolder(path);
  WriteFileAtomically(path, std::string(CodePageName(page)) + "\n");
}

}  // namespace korvaline
