#include "core/NumberText.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Errors.h"

namespace korvaline {

namespace {

constexpr int kSignificantDigits = 15;

// Blanks around a number: spaces only, as a typed field would hold them.
bool IsBlank(char c)
{
  return c == ' ';
}
bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// The C locale, made once. Every conversion that goes through the C library
// names it explicitly: the GUI switches the process to the user's locale, and
// a decimal comma there must not leak into the text we write or read.
locale_t CLocale()
{
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return loc;
}

// What the x87 makes of a 10-byte pattern. Read from the bits, not by
// arithmetic: the encodings that are no number (unnormals, pseudo-infinities,
// pseudo-NaNs, signalling NaNs) raise "invalid operation" when the FPU touches
// them, and a file can hold any of them.
enum class Kind { Finite, NotANumber, PlusInfinity, MinusInfinity };

Kind Classify(Extended value, Extended& clean)
{
  unsigned char bytes[10];
  std::memcpy(bytes, &value, sizeof bytes);
  std::uint64_t significand = 0;
  for (int i = 7; i >= 0; --i) significand = (significand << 8) | bytes[i];
  const unsigned signExponent = bytes[8] | (unsigned(bytes[9]) << 8);
  const unsigned exponent = signExponent & 0x7FFF;
  const bool negative = (signExponent & 0x8000) != 0;
  const bool integerBit = (significand >> 63) != 0;

  if (exponent == 0x7FFF) {
    if (significand == std::uint64_t{1} << 63) return negative ? Kind::MinusInfinity : Kind::PlusInfinity;
    return Kind::NotANumber;
  }
  if (exponent != 0 && !integerBit) return Kind::NotANumber;  // unnormal
  if (exponent == 0) {
    // Zero, denormal or pseudo-denormal: all mean significand x 2^-16445,
    // which ldexpl rebuilds exactly in the canonical encoding.
    const Extended magnitude = std::ldexp(static_cast<Extended>(significand), -16445);
    clean = negative ? -magnitude : magnitude;
  } else {
    clean = value;
  }
  return Kind::Finite;
}

}  // namespace

std::string FormatGeneral(Extended value, char decimalSeparator)
{
  Extended v = 0;
  switch (Classify(value, v)) {
    case Kind::NotANumber:
      return "NAN";
    case Kind::PlusInfinity:
      return "INF";
    case Kind::MinusInfinity:
      return "-INF";
    case Kind::Finite:
      break;
  }
  if (v == 0) return "0";  // negative zero too

  // to_chars rounds the exact binary value, ties to even, and does not look
  // at the locale. Its result already carries a round-up into the next power
  // of ten (0.99999999999999999 gives 1.00000000000000e+00), so the exponent
  // read back below is the one of the rounded value.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific,
                                 kSignificantDigits - 1);
  // d.ddddddddddddddde[+-]x...
  std::string digits;
  const char* p = buf;
  for (; p != res.ptr && *p != 'e'; ++p)
    if (IsDigit(*p)) digits += *p;
  int sciExponent = 0;
  std::from_chars(p + 1 + (p[1] == '+'), res.ptr, sciExponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  // With the value written as 0.d1d2...dn x 10^e.
  const int e = sciExponent + 1;
  const int n = static_cast<int>(digits.size());
  std::string out = v < 0 ? "-" : "";
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      out += '0';
      out += decimalSeparator;
      out.append(static_cast<std::size_t>(-e), '0');
      out += digits;
    } else if (n <= e) {
      out += digits;
      out.append(static_cast<std::size_t>(e - n), '0');
    } else {
      out.append(digits, 0, static_cast<std::size_t>(e));
      out += decimalSeparator;
      out.append(digits, static_cast<std::size_t>(e));
    }
  } else {
    out += digits[0];
    if (n > 1) {
      out += decimalSeparator;
      out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(e - 1);  // "-" only when negative, no leading zeros
  }
  return out;
}

bool TryParseExtended(std::string_view text, char decimalSeparator, Extended& out)
{
  // Check the whole grammar first and copy the number into the C spelling
  // ('.' and 'e'), so the C library only ever sees a well-formed number and
  // nothing it would accept beyond ours (hex, "inf", "nan", locale digits).
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;

  std::string clean;
  if (i < n && (text[i] == '+' || text[i] == '-')) clean += text[i++];
  std::size_t mantissaDigits = 0;
  while (i < n && IsDigit(text[i])) {
    clean += text[i++];
    ++mantissaDigits;
  }
  if (i < n && text[i] == decimalSeparator) {
    clean += '.';
    ++i;
    while (i < n && IsDigit(text[i])) {
      clean += text[i++];
      ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0) return false;

  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    clean += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) clean += text[i++];
    std::size_t exponentDigits = 0;
    while (i < n && IsDigit(text[i])) {
      clean += text[i++];
      ++exponentDigits;
    }
    if (exponentDigits == 0) return false;
  }
  while (i < n && IsBlank(text[i])) ++i;
  if (i != n) return false;

  // strtold_l rounds correctly to the 64-bit mantissa. It flags both overflow
  // and underflow with ERANGE: an overflow (infinity) is no number we can
  // hold, while an underflow is kept as the denormal or zero it gives.
  char* end = nullptr;
  const Extended v = strtold_l(clean.c_str(), &end, CLocale());
  if (end != clean.c_str() + clean.size()) return false;
  if (std::isinf(v)) return false;
  out = v;
  return true;
}

Extended ParseExtended(std::string_view text, char decimalSeparator)
{
  Extended v = 0;
  if (!TryParseExtended(text, decimalSeparator, v)) throw ConvertError::NotFloat(std::string(text));
  return v;
}

std::int32_t ParseInteger(std::string_view text)
{
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == n) throw ConvertError::NotInteger(std::string(text));

  // Magnitude up to 2^31 (the most negative value); leading zeros cost nothing.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t magnitude = 0;
  for (; i < n; ++i) {
    if (!IsDigit(text[i])) throw ConvertError::NotInteger(std::string(text));
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) throw ConvertError::NotInteger(std::string(text));
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace korvaline
