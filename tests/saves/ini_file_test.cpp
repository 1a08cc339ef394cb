// Profile (INI) file reading as the game relies on it.
#include "platform/os/ini_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Checks how INI text is parsed and looked up, from bytes in memory and from a file on disk. Bytes
// and Utf16 turn literals into the raw bytes that IniParse takes, and IniGetString and IniGetInt
// read the values back, with a default for what is not found. The OsGetProfile calls do the whole
// way from a path to a value.
std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Writes the low byte of each unit first, so the result is little-endian on any machine.
std::vector<uint8_t> Utf16(const std::u16string& text, bool mark) {
  std::vector<uint8_t> bytes;
  if (mark) bytes = {0xFF, 0xFE};
  for (char16_t u : text) {
    bytes.push_back(u & 0xFF);
    bytes.push_back(u >> 8);
  }
  return bytes;
}

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
  return s;
}

TEST(IniFile, StringValues) {
  // Sets up the rules checked below: names are trimmed and matched in any case, only the first
  // equals sign splits, quotes are removed only in pairs, and the first of two equal keys or
  // sections wins.
  const std::string text =
      "; settings\r\n"
      "orphan=before any section\r\n"
      "[ Body ]\r\n"
      "  My Key   =   spaced value  \r\n"
      "DQ=\"quoted  \"\r\n"
      "SQ='single'\r\n"
      "Half=\"open\r\n"
      "Eq=a=b=c\r\n"
      "Empty=\r\n"
      "; Hidden=comment\r\n"
      "Dup=first\r\n"
      "dup=second\r\n"
      "no equals sign here\r\n"
      "Long=" +
      std::string(300, 'L') +
      "\r\n"
      "[OTHER]\r\n"
      "Only=other\r\n"
      "[BODY]\r\n"
      "Later=second section of the same name\r";
  CIniFile ini;
  const std::vector<uint8_t> bytes = Bytes(text);
  IniParse(bytes.data(), bytes.size(), ini);
  struct Case {
    const wchar_t* section;
    const wchar_t* key;
    std::wstring expected;
  } cases[] = {
      {L"BODY", L"MY KEY", L"spaced value"},
      {L"body", L"my key", L"spaced value"},
      {L"BODY", L"DQ", L"quoted  "},
      {L"BODY", L"SQ", L"single"},
      {L"BODY", L"HALF", L"\"open"},
      {L"BODY", L"EQ", L"a=b=c"},
      {L"BODY", L"EMPTY", L""},
      {L"BODY", L"HIDDEN", L"<none>"},
      {L"BODY", L"DUP", L"first"},
      {L"BODY", L"LONG", std::wstring(255, L'L')},
      {L"BODY", L"ONLY", L"<none>"},
      {L"OTHER", L"ONLY", L"other"},
      {L"BODY", L"LATER", L"<none>"},
      {L"BODY", L"ORPHAN", L"<none>"},
      {L"MISSING", L"MY KEY", L"<none>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IniGetString(ini, c.section, c.key, L"<none>"), c.expected)
        << Narrow(c.section) << "/" << Narrow(c.key);
  // The size counts the terminator: 6 leaves room for five characters.
  EXPECT_EQ(IniGetString(ini, L"BODY", L"MY KEY", L"x", 6), L"space");
  EXPECT_EQ(IniGetString(ini, L"BODY", L"MY KEY", L"x", 0), L"");
}

TEST(IniFile, IntegerValues) {
  const std::string text = "[N]\nA=42\nB=-7\nC=+3\nD= 12abc\nE=abc\nF=\nG=\"5\"\nH=4294967297\n";
  CIniFile ini;
  const std::vector<uint8_t> bytes = Bytes(text);
  IniParse(bytes.data(), bytes.size(), ini);
  struct Case {
    const wchar_t* key;
    // Reading stops at the first character that is no digit, so 12abc gives 12 and abc gives 0.
    // The empty F gives the default 99. H is 4294967296 + 1 and wraps to 1.
    int32_t expected;
  } cases[] = {{L"A", 42}, {L"b", -7}, {L"C", 3}, {L"D", 12},      {L"E", 0},
               {L"F", 99}, {L"G", 5},  {L"H", 1}, {L"MISSING", 99}};
  for (const Case& c : cases) EXPECT_EQ(IniGetInt(ini, L"N", c.key, 99), c.expected) << Narrow(c.key);
  EXPECT_EQ(IniGetInt(ini, L"NONE", L"A", -4), -4);
}

TEST(IniFile, Encodings) {
  struct Case {
    const char* what;
    // U+540D is stored as 0D 54 in UTF-16LE, and 0D alone is a carriage return, so lines have to
    // be split after decoding.
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"UTF-8", Bytes("[S]\nName=\xE5\x90\x8D\xE5\x89\x8D\n")},
      {"UTF-8 with mark", Bytes("\xEF\xBB\xBF[S]\r\nName=\xE5\x90\x8D\xE5\x89\x8D\r\n")},
      {"UTF-16LE with mark", Utf16(u"[S]\r\nName=\u540D\u524D\r\n", true)},
      {"UTF-16LE without mark", Utf16(u"[S]\r\nName=\u540D\u524D\r\n", false)},
  };
  for (const Case& c : cases) {
    CIniFile ini;
    IniParse(c.bytes.data(), c.bytes.size(), ini);
    EXPECT_EQ(IniGetString(ini, L"s", L"NAME", L""), L"\u540D\u524D") << c.what;
  }
}

TEST(IniFile, MissingFileGivesTheDefault) {
  const std::wstring path = L"/nonexistent-folder/netcfg.ini";
  EXPECT_EQ(OsGetProfileString(L"BODY", L"MY IP", L"", path), L"");
  EXPECT_EQ(OsGetProfileString(L"BODY", L"MY IP", L"dflt", path), L"dflt");
  EXPECT_EQ(OsGetProfileInt(L"BODY", L"MATCH PORT", 0, path), 0);
  CIniFile ini;
  // IniLoad reports the failure, which the OsGetProfile calls show only as the default.
  EXPECT_FALSE(IniLoad(path, ini));
  EXPECT_TRUE(ini.sections.empty());
  IniParse(nullptr, 0, ini);
  EXPECT_EQ(IniGetString(ini, L"BODY", L"MY IP", L"d"), L"d");
}

TEST(IniFile, ReadsAFileFromDisk) {
  // Must be a writable array, as mkstemp puts the real name over the XXXXXX.
  char path[] = "/tmp/vellamor-ini-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string text = "[BODY]\nMATCH PORT=14142\nMY IP=127.0.0.1\n";
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  // The - 1 keeps the terminator out of the name.
  const std::wstring wide(path, path + sizeof path - 1);
  EXPECT_EQ(OsGetProfileInt(L"BODY", L"MATCH PORT", 0, wide), 14142);
  EXPECT_EQ(OsGetProfileString(L"BODY", L"MY IP", L"", wide), L"127.0.0.1");
  std::remove(path);
}

}  // namespace
