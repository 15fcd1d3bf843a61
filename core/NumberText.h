#pragma once
// Number text: the general number format in which every real is shown, and
// the string-to-number conversions that read typed text back.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Extended.h"

namespace korvaline {

// The general number format: the exact value rounded to 15 significant digits
// (exact halves to the even digit), trailing zeros dropped; fixed notation when
// the decimal exponent e of 0.d1d2..dn x 10^e lies in -3..15, else scientific
// ("5E-5", "1E15", "2.5E-7"). Zero, negative zero included, is "0".
// Non-finite values read "NAN", "INF" and "-INF". Independent of the C locale.
std::string FormatGeneral(Extended value, char decimalSeparator = '.');

// Reads optional blanks, an optional sign, digits with `decimalSeparator`,
// an optional exponent (E or e, optional sign, digits), optional trailing
// blanks; nothing else. Blanks are spaces; at least one mantissa digit, on
// either side of the separator. The result is the correctly rounded Extended;
// a value too small for Extended gives its denormal or zero, one too large is
// an error. Throws ConvertError::NotFloat(text) otherwise. TryParseExtended
// returns false instead of throwing and then leaves `out` alone.
// Independent of the C locale.
Extended ParseExtended(std::string_view text, char decimalSeparator = '.');
bool TryParseExtended(std::string_view text, char decimalSeparator, Extended& out);

// Reads a 32-bit whole number (optional leading blanks, optional sign, decimal
// digits, nothing after them).
// Throws ConvertError::NotInteger(text) otherwise.
std::int32_t ParseInteger(std::string_view text);

}  // namespace korvaline
