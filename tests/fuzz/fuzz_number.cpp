// Fuzz target: the number parser and the general number format. Whatever the
// text, parsing either fails cleanly or gives a value whose 15-digit text
// reads back to a value with the same text; the throwing and the non-throwing
// parser always agree.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/Errors.h"
#include "core/NumberText.h"

namespace {

using namespace korvaline;

bool SameBits(Extended a, Extended b)
{
  return std::memcmp(&a, &b, 10) == 0;
}

[[noreturn]] void Fail(const char* what)
{
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0) return 0;
  // The first byte picks the decimal separator, as the locale would.
  const char separator = data[0] == ',' ? ',' : '.';
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  Extended tried = 0;
  const bool parsed = TryParseExtended(text, separator, tried);
  try {
    const Extended value = ParseExtended(text, separator);
    if (!parsed || !SameBits(value, tried)) Fail("the two parsers disagree");
  } catch (const ConvertError&) {
    if (parsed) Fail("ParseExtended threw where TryParseExtended read a value");
  }
  if (parsed) {
    const std::string shown = FormatGeneral(tried, separator);
    Extended again = 0;
    if (shown != "NAN" && shown != "INF" && shown != "-INF") {
      if (!TryParseExtended(shown, separator, again)) Fail("a formatted value does not read back");
      if (FormatGeneral(again, separator) != shown) Fail("a formatted value reads back to another text");
    }
  }
  try {
    (void)ParseInteger(text);
  } catch (const ConvertError&) {
  }
  return 0;
}
