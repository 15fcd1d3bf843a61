/*
 * Writes a search's output folder and reads one back for checking. WriteSearchFolder ranks all the
 * walkers' minima into numbered configuration files and a table, and writes every walker's list as
 * walkers.csv plus the matching raw records in walkers.rec. It writes search.txt last, with CRC-32
 * digests of the two walker files and of its own text. ReadSearchFolder goes the other way. It
 * parses search.txt, derives the bounds its settings allow, reads walkers.csv line by line against
 * those bounds and the list order, reads exactly one record per row, checks the digests, and
 * recomputes each record's energy bit for bit. Content that contradicts the description is thrown
 * as ShardDisagreement; malformed text is thrown as Error.
 */
#include "cli/SearchFolder.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <unordered_set>

#include "cli/NumberArgs.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/dynamics/Energy.h"
#include "core/explore/Minima.h"
#include "core/explore/Search.h"
#include "files/AtomicFile.h"
#include "files/FileIo.h"
#include "session/MinimaFolder.h"

namespace korvaline::cli {
namespace {

namespace fs = std::filesystem;

const char* const DescriptionFile = "search.txt";
const char* const WalkersFile = "walkers.csv";
const char* const RecordsFile = "walkers.rec";
const char* const DescriptionHeader = "korvaline search";
const char* const WalkersHeader = "walker,hop,energy,largest_force";
const char* const DigestKind = "crc32";

// search.txt is a few dozen short lines.
constexpr std::size_t MaxDescriptionSize = 1 << 16;
// A longer line in search.txt is refused by the LineSplitter while reading, before it is parsed.
constexpr std::size_t MaxDescriptionLine = 1024;
// A line of walkers.csv: two whole numbers and two exact 80-bit numbers.
constexpr std::size_t MaxWalkersLine = 256;

// zlib's crc32 continues from the value it is given, so adding bytes in pieces gives the same
// result as one pass. Pieces are at most 2^30 bytes so that each length fits zlib's uInt.
class Crc32 {
 public:
  void add(std::string_view bytes)
  {
    while (!bytes.empty()) {
      const std::size_t n = std::min<std::size_t>(bytes.size(), 1u << 30);
      m_crc = crc32(m_crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n));
      bytes.remove_prefix(n);
    }
  }
  std::uint32_t value() const { return static_cast<std::uint32_t>(m_crc); }

 private:
  // zlib's crc32 with a null buffer returns its starting value.
  uLong m_crc = crc32(0L, Z_NULL, 0);
};

std::uint32_t Crc32Of(std::string_view bytes)
{
  Crc32 crc;
  crc.add(bytes);
  return crc.value();
}

// Produces for example "walkers.csv crc32 0000abcd", with eight lowercase hex digits; DigestValue
// reads exactly this form back.
std::string DigestLine(const char* file, std::uint32_t crc)
{
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(crc));
  return std::string(file) + " " + DigestKind + " " + hex + "\n";
}

std::string PathIn(const std::string& dir, const std::string& name)
{
  return (fs::path(dir) / name).string();
}

void WriteFile(const std::string& path, std::string_view content)
{
  InContext(path, [&] { WriteFileAtomically(path, content); });
}

// Rank 1 gives minimum-001.var. Ranks of four or more digits just make the name longer; the buffer
// fits any size_t.
std::string MinimumFileName(std::size_t rank)
{
  char name[48];
  std::snprintf(name, sizeof name, "minimum-%03zu.var", rank);
  return name;
}

// The positions of a record as a minimum to rank, with its bonds.
Minimum ToMinimum(const FoundMinimum& found, bool taoscope)
{
  // All slots are decoded, so the bond signature sees every gravon in the record.
  Configuration c;
  c.usedSlotCount = MaxSlots;
  RecordToConfiguration(found.record, c);
  Minimum m;
  m.energy = found.energy;
  m.largestForce = found.largestForce;
  m.walker = found.walker;
  m.hop = found.hop;
  // The bonds let RankMinima count two minima as one only when their energies agree and their
  // bonds are the same.
  m.signature = BondSignatureOf(c, taoscope);
  m.X = c.X;
  m.Y = c.Y;
  m.Z = c.Z;
  return m;
}

// The line order is header, settings in Describe's order, counts, the two file digests, shard,
// status, and finally search.txt's own digest. ParseSearchDescription requires the own digest to
// be last and checks it against these exact bytes.
std::string DescriptionText(const SearchDescription& d, std::uint32_t walkersCrc, std::uint32_t recordsCrc)
{
  std::string text = std::string(DescriptionHeader) + "\n";
  for (const auto& [key, value] : d.settings) text += key + " " + value + "\n";
  for (const auto& [key, value] : d.counts) text += key + " " + std::to_string(value) + "\n";
  text += DigestLine(WalkersFile, walkersCrc);
  text += DigestLine(RecordsFile, recordsCrc);
  text += "shard " + std::to_string(d.shard) + "/" + std::to_string(d.shards) + "\n";
  text += std::string("status ") + (d.complete ? "complete" : "interrupted") + "\n";
  // Last, over every byte before it: an edited setting or status is told too.
  return text + DigestLine(DescriptionFile, Crc32Of(text));
}

// Splits at every comma, with no quoting: "a,,b" gives three fields, and an empty line gives one
// empty field.
std::vector<std::string_view> Fields(std::string_view line)
{
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = line.find(',');
    fields.push_back(line.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

// Whole numbers and reals of the CSV files; "nan" as ExactText writes it.
std::int64_t WholeNumber(std::string_view text, const char* what)
{
  std::int64_t v = 0;
  // Negative values are refused: walkers and hops count from 0.
  if (const Problem p = SetWhole(std::string(text), what, {0, INT64_MAX}, v)) throw Error(*p);
  return v;
}

Extended Real(std::string_view text)
{
  // These spellings are read as ExactText writes non-finite values.
  if (text == "nan") return std::numeric_limits<Extended>::quiet_NaN();
  if (text == "inf") return std::numeric_limits<Extended>::infinity();
  if (text == "-inf") return -std::numeric_limits<Extended>::infinity();
  Extended value = 0;
  // A space at either end is refused before parsing.
  if (text.empty() || text.front() == ' ' || text.back() == ' ' || !TryParseExtended(text, '.', value))
    throw Error(QuotedForMessage(text) + " is not a number");
  return value;
}

// The lines that count what a search did, rather than define it.
bool IsCountKey(std::string_view key)
{
  // rfind with position 0 is a prefix test: "rejected-duplicate" matches, "not-rejected-x" does
  // not.
  return key == "relaxations" || key == "evaluations" || key == "accepted" || key.rfind("rejected-", 0) == 0;
}

// The value of a digest line, "crc32 HHHHHHHH".
std::uint32_t DigestValue(std::string_view value)
{
  const std::string prefix = std::string(DigestKind) + " ";
  // Exactly "crc32 " and eight lowercase hex digits; uppercase or a shorter value is refused.
  // Eight hex digits always fit the 32-bit result of stoul.
  const bool hex = value.size() == prefix.size() + 8 && value.substr(0, prefix.size()) == prefix &&
                   value.find_first_not_of("0123456789abcdef", prefix.size()) == std::string_view::npos;
  if (!hex) throw Error(QuotedForMessage(value) + " is not a digest (crc32 and 8 hexadecimal digits)");
  return static_cast<std::uint32_t>(std::stoul(std::string(value.substr(prefix.size())), nullptr, 16));
}

bool SameBits(Extended a, Extended b)
{
  // Compares the first 10 bytes, the 80-bit value, bit for bit. Equal NaN bit patterns therefore
  // match, while 0 and -0 do not.
  return std::memcmp(&a, &b, 10) == 0;
}

// The energy of the minimum whose record is `record`, as the search computed
// it: the energy plot's potential of the configuration in `taoscope`'s mode.
Extended EnergyOf(const VarRecBytes& record, bool taoscope)
{
  // Decodes every slot, then computes the potential the search ranks by; CheckEnergies needs it to
  // agree bit for bit.
  State s;
  s.usedSlotCount = MaxSlots;
  s.recordBytes = record;
  VarRecToState(s);
  return ComputeEnergies(s, taoscope).potential;
}

// What a shard's search.txt allows its walkers' files to hold.
struct ShardBounds {
  // The values read from search.txt.
  std::int64_t walkers = 0, hops = 0, keep = 0;
  std::int64_t perWalker = 0;  // minima in one walker's list
  std::int64_t rows = 0;       // minima in the shard's lists together
  bool taoscope = false;
};

// Example: 10 walkers with shard 2/3 give (10 - 2) / 3 + 1 = 3 walkers (1, 4 and 7), while shard
// 4/5 of 3 walkers gives 0. perWalker is at most hops + 1, because the start's minimum and one per
// hop are all a walker can find: keep 10 with hops 3 gives 4.
ShardBounds BoundsOf(const SearchDescription& d)
{
  ShardBounds b;
  b.walkers = d.number("walkers", 1, MaxWalkers);
  b.hops = d.number("hops", 0, MaxHops);
  b.keep = d.number("keep", 1, MaxKeep);
  const std::string& mode = d.setting("mode");
  if (mode != "gravoscope" && mode != "taoscope")
    throw Error("mode " + QuotedForMessage(mode) + " is neither gravoscope nor taoscope");
  b.taoscope = mode == "taoscope";
  // The same bound the search command applies, so `rows`, and the file sizes derived from it, stay
  // within what a search can write.
  if (WalkerMinimaBound(b.walkers, b.keep, b.hops) > MaxWalkerMinima)
    throw Error("walkers " + std::to_string(b.walkers) + " with keep " + std::to_string(b.keep) +
                " would keep more minima than any search holds (at most " + std::to_string(MaxWalkerMinima) +
                ")");
  b.perWalker = std::min(b.keep, b.hops + 1);
  const std::int64_t shardWalkers = b.walkers >= d.shard ? (b.walkers - d.shard) / d.shards + 1 : 0;
  b.rows = shardWalkers * b.perWalker;
  return b;
}

// Checks each line of walkers.csv as it arrives against the shard's bounds
// and the order the lists are written in.
class WalkersReader {
 public:
  WalkersReader(const SearchDescription& d, const ShardBounds& b, std::vector<FoundMinimum>& out)
      : m_d(d), m_b(b), m_out(out)
  {
  }

  void line(std::string_view text)
  {
    const std::string where = "line " + std::to_string(++m_lines);
    if (m_lines == 1) {
      if (text != WalkersHeader) throw Error(where + ": not the header " + WalkersHeader);
      return;
    }
    InContext(where, [&] { row(text); });
  }
  void finish() const
  {
    // A file with no lines at all lacks the header too.
    if (m_lines == 0) throw Error(std::string("line 1: not the header ") + WalkersHeader);
  }

 private:
  void row(std::string_view text)
  {
    // Checked before parsing, so a file with too many rows is refused without storing more than
    // `rows` minima.
    if (static_cast<std::int64_t>(m_out.size()) == m_b.rows)
      throw ShardDisagreement("more minima than the walkers of this shard keep (at most " +
                              std::to_string(m_b.rows) + ")");
    const std::vector<std::string_view> f = Fields(text);
    if (f.size() != 4) throw Error("4 fields expected, found " + std::to_string(f.size()));
    FoundMinimum m;
    const std::int64_t walker = WholeNumber(f[0], "walker");
    m.hop = WholeNumber(f[1], "hop");
    m.energy = InContext("energy", [&] { return Real(f[2]); });
    m.largestForce = InContext("largest_force", [&] { return Real(f[3]); });
    // The walker must exist and fall in this shard: with shard 2/3, walker 4 passes and walker 3
    // is refused.
    if (walker >= m_b.walkers || walker % m_d.shards != m_d.shard - 1)
      throw ShardDisagreement("walker " + std::to_string(walker) + " is not one of shard " +
                              std::to_string(m_d.shard) + "/" + std::to_string(m_d.shards) + " of " +
                              std::to_string(m_b.walkers) + " walkers");
    m.walker = static_cast<std::int32_t>(walker);
    // Hop 0 is the start's relaxation, so hops run from 0 to H.
    if (m.hop > m_b.hops)
      throw ShardDisagreement("hop " + std::to_string(m.hop) + " is beyond the search's " +
                              std::to_string(m_b.hops) + " hops");
    if (!std::isfinite(m.energy)) throw Error("energy " + ExactText(m.energy) + " is no minimum's energy");
    // A new walker starts a new list, and walker numbers must rise, so a walker cannot appear
    // again later. The hop set is reset for the new list.
    if (m_out.empty() || m_out.back().walker != m.walker) {
      if (!m_out.empty() && m_out.back().walker > m.walker)
        throw ShardDisagreement("walker " + std::to_string(m.walker) + " comes after walker " +
                                std::to_string(m_out.back().walker) + ": the lists go walker by walker");
      m_hops.clear();
    } else {
      const FoundMinimum& before = m_out.back();
      // Within a walker, rows rise by energy, then by hop. For example, (1.5, hop 3) followed by
      // (1.5, hop 2) is refused, and so is a repeated equal pair.
      if (!(before.energy < m.energy || (before.energy == m.energy && before.hop < m.hop)))
        throw ShardDisagreement("walker " + std::to_string(m.walker) +
                                "'s list is not in its order (by energy, then hop)");
    }
    if (!m_hops.insert(m.hop).second)
      throw ShardDisagreement("walker " + std::to_string(m.walker) + " lists hop " + std::to_string(m.hop) +
                              " twice");
    if (static_cast<std::int64_t>(m_hops.size()) > m_b.perWalker)
      throw ShardDisagreement("walker " + std::to_string(m.walker) + " lists more than " +
                              std::to_string(m_b.perWalker) + " minima (keep " + std::to_string(m_b.keep) +
                              ", hops " + std::to_string(m_b.hops) + ")");
    m_out.push_back(m);
  }

  const SearchDescription& m_d;
  const ShardBounds& m_b;
  std::vector<FoundMinimum>& m_out;
  std::size_t m_lines = 0;
  std::unordered_set<std::int64_t> m_hops;  // of the walker read last
};

FileHandle OpenForReading(const std::string& path)
{
  int code = 0;
  FileHandle file = OpenExistingFile(path, OpenAccess::ReadOnly, code);
  // The failing open's error code is kept in the thrown InOutError.
  if (!file) throw InOutError(code);
  return file;
}

const char* const ChangedSince =
    "does not match its digest in search.txt: it was changed after the search wrote it";

SearchDescription ReadDescription(const std::string& path)
{
  return InContext(path, [&] {
    FileHandle file = OpenForReading(path);
    std::string text;
    bool first = true;
    LineSplitter lines(MaxDescriptionLine, [&](std::string_view line) {
      // The header first, before the rest is read.
      if (first && line != DescriptionHeader) throw Error("line 1: not the description of a search");
      first = false;
    });
    ReadLinesBounded(file.fd(), lines, MaxDescriptionSize, "description",
                     [&](std::string_view bytes) { text += bytes; });
    file.close();
    return ParseSearchDescription(text);
  });
}

void ReadWalkers(const std::string& path, const SearchDescription& d, const ShardBounds& b,
                 std::vector<FoundMinimum>& out)
{
  InContext(path, [&] {
    FileHandle file = OpenForReading(path);
    WalkersReader reader(d, b, out);
    LineSplitter lines(MaxWalkersLine, [&](std::string_view line) { reader.line(line); });
    Crc32 crc;
    // Allows the header and each of the rows their longest line plus two bytes of line ending. The
    // header is 31 characters, so 6 rows give 31 + 2 + 6 x 258 = 1581.
    const std::size_t maxSize =
        std::string_view(WalkersHeader).size() + 2 + static_cast<std::size_t>(b.rows) * (MaxWalkersLine + 2);
    ReadLinesBounded(file.fd(), lines, maxSize, "list of walkers' minima",
                     [&](std::string_view bytes) { crc.add(bytes); });
    file.close();
    reader.finish();
    // Folders without digests in search.txt skip this check.
    if (d.digests && crc.value() != d.digests->walkersCsv) throw ShardDisagreement(ChangedSince);
  });
}

// Reads exactly one record per row already read from walkers.csv, in the same order, into that
// row's `record`.
void ReadRecords(const std::string& path, const SearchDescription& d, std::vector<FoundMinimum>& minima)
{
  InContext(path, [&] {
    FileHandle file = OpenForReading(path);
    const std::size_t expected = minima.size() * VarRecSize;
    auto wrongSize = [&](const std::string& size) {
      return Error("holds " + size + " bytes, not " + std::to_string(minima.size()) + " records of " +
                   std::to_string(VarRecSize));
    };
    const long long size = RegularFileSize(file.fd());
    // A negative size means none is known; the reads below then catch a short or long file.
    if (size >= 0 && static_cast<std::size_t>(size) != expected) throw wrongSize(std::to_string(size));
    Crc32 crc;
    std::size_t total = 0;
    for (FoundMinimum& m : minima) {
      const std::size_t got = ReadUpTo(file.fd(), m.record.data(), VarRecSize);
      total += got;
      if (got < VarRecSize) throw wrongSize(std::to_string(total));
      crc.add(std::string_view(reinterpret_cast<const char*>(m.record.data()), VarRecSize));
    }
    char extra = 0;
    // Any byte after the last record means the file is too long.
    if (ReadUpTo(file.fd(), &extra, 1) != 0) throw wrongSize("more than " + std::to_string(expected));
    file.close();
    if (d.digests && crc.value() != d.digests->walkersRec) throw ShardDisagreement(ChangedSince);
  });
}

// Recomputes each record's energy and requires exactly the bits walkers.csv gives, so a record and
// its row cannot disagree.
void CheckEnergies(const std::string& path, const std::vector<FoundMinimum>& minima, bool taoscope)
{
  for (std::size_t k = 0; k < minima.size(); ++k) {
    const FoundMinimum& m = minima[k];
    const Extended energy = EnergyOf(m.record, taoscope);
    if (!SameBits(energy, m.energy))
      throw ShardDisagreement(path + ": record " + std::to_string(k + 1) + " (walker " +
                              std::to_string(m.walker) + ", hop " + std::to_string(m.hop) +
                              ") has the energy " + ExactText(energy) + ", not " + ExactText(m.energy) +
                              " as " + WalkersFile + " says");
  }
}

}  // namespace

// Example: 1000 walkers, keep 10 and hops 4 give 1000 x min(10, 5) = 5000.
std::int64_t WalkerMinimaBound(std::int64_t walkers, std::int64_t keep, std::int64_t hops)
{
  return walkers * std::min(keep, hops + 1);
}

// The order is fixed: relaxations, evaluations, accepted, then one "rejected-" line per Rejection
// in the enum's order. IsCountKey recognizes these names when search.txt is read back.
std::vector<std::pair<std::string, std::int64_t>> CountLines(const WalkCounts& counts)
{
  std::vector<std::pair<std::string, std::int64_t>> lines = {
      {"relaxations", counts.relaxations},
      {"evaluations", counts.evaluations},
      {"accepted", counts.accepted},
  };
  for (int k = 0; k < RejectionCount; ++k)
    lines.emplace_back(std::string("rejected-") + RejectionName(static_cast<Rejection>(k)),
                       counts.rejected[k]);
  return lines;
}

// A linear search, so the first line with the key wins; a missing key throws.
const std::string& SearchDescription::setting(const std::string& key) const
{
  for (const auto& [k, v] : settings)
    if (k == key) return v;
  throw Error(std::string(DescriptionFile) + " has no " + key);
}

// Throws when the value is missing, is not a whole number, or lies outside least..most.
std::int64_t SearchDescription::number(const std::string& key, std::int64_t least, std::int64_t most) const
{
  const std::string& value = setting(key);
  std::int64_t v = 0;
  if (SetWhole(value, key.c_str(), {least, most}, v))
    throw Error(key + " " + QuotedForMessage(value) + " is not a whole number from " + std::to_string(least) +
                " to " + std::to_string(most));
  return v;
}

// walkerMinima must come walker by walker, each list rising by energy and then by hop, for
// walkers.csv to pass WalkersReader when read back. Each file is written atomically, and
// search.txt last, with digests of the exact strings written before it.
void WriteSearchFolder(const std::string& dir, const SearchDescription& description,
                       const std::vector<FoundMinimum>& walkerMinima, bool taoscope, std::size_t keep)
{
  std::vector<Minimum> candidates;
  candidates.reserve(walkerMinima.size());
  for (const FoundMinimum& f : walkerMinima) candidates.push_back(ToMinimum(f, taoscope));
  // RankMinima returns at most `keep` distinct minima, lowest first.
  const std::vector<Minimum> ranked = RankMinima(std::move(candidates), keep);

  // Each ranked minimum is one of walkerMinima, found by its walker and hop.
  auto recordOf = [&](const Minimum& m) -> const VarRecBytes& {
    for (const FoundMinimum& f : walkerMinima)
      if (f.walker == m.walker && f.hop == m.hop) return f.record;
    // Walker and hop identify one minimum, since a walker's list never repeats a hop.
    throw Error("a ranked minimum is not among the walkers' minima");  // cannot happen
  };

  std::string table = "rank,energy,largest_force,walker,hop,file\n";
  for (std::size_t k = 0; k < ranked.size(); ++k) {
    const Minimum& m = ranked[k];
    const std::string name = MinimumFileName(k + 1);
    const VarRecBytes& record = recordOf(m);
    WriteFile(PathIn(dir, name),
              std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
    // Reals go through ExactText so that they read back exactly.
    table += std::to_string(k + 1) + "," + ExactText(m.energy) + "," + ExactText(m.largestForce) + "," +
             std::to_string(m.walker) + "," + std::to_string(m.hop) + "," + name + "\n";
  }

  std::string walkers = std::string(WalkersHeader) + "\n";
  std::string records;
  records.reserve(walkerMinima.size() * VarRecSize);
  for (const FoundMinimum& f : walkerMinima) {
    walkers += std::to_string(f.walker) + "," + std::to_string(f.hop) + "," + ExactText(f.energy) + "," +
               ExactText(f.largestForce) + "\n";
    records.append(reinterpret_cast<const char*>(f.record.data()), f.record.size());
  }
  // walkers.rec holds the records in the same order as the rows of walkers.csv, one record per
  // row.
  WriteFile(PathIn(dir, RecordsFile), records);
  WriteFile(PathIn(dir, WalkersFile), walkers);
  WriteFile(PathIn(dir, MinimaTableFile), table);
  WriteFile(PathIn(dir, DescriptionFile), DescriptionText(description, Crc32Of(walkers), Crc32Of(records)));
}

SearchDescription ParseSearchDescription(std::string_view text)
{
  SearchDescription d;
  bool shardSeen = false, statusSeen = false, sealed = false;
  std::optional<std::uint32_t> walkersCrc, recordsCrc, ownDigest;
  std::unordered_set<std::string> keys;
  std::size_t number = 0;
  for (std::size_t at = 0; at < text.size();) {
    // A last line without a newline ends at the end of the text.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    const std::string where = "line " + std::to_string(++number);
    if (number == 1) {
      if (line != DescriptionHeader) throw Error(where + ": not the description of a search");
      at = end + 1;
      continue;
    }
    if (sealed) throw Error(where + ": more after the digest of search.txt");
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) throw Error(where + ": " + QuotedForMessage(line) + " has no value");
    const std::string key(line.substr(0, space));
    const std::string_view value = line.substr(space + 1);
    // A repeated key is refused whatever it is, settings included.
    if (!keys.insert(key).second) throw Error(where + ": a second " + QuotedForMessage(key));
    InContext(where, [&] {
      if (key == "shard") {
        std::int64_t index = 0, count = 0;
        const std::size_t slash = value.find('/');
        if (slash == std::string_view::npos ||
            SetWhole(std::string(value.substr(0, slash)), "shard", {1, INT32_MAX}, index) ||
            SetWhole(std::string(value.substr(slash + 1)), "shard", {1, INT32_MAX}, count) || index > count)
          throw Error(QuotedForMessage(value) + " is not a shard I/N");
        d.shard = static_cast<std::int32_t>(index);
        d.shards = static_cast<std::int32_t>(count);
        shardSeen = true;
      } else if (key == "status") {
        if (value != "complete" && value != "interrupted")
          throw Error(QuotedForMessage(value) + " is not a status");
        d.complete = value == "complete";
        statusSeen = true;
      } else if (key == WalkersFile) {
        walkersCrc = DigestValue(value);
      } else if (key == RecordsFile) {
        recordsCrc = DigestValue(value);
      } else if (key == DescriptionFile) {
        ownDigest = DigestValue(value);
        sealed = true;
      } else if (IsCountKey(key)) {
        std::int64_t count = 0;
        if (SetWhole(std::string(value), key.c_str(), {0, INT64_MAX}, count))
          throw Error(QuotedForMessage(value) + " is not a count");
        d.counts.emplace_back(key, count);
      } else {
        d.settings.emplace_back(key, std::string(value));
      }
    });
    // `at` is still the start of the digest line, so the digest covers every byte before it. The
    // reset keeps the check to that one line.
    if (ownDigest && *ownDigest != Crc32Of(text.substr(0, at)))
      throw ShardDisagreement(
          "does not match its own digest (its last line): it was changed after the search wrote it");
    ownDigest.reset();
    at = end + 1;
  }
  if (number == 0) throw Error("line 1: not the description of a search");
  if (!shardSeen || !statusSeen) throw Error("the shard or the status is missing");
  // A folder written before the digests has none of them; one written since, all.
  const int digests = (walkersCrc ? 1 : 0) + (recordsCrc ? 1 : 0) + (sealed ? 1 : 0);
  if (digests != 0 && digests != 3)
    throw ShardDisagreement(std::string("the digest of ") +
                            (!walkersCrc   ? WalkersFile
                             : !recordsCrc ? RecordsFile
                                           : DescriptionFile) +
                            " is missing");
  if (digests == 3) d.digests = SearchDescription::Digests{*walkersCrc, *recordsCrc};
  return d;
}

// The order matters: the description gives the bounds, walkers.csv sets how many records
// walkers.rec must hold, and the energies are checked once the records are in.
SearchFolder ReadSearchFolder(const std::string& dir)
{
  SearchFolder folder;
  const std::string descriptionPath = PathIn(dir, DescriptionFile);
  folder.description = ReadDescription(descriptionPath);
  const SearchDescription& d = folder.description;
  const ShardBounds bounds = InContext(descriptionPath, [&] { return BoundsOf(d); });
  ReadWalkers(PathIn(dir, WalkersFile), d, bounds, folder.walkerMinima);
  const std::string recordsPath = PathIn(dir, RecordsFile);
  ReadRecords(recordsPath, d, folder.walkerMinima);
  CheckEnergies(recordsPath, folder.walkerMinima, bounds.taoscope);
  return folder;
}

}  // namespace korvaline::cli
