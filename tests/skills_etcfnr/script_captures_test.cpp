// Three skills of each group captured at their busiest moments in real local battles through
// vellamor-autoplay (side 0 takes every first choice, side 1 is the CPU, which uses them). The
// captures are kept under build/captures/skills_etcfnr/ to be looked at.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One scene to capture. The name also becomes the picture's file name and the scene's data folder,
// so two rows must not share one.
struct Capture {
  const char* name;    // what is on it
  const char* battle;  // the --local-battle list
  int frame;
};

// clang-format off
const Capture kCaptures[] = {
    {"etc_hzlstar",        "CHR_YEMM_TULVIGONKO:20,CHR_GIMMORA:20 vs CHR_HAZZELIND_BOSS:20,CHR_FENNORY_ULMINA:20", 2064},
    {"etc_tripledice",     "CHR_ULMINA:20 vs CHR_YEMM_TULVIGONKO:20",                                            968},
    {"etc_bodrnubborush",  "CHR_ULMINA:20 vs CHR_BODRIGO_NUBBO:20",                                              976},
    {"fnr_sunlight",       "CHR_YEMM:20 vs CHR_FENNORY_ULMINA:25",                                               1864},
    {"fnr_launcher",       "CHR_NUBBO:20 vs CHR_GIMMORA:20",                                                     1872},
    {"fnr_godknows",       "CHR_BODRIGO_NUBBO:20 vs CHR_ULMINA:20",                                              3664},
};
// clang-format on

// Decide tapped every 45 frames.
std::string PlayerInput() {
  // Presses start at frames 60, 105, 150 and so on up to 5955, each released two frames later.
  // That reaches past the latest capture, at 3664; a scene beyond 6000 would need a higher limit.
  std::ostringstream in;
  for (int f = 60; f < 6000; f += 45) in << f << " key Z down\n" << f + 2 << " key Z up\n";
  return in.str();
}

// Reads the size from the PNG header without decoding the picture: width sits at byte 16 and
// height at byte 20, most significant byte first. A width of 640 is stored as 0 0 2 128, which is
// 2 * 256 + 128.
bool ReadPngSize(const std::string& path, int* w, int* h) {
  std::ifstream in(path, std::ios::binary);
  unsigned char b[24];
  // A file that is absent or shorter than 24 bytes fails the read, and w and h then keep the
  // caller's values.
  if (!in.read(reinterpret_cast<char*>(b), 24) || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return false;
  *w = b[16] << 24 | b[17] << 16 | b[18] << 8 | b[19];
  *h = b[20] << 24 | b[21] << 16 | b[22] << 8 | b[23];
  return true;
}

TEST(ScriptCaptures, BusyMomentsOfSixSkillsAreCapturedFromRealBattles) {
  // The process id keeps test runs going on at the same time out of each other's folders.
  const fs::path temp = fs::temp_directory_path() / ("vellamor_etcfnr_captures_" + std::to_string(getpid()));
  fs::create_directories(temp);
  const fs::path keep = fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "skills_etcfnr";
  fs::create_directories(keep);
  const std::string input = (temp / "input.txt").string();
  // The unnamed stream is closed at the end of the statement, so the input is on disk before the
  // program opens it.
  std::ofstream(input) << PlayerInput();
  for (const Capture& c : kCaptures) {
    SCOPED_TRACE(c.name);
    const std::string png = (keep / (std::string(c.name) + ".png")).string();
    // Without this, a picture left by an earlier run would let a failed capture pass.
    fs::remove(png);
    // The quotes keep the battle list, which has spaces, as one argument. The run lasts one frame
    // more than the capture frame, for example 969 frames for a capture at 968.
    const std::string command = std::string(VELLAMOR_BIN_DIR) + "/vellamor-autoplay --data-home " +
                                (temp / c.name).string() + " --local-battle '" + c.battle + "' --frames " +
                                std::to_string(c.frame + 1) + " --input " + input + " --capture " +
                                std::to_string(c.frame) + ":" + png + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    // The output is drained before pclose, so the child can't block on a full pipe, and it is kept
    // for the failure messages.
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0) << out;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPngSize(png, &w, &h)) << out;
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
  }
  fs::remove_all(temp);
}

}  // namespace
