#include "core/explore/MinimaTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Errors.h"
#include "core/NumberText.h"

namespace korvaline {
namespace {

constexpr std::string_view Header = "rank,energy,largest_force,walker,hop,file";
constexpr std::size_t FieldCount = 6;

std::vector<std::string_view> SplitLines(std::string_view text)
{
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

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

std::string Quoted(std::string_view text)
{
  return "'" + std::string(text) + "'";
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
    throw Error(std::string(column) + " " + Quoted(text) + " is not a whole number from " +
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
    throw Error(std::string(column) + " " + Quoted(text) + " is not a number");
  return value;
}

std::string PlainFileName(std::string_view text)
{
  const bool plain = !text.empty() && text != "." && text != ".." && text.find('/') == std::string_view::npos;
  if (!plain) throw Error("file " + Quoted(text) + " is not the name of a file in the folder of the table");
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

std::vector<MinimaTableRow> ParseMinimaTable(std::string_view text)
{
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.empty() || lines[0] != Header) throw Error("line 1: not the header " + std::string(Header));
  std::vector<MinimaTableRow> rows;
  rows.reserve(lines.size() - 1);
  for (std::size_t k = 1; k < lines.size(); ++k)
    rows.push_back(InContext("line " + std::to_string(k + 1), [&] { return ParseRow(lines[k]); }));
  std::stable_sort(rows.begin(), rows.end(), [](const MinimaTableRow& a, const MinimaTableRow& b) {
    return a.energy != b.energy ? a.energy < b.energy : a.rank < b.rank;
  });
  return rows;
}

}  // namespace korvaline
