#pragma once
// Numbers given to the options of the exploring commands (relax, search,
// merge), and numbers written so that they read back exactly.

#include <cstdint>
#include <string>

#include "cli/Options.h"
#include "core/Extended.h"

namespace korvaline::cli {

// Stores the real `value` ('.' as decimal separator) in `target`. Problems:
// the ConvertError's text, "OPTION needs a positive number" (zero,
// negative, not finite).
Problem SetPositiveReal(const std::string& value, const char* option, Extended& target);
// The same for a number of 0 or more ("OPTION cannot be negative").
Problem SetNonNegativeReal(const std::string& value, const char* option, Extended& target);

// Stores the whole number `value` (decimal digits, nothing else) in `target`.
// Problems: "'x' is not a valid integer value", "OPTION needs a number of
// MIN or more" and "OPTION is too large" (above `max`).
Problem SetCount(const std::string& value, const char* option, std::int64_t min, std::int64_t& target,
                 std::int64_t max = INT64_MAX);
Problem SetCount(const std::string& value, const char* option, std::int32_t min, std::int32_t& target);

// Stores an unsigned 64-bit whole number (decimal digits).
Problem SetSeed(const std::string& value, std::uint64_t& target);

// The shortest text that reads back as the same 80-bit value ('.' as decimal
// separator, "inf", "-inf", "nan"); independent of the C locale.
std::string ExactText(Extended value);

}  // namespace korvaline::cli
