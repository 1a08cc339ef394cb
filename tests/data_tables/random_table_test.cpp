/*
 * Tests the random rolls, which come from a table of 1000 entries that a cursor walks through and
 * starts over at the end. The table and the cursor are global and keep their state from test to
 * test, so the tests that draw fill the table and place the cursor first. Parsing and filling are
 * tested on lines in memory, and the RandomFile tests then load real files from a temporary
 * program folder. The last test compares the baked game file with the built-in table.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/random_table.h"
#include "platform/os/os.h"

namespace {

// Entry i holds i % 100, so a draw tells where the cursor was.
void FillCountingTable() {
  for (int i = 0; i < RANDOM_TABLE_SIZE; ++i) g_RandomTable[i] = i % 100;
}

TEST(RandomCursor, WrapsAtTheEndOfTheTable) {
  FillCountingTable();
  g_RandomTable[999] = 77;
  SetRandomCursor(999);
  // A draw returns the entry under the cursor and then moves on, so entry 999 is still returned
  // before the cursor wraps to 0.
  EXPECT_EQ(NextRandom(), 77);
  EXPECT_EQ(g_RandomCursor, 0);
  EXPECT_EQ(NextRandom(), 0);
  SetRandomCursor(0);
  for (int i = 0; i < RANDOM_TABLE_SIZE; ++i) NextRandom();
  EXPECT_EQ(g_RandomCursor, 0);
  EXPECT_EQ(NextRandom(), g_RandomTable[0]);
}

TEST(RandomCursor, AnyIndexLandsInsideTheTable) {
  // A negative index counts back from the end. In C++ the remainder keeps the sign of the left
  // side, so INT_MIN % 1000 is -648 and needs 1000 added, giving 352. For -1000 the remainder is 0
  // and must stay 0, not become 1000, which is outside the table.
  const struct {
    int index, cursor;
  } cases[] = {{0, 0},
               {999, 999},
               {-1, 999},
               {1234, 234},
               {1000, 0},
               {-1000, 0},
               {-1001, 999},
               {INT_MAX, INT_MAX % 1000},
               {INT_MIN, 1000 + INT_MIN % 1000}};
  for (const auto& c : cases) {
    SetRandomCursor(c.index);
    EXPECT_EQ(g_RandomCursor, c.cursor) << c.index;
  }
}

TEST(RandomRolls, EachRollDrawsExactlyOneEntry) {
  FillCountingTable();
  // A roll succeeds when the entry is below the percentage: 49 passes at 50 and 50 does not. At 0
  // or less it cannot succeed, and at 100 or more it cannot fail, as the entries go up to 99.
  const struct {
    int entry, percent;
    bool result;
  } cases[] = {{0, 0, false},  {0, 1, true},    {99, 100, true}, {99, 99, false},
               {49, 50, true}, {50, 50, false}, {37, -5, false}, {37, 1000, true}};
  for (const auto& c : cases) {
    SetRandomCursor(c.entry);
    EXPECT_EQ(RollPercent(c.percent), c.result) << "entry " << c.entry << " percent " << c.percent;
    // Holds for -5 and 1000 too, where the result is already certain. Later rolls therefore do not
    // depend on the percentages asked for before.
    EXPECT_EQ(g_RandomCursor, (c.entry + 1) % RANDOM_TABLE_SIZE);
  }
  // A list index from a roll is never negative and also costs one entry.
  SetRandomCursor(7);
  // Entry 7 holds 7, and 7 % 3 is 1. The next call, with an empty list, answers 0 but still uses
  // up entry 8, which leaves the cursor at 9.
  EXPECT_EQ(NextRandomIndex(3), 1);
  EXPECT_EQ(NextRandomIndex(0), 0);
  EXPECT_EQ(g_RandomCursor, 9);
  g_RandomTable[9] = -7;  // only reachable by writing the table directly
  // -7 % 3 is -1 in C++. The result is lifted by 3 to 2, so it can be used as an index.
  EXPECT_EQ(NextRandomIndex(3), 2);
}

TEST(RandomLines, ParseLikeTheGameReadsThem) {
  // Leading white space, including the ideographic space, and a byte order mark are skipped, and
  // reading stops at the first character that is no ASCII digit. A number too large for int is
  // held at the nearest limit and still counts as a number.
  const struct {
    std::wstring line;
    int value;
    bool hasNumber;
  } cases[] = {
      {L"42", 42, true},
      {L"  7", 7, true},
      {L"\t-3", -3, true},
      {L"+5", 5, true},
      {L"12abc", 12, true},
      {L"0", 0, true},
      {L"007", 7, true},
      {L"\uFEFF42", 42, true},
      {L"\u3000 9", 9, true},
      {L"abc", 0, false},
      {L"", 0, false},
      {L"-", 0, false},
      {L"- 5", 0, false},
      {L"４２", 0, false},
      {L"99999999999999999999", INT_MAX, true},
      {L"-99999999999999999999", INT_MIN, true},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected answer, so a parser that leaves the flag untouched
    // fails.
    bool hasNumber = !c.hasNumber;
    EXPECT_EQ(ParseRandomLine(c.line.c_str(), &hasNumber), c.value) << "line \"" << c.line << "\"";
    EXPECT_EQ(hasNumber, c.hasNumber) << "line \"" << c.line << "\"";
  }
}

std::vector<std::wstring> Lines(int count, int (*value)(int)) {
  std::vector<std::wstring> lines;
  for (int i = 0; i < count; ++i) lines.push_back(std::to_wstring(value(i)));
  return lines;
}

TEST(RandomFill, MissingShortLongAndBadFilesGiveADefinedTable) {
  int builtIn[RANDOM_TABLE_SIZE];
  MakeBuiltInRandomTable(builtIn);
  int table[RANDOM_TABLE_SIZE];

  // Nothing read: the built-in rolls, the same on every machine.
  for (bool opened : {false, true}) {
    // -1 cannot come from a valid fill, so an entry that was not written shows up.
    std::fill(std::begin(table), std::end(table), -1);
    const CRandomLoadReport report = FillRandomTable(table, {}, opened);
    EXPECT_EQ(report.opened, opened);
    EXPECT_EQ(report.linesRead, 0);
    EXPECT_TRUE(std::equal(std::begin(table), std::end(table), builtIn));
  }

  // A short file repeats its last line.
  CRandomLoadReport report = FillRandomTable(table, Lines(600, [](int i) { return i % 90; }), true);
  EXPECT_EQ(report.linesRead, 600);
  EXPECT_EQ(table[0], 0);
  // 599 % 90 is 59, the value that must then fill entries 600 to 999.
  EXPECT_EQ(table[599], 599 % 90);
  for (int i = 600; i < RANDOM_TABLE_SIZE; ++i) ASSERT_EQ(table[i], 599 % 90) << i;

  // A long file: the first 1000 lines count.
  report = FillRandomTable(table, Lines(1500, [](int i) { return i % 97; }), true);
  EXPECT_EQ(report.linesRead, 1000);
  EXPECT_TRUE(report.extraLines);
  EXPECT_EQ(table[999], 999 % 97);

  // Garbage gives 0; numbers outside 0..99 are refused and also give 0.
  std::vector<std::wstring> lines = Lines(1000, [](int i) { return i % 100; });
  lines[3] = L"x";
  lines[4] = L"100";
  lines[5] = L"-1";
  lines[6] = L"65 apples";
  lines[7] = std::wstring(300, L' ') + L"12";  // the number lies past the 255 characters read
  lines[999] = L"";
  report = FillRandomTable(table, lines, true);
  // The garbage lines are the ones at 3, 7 and 999, and the refused ones are at 4 and 5.
  // firstBadLine counts from 1, so index 3 is reported as 4. "65 apples" is neither, since it
  // begins with a valid number.
  EXPECT_EQ(report.garbageLines, 3);
  EXPECT_EQ(report.refusedLines, 2);
  EXPECT_EQ(report.firstBadLine, 4);
  const int expect[] = {0, 1, 2, 0, 0, 0, 65, 0, 8};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(table[i], expect[i]) << i;
  EXPECT_EQ(table[999], 0);
  for (int v : table) {
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 99);
  }
}

// The loader reads ".\csv\random.txt" through the kit, under the program's folder.
class RandomFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name in the folder name keeps tests apart when they run at the same time as
    // separate processes.
    folder_ = std::filesystem::temp_directory_path() /
              ("vellamor_random_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before TearDown may have left behind.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "csv");
    OsSetProgramFolder(folder_.wstring());
  }
  void TearDown() override {
    // The program folder is a global setting. It is reset first so that later tests do not point
    // at the deleted folder.
    OsSetProgramFolder(L"");
    std::filesystem::remove_all(folder_);
  }
  // Writes UTF-16LE text with CR LF after every line.
  void Write(const std::vector<std::wstring>& lines, bool byteOrderMark) {
    std::ofstream out(folder_ / "csv" / "random.txt", std::ios::binary);
    // Writes the low byte first. Only the lower 16 bits are kept, so a character above U+FFFF
    // cannot be written this way.
    auto unit = [&](wchar_t c) {
      out.put(static_cast<char>(c & 0xFF));
      out.put(static_cast<char>((c >> 8) & 0xFF));
    };
    if (byteOrderMark) unit(0xFEFF);
    for (const std::wstring& line : lines) {
      for (wchar_t c : line) unit(c);
      unit(L'\r');
      unit(L'\n');
    }
  }
  // Loads the table and returns what it logged.
  static std::string Load() {
    ::testing::internal::CaptureStderr();
    LoadRandomTable();
    return ::testing::internal::GetCapturedStderr();
  }
  std::filesystem::path folder_;
};

TEST_F(RandomFile, ByteOrderMarkReadsLikeNone) {
  const std::vector<std::wstring> lines = Lines(1000, [](int i) { return (i * 37 + 11) % 100; });
  std::vector<int> withMark, withoutMark;
  for (bool mark : {true, false}) {
    Write(lines, mark);
    // Moves the cursor away from 0, so the check below proves that loading resets it.
    SetRandomCursor(500);
    EXPECT_EQ(Load(), "") << "a good file logs nothing";
    EXPECT_EQ(g_RandomCursor, 0);
    (mark ? withMark : withoutMark).assign(std::begin(g_RandomTable), std::end(g_RandomTable));
  }
  EXPECT_EQ(withMark, withoutMark);
  EXPECT_EQ(withMark[0], 11);
  EXPECT_EQ(withMark[999], (999 * 37 + 11) % 100);
}

TEST_F(RandomFile, MissingFileGivesTheBuiltInTableAndALogLine) {
  int builtIn[RANDOM_TABLE_SIZE];
  MakeBuiltInRandomTable(builtIn);
  // Wipes the table, since one left over from an earlier test could pass for a fresh fill.
  std::fill(std::begin(g_RandomTable), std::end(g_RandomTable), -1);
  const std::string log = Load();
  EXPECT_NE(log.find("random table"), std::string::npos) << log;
  EXPECT_TRUE(std::equal(std::begin(g_RandomTable), std::end(g_RandomTable), builtIn));
}

TEST_F(RandomFile, ShortLongAndGarbageFilesAreLogged) {
  // The checks after the loop read the table left by the last case, so that case must stay last.
  const struct {
    std::vector<std::wstring> lines;
    const char* logged;
  } cases[] = {
      {Lines(600, [](int i) { return i % 100; }), "600 of 1000 lines"},
      {Lines(1001, [](int i) { return i % 100; }), "more than 1000 lines"},
      {{}, "holds no line"},
      {{L"5", L"oops", L"250"}, "1 lines without a number and 1 outside 0..99"},
  };
  for (const auto& c : cases) {
    Write(c.lines, true);
    const std::string log = Load();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    for (int v : g_RandomTable) {
      ASSERT_GE(v, 0);
      ASSERT_LE(v, 99);
    }
  }
  // The last file: its bad lines and the lines it lacks read as 0.
  EXPECT_EQ(g_RandomTable[0], 5);
  EXPECT_EQ(g_RandomTable[1], 0);
  // Three lines were given, and the rest of the table repeats the last of them. That is 250, which
  // was refused and became 0.
  EXPECT_EQ(g_RandomTable[999], 0);
}

TEST(RandomShipped, TheBakedFileMatchesTheBuiltInTable) {
  const std::filesystem::path baked = std::filesystem::path(VELLAMOR_GAME_DIR) / "csv" / "random.txt";
  // The baked file is a build product, so its absence skips the test instead of failing it.
  if (!std::filesystem::exists(baked)) GTEST_SKIP() << "the data tree is not baked";
  OsSetProgramFolder(std::filesystem::path(VELLAMOR_GAME_DIR).wstring());
  ::testing::internal::CaptureStderr();
  LoadRandomTable();
  const std::string log = ::testing::internal::GetCapturedStderr();
  // There is no TearDown here, so the folder is reset by hand, before any check.
  OsSetProgramFolder(L"");
  EXPECT_EQ(log, "");
  int builtIn[RANDOM_TABLE_SIZE];
  MakeBuiltInRandomTable(builtIn);
  EXPECT_TRUE(std::equal(std::begin(g_RandomTable), std::end(g_RandomTable), builtIn));
}

}  // namespace
