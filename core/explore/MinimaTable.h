#pragma once
// The table of a search folder's minima, minima.csv, as korvaline-cli search
// and merge write it:
//
//   rank,energy,largest_force,walker,hop,file
//   1,-11.076121781272839006,5.97e-11,0,3,minimum-001.var
//   …
//
// A table is input like any file a user hands over, not trusted: every line
// is checked, and a file name must name a file in the table's own folder (a
// plain name: no folder part, not "." or ".."), so that no line of it can
// make the reader open a file elsewhere.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Extended.h"

namespace korvaline {

// The name of the table in a search folder.
inline constexpr const char* MinimaTableFile = "minima.csv";

struct MinimaTableRow {
  std::int64_t rank = 0;      // 1 for the lowest
  Extended energy = 0;        // a number, never NaN
  Extended largestForce = 0;  // "nan", "inf" and "-inf" read as such
  std::int64_t walker = 0;
  std::int64_t hop = 0;
  std::string file;  // a plain file name in the folder of the table
};

// The rows of `text`, the whole content of a minima.csv, ordered by energy
// (equal energies by rank). The first line must be the header above; every
// other line has its six fields: rank a whole number from 1, walker and hop
// whole numbers from 0, energy a real number, largest_force a real number
// or "nan"/"inf"/"-inf", file a plain file name. Lines may end in "\r\n".
// Throws Error "line K: …" naming the line and what is wrong with it.
std::vector<MinimaTableRow> ParseMinimaTable(std::string_view text);

}  // namespace korvaline
