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
// make the reader open a file elsewhere. Nor is it trusted to be small: no
// search writes more than MaxMinimaTableRows rows of at most
// MaxMinimaTableLine bytes, so anything larger is refused before it is read
// (from its size) or as soon as the excess arrives, never after holding it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Extended.h"

namespace korvaline {

// The name of the table in a search folder.
inline constexpr const char* MinimaTableFile = "minima.csv";

// The most minima a search keeps (its --keep), so the most rows of a table.
inline constexpr std::size_t MaxMinimaTableRows = 10000;
// The longest line of a table, its end excluded: two exact 80-bit numbers
// (at most 30 characters each), three whole numbers and a file name (at most
// 255 bytes on every system the program runs on) fit with room to spare.
inline constexpr std::size_t MaxMinimaTableLine = 512;
// The largest table: the header and every row at its longest, with "\r\n".
inline constexpr std::size_t MaxMinimaTableSize = 64 + MaxMinimaTableRows * (MaxMinimaTableLine + 2);

struct MinimaTableRow {
  std::int64_t rank = 0;      // 1 for the lowest
  Extended energy = 0;        // a number, never NaN
  Extended largestForce = 0;  // "nan", "inf" and "-inf" read as such
  std::int64_t walker = 0;
  std::int64_t hop = 0;
  std::string file;  // a plain file name in the folder of the table
};

// `text` between quotes for a message: bytes below 32 and 127 as "\xNN"
// (a NUL would otherwise end the message there), and at most 64 bytes of
// it, "…" marking the cut.
std::string QuotedForMessage(std::string_view text);

// Cuts text that arrives in pieces into lines, never holding more than one
// line: each complete line goes to `onLine` without its end ("\n" or "\r\n").
// A last line without an end is a line too; an empty text has no line. A
// line longer than `maxLine` bytes is refused as soon as its byte past the
// bound arrives: Error "line K: longer than any line a search writes (more
// than N bytes)".
class LineSplitter {
 public:
  LineSplitter(std::size_t maxLine, std::function<void(std::string_view line)> onLine);

  void feed(std::string_view bytes);
  // The text has ended: hands over its last line when that has no end.
  void finish();
  // The lines handed over so far.
  std::size_t lines() const { return m_lines; }

 private:
  void emit(std::string_view line);

  std::size_t m_maxLine;
  std::function<void(std::string_view)> m_onLine;
  std::string m_pending;  // the start of a line whose end has not arrived
  std::size_t m_lines = 0;
};

// Reads a table line by line (as LineSplitter hands them over). The first
// line must be the header above; every other line has its six fields: rank
// a whole number from 1, walker and hop whole numbers from 0, energy a real
// number, largest_force a real number or "nan"/"inf"/"-inf", file a plain
// file name; at most MaxMinimaTableRows of them. Throws Error "line K: …"
// naming the line and what is wrong with it.
class MinimaTableParser {
 public:
  void addLine(std::string_view line);
  // The rows, ordered by energy (equal energies by rank). Throws Error for a
  // table without even its header.
  std::vector<MinimaTableRow> finish();

 private:
  std::size_t m_lines = 0;
  std::vector<MinimaTableRow> m_rows;
};

// The rows of `text`, the whole content of a minima.csv (see
// MinimaTableParser); a text larger than MaxMinimaTableSize is refused
// before any line is read: Error "larger than any table a search writes
// (more than N bytes)".
std::vector<MinimaTableRow> ParseMinimaTable(std::string_view text);

// The message for a file larger than a search writes, `maxSize` its bound.
std::string TooLargeMessage(const char* what, std::size_t maxSize);

}  // namespace korvaline
