// vellamor-simulate: whole battles headless, both sides played by the CPU, for balance tuning
// and the tests. Prints one closing line of totals; optionally logs every turn and action.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/random_table.h"
#include "platform/os/os.h"
#include "tools/simulate/simulate_run.h"
#include "tools/simulate/simulate_story.h"

namespace fs = std::filesystem;

namespace {

// Returns the exit code as well as printing, so main can leave with `return Usage(...)`. Code 2
// covers bad arguments, a random table that cannot be read and a log that cannot be opened; a run
// that fails after it has started ends with 1.
int Usage(const std::string& error) {
  std::fprintf(stderr,
               "vellamor-simulate: %s\n"
               "usage: vellamor-simulate --party0 LIST --party1 LIST [--battles N] [--start-ms MS]\n"
               "                         [--random FILE] [--max-turns T] [--log FILE] [--game DIR]\n"
               "       vellamor-simulate --story [--tries N] [--start-ms MS] [--random FILE]\n"
               "                         [--max-turns T] [--game DIR]\n"
               "       LIST = CHR_ID:LEVEL[,CHR_ID:LEVEL...] (1 to 6 cards, levels 1..30)\n",
               error.c_str());
  return 2;
}

// The data tree: this program's folder when it holds the game, else the "game" folder beside it.
std::wstring FindGameFolder() {
  const fs::path own = WideToUtf8(OsGetProgramFolder());
  const fs::path sibling = own.parent_path() / "game";
  // The sibling is taken only when this folder has no "csv" and the sibling exists. With neither,
  // the program's own folder is still returned, so the result is never empty-handed but may hold
  // no tables.
  if (!fs::exists(own / "csv") && fs::is_directory(sibling)) return Utf8ToWide(sibling.string());
  return Utf8ToWide(own.string());
}

void PrintStoryBattle(const CStoryBattleLine& line) {
  std::printf("%s\n", FormatStoryBattleLine(line).c_str());
  // Flushed line by line, so progress shows during a long run even when the output goes to a pipe
  // or file.
  std::fflush(stdout);
}

// The story's balance run: one line per battle, then a closing line.
int RunStoryMode(const CStoryRunOptions& options) {
  const CStoryRun run = RunStory(options, PrintStoryBattle);
  int tries = 0, wins = 0;
  // The battle that stopped the walk is in the list too, so its counted tries are part of these
  // sums.
  for (const CStoryBattleLine& line : run.battles) tries += line.tries, wins += line.wins;
  std::printf("story battles=%zu tries=%d wins=%d credits=%s\n", run.battles.size(), tries, wins,
              run.finished ? "closed" : "not reached");
  if (!run.finished) {
    std::fprintf(stderr, "vellamor-simulate: the story stops: %s\n", run.error.c_str());
    return 1;
  }
  return 0;
}

// Accepts a value only when the whole text is a number from min to max; "12x" fails because the
// end pointer stops at 'x'. On failure *out keeps its earlier value.
bool ParseInt(const char* text, long min, long max, int* out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Empty text needs its own test, since strtol then leaves the end pointer on the terminator and
  // returns 0. A number too big for long comes back as the largest long, which the range test
  // refuses for the limits used here.
  if (!*text || *end != '\0' || value < min || value > max) return false;
  *out = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CSimOptions options;
  CStoryRunOptions story;
  bool storyMode = false;
  bool haveParty[2] = {false, false};
  // The data tree comes first: the rest is read against it.
  std::wstring game = FindGameFolder();
  // Stops one short of argc so that argv[i + 1] exists. When --game is given more than once, the
  // last one wins.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--game") == 0) game = Utf8ToWide(fs::absolute(argv[i + 1]).string());
  // Card names are checked against the tables, so they are built before the arguments are read.
  OsSetProgramFolder(game);
  PrepareSimulation();

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--story") {
      storyMode = true;
      continue;
    }
    if (i + 1 >= argc) return Usage("'" + arg + "' needs a value");
    // Steps past the value, so the loop's own ++i lands on the next option. --story has no value
    // and has to be handled before this point.
    const char* value = argv[++i];
    std::string error;
    if (arg == "--party0" || arg == "--party1") {
      const int side = arg == "--party0" ? 0 : 1;
      if (!ParseSimParty(value, &options.party[side], &error)) return Usage(arg + ": " + error);
      haveParty[side] = true;
    } else if (arg == "--battles") {
      if (!ParseInt(value, 0, 100000000, &options.battles)) return Usage("--battles takes a count");
    } else if (arg == "--start-ms") {
      if (!ParseInt(value, 0, 2000000000, &options.startMs)) return Usage("--start-ms takes milliseconds");
    } else if (arg == "--max-turns") {
      if (!ParseInt(value, 1, 100000, &options.maxTurns))
        return Usage("--max-turns takes a count of at least 1");
    } else if (arg == "--random") {
      options.randomFile = value;
    } else if (arg == "--log") {
      options.logFile = value;
    } else if (arg == "--tries") {
      if (!ParseInt(value, 1, 100000, &story.tries)) return Usage("--tries takes a count of at least 1");
    } else if (arg == "--game") {
      // read before the others
    } else {
      return Usage("unknown option '" + arg + "'");
    }
  }
  if (storyMode && (haveParty[0] || haveParty[1] || !options.logFile.empty()))
    return Usage("--story takes no parties and no log");
  if (!storyMode && (!haveParty[0] || !haveParty[1])) return Usage("both --party0 and --party1 are needed");

  if (options.randomFile.empty()) {
    LoadRandomTable();
  } else if (!LoadSimRandomTable(options.randomFile)) {
    return Usage("the random table '" + options.randomFile + "' cannot be read");
  }
  if (storyMode) {
    // Both modes share --start-ms and --max-turns, which are parsed into the plain options and
    // copied over here.
    story.startMs = options.startMs;
    story.maxTurns = options.maxTurns;
    return RunStoryMode(story);
  }

  std::FILE* log = nullptr;
  if (!options.logFile.empty()) {
    // Opened before the first battle, so a bad path fails at once and not after a long run. Binary
    // mode keeps each line end a single '\n' on Windows.
    log = std::fopen(options.logFile.c_str(), "wb");
    if (!log) return Usage("the log '" + options.logFile + "' cannot be written");
  }
  const CSimTotals totals = RunSimulation(options, log);
  // Buffered text may reach the disk only at fclose, so a full disk can first show here. The
  // totals are then not printed and the exit code is 1.
  if (log && std::fclose(log) != 0) {
    std::fprintf(stderr, "vellamor-simulate: the log '%s' could not be written whole\n",
                 options.logFile.c_str());
    return 1;
  }
  std::printf("%s\n", FormatSimTotals(totals).c_str());
  return 0;
}
