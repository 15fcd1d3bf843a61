#pragma once
// The folder a search writes (korvaline-cli search, merge):
//
//   search.txt        what defines the search, one "key value" per line, then
//                     what it did ("relaxations R", "evaluations E",
//                     "accepted A" and "rejected-REASON K" for each reason of
//                     BasinHopping.h; A + every K = walkers × hops when
//                     complete), then the digests of the walkers' files
//                     ("walkers.csv crc32 HHHHHHHH", "walkers.rec crc32 …"),
//                     "shard I/N", "status complete" (or "interrupted"), and
//                     last "search.txt crc32 HHHHHHHH", the digest of every
//                     byte before that line
//   minima.csv        rank,energy,largest_force,walker,hop,file — the lowest
//                     distinct minima, lowest first
//   minimum-001.var … one configuration file per line of minima.csv
//   walkers.csv       walker,hop,energy,largest_force — every walker's own list
//                     of lowest distinct minima, walker by walker
//   walkers.rec       the configuration records of walkers.csv's lines, 3784
//                     bytes each, back to back in the same order
//
// minima.csv is computed from walkers.csv and walkers.rec alone (Search.h:
// the walkers' lists, ranked), so the folders of the shards of one search hold
// everything the whole search's folder is made of, and merging them gives
// that folder byte for byte. Numbers are written so that they read back
// exactly.
//
// A digest is the CRC-32 of the file's bytes (the polynomial of zlib, gzip
// and PNG, 0x04C11DB7 reflected, initial value and final XOR 0xFFFFFFFF),
// eight lowercase hexadecimal digits. It tells a file damaged or edited since
// the search wrote it (every flipped bit, every burst of up to 32 bits, any
// other change but for one in 2^32); it is no seal against someone who
// rewrites the digests too. Against that, and against a folder written by
// something else, the reader checks what it reads for itself: every
// minimum's energy computed again from its record bit for bit, walkers and
// hops within the search's, each walker's list within keep and in its order.
// A folder written before the digests existed has none of the three lines
// and is read with those checks alone.
//
// No search writes more than MaxWalkerMinima walkers' minima, so the readers
// refuse larger files before reading them (from their size) or as soon as
// the excess arrives.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Extended.h"
#include "core/explore/BasinHopping.h"
#include "core/explore/MinimaTable.h"
#include "files/VarRecord.h"

namespace korvaline::cli {

// What a search may be given: enough for any search a machine finishes, few
// enough that what it holds fits in the memory of a small one.
inline constexpr std::int64_t MaxWalkers = 100000;
inline constexpr std::int64_t MaxHops = 1000000000;
inline constexpr std::int64_t MaxKeep = static_cast<std::int64_t>(MaxMinimaTableRows);
// The most minima the walkers' lists hold together, walkers × min(keep,
// hops + 1): each costs up to about 45 KB of memory while a search ranks them
// (positions and bonds of 56 gravons, twice, and its record), so at most
// about 4.5 GB, and 3784 bytes of walkers.rec.
inline constexpr std::int64_t MaxWalkerMinima = 100000;

// The most minima the lists of `walkers` walkers hold, each at most `keep`
// and one per relaxation (the start's and one per hop).
std::int64_t WalkerMinimaBound(std::int64_t walkers, std::int64_t keep, std::int64_t hops);

// What search.txt holds.
struct SearchDescription {
  // The settings that define the search, in the order written; two shards
  // of one search have the same.
  std::vector<std::pair<std::string, std::string>> settings;
  // What the search did, in the order written; merge adds them up.
  std::vector<std::pair<std::string, std::int64_t>> counts;
  std::int32_t shard = 1, shards = 1;  // "shard I/N"
  bool complete = true;                // every walker of the shard made every hop
  // The digests read (CRC-32 of walkers.csv and walkers.rec); none in a
  // folder written before them. Writing computes them afresh.
  struct Digests {
    std::uint32_t walkersCsv = 0, walkersRec = 0;
  };
  std::optional<Digests> digests;

  // The value of setting `key`; throws Error "search.txt has no KEY" when
  // there is none.
  const std::string& setting(const std::string& key) const;
  // Setting `key` as a whole number from `least` to `most`; throws Error
  // naming search.txt, the key and the bounds otherwise.
  std::int64_t number(const std::string& key, std::int64_t least, std::int64_t most) const;
};

// The count lines of search.txt for `counts`, in their order.
std::vector<std::pair<std::string, std::int64_t>> CountLines(const WalkCounts& counts);

// One minimum of a walker's list.
struct FoundMinimum {
  std::int32_t walker = 0;
  std::int64_t hop = 0;
  Extended energy = 0;
  Extended largestForce = 0;
  VarRecBytes record{};
};

// Writes the whole folder into the existing folder `dir` (the temporary folder
// of a FolderClaim, session/MinimaFolder.h): the walkers' lists
// `walkerMinima` (ordered by walker, each walker's list in its own order), the
// lowest `keep` distinct minima among them in the mode `taoscope`, and
// search.txt with the digests of what was written (those of `description`
// are not used). Every file is written atomically; throws InOutError with the
// file's name before its message.
void WriteSearchFolder(const std::string& dir, const SearchDescription& description,
                       const std::vector<FoundMinimum>& walkerMinima, bool taoscope, std::size_t keep);

// A shard whose files disagree with each other or with what they record of
// themselves: a digest, an energy recomputed from its record, a walker, hop
// or keep that search.txt does not allow. Such a shard was changed after
// its search wrote it and is refused (merge exits 1); other faults of a
// folder stay read errors (exit 2).
struct ShardDisagreement : Error {
  using Error::Error;
};

struct SearchFolder {
  SearchDescription description;
  std::vector<FoundMinimum> walkerMinima;
};

// search.txt's content read (see above). Throws Error "line K: …" naming what
// is wrong, or "does not match its digest …".
SearchDescription ParseSearchDescription(std::string_view text);

// Reads search.txt, walkers.csv and walkers.rec of `dir`, each as it
// arrives and only as far as a search of its settings can write, and checks
// them against each other: the digests, every walker and hop within the
// shard's, each walker's list within keep and in its order, and every
// energy computed again from its record, bit for bit. Throws InOutError when
// a file does not open or read, Error when one is no part of an intact
// search folder; either with the file's name (and the line or record) before
// its message.
SearchFolder ReadSearchFolder(const std::string& dir);

}  // namespace korvaline::cli
