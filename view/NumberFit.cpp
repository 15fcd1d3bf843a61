/*
 * Returns the text as it is when it fits or has no separator. Otherwise it tries ever shorter
 * fractions, each ending with the ellipsis and any exponent, and returns the first that fits.
 */
#include "view/NumberFit.h"

namespace korvaline {

std::string FitNumberText(const std::string& text, char decimalSeparator,
                          const std::function<bool(std::string_view)>& fits)
{
  if (fits(text)) return text;
  const std::size_t separator = text.find(decimalSeparator);
  if (separator == std::string::npos) return text;
  // With no 'E', find gives npos, so the exponent starts at the end and its substring is empty.
  const std::size_t exponent = std::min(text.find('E'), text.size());
  const std::size_t fractionDigits = exponent - separator - 1;
  std::string candidate;
  for (std::size_t keep = fractionDigits; keep-- > 1;) {
    candidate = text.substr(0, separator + 1 + keep);
    candidate += DroppedDigits;
    candidate += text.substr(exponent);
    if (fits(candidate)) return candidate;
  }
  return fractionDigits > 1 ? candidate : text;
}

}  // namespace korvaline
