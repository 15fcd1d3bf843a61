#pragma once
// The folder of minima a search writes (korvaline-cli search and merge):
// read by File > "Open Minima…" from its table (minima.csv,
// core/explore/MinimaTable.h), a minimum then loaded by Open
// (OpenConfiguration) with the path its row names. Written whole through
// files/FolderClaim.h.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/explore/MinimaTable.h"

namespace korvaline {

struct MinimaFolder {
  std::string folder;
  std::vector<MinimaTableRow> rows;  // by energy, lowest first

  // The configuration file of `row`: the folder, then the row's file name.
  std::string pathOf(const MinimaTableRow& row) const;
};

// Reads FOLDER/minima.csv as it arrives, never more of it than a search
// writes (MaxMinimaTableSize: a larger file is refused from its size before
// a byte is read, and a stream as soon as the excess arrives). Throws
// InOutError when the table does not open or read, Error when it is no table
// of minima (see MinimaTableParser); either with "FOLDER/minima.csv: " before
// its message. Reads nothing else and changes nothing.
MinimaFolder ReadMinimaFolder(const std::string& folder);

// The table read from the open file `fd` in pieces of `chunk` bytes, as
// ReadMinimaFolder reads it (without the file's name in its errors).
std::vector<MinimaTableRow> ReadMinimaTable(int fd, std::size_t chunk = 1 << 16);

// Reads the open file `fd` to its end in pieces of `chunk` bytes into
// `lines`, and shows every piece to `onBytes` (when given) as it arrives.
// Refuses a file of more than `maxSize` bytes (Error TooLargeMessage(what,
// maxSize)): a regular file from its size before reading, any other as soon
// as the excess arrives. Throws InOutError when a read fails.
void ReadLinesBounded(int fd, LineSplitter& lines, std::size_t maxSize, const char* what,
                      const std::function<void(std::string_view bytes)>& onBytes = {},
                      std::size_t chunk = 1 << 16);

// The size of the open regular file `fd`; -1 for anything else (a pipe).
long long RegularFileSize(int fd);

}  // namespace korvaline
