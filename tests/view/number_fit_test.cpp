#include <gtest/gtest.h>

#include "view/NumberFit.h"

namespace korvaline {
namespace {

// Fits when the text has at most `width` characters (the ellipsis is one).
std::function<bool(std::string_view)> AtMost(std::size_t width)
{
  return [width](std::string_view t) {
    std::size_t characters = 0;
    for (const char c : t) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters <= width;
  };
}

TEST(NumberFit, DropsFractionDigitsButNeverSignWholePartOrExponent)
{
  const struct {
    std::string text;
    std::size_t width;
    char separator;
    std::string shown;
  } cases[] = {
      {"-8.62626837125634E-5", 20, '.', "-8.62626837125634E-5"},  // fits as it is
      {"-8.62626837125634E-5", 11, '.', "-8.6262…E-5"},
      {"-8.62626837125634E-5", 19, '.', "-8.626268371256…E-5"},
      {"-8.62626837125634E-5", 7, '.', "-8.6…E-5"},  // the shortest form, though too wide
      {"0.123456789", 6, '.', "0.123…"},
      {"-1234.5678", 7, '.', "-1234.5…"},
      {"2,75E+300", 6, ',', "2,7…E+300"},  // the other separator; nothing fits, shortest form
      {"12345678", 3, '.', "12345678"},    // no fraction to drop
      {"1E15", 2, '.', "1E15"},
      {"NAN", 1, '.', "NAN"},
      {"0.5", 2, '.', "0.5"},  // one digit is kept
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitNumberText(c.text, c.separator, AtMost(c.width)), c.shown) << c.text;
}

}  // namespace
}  // namespace korvaline
