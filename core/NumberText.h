#pragma once
// Number text: the general number format in which every real is shown, and
// the string-to-number conversions that read typed text back.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Extended.h"

namespace korvaline {

// The general number format: rounded to 15 significant digits, trailing zeros
// dropped; fixed notation when the decimal exponent e of 0.d1d2..dn x 10^e
// lies in -3..15, else scientific ("5E-5", "1E15", "2.5E-7"). Zero is "0".
// Non-finite values read "NAN", "INF" and "-INF".
std::string FormatGeneral(Extended value, char decimalSeparator = '.');

// Reads optional blanks, an optional sign, digits with `decimalSeparator`,
// an optional exponent (E or e, optional sign, digits), optional trailing
// blanks; nothing else. Throws ConvertError::NotFloat(text) otherwise.
Extended ParseExtended(std::string_view text, char decimalSeparator = '.');
bool TryParseExtended(std::string_view text, char decimalSeparator, Extended& out);

// Reads a 32-bit whole number (optional blanks, optional sign, decimal digits).
// Throws ConvertError::NotInteger(text) otherwise.
std::int32_t ParseInteger(std::string_view text);

}  // namespace korvaline
