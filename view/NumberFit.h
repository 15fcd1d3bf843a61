#pragma once
// Numbers in cells too narrow for them: the general number format shortened
// by dropping digits of the fraction, marked by an ellipsis, never losing the
// sign, the digits before the decimal separator or the exponent:
// "-8.62626837125634E-5" becomes "-8.6262…E-5", "0.123456789" "0.1234…".

#include <functional>
#include <string>
#include <string_view>

namespace korvaline {

// The ellipsis that marks dropped digits (U+2026, in UTF-8).
inline constexpr std::string_view DroppedDigits = "\xE2\x80\xA6";

// `text` (a number in the general format with `decimalSeparator`) when it
// fits; else the longest shortened form that fits, keeping at least one digit
// after the separator; when none fits, that shortest form. Texts without a
// fraction ("12", "1E15", "NAN") are returned as they are.
std::string FitNumberText(const std::string& text, char decimalSeparator,
                          const std::function<bool(std::string_view)>& fits);

}  // namespace korvaline
