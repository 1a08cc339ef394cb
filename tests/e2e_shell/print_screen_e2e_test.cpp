// Print Screen in a headless run of the game saves the frame of the press as a 640x480 BMP in
// the save folder's screen/ folder, numbered after the shots already there.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "autoplay_run.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"

namespace fs = std::filesystem;

namespace {

class PrintScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vellamor-printscreen-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    screen_ = dir_ / "home" / "Quillmoor" / "Vellamor!" / "screen";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Pixels of an image file in the temporary folder, through the kit's own loader.
  std::vector<uint32_t> Pixels(const std::string& name) {
    std::vector<uint32_t> pixels;
    const int image = LoadImageFile(Utf8ToWide(".\\" + name).c_str(), 0);
    int w = 0, h = 0;
    EXPECT_GE(image, 0) << name;
    EXPECT_TRUE(ReadImagePixels(image, pixels, &w, &h)) << name;
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
  }

  fs::path dir_;
  fs::path screen_;
};

TEST_F(PrintScreen, SavesTheFrameOfThePressAfterEarlierShots) {
  // Two shots of an earlier run are kept; a press held for four frames takes one shot.
  fs::create_directories(screen_);
  const std::vector<uint8_t> older = {'k', 'e', 'e', 'p'};
  std::ofstream(screen_ / "screen000.bmp", std::ios::binary).write("keep", 4);
  std::ofstream(screen_ / "screen001.bmp", std::ios::binary).write("keep", 4);
  std::ofstream(dir_ / "input.txt") << "30 key PrintScreen down\n34 key PrintScreen up\n";

  const std::string autoplay = AutoplayPath();
  const int status =
      RunToEnd(autoplay,
               {"--data-home", (dir_ / "home").string(), "--frames", "45", "--input",
                (dir_ / "input.txt").string(), "--capture", "29:" + (dir_ / "f29.png").string(), "--capture",
                "30:" + (dir_ / "f30.png").string(), "--capture", "31:" + (dir_ / "f31.png").string()},
               (dir_ / "run.log").string());
  ASSERT_EQ(status, 0) << "see " << (dir_ / "run.log");

  EXPECT_EQ(ReadAll(screen_ / "screen000.bmp"), older);
  EXPECT_EQ(ReadAll(screen_ / "screen001.bmp"), older);
  ASSERT_TRUE(fs::exists(screen_ / "screen002.bmp"));
  EXPECT_FALSE(fs::exists(screen_ / "screen003.bmp"));
  const unsigned mode =
      static_cast<unsigned>(fs::status(screen_ / "screen002.bmp").permissions() & fs::perms::all);
  EXPECT_EQ(mode, 0600u) << "a screenshot is the owner's alone, like every file of the save folder; it has 0"
                         << std::oct << mode;
  const std::vector<uint8_t> bmp = ReadAll(screen_ / "screen002.bmp");
  ASSERT_GE(bmp.size(), 54u + 640u * 480u * 3u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(bmp[18] | bmp[19] << 8 | bmp[20] << 16 | bmp[21] << 24, 640);
  EXPECT_EQ(std::abs(bmp[22] | bmp[23] << 8 | bmp[24] << 16 | bmp[25] << 24), 480);

  // The shot is the picture the player saw in the frame of the press.
  fs::copy_file(screen_ / "screen002.bmp", dir_ / "shot.bmp");
  const std::wstring previousFolder = OsGetProgramFolder();
  OsSetProgramFolder(dir_.wstring());
  SetKitBackend(KIT_BACKEND_HEADLESS);
  ASSERT_EQ(InitKit(), 0);
  const std::vector<uint32_t> shot = Pixels("shot.bmp");
  const std::vector<uint32_t> before = Pixels("f29.png");
  const std::vector<uint32_t> pressed = Pixels("f30.png");
  const std::vector<uint32_t> after = Pixels("f31.png");
  ShutdownKit();
  OsSetProgramFolder(previousFolder);

  EXPECT_TRUE(shot == pressed);
  // Where the splash changes from frame to frame the shot tells the frames apart.
  if (before != pressed) {
    EXPECT_FALSE(shot == before);
  }
  if (after != pressed) {
    EXPECT_FALSE(shot == after);
  }
}

}  // namespace
