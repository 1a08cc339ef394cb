// The real game through vellamor-autoplay: local battles in which the CPU side plays juvessa and
// zummet skills while side 0 defends, captured at the updates where those skills have the most
// on screen. The captures are kept under build/captures/skills_jvszmt/ to be looked at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct CCapture {
  int frame;
  const char* name;
};

struct CCaptureRun {
  const char* battle;  // --local-battle
  std::vector<CCapture> captures;
};

// Side 0 confirms every prompt (the top menu's first entry, then Defend); side 1 is the CPU.
// The runs are on the virtual clock, so the same input shows the same skill on the same update.
const CCaptureRun kRuns[] = {
    {"CHR_VODD_CL:30 vs CHR_VODD_CL:30", {{1872, "zmt_cslcannon"}}},
    {"CHR_VODD_CL:30 vs CHR_PROSK_PK:30", {{1016, "zmt_pskgun_hy"}, {1872, "zmt_bigmagnum"}}},
    {"CHR_VODD_CL:30 vs CHR_UDRIK:30", {{3672, "jvs_udrikmissile"}}},
    {"CHR_VODD_CL:30 vs CHR_HAZZELIND_FH:30", {{2656, "jvs_hzljustice"}, {3560, "jvs_hzlfeather_hy"}}},
};

TEST(SkillCaptures, BusiestFramesOfThreeSkillsOfEachGroupAreCaptured) {
  const fs::path work = fs::temp_directory_path() / ("vellamor_skill_captures_" + std::to_string(::getpid()));
  const fs::path out = fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "skills_jvszmt";
  fs::create_directories(work);
  fs::create_directories(out);
  const fs::path input = work / "input.txt";
  {
    std::ofstream in(input);
    for (int f = 60; f < 4000; f += 45) in << f << " key Z down\n" << f + 2 << " key Z up\n";
  }
  int run = 0;
  for (const CCaptureRun& r : kRuns) {
    std::string command = std::string(VELLAMOR_BIN_DIR) + "/vellamor-autoplay --data-home " +
                          (work / ("home" + std::to_string(run++))).string() + " --local-battle '" +
                          r.battle + "' --input " + input.string();
    int last = 0;
    for (const CCapture& c : r.captures) {
      command +=
          " --capture " + std::to_string(c.frame) + ":" + (out / (std::string(c.name) + ".png")).string();
      last = std::max(last, c.frame);
    }
    command += " --frames " + std::to_string(last + 2) + " > " + (work / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const CCapture& c : r.captures) {
      const fs::path png = out / (std::string(c.name) + ".png");
      ASSERT_TRUE(fs::exists(png)) << png;
      EXPECT_GT(fs::file_size(png), 10000u) << png;
    }
  }
  fs::remove_all(work);
}

}  // namespace
