// Data paths, text files read line by line and with ScanFile.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "kit_io_fixture.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_internal.h"
#include "platform/os/os.h"

namespace {

std::string Utf8(const std::wstring& wide) {
  return WideToUtf8(wide);
}

// Every line of a file as ReadLine gives it, until it answers -1.
std::vector<std::wstring> ReadAllLines(int handle, int maxChars = 256) {
  std::vector<std::wstring> lines;
  // The '#' filling makes a missing terminator visible: wcslen would then run past the count
  // ReadLine returned.
  std::vector<wchar_t> buffer(static_cast<size_t>(maxChars) + 1, L'#');
  // The bound turns a ReadLine that never answers -1 into a failed comparison instead of a hang,
  // so a test file must stay below 100 lines.
  for (int guard = 0; guard < 100; ++guard) {
    int n = ReadLine(handle, buffer.data(), maxChars);
    if (n < 0) break;
    EXPECT_EQ(std::wcslen(buffer.data()), static_cast<size_t>(n));
    lines.emplace_back(buffer.data(), static_cast<size_t>(n));
  }
  return lines;
}

}  // namespace

// The result is UTF-8 with '/' between the parts, and an empty string stands for refusal. A ".."
// may cancel a folder named before it, so csv\sub\..\random.txt gives csv/random.txt, but
// .\texture\..\..\x.bmp steps back to the root and then once more, which is refused.
TEST(KitDataPath, NormalisesTheGamesWindowsStylePaths) {
  struct Case {
    const wchar_t* path;
    const char* expected;
  } cases[] = {
      {L".\\texture\\背景\\x.bmp", "texture/背景/x.bmp"},
      {L"texture\\\\背景\\\\x.bmp", "texture/背景/x.bmp"},
      {L".\\.\\sound\\戦闘用\\etc\\hit.wav", "sound/戦闘用/etc/hit.wav"},
      {L"script/バトル/a.txt", "script/バトル/a.txt"},
      {L"csv\\sub\\..\\random.txt", "csv/random.txt"},
      {L"bgm\\", "bgm"},
      // Leaving the data tree or naming a place outside it is refused.
      {L"..\\..\\x", ""},
      {L".\\texture\\..\\..\\x.bmp", ""},
      {L"\\etc\\passwd", ""},
      {L"/etc/passwd", ""},
      {L"C:\\Windows\\win.ini", ""},
      {L"", ""},
      {L".\\", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormaliseDataPath(c.path), c.expected) << Utf8(c.path);
  }
  // A null path gets the same answer as an empty one.
  EXPECT_EQ(NormaliseDataPath(nullptr), "");
}

TEST(KitDataPath, ResolvesExactlyThenIgnoringLetterCase) {
  TempDataTree tree;
  tree.Write("sound/戦闘用/Hit.WAV", "upper");
  tree.Write("Texture/背景/x.bmp", "bmp");
  tree.Write("csv/exact.txt", "exact");
  // These two names differ only in case, so the test needs a file system that keeps them apart;
  // otherwise this write would replace the file above.
  tree.Write("csv/EXACT.txt", "other case");

  struct Case {
    const wchar_t* path;
    const char* content;  // null: not found
  } cases[] = {
      {L".\\sound\\戦闘用\\hit.wav", "upper"},
      {L".\\SOUND\\戦闘用\\HIT.wav", "upper"},
      {L".\\texture\\背景\\X.BMP", "bmp"},
      {L".\\csv\\exact.txt", "exact"},  // an exact match wins over a case variant
      {L".\\csv\\EXACT.txt", "other case"},
      {L".\\csv\\missing.txt", nullptr},
      {L".\\csv", nullptr},  // a folder is not a file
      {L"..\\..\\etc\\passwd", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    const bool found = ReadDataFile(c.path, bytes);
    ASSERT_EQ(found, c.content != nullptr) << Utf8(c.path);
    if (c.content) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.content) << Utf8(c.path);
      // rfind with position 0 can match only at the start, so this checks that the resolved path
      // begins with the tree's root.
      EXPECT_EQ(KitResolveDataPath(c.path).rfind(tree.Root(), 0), 0u) << Utf8(c.path);
    } else {
      EXPECT_EQ(KitResolveDataPath(c.path), "") << Utf8(c.path);
    }
  }
}

// Each case goes through a whole handle life: open, test for the end, read all lines, test again,
// release twice. The expected a, U+FFFD, b is written as two adjacent literals because b is a hex
// digit and would otherwise become part of the \xFFFD escape.
TEST(KitTextFile, ReadsUtf16LinesWithAndWithoutByteOrderMark) {
  TempDataTree tree;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::wstring> lines;
  } cases[] = {
      {"crlf_bom.txt", Utf16Le("12\r\n背景\r\n\r\nlast\r\n", true), {L"12", L"背景", L"", L"last"}},
      {"lf_no_bom.txt", Utf16Le("12\n背景\n\nlast", false), {L"12", L"背景", L"", L"last"}},
      {"mixed.txt", Utf16Le("a\r\nb\nc\r\n", true), {L"a", L"b", L"c"}},
      {"lone_cr_kept.txt", Utf16Le("a\rb\r\n", false), {L"a\rb"}},
      {"bom_only.txt", Utf16Le("", true), {}},
      {"empty.txt", {}, {}},
      {"emoji.txt", Utf16Le("x😀y\r\n", true), {L"x\U0001F600y"}},
      // A lone surrogate and a final odd byte are damaged text, not the end of the file.
      {"lone_surrogate.txt",
       {0xFF, 0xFE, 'a', 0, 0x00, 0xD8, 'b', 0, '\n', 0, 0x00, 0xDC, '\n', 0},
       {L"a\xFFFD"
        L"b",
        L"\xFFFD"}},
      {"odd_byte.txt", {'o', 0, 'k', 0, '\n', 0, 'z'}, {L"ok", L"\xFFFD"}},
  };
  for (const Case& c : cases) {
    tree.Write(std::string("csv/") + c.name, c.bytes);
    const int handle = OpenFileRead(Utf8ToWide(std::string(".\\csv\\") + c.name).c_str());
    ASSERT_NE(handle, 0) << c.name;
    // Before the first read only a file without text is at its end. A file holding just the
    // byte-order mark counts as such, although it has two bytes.
    EXPECT_EQ(IsFileEnd(handle), c.lines.empty() ? 1 : 0) << c.name;
    EXPECT_EQ(ReadAllLines(handle), c.lines) << c.name;
    EXPECT_EQ(IsFileEnd(handle), 1) << c.name;
    EXPECT_EQ(ReleaseHandle(handle), 0) << c.name;
    // The second release answers -1 because the first one already gave the handle up.
    EXPECT_EQ(ReleaseHandle(handle), -1) << c.name;
  }
}

TEST(KitTextFile, LongLinesAreCutToTheBufferAndTheRestDropped) {
  TempDataTree tree;
  tree.Write("csv/long.txt", Utf16Le(std::string(300, '7') + "\r\n42\r\n", true));
  const int handle = OpenFileRead(L".\\csv\\long.txt");
  ASSERT_NE(handle, 0);
  std::vector<std::wstring> lines = ReadAllLines(handle, 256);
  ASSERT_EQ(lines.size(), 2u);
  // The limit of 256 counts the terminator, so 255 of the 300 sevens are kept. The other 45 must
  // not come back as a line of their own, which is why the next line is 42.
  EXPECT_EQ(lines[0], std::wstring(255, L'7'));
  EXPECT_EQ(lines[1], L"42");
  ReleaseHandle(handle);
}

TEST(KitTextFile, FailuresAndHandles) {
  TempDataTree tree;
  tree.Write("csv/a.txt", Utf16Le("a\r\n", true));
  EXPECT_EQ(OpenFileRead(L".\\csv\\missing.txt"), 0);
  // The file exists below the root, but the path starts by climbing out of it and is refused; the
  // answer is the same 0 as for a missing file.
  EXPECT_EQ(OpenFileRead(L"..\\csv\\a.txt"), 0);
  wchar_t buffer[16] = L"kept";
  EXPECT_EQ(ReadLine(0, buffer, 16), -1);
  EXPECT_EQ(ReadLine(-1, buffer, 16), -1);
  EXPECT_STREQ(buffer, L"kept");  // a failed read leaves the caller's previous line
  EXPECT_EQ(IsFileEnd(0), 1);
  int value = 0;
  EXPECT_EQ(ScanFile(0, L"%d", &value), -1);

  // Handles are never reused, so a stale handle cannot read another file.
  std::set<int> seen;
  for (int i = 0; i < 5; ++i) {
    const int handle = OpenFileRead(L".\\csv\\a.txt");
    ASSERT_NE(handle, 0);
    // insert reports true only for a number not yet in the set, so a handle given out twice fails
    // here.
    EXPECT_TRUE(seen.insert(handle).second);
    ReleaseHandle(handle);
    EXPECT_EQ(ReadLine(handle, buffer, 16), -1);
  }
}

TEST(KitScanFile, ReadsABattleScript) {
  TempDataTree tree;
  tree.Write("script/バトル/stage1.txt",
             Utf16Le("背景\t= 屋上.bmp\r\nＢＧＭ\t= BGM157（雑魚戦）.mp3\r\n人数\t= [ 2 ]\r\nslime "
                     "3\r\ngolem_king 12\r\n",
                     true));
  const int handle = OpenFileRead(L".\\script\\バトル\\stage1.txt");
  ASSERT_NE(handle, 0);
  wchar_t background[256] = {}, bgm[256] = {}, id[64] = {};
  int count = 0, level = 0;
  // The width leaves room for the terminator: 255 characters in an array of 256, and 63 in the 64
  // of id below. Each call goes on where the last one stopped, so the calls must follow the order
  // of the file's lines.
  EXPECT_EQ(ScanFile(handle, L"背景\t= %255s\n", background), 1);
  EXPECT_EQ(ScanFile(handle, L"ＢＧＭ\t= %255s\n", bgm), 1);
  EXPECT_EQ(ScanFile(handle, L"人数\t= [ %d ]\n", &count), 1);
  EXPECT_STREQ(background, L"屋上.bmp");
  EXPECT_STREQ(bgm, L"BGM157（雑魚戦）.mp3");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ScanFile(handle, L"%63s %d\n", id, &level), 2);
  EXPECT_STREQ(id, L"slime");
  EXPECT_EQ(level, 3);
  EXPECT_EQ(ScanFile(handle, L"%63s %d\n", id, &level), 2);
  EXPECT_STREQ(id, L"golem_king");
  EXPECT_EQ(level, 12);
  // With both enemy rows used up the answer is -1, which a reading loop can tell from 0, the
  // answer for text that does not match.
  EXPECT_EQ(ScanFile(handle, L"%63s %d\n", id, &level), -1);
  ReleaseHandle(handle);
}

// The result counts stored values: 0 when the text does not fit the format, -1 when nothing but
// blanks is left. A %% matches a percent sign without being counted, so "100% 9" gives 1, and
// "word" gives 1 because no number follows it.
TEST(KitScanFile, Conversions) {
  TempDataTree tree;
  struct Case {
    const char* text;
    const wchar_t* format;
    int result;
    const wchar_t* word;  // the %s (or first %Ns) of the format, when it has one
    int number;
    float real;
  } cases[] = {
      {"[ -17 ]", L"[ %d ]", 1, nullptr, -17, 0},
      {"+5x", L"%d", 1, nullptr, 5, 0},
      {"99999999999", L"%d", 1, nullptr, 2147483647, 0},        // clamped, not wrapped
      {"-99999999999", L"%d", 1, nullptr, -2147483647 - 1, 0},  // clamped, not wrapped
      {"x=abc", L"x=%d", 0, nullptr, 0, 0},                     // no digits: nothing stored
      {"y=1", L"x=%d", 0, nullptr, 0, 0},                       // a literal that does not match
      {"", L"%d", -1, nullptr, 0, 0},
      {"   \r\n  ", L"%d", -1, nullptr, 0, 0},
      {"2.5", L"%f", 1, nullptr, 0, 2.5f},
      {"-1e3 rest", L"%f", 1, nullptr, 0, -1000.0f},
      {".5", L"%f", 1, nullptr, 0, 0.5f},
      {"3e", L"%f", 1, nullptr, 0, 3.0f},
      {"abcdefghij 7", L"%4s %d", 2, L"abcd", 7, 0},  // the rest of the word is skipped
      {"名前\u3000 7", L"%s %d", 2, L"名前", 7, 0},   // an ideographic space is a blank
      {"100% 9", L"100%% %d", 1, nullptr, 9, 0},
      {"word", L"%s %d", 1, L"word", 0, 0},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string name = "csv/scan" + std::to_string(index++) + ".txt";
    // The byte-order mark alternates between cases. The index has already been raised here, so
    // scan0 is written without a mark and scan1 with one.
    tree.Write(name, Utf16Le(c.text, index % 2 == 0));
    const int handle = OpenFileRead(Utf8ToWide(name).c_str());
    ASSERT_NE(handle, 0) << c.text;
    // The targets start at zero, so a conversion that stores nothing leaves the zero its case
    // expects.
    int number = 0;
    float real = 0;
    wchar_t word[300] = {};
    int result = 0;
    const std::wstring format = c.format;
    // The arguments must have the types the format asks for, so the call is picked by searching
    // the format for a letter. A new case with an f or s in its literal text would take the wrong
    // branch.
    if (format.find(L'f') != std::wstring::npos) {
      result = ScanFile(handle, c.format, &real);
    } else if (format.find(L's') != std::wstring::npos) {
      result = ScanFile(handle, c.format, word, &number);
    } else {
      result = ScanFile(handle, c.format, &number);
    }
    EXPECT_EQ(result, c.result) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
    // Exact comparison works because the values in the table, such as 2.5 and -1000, have exact
    // float forms.
    EXPECT_EQ(real, c.real) << c.text;
    if (c.word) {
      EXPECT_STREQ(word, c.word) << c.text;
    }
    ReleaseHandle(handle);
  }
}

TEST(KitScanFile, LongWordsStayInsideTheirBuffer) {
  TempDataTree tree;
  tree.Write("csv/long.txt", Utf16Le(std::string(400, 'w') + " 5", true));
  const int handle = OpenFileRead(L"csv\\long.txt");
  ASSERT_NE(handle, 0);
  std::vector<wchar_t> word(300, L'#');
  int number = 0;
  EXPECT_EQ(ScanFile(handle, L"%s %d", word.data(), &number), 2);
  EXPECT_EQ(std::wcslen(word.data()), 259u);  // 260 with the terminator
  // Index 260 is the first element past the 260 that may be written, so its '#' must survive.
  EXPECT_EQ(word[260], L'#');
  // The 141 letters that did not fit are skipped, otherwise %d would meet a w instead of the 5.
  EXPECT_EQ(number, 5);
  ReleaseHandle(handle);
}
