#include <gtest/gtest.h>

#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

using test::FromParts;
using test::SameBits;

// ---------------------------------------------------------------------------
// An independent reference: the exact decimal expansion of a finite Extended
// by big-integer arithmetic, rounded to 15 digits (ties to even) by hand, and
// laid out by the fixed/scientific rule.

// Digits of m x 2^q exactly, as (digits without leading zeros, position of the
// decimal point counted from the left of the digit string).
struct Exact {
  std::string digits;
  long point;
};

Exact ExactDecimal(Extended v)
{
  int exp2 = 0;
  const Extended frac = std::frexp(std::fabs(v), &exp2);
  std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(frac, 64));
  int q = exp2 - 64;
  // Base 10^9 limbs, least significant first.
  std::vector<std::uint64_t> limbs{m % 1000000000u, (m / 1000000000u) % 1000000000u,
                                   m / 1000000000000000000u};
  auto multiply = [&limbs](std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t t = limb * factor + carry;
      limb = t % 1000000000u;
      carry = t / 1000000000u;
    }
    while (carry) {
      limbs.push_back(carry % 1000000000u);
      carry /= 1000000000u;
    }
  };
  long fractionDigits = 0;
  if (q >= 0) {
    for (; q >= 20; q -= 20) multiply(1u << 20);
    multiply(std::uint64_t{1} << q);
  } else {
    // m x 2^q = m x 5^-q / 10^-q
    fractionDigits = -q;
    int k = -q;
    for (; k >= 12; k -= 12) multiply(244140625u);  // 5^12
    std::uint64_t rest = 1;
    while (k-- > 0) rest *= 5;
    multiply(rest);
  }
  std::string s;
  for (auto it = limbs.rbegin(); it != limbs.rend(); ++it) {
    std::string part = std::to_string(*it);
    s += std::string(9 - part.size(), '0') + part;
  }
  const std::size_t first = s.find_first_not_of('0');
  s.erase(0, first);
  return {s, static_cast<long>(s.size()) - fractionDigits};
}

std::string ReferenceFormat(Extended v, char sep)
{
  if (v == 0) return "0";
  Exact x = ExactDecimal(v);
  std::string d = x.digits.substr(0, 15);
  long e = x.point;  // value = 0.d x 10^e
  if (x.digits.size() > 15) {
    const std::string tail = x.digits.substr(15);
    bool up = tail[0] > '5';
    if (tail[0] == '5') {
      const bool exactHalf = tail.find_first_not_of('0', 1) == std::string::npos;
      up = !exactHalf || ((d.back() - '0') % 2 == 1);
    }
    if (up) {
      int i = 14;
      while (i >= 0 && d[i] == '9') d[i--] = '0';
      if (i < 0) {
        d = "1" + d.substr(0, 14);
        ++e;
      } else {
        ++d[i];
      }
    }
  }
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  std::string out = v < 0 ? "-" : "";
  const long n = static_cast<long>(d.size());
  if (e >= -3 && e <= 15) {
    if (e <= 0)
      out += "0" + std::string(1, sep) + std::string(-e, '0') + d;
    else if (n <= e)
      out += d + std::string(e - n, '0');
    else
      out += d.substr(0, e) + sep + d.substr(e);
  } else {
    out += d.substr(0, 1);
    if (n > 1) out += sep + d.substr(1);
    out += "E" + std::to_string(e - 1);
  }
  return out;
}

// ---------------------------------------------------------------------------

constexpr Extended kMax = std::numeric_limits<Extended>::max();
constexpr Extended kMinNormal = std::numeric_limits<Extended>::min();
constexpr Extended kMinDenormal = std::numeric_limits<Extended>::denorm_min();

struct FormatCase {
  Extended value;
  const char* dot;  // with '.' as separator
};

const FormatCase kFormatCases[] = {
    // The examples every user sees.
    {0, "0"},
    {-0.0L, "0"},
    {0.5L, "0.5"},
    {-0.212L, "-0.212"},
    {1.2L, "1.2"},
    {0.0001L, "0.0001"},
    {0.00005L, "5E-5"},
    {123456.789L, "123456.789"},
    {1e15L, "1E15"},
    {2.5e-7L, "2.5E-7"},
    {1.0L / 3, "0.333333333333333"},
    {2.0L / 3, "0.666666666666667"},
    // Around the fixed/scientific borders.
    {100, "100"},
    {1e14L, "100000000000000"},
    {999999999999999.0L, "999999999999999"},
    {123456789012345678.0L, "1.23456789012346E17"},
    {0.00012345L, "0.00012345"},
    {0.000099L, "9.9E-5"},
    {-1e-100L, "-1E-100"},
    {1e100L, "1E100"},
    {12345.5L, "12345.5"},
    // Rounding carries into the next power of ten, and the notation follows
    // the rounded value.
    {0.99999999999999999L, "1"},
    {-0.99999999999999999L, "-1"},
    {9.999999999999999e14L, "1E15"},
    {0.000099999999999999999L, "0.0001"},
    {99999999999999.99L, "100000000000000"},
    {9.9999999999999999e99L, "1E100"},
    // Exact halves go to the even digit.
    {123456789012344.5L, "123456789012344"},
    {123456789012345.5L, "123456789012346"},
    {1234567890123445.0L, "1.23456789012344E15"},
    {1234567890123455.0L, "1.23456789012346E15"},
    // The ends of the range.
    {kMax, "1.18973149535723E4932"},
    {-kMax, "-1.18973149535723E4932"},
    {1e4932L, "1E4932"},
    {kMinNormal, "3.36210314311209E-4932"},
    {kMinDenormal, "3.64519953188247E-4951"},
    {3 * kMinDenormal, "1.09355985956474E-4950"},
    // Non-finite values.
    {std::numeric_limits<Extended>::infinity(), "INF"},
    {-std::numeric_limits<Extended>::infinity(), "-INF"},
    {std::numeric_limits<Extended>::quiet_NaN(), "NAN"},
    {-std::numeric_limits<Extended>::quiet_NaN(), "NAN"},
};

std::string WithComma(std::string s)
{
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

TEST(FormatGeneral, TableOfCases)
{
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(c.dot);
    EXPECT_EQ(FormatGeneral(c.value), c.dot);
    EXPECT_EQ(FormatGeneral(c.value, ','), WithComma(c.dot));
    if (std::isfinite(c.value)) {
      EXPECT_EQ(ReferenceFormat(c.value, '.'), c.dot);  // the reference agrees
    }
  }
}

// Bit patterns a file may hold that the x87 does not take as numbers show as
// "NAN" without an invalid-operation signal; a pseudo-denormal is the number
// it stands for.
TEST(FormatGeneral, OddEncodingsFromFiles)
{
  struct Case {
    std::uint64_t significand;
    std::uint16_t signExponent;
    const char* text;
  };
  const Case cases[] = {
      {0x4000000000000000u, 0x3FFF, "NAN"},  // unnormal
      {0x0000000000000000u, 0x7FFF, "NAN"},  // pseudo-infinity
      {0x4000000000000000u, 0xFFFF, "NAN"},  // pseudo-NaN
      {0xA000000000000000u, 0x7FFF, "NAN"},  // signalling NaN
      {0x8000000000000000u, 0x7FFF, "INF"},
      {0x8000000000000000u, 0xFFFF, "-INF"},
      {0x8000000000000000u, 0x0000, "3.36210314311209E-4932"},  // pseudo-denormal
      {0x8000000000000000u, 0x8000, "-3.36210314311209E-4932"},
      {0x0000000000000001u, 0x8000, "-3.64519953188247E-4951"},
      {0x0000000000000000u, 0x8000, "0"},
      {0xFFFFFFFFFFFFFFFFu, 0x3FFE, "1"},  // 1 - 2^-65 rounds up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Extended v = FromParts(c.significand, c.signExponent);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(FormatGeneral(v), c.text);
    EXPECT_FALSE(std::fetestexcept(FE_INVALID));
  }
}

// Guards the locale independence: the GUI switches the process to the user's
// locale, whose decimal comma must not appear in, or be expected by, our text.
TEST(NumberText, IgnoresTheProcessLocale)
{
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "pl_PL.UTF-8", "ru_RU.UTF-8"};
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* found = nullptr;
  for (const char* name : candidates)
    if (std::setlocale(LC_ALL, name)) {
      found = name;
      break;
    }
  if (!found) GTEST_SKIP() << "no locale with a decimal comma installed";
  const std::string formatted = FormatGeneral(123456.789L);
  bool parsedOk = true;
  Extended parsed = 0;
  try {
    parsed = ParseExtended("0.25");
  } catch (const ConvertError&) {
    parsedOk = false;
  }
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(formatted, "123456.789") << found;
  EXPECT_TRUE(parsedOk);
  EXPECT_EQ(parsed, 0.25L);
}

struct ParseCase {
  const char* text;
  char sep;
  Extended value;
};

TEST(ParseExtended, AcceptsTheGrammar)
{
  const ParseCase cases[] = {
      {"0", '.', 0},
      {"0.5", '.', 0.5L},
      {"0,5", ',', 0.5L},
      {"  -0.212  ", '.', -0.212L},
      {"+.5", '.', 0.5L},
      {"5.", '.', 5},
      {",25", ',', 0.25L},
      {"-1e3", '.', -1000},
      {"1E+3", '.', 1000},
      {"2.5e-7", '.', 2.5e-7L},
      {"2,5E-07", ',', 2.5e-7L},
      {"0.1", '.', 0.1L},
      {"000123.4500", '.', 123.45L},
      {"1.2", '.', 1.2L},
      {"0.671", '.', 0.671L},
      {"2.718", '.', 2.718L},
      // Correct rounding at the ends of the range.
      {"1.18973149535723176502e4932", '.', kMax},
      {"3.36210314311209350626e-4932", '.', kMinNormal},
      {"3.64519953188247460253e-4951", '.', kMinDenormal},
      {"2e-4951", '.', kMinDenormal},  // more than half the smallest denormal
      {"1e-4951", '.', 0},             // less than half: underflow gives 0
      {"1e-99999999999999999999", '.', 0},
      {"0e99999999999999999999", '.', 0},
      // A long mantissa still rounds once, correctly: just above the half-way
      // point between 1 and its successor.
      {"1.00000000000000000005421010862427522170037264004349708557128906250000001", '.',
       1 + std::numeric_limits<Extended>::epsilon()},
      {"1.0000000000000000000542101086242752217003726400434970855712890625", '.', 1},  // the half: to even
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    Extended v = -123;
    EXPECT_SAME_BITS(ParseExtended(c.text, c.sep), c.value);
    EXPECT_TRUE(TryParseExtended(c.text, c.sep, v));
    EXPECT_SAME_BITS(v, c.value);
  }
  EXPECT_TRUE(std::signbit(ParseExtended("-0")));
}

TEST(ParseExtended, RejectsEverythingElse)
{
  struct Case {
    const char* text;
    char sep;
  };
  const Case cases[] = {
      {"", '.'},      {" ", '.'},   {"+", '.'},       {"-", '.'},         {".", '.'},
      {",", ','},     {"e5", '.'},  {".e5", '.'},     {"1e", '.'},        {"1e+", '.'},
      {"1.5.2", '.'}, {"1,5", '.'}, {"1.5", ','},     {"1,000.5", '.'},   {"1 000", '.'},
      {"0x10", '.'},  {"inf", '.'}, {"-INF", '.'},    {"nan", '.'},       {"--1", '.'},
      {"+-1", '.'},   {"- 1", '.'}, {"1 e5", '.'},    {"1e5.5", '.'},     {"1d", '.'},
      {"\t1", '.'},   {"1\n", '.'}, {"1e99999", '.'}, {"-1.2e4932", '.'}, {"1.19e4932", '.'},
      {"１", '.'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THROW_MSG(ParseExtended(c.text, c.sep), ConvertError,
                     "'" + std::string(c.text) + "' is not a valid floating point value");
    Extended v = 7;
    EXPECT_FALSE(TryParseExtended(c.text, c.sep, v));
    EXPECT_EQ(v, 7);
  }
}

TEST(ParseInteger, TableOfCases)
{
  struct Good {
    const char* text;
    std::int32_t value;
  };
  const Good good[] = {{"0", 0},
                       {"42", 42},
                       {"  -17", -17},
                       {"+2147483647", 2147483647},
                       {"-2147483648", INT32_MIN},
                       {"007", 7},
                       {"-0", 0},
                       {"00000000000000000000001", 1}};
  for (const Good& g : good) EXPECT_EQ(ParseInteger(g.text), g.value) << g.text;

  const char* bad[] = {"",    " ",   "-",   "+",    "2147483648", "-2147483649", "99999999999999999999",
                       "1.0", "1e3", "42 ", "0x1F", "1,000",      "--1",         "- 1",
                       "\t5"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW_MSG(ParseInteger(text), ConvertError,
                     "'" + std::string(text) + "' is not a valid integer value");
  }
}

// Random values over the whole range: the format matches the big-integer
// reference digit for digit, and reading a formatted value back formats the
// same again.
TEST(FormatGeneral, RandomValuesMatchTheReferenceAndRoundTrip)
{
  std::mt19937_64 rng(20240611);
  std::vector<Extended> values;
  std::uniform_int_distribution<int> nearOne(0x3FFF - 80, 0x3FFF + 80);  // about 1e-24 .. 1e24
  std::uniform_int_distribution<int> anywhere(0, 0x7FFE);
  for (int i = 0; i < 3000; ++i) {
    const std::uint64_t sig = rng() | (std::uint64_t{1} << 63);
    const std::uint16_t sign = (rng() & 1) ? 0x8000 : 0;
    values.push_back(FromParts(sig, static_cast<std::uint16_t>(sign | nearOne(rng))));
  }
  for (int i = 0; i < 150; ++i) {
    const int exponent = anywhere(rng);
    const std::uint64_t sig = exponent == 0 ? (rng() >> 1) : (rng() | (std::uint64_t{1} << 63));
    values.push_back(FromParts(sig, static_cast<std::uint16_t>(exponent)));
  }
  // Just below and above powers of ten, where the round-up and the change
  // of notation meet.
  for (int k = -8; k <= 20; ++k) {
    const Extended p = std::pow(10.0L, static_cast<Extended>(k));
    for (Extended scale : {1 - 4e-16L, 1 - 6e-16L, 1 - 1e-19L, 1.0L, 1 + 1e-19L, 1 + 5e-15L})
      values.push_back(p * scale);
  }

  for (const Extended v : values) {
    const std::string text = FormatGeneral(v);
    ASSERT_EQ(text, ReferenceFormat(v, '.')) << static_cast<double>(v);
    for (char sep : {'.', ','}) {
      const std::string shown = FormatGeneral(v, sep);
      const Extended back = ParseExtended(shown, sep);
      ASSERT_EQ(FormatGeneral(back, sep), shown);
    }
  }
}

}  // namespace
}  // namespace korvaline
