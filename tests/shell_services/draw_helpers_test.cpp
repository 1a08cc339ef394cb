/*
 * Checks the text and picture helpers used for drawing: wrapping text into lines, replacing marks
 * in strings and fixed buffers, turning numbers into text and digits, and looking up character
 * pictures. The first three are tested as plain input and output, mostly from tables whose rows
 * name the rule they pin down. The picture lookup depends on global state, a function pointer that
 * decides which identifiers are known and a cache of textures, so its test sets both up before the
 * calls and clears the pointer at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "data/character_table.h"
#include "shell/draw_helpers.h"

namespace {

// The count must not be negative, since the cast would turn it into a huge length.
std::wstring Repeat(wchar_t c, int n) {
  return std::wstring(static_cast<size_t>(n), c);
}

TEST(WrapText, BreaksWhereLinesAreFull) {
  const std::wstring a31 = Repeat(L'A', 31);
  struct Case {
    const char* what;
    std::wstring text;
    int maxWidth, charWidth, maxLines;
    std::wstring expected;
  };
  // A line holds maxWidth / charWidth characters, rounded down: 436 / 14 gives 31 and 100 / 10
  // gives 10. A full line adds no break by itself; one appears when more text follows, so 62
  // letters end without a break but 63 letters limited to two lines end with one. Width counts
  // characters, not their real size: the 22 Japanese characters stay on one line because 280 / 8
  // allows 35.
  const Case cases[] = {
      {"empty text", L"", 436, 14, 4, L""},
      {"62 letters without blanks make two full lines", a31 + a31, 436, 14, 4, a31 + L"\n" + a31},
      {"two full lines fit in two lines", a31 + a31, 436, 14, 2, a31 + L"\n" + a31},
      {"a 40-letter word is cut after 31", Repeat(L'B', 40), 436, 14, 4,
       Repeat(L'B', 31) + L"\n" + Repeat(L'B', 9)},
      {"the word holding the 32nd character moves", L"aaaaaaaaaa bbbbbbbbbb cccccccccc dddd", 436, 14, 4,
       L"aaaaaaaaaa bbbbbbbbbb\ncccccccccc dddd"},
      {"a word moves without its blank", L"aaaaaa bbbbbb", 100, 10, 4, L"aaaaaa\nbbbbbb"},
      {"a blank at the edge becomes the break", L"aaaa bbbb cccc", 100, 10, 4, L"aaaa bbbb\ncccc"},
      {"a last word that fills the line stays", L"aaaa bbbb", 100, 10, 4, L"aaaa bbbb"},
      {"a word after a full line starts the next", L"aaaa bbbb c", 100, 10, 4, L"aaaa bbbb\nc"},
      {"the text's own breaks stay", L"ab\ncd\n\nef", 100, 10, 4, L"ab\ncd\n\nef"},
      {"an own break right after a full line adds no empty line", a31 + L"\nb", 436, 14, 4, a31 + L"\nb"},
      {"lines past the last are dropped", L"1\n2\n3\n4\n5\n6", 100, 10, 4, L"1\n2\n3\n4\n"},
      {"a cut past the last line drops the rest", a31 + a31 + L"C", 436, 14, 2, a31 + L"\n" + a31 + L"\n"},
      {"one line only", a31 + L"xyz", 436, 14, 1, a31 + L"\n"},
      {"characters wider than the line each get one", L"abc", 10, 10, 4, L"a\nb\nc"},
      {"no width per character never breaks", L"aaaa bbbb cccc", 100, 0, 4, L"aaaa bbbb cccc"},
      {"skill description width", L"敵に大ダメージを与える。低確率で麻痺させる。", 280, 8, 4,
       L"敵に大ダメージを与える。低確率で麻痺させる。"},
      {"Japanese without blanks is cut by count", Repeat(L'あ', 40), 436, 14, 3,
       Repeat(L'あ', 31) + L"\n" + Repeat(L'あ', 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring out = WrapText(c.text, c.maxWidth, c.charWidth, c.maxLines);
    EXPECT_EQ(out, c.expected);
    // Unless the text brings its own empty line, wrapping must not create one. That could happen
    // where a forced break meets a break already in the text.
    if (c.text.find(L"\n\n") == std::wstring::npos) {
      EXPECT_EQ(out.find(L"\n\n"), std::wstring::npos);
    }
  }
}

TEST(ReplaceFirst, ReplacesOnceAndReportsIt) {
  std::wstring t = L"a＠b＠c";
  EXPECT_TRUE(ReplaceFirst(t, L"＠", L"\n"));
  EXPECT_EQ(t, L"a\nb＠c");
  EXPECT_TRUE(ReplaceFirst(t, L"＠", L"\n"));
  // Both marks are gone by now, so the result tells a caller looping on it when to stop.
  EXPECT_FALSE(ReplaceFirst(t, L"＠", L"\n"));
  EXPECT_EQ(t, L"a\nb\nc");
  // An empty search text is refused; std::wstring::find would report a match at position 0.
  EXPECT_FALSE(ReplaceFirst(t, L"", L"x"));
  EXPECT_TRUE(ReplaceFirst(t, L"b", L"longer text"));
  EXPECT_EQ(t, L"a\nlonger text\nc");

  // The buffer form is given its size in characters, terminator included. With "a" and the break
  // kept, 12345 needs 2 + 5 + 1 = 8 and fits, while 12345678 needs 11 and is refused.
  wchar_t buffer[8] = L"a＠b";
  EXPECT_TRUE(ReplaceFirst(buffer, 8, L"＠", L"\n"));
  EXPECT_EQ(std::wstring(buffer), L"a\nb");
  EXPECT_FALSE(ReplaceFirst(buffer, 8, L"＠", L"\n"));
  EXPECT_FALSE(ReplaceFirst(buffer, 8, L"b", L"12345678"));  // would not fit: left alone
  EXPECT_EQ(std::wstring(buffer), L"a\nb");
  EXPECT_TRUE(ReplaceFirst(buffer, 8, L"b", L"12345"));  // exactly fits with its terminator
  EXPECT_EQ(std::wstring(buffer), L"a\n12345");

  // A line of a conversation script in its fixed buffer, as the engine turns marks into breaks.
  wchar_t line[6] = L"a＠b";
  // Without a size argument the length is taken from the array type, here 6.
  EXPECT_TRUE(ReplaceFirst(line, L"＠", L"\n"));
  EXPECT_EQ(std::wstring(line), L"a\nb");
  EXPECT_FALSE(ReplaceFirst(line, L"＠", L"\n"));
  EXPECT_FALSE(ReplaceFirst(line, L"b", L"12345"));  // one past the array: left alone
  // 2 + 3 characters and the terminator fill the six elements exactly.
  EXPECT_TRUE(ReplaceFirst(line, L"b", L"123"));
  EXPECT_EQ(std::wstring(line), L"a\n123");

  std::wstring grows = L"x-x-x";
  EXPECT_EQ(ReplaceAll(grows, L"x", L"xx"), 3);  // a replacement holding the text ends anyway
  EXPECT_EQ(grows, L"xx-xx-xx");
  EXPECT_EQ(ReplaceAll(grows, L"", L"y"), 0);
}

TEST(NumberTexts, DigitsAndSigns) {
  struct Case {
    int32_t value;
    const wchar_t* text;
    int32_t digits;
  };
  // The sign is part of the text but not of the digit count, and 0 counts as one digit. INT_MIN is
  // the edge case: its positive value 2147483648 does not fit in an int32_t, so simply negating it
  // would overflow.
  const Case cases[] = {
      {0, L"0", 1},
      {7, L"7", 1},
      {9, L"9", 1},
      {10, L"10", 2},
      {1005, L"1005", 4},
      {99999, L"99999", 5},
      {-1, L"-1", 1},
      {-250, L"-250", 3},
      {INT_MAX, L"2147483647", 10},
      {INT_MIN, L"-2147483648", 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntToWString(c.value), c.text) << c.value;
    EXPECT_EQ(CountDigits(c.value), c.digits) << c.value;
  }
  // Positions count from 1 at the rightmost digit. A position outside the number also gives 0, so
  // the result alone cannot tell a real zero (position 2) from a missing digit (position 5);
  // CountDigits can.
  EXPECT_EQ(DigitAt(1005, 1), 5);
  EXPECT_EQ(DigitAt(1005, 2), 0);
  EXPECT_EQ(DigitAt(1005, 4), 1);
  EXPECT_EQ(DigitAt(1005, 5), 0);
  EXPECT_EQ(DigitAt(1005, 0), 0);
  EXPECT_TRUE(ContainsString({L"CHR_A", L"CHR_B"}, L"CHR_B"));
  // Entries must match as a whole, so a shared prefix is not enough.
  EXPECT_FALSE(ContainsString({L"CHR_A"}, L"CHR_"));
}

TEST(CharacterTextures, OnlyKnownIdentifiersAndVariantsGivePictures) {
  // The cache is global, so it is emptied first; otherwise entries left by earlier tests would
  // spoil the check that it stays empty.
  ReleaseCharacterTextures();
  g_KnownCharacterLookup = IsKnownCharacter;  // as the entry installs it
  const std::wstring ids[] = {L"CHR_NOT_IN_THE_TABLE", L"..\\..\\..\\etc\\passwd", L"", L"CHR_A/../../x"};
  for (const std::wstring& id : ids) {
    for (int variant : {0, 1}) EXPECT_EQ(GetCharacterTexture(id, variant), -1);
  }
  EXPECT_TRUE(g_CharacterTextures.empty());  // nothing cached for them
  for (int variant : {-1, 2, 100}) EXPECT_EQ(GetCharacterTexture(L"CHR_NOT_IN_THE_TABLE", variant), -1);
  // The lookup is global too and would otherwise stay installed for the tests that follow.
  g_KnownCharacterLookup = nullptr;
}

}  // namespace
