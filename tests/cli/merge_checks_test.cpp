// korvaline-cli merge uses no shard it cannot vouch for: the digests of a
// shard's files tell a change since the search wrote them, and what it reads
// is checked for itself too (energies computed again from the records, walkers
// and hops within the search's, each list within keep and in its order), so
// that a shard changed along with its digests is refused as well. A file
// larger than any search writes is refused before it is read.

#include <filesystem>
#include <functional>
#include <sstream>

#include "cli/CliTestSupport.h"
#include "cli/SearchFolderTestSupport.h"

namespace korvaline {
namespace {

namespace fs = std::filesystem;
using test::CliResult;

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// FILE with its text changed by `change`.
void EditText(const std::string& file, const std::function<void(std::vector<std::string>&)>& change)
{
  std::vector<std::string> lines = Lines(test::ReadText(file));
  change(lines);
  test::WriteText(file, Joined(lines));
}

class MergeChecksTest : public test::CliFixture {
 protected:
  void SetUp() override
  {
    for (const char* shard : {"1", "2"}) {
      const CliResult r =
          Cli({"search", "--gravons", "4", "--walkers", "3", "--hops", "6", "--seed", "2024", "--keep", "4",
               "--shard", std::string(shard) + "/2", "-o", dir.file(std::string("s") + shard)});
      ASSERT_EQ(r.status, 0) << r.err;
    }
    ASSERT_EQ(Cli({"merge", dir.file("s1"), dir.file("s2"), "-o", dir.file("whole")}).status, 0);
  }

  // Fresh copies a1 and a2 of the shards, for a case to change.
  void CopyShards()
  {
    for (const char* k : {"1", "2"}) {
      fs::remove_all(dir.file(std::string("a") + k));
      fs::copy(dir.file(std::string("s") + k), dir.file(std::string("a") + k));
    }
  }

  CliResult MergeCopies()
  {
    fs::remove_all(dir.file("out"));
    return Cli({"merge", dir.file("a1"), dir.file("a2"), "-o", dir.file("out")});
  }

  // The longest list of one walker in a1.
  std::size_t LongestList()
  {
    std::map<std::string, std::size_t> lengths;
    const std::vector<std::string> lines = Lines(test::ReadText(dir.file("a1/walkers.csv")));
    for (std::size_t k = 1; k < lines.size(); ++k) ++lengths[lines[k].substr(0, lines[k].find(','))];
    std::size_t longest = 0;
    for (const auto& [walker, n] : lengths) longest = std::max(longest, n);
    return longest;
  }
};

// The row `k` (1 for the first after the header) of a1/walkers.csv with field
// `field` replaced by `value`.
void SetField(std::vector<std::string>& lines, std::size_t k, int field, const std::string& value)
{
  std::string& line = lines.at(k);
  std::size_t start = 0;
  for (int f = 0; f < field; ++f) start = line.find(',', start) + 1;
  const std::size_t end = line.find(',', start);
  line.replace(start, end == std::string::npos ? std::string::npos : end - start, value);
}

void FlipBit(const std::string& file, std::size_t byte, int bit)
{
  std::vector<std::uint8_t> bytes = test::ReadAll(file);
  bytes.at(byte) ^= static_cast<std::uint8_t>(1u << bit);
  test::WriteAll(file, bytes);
}

TEST_F(MergeChecksTest, AChangedShardIsRefusedNamingTheFile)
{
  const std::string a1 = dir.file("a1"), a2 = dir.file("a2");
  auto keepLowered = [&] {
    const std::string keep = "keep " + std::to_string(LongestList() - 1);
    for (const std::string& shard : {a1, a2})
      EditText(shard + "/search.txt", [&](std::vector<std::string>& lines) {
        for (std::string& line : lines)
          if (line == "keep 4") line = keep;
      });
  };
  struct Case {
    std::string what;
    std::function<void()> change;
    bool redigest;  // the digests made to fit the change
    std::string file, message;
    int status = 1;  // 2: a folder that does not read as a shard at all
  };
  const Case cases[] = {
      {"a flipped bit in walkers.rec", [&] { FlipBit(a1 + "/walkers.rec", 100, 3); }, false, "a1/walkers.rec",
       "does not match its digest in search.txt: it was changed after the search wrote it"},
      {"an energy edited in walkers.csv",
       [&] { EditText(a1 + "/walkers.csv", [](auto& lines) { SetField(lines, 1, 2, "-7.5"); }); }, false,
       "a1/walkers.csv", "does not match its digest in search.txt"},
      {"keep edited in search.txt", keepLowered, false, "a1/search.txt",
       "does not match its own digest (its last line): it was changed after the search wrote it"},
      {"a digest line removed, search.txt sealed again",
       [&] {
         EditText(a2 + "/search.txt", [](auto& lines) {
           std::erase_if(lines, [](auto& l) { return l.rfind("walkers.rec ", 0) == 0; });
         });
         test::WriteText(a2 + "/search.txt", test::Resealed(test::ReadText(a2 + "/search.txt")));
       },
       false, "a2/search.txt", "the digest of walkers.rec is missing"},
      // The same changes with the digests computed again: what is read is
      // still checked against the rest.
      {"an energy edited, digests redone",
       [&] { EditText(a1 + "/walkers.csv", [](auto& lines) { SetField(lines, 1, 2, "-7.5"); }); }, true,
       "a1/walkers.rec", "record 1 (walker 0, hop "},
      {"a position's bit flipped, digests redone", [&] { FlipBit(a1 + "/walkers.rec", 120 + 7, 6); }, true,
       "a1/walkers.rec", "record 1 (walker 0, hop "},
      {"a walker out of range",
       [&] { EditText(a1 + "/walkers.csv", [](auto& lines) { SetField(lines, lines.size() - 1, 0, "4"); }); },
       true, "a1/walkers.csv", "walker 4 is not one of shard 1/2 of 3 walkers"},
      {"a walker of the other shard",
       [&] { EditText(a1 + "/walkers.csv", [](auto& lines) { SetField(lines, lines.size() - 1, 0, "1"); }); },
       true, "a1/walkers.csv", "walker 1 is not one of shard 1/2 of 3 walkers"},
      {"a hop beyond the search's",
       [&] { EditText(a1 + "/walkers.csv", [](auto& lines) { SetField(lines, 1, 1, "7"); }); }, true,
       "a1/walkers.csv", "line 2: hop 7 is beyond the search's 6 hops"},
      {"keep lowered below a walker's list, search.txt sealed again", keepLowered, true, "a1/walkers.csv",
       "lists more than"},
      {"a walker's list out of its order",
       [&] { EditText(a1 + "/walkers.csv", [](auto& lines) { std::swap(lines.at(1), lines.at(2)); }); }, true,
       "a1/walkers.csv", "line 3: walker 0's list is not in its order (by energy, then hop)"},
      {"walkers.rec one record short, digests redone",
       [&] {
         auto bytes = test::ReadAll(a1 + "/walkers.rec");
         bytes.resize(bytes.size() - VarRecSize);
         test::WriteAll(a1 + "/walkers.rec", bytes);
       },
       true, "a1/walkers.rec", "holds ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CopyShards();
    c.change();
    if (c.redigest)
      for (const std::string& shard : {a1, a2}) test::Redigest(shard);
    const CliResult r = MergeCopies();
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string start = "korvaline-cli: " + dir.file(c.file) + ": ";
    EXPECT_EQ(r.err.substr(0, start.size()), start) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_FALSE(fs::exists(dir.file("out")));
  }
}

TEST_F(MergeChecksTest, ShardsWrittenBeforeTheDigestsStillMergeIntoTheWholeSearch)
{
  CopyShards();
  for (const char* shard : {"a1", "a2"})
    EditText(dir.file(shard) + "/search.txt", [](std::vector<std::string>& lines) {
      std::erase_if(lines, [](const std::string& l) { return l.find(" crc32 ") != std::string::npos; });
    });
  const CliResult r = MergeCopies();
  ASSERT_EQ(r.status, 0) << r.err;
  test::ExpectSameFolders(dir.file("whole"), dir.file("out"));

  // Without digests the energies still tell a changed record.
  FlipBit(dir.file("a1/walkers.rec"), 120 + 7, 6);
  EXPECT_EQ(MergeCopies().status, 1);
}

TEST_F(MergeChecksTest, AFileLargerThanAnySearchWritesIsRefusedBeforeItIsRead)
{
  struct Case {
    std::string file, message;
  };
  const Case cases[] = {
      {"search.txt", "larger than any description a search writes (more than 65536 bytes)"},
      {"walkers.csv", "larger than any list of walkers' minima a search writes"},
      {"walkers.rec", "holds 104857600 bytes, not "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CopyShards();
    const std::string path = dir.file("a2/" + c.file);
    fs::resize_file(path, 100 << 20);  // the rest zeros, as garbage goes
    const CliResult r = MergeCopies();
    EXPECT_EQ(r.status, 2);
    const std::string expected = "korvaline-cli: " + path + ": " + c.message;
    EXPECT_EQ(r.err.substr(0, expected.size()), expected);
  }
}

}  // namespace
}  // namespace korvaline
