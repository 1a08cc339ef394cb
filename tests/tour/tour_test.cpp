// The tour: the real game through vellamor-autoplay with its covered-words check on every frame
// (--check-covered), through the screens listed in README.md at two window sizes; a test fails
// on every finding the table of deliberate overlays below does not allow, naming the screen
// (the scene and the frame) and the two draws. Each finding's first frame is kept in
// build/captures/tour/<run>/ to be looked at.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/autoplay_pipe.h"
#include "tour_check.h"

namespace fs = std::filesystem;

namespace {

constexpr int T0 = 1007;  // the title's first frame after the splash

// Taps of keys, one every `every` frames from a frame on; the frame after the last.
struct CInput {
  std::ostringstream text;
  int Taps(int from, std::initializer_list<const char*> keys, int every = 12) {
    for (const char* key : keys) {
      text << from << " key " << key << " down\n" << from + 2 << " key " << key << " up\n";
      from += every;
    }
    return from;
  }
  void Repeat(int from, int until, const char* key, int every = 30) {
    for (int f = from; f < until; f += every)
      text << f << " key " << key << " down\n" << f + 2 << " key " << key << " up\n";
  }
  // Each turn's command, a cycle of 30 frames: Cancel to the top menu, Fight, Down twice past
  // Defend and Evade to the card's first skill, Decide.
  void AttackEveryTurn(int from, int until) {
    for (int f = from; f < until; f += 30) Taps(f, {"X", "Z", "Down", "Down", "Z"}, 6);
  }
};

class Tour : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    size_ = GetParam();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string pattern = (fs::temp_directory_path() / "tour-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    captures_ = fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "tour" /
                std::regex_replace(name, std::regex("[^A-Za-z0-9]+"), "_");
    fs::remove_all(captures_);
    fs::create_directories(captures_);
    if (size_ != 640) WriteWindowSize(size_, size_ * 3 / 4);
  }
  void TearDown() override { fs::remove_all(home_); }

  // The settings file of a first start with the window's size changed.
  void WriteWindowSize(int width, int height) {
    std::string out;
    ASSERT_EQ(test_support::RunAutoplay("--data-home '" + home_.string() + "' --frames 2", &out), 0) << out;
    fs::path cfg;
    for (const auto& e : fs::recursive_directory_iterator(home_))
      if (e.path().filename() == "game.cfg") cfg = e.path();
    ASSERT_FALSE(cfg.empty());
    std::fstream file(cfg, std::ios::binary | std::ios::in | std::ios::out);
    const auto put = [&](std::streamoff at, int32_t v) {
      file.seekp(at);
      for (int i = 0; i < 4; ++i) file.put(static_cast<char>(v >> (8 * i) & 255));
    };
    put(260, width);  // the window's width and height
    put(264, height);
  }

  // One run of the game with the check on; every finding not allowed fails the test.
  void Tour_(const std::string& run, int frames, const std::string& input, const std::string& args = "") {
    const fs::path script = home_ / (run + ".txt");
    std::ofstream(script) << input;
    const fs::path shots = captures_ / run;
    fs::create_directories(shots);
    std::string out;
    const int status = test_support::RunAutoplay(
        "--data-home '" + home_.string() + "' --frames " + std::to_string(frames) + " --input '" +
            script.string() + "' --check-covered --capture-dir '" + shots.string() + "' " + args,
        &out);
    ASSERT_EQ(status, 0) << out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("covered-check frames=(\\d+)"))) << out;
    std::printf("tour %s at %d: %s frames checked\n", run.c_str(), size_, m[1].str().c_str());
    std::ofstream(shots / "findings.txt") << out;
    for (const tour::CFinding& f : tour::Findings(out))
      EXPECT_TRUE(tour::Allowed(f)) << run << " at " << size_ << " wide: " << f.line;
  }

  int size_ = 640;
  fs::path home_, captures_;
};

// The title, its menu, Settings with each of its lines, and Controls with each of its lines.
TEST_P(Tour, TheTitleSettingsAndControls) {
  CInput in;
  int f = in.Taps(T0 + 10, {"Down", "Down", "Down", "Up", "Up", "Up"});           // the title's menu
  f = in.Taps(f, {"Down", "Down", "Down", "Z"});                                  // Settings
  f = in.Taps(f + 20, {"Down", "Down", "Down", "Down", "Down", "Down", "Down"});  // each line
  f = in.Taps(f, {"Up", "Up", "Z"});                                              // Controls
  f = in.Taps(f + 20, {"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"});
  f = in.Taps(f, {"X", "X"}, 30);
  Tour_("title", f + 120, in.text.str());
}

// A new game: the prologue's conversations, the opening battle with the tutorial's lessons, the
// first map; then Load Game, the School Store's talk and its battle (the lesson on skills) and
// the map again.
TEST_P(Tour, TheStoryFromANewGameThroughTheFirstBattlesToTheMapAndTheStore) {
  CInput path;
  path.Repeat(T0 + 10, T0 + 41, "Z");
  path.AttackEveryTurn(T0 + 70, 9770);
  Tour_("path", 9950, path.text.str());
  CInput store;
  store.Repeat(1020, 1031, "Z", 10);
  store.Repeat(1110, 1111, "Z");
  store.Repeat(1130, 1131, "Z");
  store.AttackEveryTurn(1160, 2300);
  store.Repeat(2310, 2540, "X");
  Tour_("store", 2600, store.text.str());
}

// A local battle of three cards a side: dice, commands, Switch and its list, skills, results.
TEST_P(Tour, ALocalBattleOfThreeCardsASide) {
  CInput in;
  for (int f = 300; f < 6000; f += 120) {
    in.Taps(f, {"X", "Z", "Down", "Down", "Down", "Z", "X"}, 8);  // Switch's list, and back
    in.AttackEveryTurn(f + 60, f + 120);
  }
  Tour_("local", 6000, in.text.str(),
        "--local-battle 'CHR_ZUBBI:5,CHR_BODRIGO:5,CHR_JESKIN:5 vs CHR_FENNORY:5,CHR_BODRIGO:4,CHR_ZUBBI:4'");
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, Tour, ::testing::Values(640, 960),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "wide";
                         });

}  // namespace
