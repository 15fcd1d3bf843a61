#include "support/TestSupport.h"

#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

namespace korvaline::test {

std::array<std::uint8_t, 10> Bits(Extended v)
{
  std::array<std::uint8_t, 10> out{};
  std::memcpy(out.data(), &v, 10);
  return out;
}

bool SameBits(Extended a, Extended b)
{
  return Bits(a) == Bits(b);
}

Extended FromParts(std::uint64_t significand, std::uint16_t signExponent)
{
  Extended v = 0;
  std::memcpy(&v, &significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &signExponent, 2);
  return v;
}

TempDir::TempDir()
{
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    m_path = base / ("korvaline-test-" + std::to_string(rd()));
    if (std::filesystem::create_directory(m_path)) break;
  }
}

TempDir::~TempDir()
{
  std::error_code ec;
  // Restore write permission so that tests of read-only folders can be cleaned up.
  for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ec);
  std::filesystem::remove_all(m_path, ec);
}

std::vector<std::uint8_t> ReadAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ReadText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool RunningAsRoot()
{
  return geteuid() == 0;
}

}  // namespace korvaline::test
