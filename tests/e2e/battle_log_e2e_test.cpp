// vellamor-autoplay --battle-log: a battle played in the real game writes the battle log's
// records, whole and in order, shaped exactly as vellamor-simulate's, and the same input writes
// the same log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "battle_input.h"
#include "game_process.h"

namespace fs = std::filesystem;

namespace {

// Splits on the line feed alone. A file that cannot be opened gives no lines, so the test checks
// the count before it looks at the last one.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The keys of a record's outer object in order, and the record's kind; empty when the line is
// not one JSON object whose strings and brackets balance.
std::vector<std::string> TopLevelKeys(const std::string& line) {
  // One pass over the characters, with the string being read in text and the open brackets counted
  // in depth. {"ev":"end","a":[1,2]} gives ev and a: end is followed by a comma, not a colon, and
  // the array's content is at depth 2.
  std::vector<std::string> keys;
  int depth = 0;
  bool inString = false;
  std::string text;
  bool expectKey = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inString) {
      if (c == '\\') {
        text += line[++i];
      } else if (c == '"') {
        inString = false;
        if (depth == 1 && expectKey && i + 1 < line.size() && line[i + 1] == ':') keys.push_back(text);
      } else {
        text += c;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      text.clear();
    } else if (c == '{' || c == '[') {
      if (++depth == 1 && c != '{') return {};
      expectKey = c == '{';
    } else if (c == '}' || c == ']') {
      if (--depth < 0) return {};
      // The outer object must close on the last character: {}{} is back at depth 0 at index 1 of 4
      // characters and is refused.
      if (depth == 0 && i + 1 != line.size()) return {};
    } else if (c == ',') {
      expectKey = true;
    } else if (c == ':') {
      expectKey = false;
    }
  }
  if (depth != 0 || inString || line.empty() || line[0] != '{') return {};
  return keys;
}

// Takes the first match anywhere in the line, nested objects included. The quotes are part of the
// pattern, so turn does not match turns. An absent key gives -999, a value that none of the checks
// expects.
long Field(const std::string& line, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex("\"" + key + "\":(-?\\d+)"))) return -999;
  return std::stol(m[1]);
}

// The pattern is anchored, so ev has to be the first key; a line that starts otherwise has the
// empty kind.
std::string Kind(const std::string& line) {
  std::smatch m;
  return std::regex_search(line, m, std::regex("^\\{\"ev\":\"(\\w+)\"")) ? std::string(m[1]) : "";
}

class BattleLogRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFolder();
    ASSERT_FALSE(dir_.empty());
    input_ = dir_ + "/input.txt";
    // The temporary stream closes at the end of the statement, so the script is whole on disk
    // before a program reads it.
    std::ofstream(input_) << AttackingInput();
  }
  void TearDown() override { fs::remove_all(dir_); }

  CRunResult Play(const std::string& log, const std::string& home) {
    // The last input cycle starts at frame 60 + 65 * 45 = 2985 and its last key goes up at 3005,
    // so 3200 frames play the whole script.
    return RunProgram(AutoplayPath(),
                      {"--data-home", dir_ + "/" + home, "--local-battle", "CHR_FENNORY:30 vs CHR_ZUBBI:1",
                       "--frames", "3200", "--input", input_, "--battle-log", log});
  }

  std::string dir_;
  std::string input_;
};

TEST_F(BattleLogRun, ABattleInTheGameWritesEveryRecordInOrderShapedAsTheSimulatorsAndTheSameInputTheSameLog) {
  const std::string log = dir_ + "/a.jsonl";
  const CRunResult run = Play(log, "home_a");
  ASSERT_EQ(run.status, 0) << run.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.output, m, std::regex("battle winner=(-?\\d+) turns=(\\d+)")))
      << run.output;
  const long winner = std::stol(m[1]), turns = std::stol(m[2]);
  ASSERT_EQ(winner, 0) << run.output;

  // The simulator's records of a battle of the same cards give the shape of each kind.
  const std::string simLog = dir_ + "/sim.jsonl";
  const CRunResult sim =
      RunProgram(std::string(VELLAMOR_BIN_DIR) + "/vellamor-simulate",
                 {"--party0", "CHR_FENNORY:30", "--party1", "CHR_ZUBBI:1", "--log", simLog});
  ASSERT_EQ(sim.status, 0) << sim.output;
  std::map<std::string, std::vector<std::string>> shapes;
  // emplace keeps the first record of a kind, and that one sets the key order for the rest.
  for (const std::string& line : Lines(simLog)) shapes.emplace(Kind(line), TopLevelKeys(line));
  ASSERT_EQ(shapes.size(), 3u);

  const std::vector<std::string> lines = Lines(log);
  ASSERT_GE(lines.size(), 3u);
  long lastTurn = 0;
  int actions = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string kind = Kind(line);
    // Fatal, because shapes[kind] below would add an empty entry for an unknown kind.
    ASSERT_TRUE(shapes.count(kind)) << "line " << i + 1 << ": " << line;
    EXPECT_EQ(TopLevelKeys(line), shapes[kind]) << "line " << i + 1 << ": " << line;
    EXPECT_EQ(Field(line, "battle"), 0) << line;
    if (kind == "turn") {
      // lastTurn starts at 0, so the first turn record must say 1, and a gap or a repeat fails
      // here.
      EXPECT_EQ(Field(line, "turn"), lastTurn + 1) << "turns follow one another: " << line;
      lastTurn = Field(line, "turn");
    } else if (kind == "action") {
      EXPECT_EQ(Field(line, "turn"), lastTurn) << "an action follows its turn: " << line;
      ++actions;
    } else {
      EXPECT_EQ(i + 1, lines.size()) << "the end is the last record";
      EXPECT_EQ(Field(line, "winner"), winner);
      EXPECT_EQ(Field(line, "turns"), turns);
      EXPECT_GT(Field(line, "updates"), 0);
    }
  }
  EXPECT_EQ(Kind(lines.back()), "end");
  EXPECT_EQ(lastTurn, turns);
  EXPECT_GE(actions, static_cast<int>(turns));  // the player attacks every turn

  // A data home of its own, so nothing the first run saved can change the second.
  const std::string again = dir_ + "/b.jsonl";
  ASSERT_EQ(Play(again, "home_b").status, 0);
  EXPECT_EQ(Lines(again), lines);
}

TEST_F(BattleLogRun, ALogFileThatCannotBeWrittenIsRefusedBeforeTheGameStarts) {
  // The parent folders do not exist, so the open fails for root too, whom a read-only folder would
  // not stop.
  const CRunResult run = Play(dir_ + "/no/such/folder/log.jsonl", "home_c");
  EXPECT_EQ(run.status, 2) << run.output;
}

}  // namespace
