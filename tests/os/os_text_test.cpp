/*
 * Pins down the conversions between UTF-8, UTF-16 and wide strings, mostly through tables of input
 * and expected output. In these cases malformed input is no error: the bad part becomes U+FFFD and
 * the good characters around it survive. The expected values need a wchar_t of 32 bits, which
 * holds any character in one element.
 */
#include <gtest/gtest.h>

#include "platform/os/os.h"

namespace {

struct Utf8Case {
  const char* name;
  // Not a C string, so that the row with an embedded nul keeps its three bytes.
  std::string bytes;
  std::wstring wide;
};

// A cut-off but valid beginning counts as one bad part: E6 88 before "z" gives a single U+FFFD. In
// E0 80 AF the 80 may not follow E0, so each byte is replaced by itself, giving three.
TEST(OsText, Utf8ToWideDecodesAndReplacesEachBadSubpart) {
  const Utf8Case cases[] = {
      {"empty", "", L""},
      {"ascii", "Vellamor!", L"Vellamor!"},
      {"two three four bytes", "\xC3\xA9\xE6\x88\xA6\xF0\x9F\x82\xA1", L"\u00E9\u6226\U0001F0A1"},
      {"lone continuation",
       "a\x80"
       "b",
       L"a\uFFFDb"},
      {"truncated at end", "a\xE6\x88", L"a\uFFFD"},
      {"truncated before ascii", "\xE6\x88z", L"\uFFFDz"},
      {"overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
      {"overlong three byte", "\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead bytes", "\xF5\xFF\xFE", L"\uFFFD\uFFFD\uFFFD"},
      {"bad byte keeps the next character", "\xE6\xE6\x88\xA6", L"\uFFFD\u6226"},
      {"highest scalar", "\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
      {"embedded nul", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToWide(c.bytes), c.wide) << c.name;
}

TEST(OsText, WideToUtf8RoundTripsAndReplacesNonCharacters) {
  const std::wstring good = L"\u00E9\u6226\U0001F0A1 \\texture\\背景";
  EXPECT_EQ(Utf8ToWide(WideToUtf8(good)), good);
  EXPECT_EQ(WideToUtf8(L""), "");
  // A well-formed surrogate pair held in a wide string is the character it encodes.
  EXPECT_EQ(WideToUtf8(std::wstring{wchar_t(0xD83C), wchar_t(0xDCA1)}), "\xF0\x9F\x82\xA1");
  // Lone halves and values past U+10FFFF are not characters.
  EXPECT_EQ(WideToUtf8(std::wstring{wchar_t(0xD800), L'x'}), "\xEF\xBF\xBDx");
  EXPECT_EQ(WideToUtf8(std::wstring{wchar_t(0xDC00)}), "\xEF\xBF\xBD");
  EXPECT_EQ(WideToUtf8(std::wstring{wchar_t(0x110000)}), "\xEF\xBF\xBD");
}

TEST(OsText, Utf16PairsAndLoneSurrogates) {
  struct Case {
    const char* name;
    std::vector<uint16_t> units;
    std::wstring wide;
  } cases[] = {
      {"bmp", {0x0041, 0x6226}, L"A\u6226"},
      {"pair", {0xD83C, 0xDCA1}, L"\U0001F0A1"},
      {"lone high at end", {0x0041, 0xD83C}, L"A\uFFFD"},
      {"lone high before bmp", {0xD83C, 0x0041}, L"\uFFFDA"},
      {"lone low", {0xDCA1, 0x0041}, L"\uFFFDA"},
      {"reversed pair", {0xDCA1, 0xD83C}, L"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16ToWide(c.units.data(), c.units.size()), c.wide) << c.name;
  }
  EXPECT_EQ(Utf16ToWide(nullptr, 3), L"");
  // The pair comes from 0x1F0A1 - 0x10000 = 0xF0A1: its upper bits, 0x3C, are added to 0xD800 and
  // its low ten, 0xA1, to 0xDC00.
  EXPECT_EQ(WideToUtf16(L"A\U0001F0A1"), (std::vector<uint16_t>{0x0041, 0xD83C, 0xDCA1}));
  // 0x110000 is one past what a surrogate pair can encode, so it becomes a single replacement
  // unit.
  EXPECT_EQ(WideToUtf16(std::wstring{wchar_t(0xDFFF), wchar_t(0x110000)}),
            (std::vector<uint16_t>{0xFFFD, 0xFFFD}));
  const std::vector<uint16_t> units = WideToUtf16(L"カード \U0001F0A1!");
  EXPECT_EQ(Utf16ToWide(units.data(), units.size()), L"カード \U0001F0A1!");
}

}  // namespace
