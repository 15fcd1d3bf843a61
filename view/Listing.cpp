/*
 * Keeps the listing grid's texts in one flat row-major array, with a per-cell value cache beside
 * it. `fill` rewrites the headers, the slot numbers and each used slot's values, and `set` records
 * only the cells whose text really changes. A value cell is formatted again only when its raw
 * bytes or the separator differ from the last time. `toggleListingMode` flips ListVelocities
 * before filling, so the headers and all value columns switch in the same fill.
 */
#include "view/Listing.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/Errors.h"
#include "core/NumberText.h"

namespace korvaline {
namespace {

std::size_t Index(int column, int row)
{
  return static_cast<std::size_t>(row) * ListingTexts::ColumnCount + static_cast<std::size_t>(column);
}

// Comparing the raw bytes rather than the values makes a NaN match itself, where NaN != NaN would
// reformat it on every fill. It also keeps 0 and -0 apart, though they compare equal.
std::array<std::uint8_t, 10> ValueBits(Extended v)
{
  std::array<std::uint8_t, 10> bits{};
  std::memcpy(bits.data(), &v, bits.size());  // the 80 bits; the rest is padding
  return bits;
}

}  // namespace

const char* ListingTexts::HeaderText(int column, bool velocities)
{
  static const char* const positions[] = {"X", "Y", "Z"};
  static const char* const speeds[] = {"u(x)", "u(y)", "u(z)"};
  if (column < 1 || column > 3) throw ListIndexError(column);
  return velocities ? speeds[column - 1] : positions[column - 1];
}

const std::string& ListingTexts::text(int column, int row) const
{
  if (column < 0 || column >= ColumnCount) throw ListIndexError(column);
  if (row < 0 || row >= RowCount) throw ListIndexError(row);
  return m_texts[Index(column, row)];
}

void ListingTexts::set(int column, int row, std::string text)
{
  std::string& cell = m_texts[Index(column, row)];
  // An unchanged text is not reported, so the widget redraws only real changes.
  if (cell == text) return;
  cell = std::move(text);
  m_changed.push_back({column, row});
}

const std::vector<ListingTexts::Cell>& ListingTexts::fill(const State& s, char decimalSeparator)
{
  // Cleared first, so the returned list covers this fill alone.
  m_changed.clear();
  const bool velocities = s.ListVelocities;
  for (int column = 1; column <= 3; ++column) set(column, 0, HeaderText(column, velocities));

  for (int i : UsedSlots(s)) set(0, i, std::to_string(i));

  for (int i : UsedSlots(s)) {
    const bool present = s.isPresent(i);
    const Extended values[3] = {velocities ? s.UX[i] : s.X[i], velocities ? s.UY[i] : s.Y[i],
                                velocities ? s.UZ[i] : s.Z[i]};
    for (int column = 1; column <= 3; ++column) {
      ValueCache& cache = m_cache[Index(column, i)];
      if (!present) {
        // Dropping the cache matters because the text is now empty: a slot that comes back with
        // its old bits must still be formatted again.
        cache.formatted = false;
        set(column, i, std::string());
        continue;
      }
      const auto bits = ValueBits(values[column - 1]);
      if (cache.formatted && cache.bits == bits && cache.separator == decimalSeparator) continue;
      set(column, i, FormatGeneral(values[column - 1], decimalSeparator));
      cache = {true, bits, decimalSeparator};
    }
  }
  return m_changed;
}

const std::vector<ListingTexts::Cell>& toggleListingMode(State& s, ListingTexts& listing,
                                                         char decimalSeparator)
{
  s.ListVelocities = !s.ListVelocities;
  return listing.fill(s, decimalSeparator);
}

}  // namespace korvaline
