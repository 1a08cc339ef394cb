/*
 * Supplies rolls from a table of 1000 numbers, so a draw depends on nothing but the table and the
 * cursor. LoadRandomTable comes first: it collects the file's lines, FillRandomTable turns them
 * into rolls through ParseRandomLine or falls back on the built-in sequence, and the cursor
 * returns to 0. After that RollPercent and NextRandomIndex each take one entry through NextRandom,
 * which moves the cursor on. One extra draw on one machine therefore shifts its later rolls until
 * SetRandomCursor brings both together again.
 */
#include "data/random_table.h"

#include <cstdint>

#include "platform/kit/kit.h"
#include "platform/os/os.h"

int g_RandomTable[RANDOM_TABLE_SIZE];
int g_RandomCursor = 0;

// The shipped ".\csv\random.txt" holds exactly this sequence, so a game whose file is missing
// still rolls the same numbers as every other copy of the game.
static constexpr uint32_t RANDOM_TABLE_SEED = 1105;

void MakeBuiltInRandomTable(int* table) {
  // The seed must not be 0, because xorshift would then stay at 0 for good.
  uint32_t state = RANDOM_TABLE_SEED;
  for (int i = 0; i < RANDOM_TABLE_SIZE; ++i) {
    // xorshift32, scaled to 0..99 from its full 32 bits
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Takes the state as a fraction of 2^32 and multiplies it by 100: 0x80000000 gives 50, and the
    // result stays below 100. The product needs 64 bits.
    table[i] = static_cast<int>((static_cast<uint64_t>(state) * 100u) >> 32);
  }
}

static bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f' || c == 0x3000;
}

int ParseRandomLine(const wchar_t* line, bool* hasNumber) {
  *hasNumber = false;
  if (!line) return 0;
  const wchar_t* p = line;
  if (*p == 0xFEFF) ++p;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == L'+' || *p == L'-') {
    negative = (*p == L'-');
    ++p;
  }
  // Digits beyond what an int holds saturate; such a value is refused by the caller anyway.
  int64_t value = 0;
  while (*p >= L'0' && *p <= L'9') {
    *hasNumber = true;
    // Stops growing once past ten thousand million, which is far from overflowing 64 bits yet
    // large enough to be clamped below.
    if (value < 10000000000LL) value = value * 10 + (*p - L'0');
    ++p;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<int>(value);
}

CRandomLoadReport FillRandomTable(int* table, const std::vector<std::wstring>& lines, bool opened) {
  CRandomLoadReport report;
  report.opened = opened;
  const int available = static_cast<int>(lines.size());
  report.linesRead = available < RANDOM_TABLE_SIZE ? available : RANDOM_TABLE_SIZE;
  report.extraLines = available > RANDOM_TABLE_SIZE;
  if (report.linesRead == 0) {
    MakeBuiltInRandomTable(table);
    return report;
  }
  int last = 0;
  for (int i = 0; i < RANDOM_TABLE_SIZE; ++i) {
    if (i < report.linesRead) {
      std::wstring line = lines[i].substr(0, RANDOM_LINE_MAX);
      bool hasNumber = false;
      int value = ParseRandomLine(line.c_str(), &hasNumber);
      if (!hasNumber) {
        ++report.garbageLines;
        if (report.firstBadLine == 0) report.firstBadLine = i + 1;
      } else if (value < 0 || value > 99) {
        // Every reader treats an entry as a roll 0..99 (list indices, percentages).
        ++report.refusedLines;
        if (report.firstBadLine == 0) report.firstBadLine = i + 1;
        value = 0;
      }
      // A line without a number arrives here as 0 and is remembered too, so a short file that ends
      // in one repeats 0.
      last = value;
    }
    table[i] = last;  // a short file repeats its last line
  }
  return report;
}

void LoadRandomTable() {
  std::vector<std::wstring> lines;
  const int handle = OpenFileRead(L".\\csv\\random.txt", 0);
  if (handle != 0 && handle != -1) {
    // One more line than the table holds tells a long file from an exact one.
    wchar_t buffer[RANDOM_LINE_MAX + 2];
    while (static_cast<int>(lines.size()) <= RANDOM_TABLE_SIZE) {
      const int got = ReadLine(handle, buffer, RANDOM_LINE_MAX + 1);
      if (got < 0) break;
      buffer[got < RANDOM_LINE_MAX ? got : RANDOM_LINE_MAX] = L'\0';
      lines.emplace_back(buffer);
    }
    ReleaseHandle(handle);
  }
  const bool opened = handle != 0 && handle != -1;
  const CRandomLoadReport report = FillRandomTable(g_RandomTable, lines, opened);
  g_RandomCursor = 0;

  if (!report.opened) {
    OsLog("random table: csv/random.txt cannot be opened; using the built-in table");
  } else if (report.linesRead == 0) {
    OsLog("random table: csv/random.txt holds no line; using the built-in table");
  } else if (report.linesRead < RANDOM_TABLE_SIZE) {
    OsLog("random table: csv/random.txt holds %d of %d lines; the rest repeat the last one", report.linesRead,
          RANDOM_TABLE_SIZE);
  }
  if (report.garbageLines > 0 || report.refusedLines > 0) {
    OsLog("random table: %d lines without a number and %d outside 0..99 stored as 0 (first at line %d)",
          report.garbageLines, report.refusedLines, report.firstBadLine);
  }
  if (report.extraLines) {
    OsLog("random table: csv/random.txt holds more than %d lines; the rest are ignored", RANDOM_TABLE_SIZE);
  }
}

int NextRandom() {
  // The cursor is a global that other code can write, so it is checked before it is used as an
  // index.
  if (g_RandomCursor < 0 || g_RandomCursor >= RANDOM_TABLE_SIZE) g_RandomCursor = 0;
  const int value = g_RandomTable[g_RandomCursor];
  g_RandomCursor = (g_RandomCursor + 1) % RANDOM_TABLE_SIZE;
  return value;
}

// Draws before comparing, so the cursor moves even when the result is certain: 0 or less fails and
// 100 or more succeeds.
bool RollPercent(int percent) {
  return NextRandom() % 100 < percent;
}

void SetRandomCursor(int index) {
  int cursor = index % RANDOM_TABLE_SIZE;
  // The remainder of a negative number is negative in C++: -1 gives -1 and becomes 999 here.
  if (cursor < 0) cursor += RANDOM_TABLE_SIZE;
  g_RandomCursor = cursor;
}

int NextRandomIndex(int count) {
  // Drawn before count is looked at, so an empty list uses up one roll like any other and the
  // cursor does not depend on it.
  const int value = NextRandom();
  if (count <= 0) return 0;
  int index = value % count;
  if (index < 0) index += count;
  return index;
}
