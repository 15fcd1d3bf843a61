// Text in the Windows code pages of older commentaries.

#include <gtest/gtest.h>

#include "files/LegacyText.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

// The three code pages that the round-trip test and the name test walk through.
constexpr LegacyCodePage kPages[] = {LegacyCodePage::Windows1250, LegacyCodePage::Windows1251,
                                     LegacyCodePage::Windows1252};

TEST(LegacyText, EveryByteComesBackAsItWas)
{
  // Holds each byte value from 0 to 255 once, in order. Every byte must decode to valid UTF-8 and
  // encode back to itself, so each page has to give a character to all 256 bytes, including the
  // ones it leaves undefined.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (const LegacyCodePage page : kPages) {
    const std::string text = DecodeLegacy(all, page);
    EXPECT_TRUE(IsValidUtf8(text)) << CodePageName(page);
    EXPECT_EQ(EncodeLegacy(text, page), all) << CodePageName(page);
  }
}

TEST(LegacyText, LettersOfEachPage)
{
  // Each case is checked in both directions, so decoding and encoding must be exact inverses on
  // these letters; an ASCII byte such as "A" passes through unchanged.
  const struct {
    LegacyCodePage page;
    std::string byte, letter;
  } cases[] = {
      {LegacyCodePage::Windows1251, "\xC0", "А"},
      {LegacyCodePage::Windows1251, "\xFF", "я"},
      {LegacyCodePage::Windows1251, "\xA8", "Ё"},
      {LegacyCodePage::Windows1250, "\xB3", "ł"},
      {LegacyCodePage::Windows1250, "\xA5", "Ą"},
      {LegacyCodePage::Windows1250, "\x8A", "Š"},
      {LegacyCodePage::Windows1252, "\xE9", "é"},
      {LegacyCodePage::Windows1252, "\x80", "€"},
      {LegacyCodePage::Windows1252, "A", "A"},
      // A byte the page leaves undefined stands for the C1 control of its number.
      {LegacyCodePage::Windows1252, "\x81", "\xC2\x81"},
      {LegacyCodePage::Windows1251, "\x98", "\xC2\x98"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeLegacy(c.byte, c.page), c.letter) << CodePageName(c.page) << " " << c.letter;
    EXPECT_EQ(EncodeLegacy(c.letter, c.page), c.byte) << CodePageName(c.page) << " " << c.letter;
  }
}

TEST(LegacyText, TextThePageCannotHoldIsRefused)
{
  // The field first is the character the exception must name. For "ok Ж and Щ" in Windows-1252
  // that is Ж, not Щ, so encoding reports the first character it cannot hold. A lone 0xE9 byte is
  // not UTF-8 at all, and the exception names that raw byte.
  const struct {
    LegacyCodePage page;
    std::string text, first;
  } cases[] = {
      {LegacyCodePage::Windows1252, "ok Ж and Щ", "Ж"},
      {LegacyCodePage::Windows1251, "ó", "ó"},
      {LegacyCodePage::Windows1250, "日本", "日"},
      {LegacyCodePage::Windows1252, "\xE9", "\xE9"},  // no UTF-8 at all
  };
  for (const auto& c : cases) {
    try {
      EncodeLegacy(c.text, c.page);
      // Reached only when EncodeLegacy returns instead of throwing.
      ADD_FAILURE() << c.text;
    } catch (const UnrepresentableText& e) {
      EXPECT_EQ(e.character(), c.first);
      EXPECT_EQ(e.page(), c.page);
    }
  }
}

TEST(LegacyText, ValidUtf8)
{
  // The invalid cases are, in order: a lone Latin-1 byte, an overlong two-byte form of NUL, an
  // encoded surrogate (U+D800), a code point above U+10FFFF, a three-byte sequence cut short, a
  // continuation byte with no lead, and 0xFF, which never occurs in UTF-8.
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"é€𝄞", true},
      {"\xE9", false},
      {"\xC0\x80", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"\xE2\x82", false},
      {"\x80", false},
      {"a\xFF", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidUtf8(text), valid) << testing::PrintToString(text);
}

TEST(LegacyText, DefaultPageFollowsTheLanguage)
{
  // Only the language part of the locale counts. Russian, Ukrainian and Bulgarian give
  // Windows-1251; Polish, Czech and Hungarian give Windows-1250; any other, such as de, en or C,
  // falls back to Windows-1252.
  const std::pair<const char*, LegacyCodePage> cases[] = {
      {"ru_RU.UTF-8", LegacyCodePage::Windows1251}, {"uk_UA", LegacyCodePage::Windows1251},
      {"bg", LegacyCodePage::Windows1251},          {"pl_PL.UTF-8", LegacyCodePage::Windows1250},
      {"cs_CZ", LegacyCodePage::Windows1250},       {"hu", LegacyCodePage::Windows1250},
      {"de_DE.UTF-8", LegacyCodePage::Windows1252}, {"en_US", LegacyCodePage::Windows1252},
      {"C", LegacyCodePage::Windows1252},           {"", LegacyCodePage::Windows1252},
  };
  for (const auto& [locale, page] : cases) EXPECT_EQ(DefaultCodePage(locale), page) << locale;
  // CodePageName and CodePageFromName must round-trip for every page, and a name the code knows
  // nothing of, such as KOI8-R, makes CodePageFromName return false.
  LegacyCodePage page;
  for (const LegacyCodePage p : kPages) {
    ASSERT_TRUE(CodePageFromName(CodePageName(p), page));
    EXPECT_EQ(page, p);
  }
  EXPECT_FALSE(CodePageFromName("KOI8-R", page));
}

}  // namespace
}  // namespace korvaline
