// Fuzz target: the table of a search folder (minima.csv). Whatever the text,
// reading it fails with the reader's own errors or gives rows; and the table
// read from a file in small pieces, as the window reads it, is the table read
// from the whole text: the same rows, or the same error.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/explore/MinimaTable.h"
#include "files/FileIo.h"
#include "session/MinimaFolder.h"

namespace {

using namespace korvaline;

[[noreturn]] void Fail(const char* what)
{
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

struct Outcome {
  std::vector<MinimaTableRow> rows;
  std::string error;
};

bool SameRows(const std::vector<MinimaTableRow>& a, const std::vector<MinimaTableRow>& b)
{
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k].rank != b[k].rank || std::memcmp(&a[k].energy, &b[k].energy, 10) != 0 ||
        a[k].walker != b[k].walker || a[k].hop != b[k].hop || a[k].file != b[k].file)
      return false;
  return true;
}

template <class Read>
Outcome Try(Read read)
{
  Outcome o;
  try {
    o.rows = read();
  } catch (const Error& e) {
    o.error = e.what();
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Outcome whole = Try([&] { return ParseMinimaTable(text); });
  if (whole.error.find('\0') != std::string::npos) Fail("a message holds a NUL");
  for (std::size_t k = 1; k < whole.rows.size(); ++k)
    if (whole.rows[k].energy < whole.rows[k - 1].energy) Fail("rows out of the order of their energies");
  for (const MinimaTableRow& row : whole.rows)
    if (row.file.empty() || row.file.find('/') != std::string::npos || row.file == "." || row.file == "..")
      Fail("a file name outside the folder of the table");

  const int fd = ::memfd_create("table", 0);
  if (fd < 0) return 0;
  FileHandle file(fd);
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 0;
  ::lseek(fd, 0, SEEK_SET);
  const Outcome pieces = Try([&] { return ReadMinimaTable(fd, 7); });
  if (pieces.error != whole.error) Fail("pieces and the whole text give different errors");
  if (!SameRows(pieces.rows, whole.rows)) Fail("pieces and the whole text give different rows");
  return 0;
}
