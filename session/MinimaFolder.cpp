/*
 * Reads a minima folder's table. ReadMinimaFolder opens FOLDER/minima.csv and hands it to
 * ReadMinimaTable, which feeds lines to a MinimaTableParser through a LineSplitter.
 * ReadLinesBounded does the chunked reading under the size limit, and InContext prefixes any error
 * with the table's path.
 */
#include "session/MinimaFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "core/Errors.h"
#include "files/FileIo.h"

namespace korvaline {
namespace {

namespace fs = std::filesystem;

std::string PathIn(const std::string& folder, const std::string& name)
{
  return (fs::path(folder) / name).string();
}

}  // namespace

std::string MinimaFolder::pathOf(const MinimaTableRow& row) const
{
  return PathIn(folder, row.file);
}

long long RegularFileSize(int fd)
{
  struct stat st {};
  // A failed fstat and a non-regular file both give −1, which never exceeds maxSize; such input is
  // then limited only by the running total as it streams.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

void ReadLinesBounded(int fd, LineSplitter& lines, std::size_t maxSize, const char* what,
                      const std::function<void(std::string_view bytes)>& onBytes, std::size_t chunk)
{
  if (RegularFileSize(fd) > static_cast<long long>(maxSize)) throw Error(TooLargeMessage(what, maxSize));
  // A chunk of 0 becomes a 1-byte buffer, so every read can make progress and the loop can end.
  std::string buffer(std::max<std::size_t>(chunk, 1), '\0');
  std::size_t total = 0;
  for (;;) {
    const std::size_t got = ReadUpTo(fd, buffer.data(), buffer.size());
    total += got;
    // The total is checked before the piece is handed on, so bytes beyond maxSize never reach
    // onBytes or the splitter.
    if (total > maxSize) throw Error(TooLargeMessage(what, maxSize));
    const std::string_view piece(buffer.data(), got);
    if (onBytes && got > 0) onBytes(piece);
    lines.feed(piece);
    // A read that returns fewer bytes than the buffer holds is taken as the end of the file.
    if (got < buffer.size()) break;
  }
  lines.finish();
}

std::vector<MinimaTableRow> ReadMinimaTable(int fd, std::size_t chunk)
{
  MinimaTableParser parser;
  LineSplitter lines(MaxMinimaTableLine, [&](std::string_view line) { parser.addLine(line); });
  ReadLinesBounded(fd, lines, MaxMinimaTableSize, "table", {}, chunk);
  return parser.finish();
}

MinimaFolder ReadMinimaFolder(const std::string& folder)
{
  const std::string table = PathIn(folder, MinimaTableFile);
  return InContext(table, [&] {
    int code = 0;
    FileHandle file = OpenExistingFile(table, OpenAccess::ReadOnly, code);
    if (!file) throw InOutError(code);
    std::vector<MinimaTableRow> rows = ReadMinimaTable(file.fd());
    file.close();
    return MinimaFolder{folder, std::move(rows)};
  });
}

}  // namespace korvaline
