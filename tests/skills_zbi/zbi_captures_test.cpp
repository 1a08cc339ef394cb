// Three skills of the group in real local battles through vellamor-autoplay, captured at their
// busiest frames: Zubbi's bit formation as its shots leave, Pindra's robot with its missiles in
// flight, Gorvath's knife and forks. The captures are kept in build/captures/battle/zbi/ to be
// looked at.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "support/autoplay_pipe.h"
#include "zbi_fixture.h"

namespace {

namespace fs = std::filesystem;

struct CCaptureRun {
  const char* name;
  const char* battle;
  int frame;  // the skill's busiest frame in this battle
};

// Decide tapped every 45 frames: the player's card defends each turn while the CPU's card uses
// its skill.
std::string PlayerInput() {
  std::string in;
  for (int f = 60; f < 1200; f += 45)
    in += std::to_string(f) + " key Z down\n" + std::to_string(f + 2) + " key Z up\n";
  return in;
}

bool PngSize(const std::string& path, int* w, int* h) {
  std::ifstream in(path, std::ios::binary);
  unsigned char b[24];
  if (!in.read(reinterpret_cast<char*>(b), 24) || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return false;
  *w = b[16] << 24 | b[17] << 16 | b[18] << 8 | b[19];
  *h = b[20] << 24 | b[21] << 16 | b[22] << 8 | b[23];
  return true;
}

TEST(ZbiCaptures, ThreeSkillsAreCapturedAtTheirBusiestFrames) {
  const CCaptureRun runs[] = {{"zubbi_fire", "CHR_GADDU:30 vs CHR_ZUBBI:20", 976},
                              {"pindra_robo", "CHR_GADDU:30 vs CHR_PINDRA_D:20", 992},
                              {"cook", "CHR_GADDU:30 vs CHR_GORVATH:20", 984}};
  const fs::path folder = fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "battle" / "zbi";
  fs::create_directories(folder);
  const fs::path work = fs::temp_directory_path() /
                        ("zbi_captures_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(work);
  const std::string input = (work / "input.txt").string();
  std::ofstream(input) << PlayerInput();

  std::vector<std::future<std::pair<int, std::string>>> done;
  for (const CCaptureRun& r : runs) {
    const std::string shot = (folder / (std::string(r.name) + ".png")).string();
    const std::string home = (work / r.name).string();
    const std::string args = "--data-home " + home + " --local-battle '" + r.battle + "' --frames " +
                             std::to_string(r.frame + 1) + " --input " + input + " --capture " +
                             std::to_string(r.frame) + ":" + shot;
    done.push_back(std::async(std::launch::async, [args] {
      std::string out;
      const int status = test_support::RunAutoplay(args, &out);
      return std::make_pair(status, out);
    }));
  }
  for (size_t i = 0; i < done.size(); ++i) {
    const auto [status, out] = done[i].get();
    EXPECT_EQ(status, 0) << out;
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize((folder / (std::string(runs[i].name) + ".png")).string(), &w, &h)) << runs[i].name;
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
  }
  fs::remove_all(work);
}

}  // namespace
