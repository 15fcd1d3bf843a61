// Fuzz target: the readers of a search folder's search.txt, walkers.csv and
// walkers.rec (merge's input). The input is the three files one after the
// other, each ended by a form feed; in search.txt "@@@@@@@@" stands for the
// digest that fits (of walkers.csv, walkers.rec or the lines before it), so
// that mutations reach past the digests into the checks behind them. Reading
// either fails with the readers' own errors or gives walkers' minima that
// keep to the search's bounds.

#include <stdlib.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/SearchFolder.h"
#include "core/Errors.h"

namespace {

using namespace korvaline;
using namespace korvaline::cli;

[[noreturn]] void Fail(const char* what)
{
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

std::string Hex(const std::string& bytes)
{
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                          static_cast<uInt>(bytes.size()));
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", crc);
  return hex;
}

// `description` with its placeholders replaced by the digests that fit.
std::string WithDigests(std::string description, const std::string& walkers, const std::string& records)
{
  const std::pair<const char*, std::string> lines[] = {{"walkers.csv crc32 @@@@@@@@", Hex(walkers)},
                                                       {"walkers.rec crc32 @@@@@@@@", Hex(records)}};
  for (const auto& [line, hex] : lines)
    if (const std::size_t at = description.find(line); at != std::string::npos)
      description.replace(at + std::string(line).size() - 8, 8, hex);
  const std::string own = "search.txt crc32 @@@@@@@@";
  if (const std::size_t at = description.find(own); at != std::string::npos)
    description.replace(at + own.size() - 8, 8, Hex(description.substr(0, at)));
  return description;
}

const std::string& Folder()
{
  static const std::string folder = [] {
    char name[] = "/tmp/korvaline-fuzz-XXXXXX";
    if (!::mkdtemp(name)) Fail("no temporary folder");
    return std::string(name);
  }();
  // Registered once the name is made, so that it runs before the name goes.
  static const bool removed = std::atexit([] { std::filesystem::remove_all(Folder()); }) == 0;
  (void)removed;
  return folder;
}

void Write(const std::string& name, const std::string& bytes)
{
  std::ofstream(Folder() + "/" + name, std::ios::binary) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string parts[3];
  std::size_t at = 0;
  for (std::string& part : parts) {
    const std::size_t end = std::min(input.find('\f', at), input.size());
    part = input.substr(std::min(at, input.size()), end - std::min(at, input.size()));
    at = end + 1;
  }
  const std::string description = WithDigests(parts[0], parts[1], parts[2]);
  try {
    (void)ParseSearchDescription(description);
  } catch (const Error&) {
  }
  Write("search.txt", description);
  Write("walkers.csv", parts[1]);
  Write("walkers.rec", parts[2]);
  try {
    const SearchFolder folder = ReadSearchFolder(Folder());
    const SearchDescription& d = folder.description;
    const std::int64_t walkers = d.number("walkers", 1, MaxWalkers), hops = d.number("hops", 0, MaxHops);
    for (std::size_t k = 0; k < folder.walkerMinima.size(); ++k) {
      const FoundMinimum& m = folder.walkerMinima[k];
      if (m.walker < 0 || m.walker >= walkers || m.walker % d.shards != d.shard - 1)
        Fail("a walker outside the shard");
      if (m.hop < 0 || m.hop > hops) Fail("a hop outside the search");
      if (!std::isfinite(m.energy)) Fail("an energy that is no minimum's");
      if (k > 0 && folder.walkerMinima[k - 1].walker > m.walker) Fail("walkers out of their order");
    }
  } catch (const Error& e) {
    if (std::string(e.what()).empty()) Fail("an error without a message");
  }
  return 0;
}
