#pragma once
// Search folders as the tests of search and merge handle them: their files,
// and their digests computed again after a test has changed a file on
// purpose, so that what merge checks besides the digests can be shown.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korvaline::test {

// Every file of a folder by name, with its bytes.
std::map<std::string, std::vector<std::uint8_t>> FolderContents(const std::string& dir);

// Checks that two folders hold the same files, byte for byte.
void ExpectSameFolders(const std::string& a, const std::string& b);

// The CRC-32 of search folders (zlib's), as eight lowercase hex digits.
std::string Crc32Hex(const std::vector<std::uint8_t>& bytes);

// The text of a search.txt with its last line, its own digest, made to match
// the lines above it again.
std::string Resealed(const std::string& description);

// Sets the digests of walkers.csv and walkers.rec in FOLDER/search.txt to
// those of the files as they are, and seals it again.
void Redigest(const std::string& folder);

// The temporary folders of search and merge left beside `dir`.
std::vector<std::string> TemporaryFoldersBeside(const std::string& dir);

}  // namespace korvaline::test
