// vellamor-simulate --story on a small story tree of its own: every battle the stages name is
// one weak foe, and two conversations give the cards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "sim_program.h"
#include "story/story_stages.h"

namespace fs = std::filesystem;

namespace {

// A data text file as the bake writes it: UTF-16LE with a byte-order mark and CR LF.
void WriteDataText(const fs::path& path, const std::string& utf8) {
  fs::create_directories(path.parent_path());
  std::string crlf;
  for (char c : utf8) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::ofstream out(path, std::ios::binary);
  out.write("\xFF\xFE", 2);
  for (const wchar_t c : Utf8ToWide(crlf)) {
    const char unit[2] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF)};
    out.write(unit, 2);
  }
}

std::string CardConversation(const std::string& id) {
  return "<act>\ntype\t= カード\ncard\t= " + id + "\n</act>\n[EOF]\n";
}

class SimulateStory : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vellamor_story_sim_" + std::to_string(getpid()));
    fs::remove_all(root_);
    std::vector<std::wstring> conversations;
    ListStoryScripts(conversations, battles_);
    for (const std::wstring& name : battles_) {
      WriteDataText(root_ / "script" / "バトル" / WideToUtf8(name),
                    "背景\t= 通学路.bmp\nＢＧＭ\t= BGM157（雑魚戦）.mp3\n人数\t= [ 1 ]\nCHR_BODRIGO 1\n");
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  void GiveCard(const std::string& conversation, const std::string& id) const {
    WriteDataText(root_ / "script" / conversation, CardConversation(id));
  }

  // Standard output only: the log lines on standard error are read apart, not compared.
  struct StoryRun {
    int status = -1;
    std::string out, err;
  };
  StoryRun Run(const std::string& args) const {
    const fs::path err = root_ / "stderr.txt";
    const SimRun run = Simulate(
        "--story --game " + root_.string() + " --random " + VELLAMOR_GAME_DIR + "/csv/random.txt " + args,
        "2>" + err.string());
    return {run.status, run.out, ReadAll(err)};
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path root_;
  std::vector<std::wstring> battles_;
};

// The walk meets every battle of the story up to the ending once, in the story's order, with
// the party the conversations gave and the levels its wins earned; the same run twice prints
// the same lines.
TEST_F(SimulateStory, WalksEveryBattleUpToTheEndingOnceAndTheSameWayTwice) {
  GiveCard("0話/0：球体の浮かんでる謎の空間.txt", "CHR_ZUBBI");
  GiveCard("1話/1：教室.txt", "CHR_PINDRA");
  const StoryRun first = Run("--tries 3");
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const StoryRun second = Run("--tries 3");
  EXPECT_EQ(first.out, second.out);

  std::vector<std::string> lines = Lines(first.out);
  ASSERT_FALSE(lines.empty());
  const std::string closing = lines.back();
  lines.pop_back();
  // The battle after the ending is not on the way to the credits.
  std::vector<std::string> expected;
  for (const std::wstring& name : battles_)
    if (name != L"07：世界の間.txt") expected.push_back(WideToUtf8(name));
  ASSERT_EQ(lines.size(), expected.size()) << first.out;
  EXPECT_EQ(closing, "story battles=" + std::to_string(expected.size()) +
                         " tries=" + std::to_string(3 * expected.size()) +
                         " wins=" + std::to_string(3 * expected.size()) + " credits=closed");

  std::vector<std::string> walked;
  for (const std::string& line : lines) {
    walked.push_back(line.substr(0, line.find(' ')));
    EXPECT_NE(line.find(" foes=CHR_BODRIGO:1 win=100% turns="), std::string::npos) << line;
  }
  EXPECT_EQ(walked.front(), "01：オープニングバトル.txt");
  EXPECT_EQ(walked[1], "01：１階（１回目）.txt");  // the school store, place 0, has no battle
  EXPECT_EQ(walked.back(), "06：世界の間２.txt");
  std::vector<std::string> sortedWalked = walked, sortedExpected = expected;
  std::sort(sortedWalked.begin(), sortedWalked.end());
  std::sort(sortedExpected.begin(), sortedExpected.end());
  EXPECT_EQ(sortedWalked, sortedExpected);

  // The opening is fought alone; the classroom's card joins before the first map; wins level up.
  EXPECT_EQ(lines[0].find("01：オープニングバトル.txt party=CHR_ZUBBI:1 foes="), 0u) << lines[0];
  EXPECT_NE(lines[1].find(" party=CHR_ZUBBI:"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(",CHR_PINDRA:1 "), std::string::npos) << lines[1];
  // Each win gives once, whatever the tries: 15 for the level-1 common foe of the opening to
  // ZUBBI alone, then 15 / 2 = 7 a card over the 61 battles after it: 442 and 427, level 5 both.
  EXPECT_EQ(lines.back().find("06：世界の間２.txt party=CHR_ZUBBI:5,CHR_PINDRA:5 "), 0u) << lines.back();

  // Another start time gives other dice; the walk is the same.
  const StoryRun other = Run("--tries 3 --start-ms 777");
  ASSERT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(Lines(other.out).size(), lines.size() + 1);
}

// A walk that cannot go on says where and why, and fails.
TEST_F(SimulateStory, AStoryThatCannotBeWonStopsWithItsReason) {
  struct Case {
    const char* what;
    bool giveCard;
    const char* missing;  // a battle script taken away
    const char* reason;
  } cases[] = {
      {"no card", false, nullptr, "no try of 01：オープニングバトル.txt was won in 20 (the party is empty"},
      {"a missing battle", true, "02：街.txt", "the battle script 02：街.txt cannot be set up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "script" / "0話");
    if (c.giveCard) GiveCard("0話/0：球体の浮かんでる謎の空間.txt", "CHR_ZUBBI");
    if (c.missing) fs::remove(root_ / "script" / "バトル" / c.missing);
    const StoryRun run = Run("--tries 2");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(std::string("the story stops: ") + c.reason), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("credits=not reached"), std::string::npos) << run.out;
  }
}

}  // namespace

namespace {

// The story as it is baked holds its bands: the opening battle and the first battle of each
// episode are won at least 90 times in 100, ordinary battles at least 70, the climaxes and the
// ending between 35 and 85.
TEST(SimulateStoryContent, EveryBattleOfTheStoryIsWonWithinItsBand) {
  const std::vector<std::string> first = {
      "01：オープニングバトル", "01：１階（１回目）", "02：街",  "03：ドック（１回目）",
      "04：路地裏（１回目）",   "05：学校廊下",       "06：１階"};
  const std::vector<std::string> climax = {"01：体育館", "02：街角",     "02：夕方の空",
                                           "03：屋上",   "04：曇り空１", "04：曇り空２",
                                           "05：屋上",   "06：世界の間", "06：世界の間２"};
  const SimRun run = Simulate("--story --game " + std::string(VELLAMOR_GAME_DIR), "2>/dev/null");
  ASSERT_EQ(run.status, 0) << run.out;
  std::istringstream lines(run.out);
  int battles = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t txt = line.find(".txt ");
    const size_t at = line.find(" win=");
    if (txt == std::string::npos || at == std::string::npos) continue;
    ++battles;
    const std::string name = line.substr(0, txt);
    const int win = std::atoi(line.c_str() + at + 5);
    if (std::find(first.begin(), first.end(), name) != first.end()) {
      EXPECT_GE(win, 90) << line;
    } else if (std::find(climax.begin(), climax.end(), name) != climax.end()) {
      EXPECT_GE(win, 35) << line;
      EXPECT_LE(win, 85) << line;
    } else {
      EXPECT_GE(win, 70) << line;
    }
  }
  EXPECT_EQ(battles, 62) << run.out;
}

}  // namespace
