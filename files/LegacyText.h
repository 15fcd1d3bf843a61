#pragma once
// Text in the 8-bit Windows code pages that commentaries written on older
// systems use, converted to and from UTF-8 so that an unchanged text keeps
// every byte. The conversion tables come from the system's converter
// (iconv); a byte that a code page leaves undefined stands for the C1
// control character of the same number, so that it too survives.

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/CodePage.h"
#include "core/Errors.h"

namespace korvaline {

// "Windows-1250", "Windows-1251", "Windows-1252".
const char* CodePageName(LegacyCodePage page);
// The page named so (as CodePageName gives it); false for another name.
bool CodePageFromName(std::string_view name, LegacyCodePage& page);

// The code page a user of the locale `locale` (such as "ru_RU.UTF-8", "pl",
// "C") most likely wrote in: Windows-1251 for Cyrillic languages,
// Windows-1250 for Central European ones, Windows-1252 otherwise.
LegacyCodePage DefaultCodePage(std::string_view locale);

// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or
// values past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// `bytes` in `page` as UTF-8. Never fails: every byte has a character.
std::string DecodeLegacy(std::string_view bytes, LegacyCodePage page);

// A character the code page cannot hold.
class UnrepresentableText : public Error {
 public:
  UnrepresentableText(LegacyCodePage page, std::string character);
  LegacyCodePage page() const { return m_page; }
  // The first such character, as UTF-8.
  const std::string& character() const { return m_character; }

 private:
  LegacyCodePage m_page;
  std::string m_character;
};

// The UTF-8 text `utf8` in `page`. Throws UnrepresentableText at the first
// character the page has no byte for (and for text that is not UTF-8).
std::string EncodeLegacy(std::string_view utf8, LegacyCodePage page);

}  // namespace korvaline
