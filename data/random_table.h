// The shared table of 1000 pre-made rolls and its cursor. Every random decision of a battle
// draws from it, so two machines that hold the same table and set the same cursor at each
// turn start compute the same outcomes (lock-step).
#pragma once

#include <string>
#include <vector>

constexpr int RANDOM_TABLE_SIZE = 1000;
// Longest line the loader looks at, without its terminator.
constexpr int RANDOM_LINE_MAX = 255;

extern int g_RandomTable[RANDOM_TABLE_SIZE];
extern int g_RandomCursor;  // always 0..999

// Reads ".\csv\random.txt" (UTF-16LE, CR LF, one roll 0..99 a line) and sets the cursor to 0.
// The table is always defined afterwards: see FillRandomTable.
void LoadRandomTable();
int NextRandom();                 // entry at the cursor; the cursor moves on, 999 wraps to 0
bool RollPercent(int percent);    // one draw: (value % 100) < percent
void SetRandomCursor(int index);  // any int; reduced to its non-negative remainder mod 1000
// One draw reduced to 0..count-1 (0 when count <= 0); never negative.
int NextRandomIndex(int count);

// What the loader found, for its log line and for tests.
struct CRandomLoadReport {
  bool opened = false;      // the file could be opened
  int linesRead = 0;        // lines taken into the table (at most 1000)
  int garbageLines = 0;     // lines without a number (stored as 0)
  int refusedLines = 0;     // numbers outside 0..99 (stored as 0)
  int firstBadLine = 0;     // 1-based number of the first garbage or refused line, 0 for none
  bool extraLines = false;  // the file holds more than 1000 lines (the rest is ignored)
};

// The roll a line holds: leading blanks (and a byte-order mark) skipped, an optional sign and
// the digits up to the first other character. *hasNumber tells whether digits were found.
int ParseRandomLine(const wchar_t* line, bool* hasNumber);
// Fills `table` from the lines of a file. When no line could be read the built-in sequence
// (the same one the shipped file holds) is used; lines missing at the end repeat the last
// line read; garbage and out-of-range lines give 0. `lines` may hold more than 1000 entries.
CRandomLoadReport FillRandomTable(int* table, const std::vector<std::wstring>& lines, bool opened);
// The built-in sequence: 1000 rolls 0..99 from a fixed seed.
void MakeBuiltInRandomTable(int* table);
