/*
 * Converts text between UTF-8 and three 8-bit Windows code pages through one 256-entry table per
 * page. The tables are built from iconv on first use and then kept for the life of the process.
 * DecodeLegacy maps each byte through the table and appends the character as UTF-8. EncodeLegacy
 * reads the UTF-8 with NextCodePoint and looks each character up in the table's reverse map,
 * throwing UnrepresentableText at the first miss. IsValidUtf8 uses the same strict reader, so text
 * it accepts is text EncodeLegacy can parse.
 */
#include "files/LegacyText.h"

#include <iconv.h>

#include <array>
#include <cctype>
#include <unordered_map>

namespace korvaline {

namespace {

// These are iconv's names for the pages; a value outside the enum falls back to CP1252, as
// CodePageName does.
const char* IconvName(LegacyCodePage page)
{
  switch (page) {
    case LegacyCodePage::Windows1250:
      return "CP1250";
    case LegacyCodePage::Windows1251:
      return "CP1251";
    case LegacyCodePage::Windows1252:
      return "CP1252";
  }
  return "CP1252";
}

// Writes the shortest UTF-8 form of `c`. For example, U+00E9 takes the two-byte branch:
// 0xC0|(0xE9>>6) gives 0xC3 and 0x80|(0xE9&0x3F) gives 0xA9.
void AppendUtf8(std::string& out, char32_t c)
{
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point of the well-formed UTF-8 sequence at `pos` and its length;
// length 0 when there is none.
std::pair<char32_t, std::size_t> NextCodePoint(std::string_view s, std::size_t pos)
{
  // `pos` must be below s.size(), because the lead byte is read unchecked; the continuation bytes
  // are read only after the length check below.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[pos + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t len = 0;
  char32_t c = 0, min = 0;
  if ((lead & 0xE0) == 0xC0) {
    // `min` is the smallest value that needs this many bytes, so an overlong form such as C0 80
    // (value 0) is refused at the final check.
    len = 2, c = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3, c = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4, c = lead & 0x07, min = 0x10000;
  } else {
    // A stray continuation byte (10xxxxxx) or a lead of 0xF8 and above starts no valid sequence.
    return {0, 0};
  }
  if (pos + len > s.size()) return {0, 0};
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (byte(k) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
  return {c, len};
}

// The character of every byte of a code page, as the system's converter
// reads it; bytes it leaves undefined get the C1 control of their number.
struct CodePageTable {
  std::array<char32_t, 256> decode{};
  std::unordered_map<char32_t, unsigned char> encode;

  explicit CodePageTable(LegacyCodePage page)
  {
    // The converter targets UTF-32LE, so a byte that maps to one character yields exactly one
    // 4-byte unit. If iconv_open fails, every byte keeps its fallback, and the table maps byte b
    // to U+00b.
    iconv_t cd = iconv_open("UTF-32LE", IconvName(page));
    for (int b = 0; b < 256; ++b) {
      char32_t c = static_cast<char32_t>(b);  // the fallback
      if (cd != reinterpret_cast<iconv_t>(-1)) {
        char in = static_cast<char>(b);
        unsigned char out[8] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1, outLeft = sizeof out;
        // Resets the converter's shift state before each byte, so a failed byte cannot affect the
        // next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // A byte is accepted only when it was consumed and exactly one unit was written (8 − 4 = 4
        // bytes of output used). An unmapped byte, or one that expands to two characters, keeps
        // its fallback.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0 &&
            outLeft == 4)
          c = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
      }
      decode[b] = c;
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    // Runs downward so that, when two bytes decode to the same character, the lowest byte is the
    // one that stays in `encode`.
    for (int b = 255; b >= 0; --b) encode[decode[b]] = static_cast<unsigned char>(b);
  }
};

const CodePageTable& TableOf(LegacyCodePage page)
{
  // As a function-local static, the array is built once with thread-safe initialisation, and all
  // three tables are built at the first call for any page. It is indexed by the enum's numeric
  // value, so its order must follow the enum's.
  static const CodePageTable tables[] = {CodePageTable(LegacyCodePage::Windows1250),
                                         CodePageTable(LegacyCodePage::Windows1251),
                                         CodePageTable(LegacyCodePage::Windows1252)};
  return tables[static_cast<int>(page)];
}

}  // namespace

const char* CodePageName(LegacyCodePage page)
{
  switch (page) {
    case LegacyCodePage::Windows1250:
      return "Windows-1250";
    case LegacyCodePage::Windows1251:
      return "Windows-1251";
    case LegacyCodePage::Windows1252:
      return "Windows-1252";
  }
  return "Windows-1252";
}

// The comparison is exact and case-sensitive: "windows-1251" is refused and leaves `page`
// unchanged.
bool CodePageFromName(std::string_view name, LegacyCodePage& page)
{
  for (const LegacyCodePage p :
       {LegacyCodePage::Windows1250, LegacyCodePage::Windows1251, LegacyCodePage::Windows1252}) {
    if (name == CodePageName(p)) {
      page = p;
      return true;
    }
  }
  return false;
}

LegacyCodePage DefaultCodePage(std::string_view locale)
{
  // Keeps the leading letters, lowercased. "ru_RU.UTF-8" gives "ru" (Windows-1251), "C" gives "c"
  // (neither list, so Windows-1252), and an empty locale also gives Windows-1252.
  std::string language;
  for (const char c : locale) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const char* cyrillic : {"ru", "uk", "be", "bg", "mk", "sr", "kk", "ky", "tg", "mn"})
    if (language == cyrillic) return LegacyCodePage::Windows1251;
  for (const char* central : {"pl", "cs", "sk", "hu", "sl", "hr", "bs", "ro", "sq", "hsb", "dsb"})
    if (language == central) return LegacyCodePage::Windows1250;
  return LegacyCodePage::Windows1252;
}

bool IsValidUtf8(std::string_view bytes)
{
  // Empty input counts as valid; the scan stops at the first sequence NextCodePoint refuses.
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t len = NextCodePoint(bytes, pos).second;
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

std::string DecodeLegacy(std::string_view bytes, LegacyCodePage page)
{
  const CodePageTable& table = TableOf(page);
  std::string out;
  // This is an estimate of the output size only; the string grows if characters take more bytes.
  out.reserve(bytes.size() + bytes.size() / 2);
  for (const char b : bytes) AppendUtf8(out, table.decode[static_cast<unsigned char>(b)]);
  return out;
}

UnrepresentableText::UnrepresentableText(LegacyCodePage page, std::string character)
    : Error("'" + character + "' cannot be written in " + CodePageName(page)),
      m_page(page),
      m_character(std::move(character))
{
}

std::string EncodeLegacy(std::string_view utf8, LegacyCodePage page)
{
  const CodePageTable& table = TableOf(page);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto [c, len] = NextCodePoint(utf8, pos);
    // A malformed sequence is reported as just the single byte at `pos`, not as the whole run.
    if (len == 0) throw UnrepresentableText(page, std::string(utf8.substr(pos, 1)));
    const auto it = table.encode.find(c);
    // Here the character is well-formed UTF-8 but has no byte in this page; the message quotes its
    // full sequence.
    if (it == table.encode.end()) throw UnrepresentableText(page, std::string(utf8.substr(pos, len)));
    out += static_cast<char>(it->second);
    pos += len;
  }
  return out;
}

}  // namespace korvaline
