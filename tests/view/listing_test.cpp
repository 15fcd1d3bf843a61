// The listing grid's texts: headers, slot numbers and values in both modes,
// with either decimal separator, and the report of changed cells.

#include "view/Listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "core/Errors.h"
#include "core/State.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

using Cell = ListingTexts::Cell;

// Fills every slot, so every row has values: X[i] = i and Y[i] = -i let a row's text be matched to
// its slot, while Z and the velocities are the same in all rows.
class ListingTest : public ::testing::Test {
 protected:
  ListingTest()
  {
    // With usedSlotCount at MaxSlots every row is written; HeadersAndRowsOfBothModes lowers it to
    // 10 to see that rows beyond it stay blank.
    s.usedSlotCount = MaxSlots;
    for (int i = 1; i <= MaxSlots; ++i) {
      s.Present[i] = 1;
      s.X[i] = i, s.Y[i] = -i, s.Z[i] = 0.5L;
      s.UX[i] = 0, s.UY[i] = 1.2L, s.UZ[i] = -0.212L;
    }
  }

  State s;
  ListingTexts grid;
};

TEST_F(ListingTest, ValuesInTheGeneralFormatWithEitherSeparator)
{
  struct Case {
    Extended value;
    const char* dot;
    const char* comma;
  };
  // 0.0001 stays plain but 0.00005 turns to exponent form, and the exponent keeps a capital E with
  // either separator.
  const Case cases[] = {
      {0, "0", "0"},
      {0.5L, "0.5", "0,5"},
      {-0.212L, "-0.212", "-0,212"},
      {1.2L, "1.2", "1,2"},
      {0.0001L, "0.0001", "0,0001"},
      {0.00005L, "5E-5", "5E-5"},
      {123456.789L, "123456.789", "123456,789"},
      {1e15L, "1E15", "1E15"},
      {2.5e-7L, "2.5E-7", "2,5E-7"},
      {1.0L / 3, "0.333333333333333", "0,333333333333333"},
  };
  for (const Case& c : cases) {
    s.X[7] = c.value;   // position, listed by default
    s.UZ[8] = c.value;  // velocity
    grid.fill(s, '.');
    EXPECT_EQ(grid.text(1, 7), c.dot);
    // Refilling the same values with only the separator changed must still rewrite the cell.
    grid.fill(s, ',');
    EXPECT_EQ(grid.text(1, 7), c.comma) << "a new separator formats again";
    // In velocity mode column 3 lists UZ, so slot 8's cell shows the value set in UZ[8].
    s.ListVelocities = true;
    grid.fill(s, '.');
    EXPECT_EQ(grid.text(3, 8), c.dot);
    grid.fill(s, ',');
    EXPECT_EQ(grid.text(3, 8), c.comma);
    s.ListVelocities = false;
  }
}

TEST_F(ListingTest, HeadersAndRowsOfBothModes)
{
  s.Present[5] = 0;
  s.usedSlotCount = 10;
  grid.fill(s, '.');
  EXPECT_EQ(grid.text(0, 0), "");
  EXPECT_EQ(grid.text(1, 0), "X");
  EXPECT_EQ(grid.text(2, 0), "Y");
  EXPECT_EQ(grid.text(3, 0), "Z");
  EXPECT_EQ(grid.text(0, 3), "3");
  EXPECT_EQ(grid.text(1, 3), "3");
  EXPECT_EQ(grid.text(2, 3), "-3");
  EXPECT_EQ(grid.text(3, 3), "0.5");
  EXPECT_EQ(grid.text(0, 5), "5");
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(grid.text(c, 5), "") << c;
  // Rows beyond usedSlotCount are not written.
  EXPECT_EQ(grid.text(0, 11), "");
  EXPECT_EQ(grid.text(1, 11), "");

  // Flips ListVelocities and refills the grid, so headers and values change together.
  toggleListingMode(s, grid, '.');
  EXPECT_TRUE(s.ListVelocities);
  EXPECT_EQ(grid.text(1, 0), "u(x)");
  EXPECT_EQ(grid.text(2, 0), "u(y)");
  EXPECT_EQ(grid.text(3, 0), "u(z)");
  EXPECT_EQ(grid.text(1, 3), "0");
  EXPECT_EQ(grid.text(2, 3), "1.2");
  EXPECT_EQ(grid.text(3, 3), "-0.212");
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(grid.text(c, 5), "") << c;

  // The second double click lists positions again, with fresh values.
  s.X[3] = 42;
  toggleListingMode(s, grid, '.');
  EXPECT_FALSE(s.ListVelocities);
  EXPECT_EQ(grid.text(1, 0), "X");
  EXPECT_EQ(grid.text(1, 3), "42");

  // Columns run from 0 to 3 and rows from 0 to 60; anything outside throws.
  EXPECT_THROW(grid.text(4, 0), ListIndexError);
  EXPECT_THROW(grid.text(0, 61), ListIndexError);
  EXPECT_THROW(grid.text(-1, 0), ListIndexError);
}

TEST_F(ListingTest, OnlyChangedCellsAreReported)
{
  // The first fill reports three header cells and four cells in each of 60 rows, 243 in all; a
  // second fill of the same state reports none.
  EXPECT_EQ(grid.fill(s, '.').size(), 3u + 60u * 4u);
  EXPECT_TRUE(grid.fill(s, '.').empty());

  s.Y[9] = 7;         // a new value
  s.Present[12] = 0;  // an emptied slot
  s.Z[13] = 0.5L;     // the same value again
  // The new Y[9] gives one cell; emptying slot 12 blanks its three value cells but keeps its
  // number in column 0; the unchanged Z[13] gives none.
  const std::vector<Cell> changed = grid.fill(s, '.');
  EXPECT_EQ(changed, (std::vector<Cell>{{2, 9}, {1, 12}, {2, 12}, {3, 12}}));
  EXPECT_EQ(grid.text(2, 9), "7");

  // An emptied slot that is occupied again gets its values back.
  s.Present[12] = 1;
  grid.fill(s, '.');
  EXPECT_EQ(grid.text(1, 12), "12");
}

TEST_F(ListingTest, NonFiniteAndHugeValuesAreListed)
{
  s.X[1] = std::numeric_limits<Extended>::quiet_NaN();
  s.Y[1] = std::numeric_limits<Extended>::infinity();
  // 10^4000 is beyond the range of double but within Extended, and must list in exponent form.
  s.Z[1] = std::pow(10.0L, 4000);
  grid.fill(s, '.');
  EXPECT_FALSE(grid.text(1, 1).empty());
  EXPECT_FALSE(grid.text(2, 1).empty());
  EXPECT_EQ(grid.text(3, 1), "1E4000");
}

}  // namespace
}  // namespace korvaline
