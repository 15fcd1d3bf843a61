#pragma once
// Helpers for the file-layer tests: configuration records built byte by byte
// (independently of the record code under test), a start file in a private
// folder, and a listing of what a folder holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/AtomicFile.h"
#include "files/StartFile.h"
#include "support/TestSupport.h"

namespace korvaline::test {

// One x87 value as the file stores it: 8 significand bytes, then sign and
// exponent, little-endian.
inline void PutRaw(std::vector<std::uint8_t>& rec, std::size_t offset, std::uint64_t significand,
                   std::uint16_t signExponent)
{
  for (int k = 0; k < 8; ++k) rec[offset + k] = static_cast<std::uint8_t>(significand >> (8 * k));
  rec[offset + 8] = static_cast<std::uint8_t>(signExponent);
  rec[offset + 9] = static_cast<std::uint8_t>(signExponent >> 8);
}

inline std::vector<std::uint8_t> EmptyRecord()
{
  return std::vector<std::uint8_t>(3784, 0);
}

// The names of the entries of a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder)
{
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A start file of its own under a fresh folder (state/korvaline/Start.drga,
// the folders not yet created), and no injected faults left behind.
class StartFileFixture : public ::testing::Test {
 protected:
  void SetUp() override { SetStartFilePathForTesting(startPath()); }
  void TearDown() override
  {
    SetStartFilePathForTesting(std::nullopt);
    SetFileFaultHookForTesting(nullptr);
  }
  std::string startPath() const { return (dir.path() / "state" / "korvaline" / "Start.drga").string(); }
  void writeStartFile(const std::string& content)
  {
    std::filesystem::create_directories(dir.path() / "state" / "korvaline");
    WriteText(startPath(), content);
  }

  TempDir dir;
};

}  // namespace korvaline::test
