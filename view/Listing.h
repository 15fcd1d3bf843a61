#pragma once
// The main window's listing grid as texts, without any widget: 4 columns
// (slot number, then X, Y, Z or u(x), u(y), u(z)) and 61 rows (headers, then
// slots 1..60). The widget shows these texts and is never edited; nothing is
// read back from it.
//
// `fill` (the grid's `FillListing`) rewrites the texts from the committed
// state and reports which cells changed, so that the widget touches only
// those. A value whose bits and decimal separator are the same as at the last
// fill is not formatted again, which keeps a refresh after every run pass
// cheap when few gravons move.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Extended.h"
#include "core/State.h"

namespace korvaline {

class ListingTexts {
 public:
  static constexpr int ColumnCount = 4;
  static constexpr int RowCount = MaxSlots + 1;

  struct Cell {
    int column;
    int row;
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  // FillListing: the three headers for `ListVelocities`, the slot number of
  // rows 1..usedSlotCount in column 0, and in columns 1..3 the committed position
  // or velocity of each present slot in the general number format (empty for
  // an absent slot). The corner cell and rows beyond usedSlotCount are not
  // written. Returns the cells whose text changed, valid until the next fill.
  const std::vector<Cell>& fill(const State& s, char decimalSeparator);

  // The text of a cell; throws ListIndexError outside the grid.
  const std::string& text(int column, int row) const;

  // The header of value column 1..3 for positions or velocities.
  static const char* HeaderText(int column, bool velocities);

 private:
  struct ValueCache {
    bool formatted = false;  // the text shows `bits` with `separator`
    std::array<std::uint8_t, 10> bits{};
    char separator = 0;
  };

  void set(int column, int row, std::string text);

  std::array<std::string, ColumnCount * RowCount> m_texts{};
  std::array<ValueCache, ColumnCount * RowCount> m_cache{};
  std::vector<Cell> m_changed;
};

// A double click on the listing switches between positions and velocities:
// ListVelocities flips, then the grid is filled again. Returns the changed
// cells as `fill` does.
const std::vector<ListingTexts::Cell>& toggleListingMode(State& s, ListingTexts& listing,
                                                         char decimalSeparator);

}  // namespace korvaline
