#include "cli/NumberArgs.h"

#include <charconv>
#include <cmath>

#include "core/Errors.h"
#include "core/NumberText.h"

namespace korvaline::cli {
namespace {

// Decimal digits only; false for anything else and for overflow.
template <class T>
bool ParseDigits(const std::string& value, T& out)
{
  if (value.empty()) return false;
  for (const char c : value)
    if (c < '0' || c > '9') return false;
  const auto res = std::from_chars(value.data(), value.data() + value.size(), out);
  return res.ec == std::errc() && res.ptr == value.data() + value.size();
}

std::string TooLarge(const char* option, const WholeBounds& bounds)
{
  return bounds.aboveMost.empty() ? std::string(option) + " is too large" : bounds.aboveMost;
}

std::string TooSmall(const char* option, const WholeBounds& bounds)
{
  return bounds.belowLeast.empty()
             ? std::string(option) + " needs a number of " + std::to_string(bounds.least) + " or more"
             : bounds.belowLeast;
}

}  // namespace

WholeBounds AtMost(const char* option, std::int64_t least, std::int64_t most, const char* what)
{
  return {least, most, {}, std::string(option) + " can be at most " + std::to_string(most) + " " + what};
}

Problem SetWhole(const std::string& value, const char* option, const WholeBounds& bounds,
                 std::int64_t& target)
{
  const bool negative = !value.empty() && value[0] == '-';
  const std::string digits = negative ? value.substr(1) : value;
  std::int64_t v = 0;
  if (!ParseDigits(digits, v)) {
    // A long run of digits is a number out of range, not a wrong one.
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos)
      return negative ? TooSmall(option, bounds) : TooLarge(option, bounds);
    return ConvertError::NotInteger(value).what();
  }
  if (negative) v = -v;
  if (v < bounds.least) return TooSmall(option, bounds);
  if (v > bounds.most) return TooLarge(option, bounds);
  target = v;
  return std::nullopt;
}

Problem SetWhole(const std::string& value, const char* option, const WholeBounds& bounds,
                 std::int32_t& target)
{
  std::int64_t v = 0;
  if (const Problem p = SetWhole(value, option, bounds, v)) return p;
  target = static_cast<std::int32_t>(v);
  return std::nullopt;
}

Problem SetReal(const std::string& value, const char* option, RealRange range, Extended& target)
{
  Extended v = 0;
  try {
    v = ParseExtended(value, '.');
  } catch (const ConvertError& e) {
    return std::string(e.what());
  }
  if (range == RealRange::Positive && (!(v > 0) || !std::isfinite(v)))
    return std::string(option) + " needs a positive number";
  if (range == RealRange::NonNegative && (!(v >= 0) || !std::isfinite(v)))
    return std::string(option) + " cannot be negative";
  target = v;
  return std::nullopt;
}

Problem SetSeed(const std::string& value, std::uint64_t& target)
{
  if (!ParseDigits(value, target)) return "--seed needs a whole number from 0 to 18446744073709551615";
  return std::nullopt;
}

std::string ExactText(Extended value)
{
  if (std::isnan(value)) return "nan";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

}  // namespace korvaline::cli
