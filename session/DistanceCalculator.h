#pragma once
// The editor's distance calculator, without widgets: the distance between the
// two gravons whose numbers are typed into a calculator, measured from the
// texts that the editor's slot grid shows for them.
//
// Because it reads the grid, it works on at most the 15 significant digits
// shown there, and in the grid's velocity mode it gives the length of the
// difference of the two velocities.

#include <functional>
#include <string>
#include <string_view>

namespace korvaline {

// The text of grid cell (column, row): row 0 holds the headers, rows 1..60 the
// slots, rows beyond the grid are empty, a negative row throws ListIndexError.
using GridCellText = std::function<std::string(int column, int row)>;

// A calculator's "Calculate": p := the integer in `firstNumber`; the numbers
// in columns 1..3 of row p; q := the integer in `secondNumber`; the numbers of
// row q; the distance in the general number format with `decimalSeparator`.
// Reads in exactly this order and throws at the first failure:
//   ConvertError "'%s' is not a valid integer value" for a number field,
//   ConvertError "'%s' is not a valid floating point value" for a cell (the
//     header of row 0, the empty cells of an absent slot or of a row past 60),
//   ListIndexError "List index out of bounds (%d)" for a negative number,
//   FloatError "Floating point overflow" when the distance is too large.
std::string CalculateDistance(std::string_view firstNumber, std::string_view secondNumber,
                              const GridCellText& cell, char decimalSeparator);

}  // namespace korvaline
