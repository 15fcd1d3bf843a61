#pragma once
// Numbers given to the options of the sub-commands, and numbers written so
// that they read back exactly.

#include <cstdint>
#include <string>
#include <utility>

#include "cli/Options.h"
#include "core/Extended.h"

namespace korvaline::cli {

// The range of a whole-number option, and the words for a value outside it.
struct WholeBounds {
  WholeBounds(std::int64_t least, std::int64_t most, std::string belowLeast = {}, std::string aboveMost = {})
      : least(least), most(most), belowLeast(std::move(belowLeast)), aboveMost(std::move(aboveMost))
  {
  }
  std::int64_t least;
  std::int64_t most;
  std::string belowLeast;  // empty: "OPTION needs a number of LEAST or more"
  std::string aboveMost;   // empty: "OPTION is too large"
};

// Bounds whose top is a limit of the program's, named when it is passed:
// "OPTION can be at most MOST WHAT".
WholeBounds AtMost(const char* option, std::int64_t least, std::int64_t most, const char* what);

// Stores the whole number `value` (decimal digits, a '-' before them at
// most) in `target` when it lies within `bounds`. Problems: "'x' is not a
// valid integer value" and the words of `bounds` (a run of digits too long
// for any number is above them).
Problem SetWhole(const std::string& value, const char* option, const WholeBounds& bounds,
                 std::int64_t& target);
// The same for a 32-bit target; `bounds` lie within its range.
Problem SetWhole(const std::string& value, const char* option, const WholeBounds& bounds,
                 std::int32_t& target);

enum class RealRange {
  Any,          // every value ParseExtended reads, infinities and NaN included
  NonNegative,  // finite and 0 or more: "OPTION cannot be negative"
  Positive,     // finite and more than 0: "OPTION needs a positive number"
};

// Stores the real `value` ('.' as decimal separator) in `target` when it lies
// in `range`. Problems: the ConvertError's text, the words of `range`.
Problem SetReal(const std::string& value, const char* option, RealRange range, Extended& target);

// Stores an unsigned 64-bit whole number (decimal digits).
Problem SetSeed(const std::string& value, std::uint64_t& target);

// The shortest text that reads back as the same 80-bit value ('.' as decimal
// separator, "inf", "-inf", "nan"); independent of the C locale.
std::string ExactText(Extended value);

}  // namespace korvaline::cli
