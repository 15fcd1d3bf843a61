#include "cli/NumberArgs.h"

#include <charconv>
#include <cmath>

#include "core/Errors.h"
#include "core/NumberText.h"

namespace korvaline::cli {
namespace {

Problem ParseReal(const std::string& value, Extended& out)
{
  try {
    out = ParseExtended(value, '.');
  } catch (const ConvertError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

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

}  // namespace

Problem SetPositiveReal(const std::string& value, const char* option, Extended& target)
{
  Extended v = 0;
  if (const Problem p = ParseReal(value, v)) return p;
  if (!(v > 0) || !std::isfinite(v)) return std::string(option) + " needs a positive number";
  target = v;
  return std::nullopt;
}

Problem SetNonNegativeReal(const std::string& value, const char* option, Extended& target)
{
  Extended v = 0;
  if (const Problem p = ParseReal(value, v)) return p;
  if (!(v >= 0) || !std::isfinite(v)) return std::string(option) + " cannot be negative";
  target = v;
  return std::nullopt;
}

Problem SetCount(const std::string& value, const char* option, std::int64_t min, std::int64_t& target,
                 std::int64_t max)
{
  const bool negative = !value.empty() && value[0] == '-';
  std::int64_t v = 0;
  if (!ParseDigits(negative ? value.substr(1) : value, v)) {
    // A long run of digits is a number too large, not a wrong one.
    if (!negative && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos)
      return std::string(option) + " is too large";
    return ConvertError::NotInteger(value).what();
  }
  if (negative) v = -v;
  if (v < min) return std::string(option) + " needs a number of " + std::to_string(min) + " or more";
  if (v > max) return std::string(option) + " is too large";
  target = v;
  return std::nullopt;
}

Problem SetCount(const std::string& value, const char* option, std::int32_t min, std::int32_t& target)
{
  std::int64_t v = 0;
  if (const Problem p = SetCount(value, option, static_cast<std::int64_t>(min), v, INT32_MAX)) return p;
  target = static_cast<std::int32_t>(v);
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
