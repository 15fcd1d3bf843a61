// Runs the built korvaline-cli as a user would and checks its output, its
// messages and its exit status.

#include <cmath>
#include <cstring>
#include <limits>

#include "cli/CliTestSupport.h"

namespace korvaline {
namespace {

using test::CliResult;
using test::WriteAll;

class CliTest : public test::CliFixture {};

// Places the 10 bytes of `v` at `offset`; the layout is the file format's own
// (x87 little-endian), the same as the value's bytes in memory.
void Put(std::vector<std::uint8_t>& rec, std::size_t offset, Extended v)
{
  std::memcpy(&rec[offset], &v, 10);
}
// Each of the six values lies in its own 600-byte block of 60 slots, starting at byte 120, and the
// flags sit at 3720 onward; for slot 3 and k = 2 the value goes at 120 + 1200 + 20 = 1340, and
// slot 60's flag at 3779.
void PutSlot(std::vector<std::uint8_t>& rec, int slot, std::uint8_t flag, const std::array<Extended, 6>& v)
{
  for (int k = 0; k < 6; ++k) Put(rec, 120 + 600 * k + 10 * (slot - 1), v[k]);
  rec[3720 + slot - 1] = flag;
}

TEST_F(CliTest, InfoPrintsTheParametersAndTheOccupiedSlots)
{
  // One record of 3784 zero bytes, so every slot not written keeps flag 0 and is left unlisted.
  std::vector<std::uint8_t> rec(3784, 0);
  const Extended params[11] = {0.001L,
                               1,
                               2.718L,
                               -0.25L,
                               1e15L,
                               5e-5L,
                               2.5e-7L,
                               123456789012345678.0L,
                               0.3L,
                               1.0L / 3,
                               std::numeric_limits<Extended>::infinity()};
  // The time step sits at byte 0 and the ten other parameters at 16, 26, …, 106, ending at byte
  // 116, just before the slot blocks at 120.
  for (int k = 0; k < 11; ++k) Put(rec, k == 0 ? 0 : 16 + 10 * (k - 1), params[k]);
  const Extended inf = std::numeric_limits<Extended>::infinity();
  // A flag of 255 still lists the slot, as do 1 and 2. The all-ones mantissa prints as 2 once
  // rounded, and -0 prints as 0.
  PutSlot(rec, 60, 255, {test::FromParts(0xFFFFFFFFFFFFFFFFull, 0x3FFF), -0.0L, 1e-4000L, 0, 0, 0});
  PutSlot(rec, 17, 0, {5, 5, 5, 5, 5, 5});  // empty: not listed
  PutSlot(rec, 3, 2, {1.5L, -2, 0, NAN, -inf, test::FromParts(1, 0)});
  PutSlot(rec, 1, 1, {0, 0, 0, 0, 0, 0});
  WriteAll(dir.file("a.var"), rec);

  const CliResult r = Cli({"info", dir.file("a.var")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Slots print in ascending order whatever order they were written in, and numbers keep 15
  // significant digits, so 123456789012345678 reads as 1.23456789012346E17.
  EXPECT_EQ(r.out,
            "dt 0.001\n"
            "A1 1\n"
            "B1 2.718\n"
            "A2 -0.25\n"
            "B2 1E15\n"
            "C2 5E-5\n"
            "D2 2.5E-7\n"
            "A3 1.23456789012346E17\n"
            "B3 0.3\n"
            "C3 0.333333333333333\n"
            "D3 INF\n"
            "1 0 0 0 0 0 0\n"
            "3 1.5 -2 0 NAN -INF 3.64519953188247E-4951\n"
            "60 2 0 1E-4000 0 0 0\n");
}

TEST_F(CliTest, InfoReadsTheFirstRecordOfALongerOrReadOnlyFile)
{
  // One byte of 0xFF past the first record must be ignored; the flag of slot 1 at byte 3720 is set
  // so that a line shows the record was read.
  std::vector<std::uint8_t> rec(3785, 0xFF);
  std::fill(rec.begin(), rec.begin() + 3784, 0);
  rec[3720] = 1;
  WriteAll(dir.file("long.var"), rec);
  // Owner read-only, so info has to succeed without write access.
  std::filesystem::permissions(dir.file("long.var"), std::filesystem::perms::owner_read);
  // "--" ends the options, so the next argument is taken as the file.
  const CliResult r = Cli({"info", "--", dir.file("long.var")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n1 0 0 0 0 0 0\n"), std::string::npos) << r.out;
}

TEST_F(CliTest, FilesThatCannotBeReadExitWithStatus2)
{
  // 3783 bytes is one short of a record.
  WriteAll(dir.file("short.var"), std::vector<std::uint8_t>(3783, 0));
  std::filesystem::create_directory(dir.path() / "folder.var");
  const std::pair<std::string, std::string> cases[] = {
      {dir.file("short.var"), "Read beyond end of file"},
      {dir.file("missing.var"), "File not found"},
      {dir.file("folder.var"), "is a folder, not a file"},
  };
  for (const auto& [file, message] : cases) {
    const CliResult r = Cli({"info", file});
    EXPECT_EQ(r.status, 2) << file;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "korvaline-cli: " + file + ": " + message + "\n");
  }
}

TEST_F(CliTest, WrongUsageExitsWithStatus1)
{
  // No arguments, no file, two files, an unknown option and an unknown command each count as wrong
  // usage.
  const std::vector<std::string> cases[] = {
      {}, {"info"}, {"info", "a.var", "b.var"}, {"info", "--verbose", "a.var"}, {"frobnicate"},
  };
  for (const auto& args : cases) {
    const CliResult r = Cli(args);
    EXPECT_EQ(r.status, 1) << (args.empty() ? "(none)" : args.back());
    EXPECT_NE(r.err.find("Usage: korvaline-cli"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(CliTest, HelpExplainsTheToolAndItsCommands)
{
  CliResult r = Cli({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("info FILE.var"), std::string::npos) << r.out;
  r = Cli({"info", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("one line per occupied slot"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace korvaline
