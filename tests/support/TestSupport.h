#pragma once
// Shared test helpers: a temporary folder, bitwise comparison of Extended
// values, and an assertion on an exception's message.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Extended.h"

namespace korvaline::test {

// The 10 significant bytes of an Extended, for bit-for-bit comparison
// (NaN payloads and signed zeros included).
std::array<std::uint8_t, 10> Bits(Extended v);
bool SameBits(Extended a, Extended b);
// Builds an Extended from its x87 parts (64-bit significand, sign+exponent).
Extended FromParts(std::uint64_t significand, std::uint16_t signExponent);

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return m_path; }
  std::string file(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

std::vector<std::uint8_t> ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);
bool RunningAsRoot();

}  // namespace korvaline::test

// Expects `stmt` to throw `type` whose what() equals `msg`.
#define EXPECT_THROW_MSG(stmt, type, msg)                            \
  do {                                                               \
    try {                                                            \
      stmt;                                                          \
      ADD_FAILURE() << "expected " #type " with message: " << (msg); \
    } catch (const type& e_) {                                       \
      EXPECT_EQ(std::string(e_.what()), std::string(msg));           \
    }                                                                \
  } while (0)

#define EXPECT_SAME_BITS(a, b) \
  EXPECT_TRUE(::korvaline::test::SameBits((a), (b))) << #a " and " #b " differ in their bits"
