/*
 * Helpers that read a search folder's files into a name-to-bytes map, compare two folders file by
 * file, and rewrite the digest lines of search.txt so that a folder changed on purpose still
 * passes its digest checks. Redigest drives the rewrite: it takes the CRC-32 of walkers.csv and
 * walkers.rec from Crc32Hex, puts each into its line with WithLine, and then lets Resealed
 * recompute the closing digest over everything above it. That order matters, because the seal
 * covers the digest lines that were just updated.
 */
#include "cli/SearchFolderTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>

#include "support/TestSupport.h"

namespace korvaline::test {
namespace {

namespace fs = std::filesystem;

// `text` with the value of the line "KEY ..." replaced by `value`.
std::string WithLine(std::string text, const std::string& key, const std::string& value)
{
  // The key is searched for just after a newline, so it only matches a whole key at the start of a
  // line, and never text inside a longer word; a key on the very first line is not found.
  const std::size_t at = text.find("\n" + key + " ");
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return text;
  // at + 1 is the first character of the key, and the span stops before the next newline. For
  // "a\nwalkers.csv crc32 0\nb" it covers exactly "walkers.csv crc32 0", so the line's newline
  // survives.
  const std::size_t end = text.find('\n', at + 1);
  return text.replace(at + 1, end - at - 1, key + " " + value);
}

}  // namespace

std::map<std::string, std::vector<std::uint8_t>> FolderContents(const std::string& dir)
{
  std::map<std::string, std::vector<std::uint8_t>> files;
  // std::map keeps the names sorted whatever order the directory is listed in; only the folder's
  // own entries are visited, not those of subfolders.
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename()] = ReadAll(entry.path());
  return files;
}

void ExpectSameFolders(const std::string& a, const std::string& b)
{
  const auto fa = FolderContents(a), fb = FolderContents(b);
  // Two empty folders would otherwise compare equal, so an empty first folder stops the test
  // instead.
  ASSERT_FALSE(fa.empty()) << a;
  std::vector<std::string> namesA, namesB;
  for (const auto& [name, bytes] : fa) namesA.push_back(name);
  for (const auto& [name, bytes] : fb) namesB.push_back(name);
  // Both lists come from sorted maps, so they are equal only when the two folders hold the same
  // set of names.
  ASSERT_EQ(namesA, namesB) << a << " and " << b;
  for (const auto& [name, bytes] : fa)
    EXPECT_TRUE(bytes == fb.at(name)) << name << " differs in " << a << " and " << b;
}

std::string Crc32Hex(const std::vector<std::uint8_t>& bytes)
{
  // crc32(0, Z_NULL, 0) gives zlib's initial value, and the second call folds all the bytes into
  // it.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size()));
  char hex[9];
  // %08lx pads to eight digits, e.g. a CRC of 0x1a2b gives "00001a2b"; nine chars leave room for
  // the terminator.
  std::snprintf(hex, sizeof hex, "%08lx", crc);
  return hex;
}

std::string Resealed(const std::string& description)
{
  // rfind picks the last seal line; body keeps everything up to and including the newline before
  // it, and the new digest is taken over exactly those bytes.
  const std::size_t last = description.rfind("\nsearch.txt crc32 ");
  EXPECT_NE(last, std::string::npos);
  const std::string body = description.substr(0, last + 1);
  return body + "search.txt crc32 " + Crc32Hex({body.begin(), body.end()}) + "\n";
}

void Redigest(const std::string& folder)
{
  std::string text = ReadText(folder + "/search.txt");
  text = WithLine(text, "walkers.csv", "crc32 " + Crc32Hex(ReadAll(folder + "/walkers.csv")));
  text = WithLine(text, "walkers.rec", "crc32 " + Crc32Hex(ReadAll(folder + "/walkers.rec")));
  WriteText(folder + "/search.txt", Resealed(text));
}

std::vector<std::string> TemporaryFoldersBeside(const std::string& dir)
{
  const fs::path path(dir);
  // For dir /tmp/x/out the prefix is ".out.korvaline-", looked for among the entries of /tmp/x.
  const std::string prefix = "." + path.filename().string() + ".korvaline-";
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(path.parent_path()))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
  return found;
}

}  // namespace korvaline::test
