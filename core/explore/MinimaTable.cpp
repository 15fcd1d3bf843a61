#include "core/explore/MinimaTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/Errors.h"
#include "core/NumberText.h"

namespace korvaline {
namespace {

constexpr std::string_view Header = "rank,energy,largest_force,walker,hop,file";
constexpr std::size_t FieldCount = 6;
constexpr std::size_t QuotedBytes = 64;

std::vector<std::string_view> SplitFields(std::string_view line)
{
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = line.find(',');
    fields.push_back(line.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

std::int64_t WholeNumber(std::string_view text, const char* column, std::int64_t least)
{
  std::int64_t value = 0;
  bool any = false;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      any = false;
      break;
    }
    any = true;
    const int digit = c - '0';
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
      any = false;
      break;
    }
    value = value * 10 + digit;
  }
  if (!any || value < least)
    throw Error(std::string(column) + " " + QuotedForMessage(text) + " is not a whole number from " +
                std::to_string(least));
  return value;
}

Extended RealNumber(std::string_view text, const char* column, bool nonNumbers)
{
  if (nonNumbers) {
    if (text == "nan") return std::numeric_limits<Extended>::quiet_NaN();
    if (text == "inf") return std::numeric_limits<Extended>::infinity();
    if (text == "-inf") return -std::numeric_limits<Extended>::infinity();
  }
  Extended value = 0;
  // Blanks around the number are no part of the format written.
  if (text.empty() || text.front() == ' ' || text.back() == ' ' || !TryParseExtended(text, '.', value))
    throw Error(std::string(column) + " " + QuotedForMessage(text) + " is not a number");
  return value;
}

std::string PlainFileName(std::string_view text)
{
  const bool plain = !text.empty() && text != "." && text != ".." &&
                     text.find('/') == std::string_view::npos && text.find('\0') == std::string_view::npos;
  if (!plain)
    throw Error("file " + QuotedForMessage(text) + " is not the name of a file in the folder of the table");
  return std::string(text);
}

MinimaTableRow ParseRow(std::string_view line)
{
  const std::vector<std::string_view> f = SplitFields(line);
  if (f.size() != FieldCount)
    throw Error(std::to_string(FieldCount) + " fields expected, found " + std::to_string(f.size()));
  MinimaTableRow row;
  row.rank = WholeNumber(f[0], "rank", 1);
  row.energy = RealNumber(f[1], "energy", false);
  row.largestForce = RealNumber(f[2], "largest_force", true);
  row.walker = WholeNumber(f[3], "walker", 0);
  row.hop = WholeNumber(f[4], "hop", 0);
  row.file = PlainFileName(f[5]);
  return row;
}

}  // namespace

std::string QuotedForMessage(std::string_view text)
{
  std::string quoted = "'";
  for (std::size_t k = 0; k < text.size() && k < QuotedBytes; ++k) {
    const auto byte = static_cast<unsigned char>(text[k]);
    if (byte < 32 || byte == 127) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      quoted += escape;
    } else {
      quoted += text[k];
    }
  }
  if (text.size() > QuotedBytes) quoted += "…";
  return quoted + "'";
}

LineSplitter::LineSplitter(std::size_t maxLine, std::function<void(std::string_view line)> onLine)
    : m_maxLine(maxLine), m_onLine(std::move(onLine))
{
}

namespace {

Error TooLongLine(std::size_t line, std::size_t maxLine)
{
  return Error("line " + std::to_string(line) + ": longer than any line a search writes (more than " +
               std::to_string(maxLine) + " bytes)");
}

}  // namespace

void LineSplitter::emit(std::string_view line)
{
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > m_maxLine) throw TooLongLine(m_lines + 1, m_maxLine);
  ++m_lines;
  m_onLine(line);
}

void LineSplitter::feed(std::string_view bytes)
{
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    // The bound counts a line's "\r" too: a line of the bound may still end in "\r\n".
    if (m_pending.size() + piece.size() > m_maxLine + 1) throw TooLongLine(m_lines + 1, m_maxLine);
    if (end == std::string_view::npos) {
      m_pending += piece;
      return;
    }
    if (m_pending.empty()) {
      emit(piece);
    } else {
      m_pending += piece;
      const std::string line = std::move(m_pending);
      m_pending.clear();
      emit(line);
    }
    bytes.remove_prefix(end + 1);
  }
}

void LineSplitter::finish()
{
  if (m_pending.empty()) return;
  const std::string line = std::move(m_pending);
  m_pending.clear();
  emit(line);
}

void MinimaTableParser::addLine(std::string_view line)
{
  const std::string where = "line " + std::to_string(++m_lines);
  if (line.size() > MaxMinimaTableLine)
    throw Error(where + ": longer than any line a search writes (more than " +
                std::to_string(MaxMinimaTableLine) + " bytes)");
  if (m_lines == 1) {
    if (line != Header) throw Error(where + ": not the header " + std::string(Header));
    return;
  }
  if (m_rows.size() == MaxMinimaTableRows)
    throw Error(where + ": more rows than any search keeps (at most " + std::to_string(MaxMinimaTableRows) +
                ")");
  m_rows.push_back(InContext(where, [&] { return ParseRow(line); }));
}

std::vector<MinimaTableRow> MinimaTableParser::finish()
{
  if (m_lines == 0) throw Error("line 1: not the header " + std::string(Header));
  std::vector<MinimaTableRow> rows = std::move(m_rows);
  m_rows.clear();
  std::stable_sort(rows.begin(), rows.end(), [](const MinimaTableRow& a, const MinimaTableRow& b) {
    return a.energy != b.energy ? a.energy < b.energy : a.rank < b.rank;
  });
  return rows;
}

std::vector<MinimaTableRow> ParseMinimaTable(std::string_view text)
{
  if (text.size() > MaxMinimaTableSize) throw Error(TooLargeMessage("table", MaxMinimaTableSize));
  MinimaTableParser parser;
  LineSplitter lines(MaxMinimaTableLine, [&](std::string_view line) { parser.addLine(line); });
  lines.feed(text);
  lines.finish();
  return parser.finish();
}

std::string TooLargeMessage(const char* what, std::size_t maxSize)
{
  return std::string("larger than any ") + what + " a search writes (more than " + std::to_string(maxSize) +
         " bytes)";
}

}  // namespace korvaline
