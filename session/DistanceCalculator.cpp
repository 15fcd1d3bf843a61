#include "session/DistanceCalculator.h"

#include <array>
#include <cmath>

#include "core/Errors.h"
#include "core/Extended.h"
#include "core/NumberText.h"

namespace korvaline {
namespace {

std::array<Extended, 3> RowValues(int row, const GridCellText& cell, char decimalSeparator)
{
  std::array<Extended, 3> values{};
  for (int column = 1; column <= 3; ++column)
    values[column - 1] = ParseExtended(cell(column, row), decimalSeparator);
  return values;
}

}  // namespace

std::string CalculateDistance(std::string_view firstNumber, std::string_view secondNumber,
                              const GridCellText& cell, char decimalSeparator)
{
  const int p = ParseInteger(firstNumber);
  const std::array<Extended, 3> first = RowValues(p, cell, decimalSeparator);
  const int q = ParseInteger(secondNumber);
  const std::array<Extended, 3> second = RowValues(q, cell, decimalSeparator);

  const Extended dx = second[0] - first[0];
  const Extended dy = second[1] - first[1];
  const Extended dz = second[2] - first[2];
  const Extended d = std::sqrt((dx * dx + dy * dy) + dz * dz);
  // The grid shows finite numbers only, so a non-finite distance is an
  // overflow of the squares, which the program reports rather than shows.
  if (!std::isfinite(d)) throw FloatError(FloatError::Kind::Overflow);
  return FormatGeneral(d, decimalSeparator);
}

}  // namespace korvaline
