// The headless kit over the baked data tree, for the tests that draw online screens: its start
// and stop, and a drawing kept as a PNG under build/captures/online/ to be looked at, with its
// pixels for the test to read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/character_table.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"

struct CCaptureKit {
  // False when the kit cannot start.
  bool Start() {
    previousFolder = OsGetProgramFolder();
    OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
    SetKitBackend(KIT_BACKEND_HEADLESS);
    if (InitKit() != 0) return false;
    LoadFrameSheet();
    LoadSystemImages();
    g_KnownCharacterLookup = IsKnownCharacter;
    out = std::filesystem::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "online";
    std::filesystem::create_directories(out);
    return true;
  }
  void Stop() {
    ReleaseCharacterTextures();
    g_KnownCharacterLookup = nullptr;
    ReleaseSystemImages();
    ReleaseFrameSheet();
    ShutdownKit();
    OsSetProgramFolder(previousFolder);
  }
  // Draws on a blue screen and keeps the picture; its pixels.
  template <typename Draw>
  std::vector<uint32_t> Capture(const char* name, Draw draw) {
    const int canvas = MakeScreenImage(640, 480, 0);
    EXPECT_GE(canvas, 0);
    SelectDrawTarget(canvas);
    SetClearColor(40, 120, 200);
    ClearDrawTarget();
    draw();
    std::vector<uint32_t> pixels = Keep(canvas, out / name);
    ReleaseHandle(canvas);
    return pixels;
  }
  // Writes a 640x480 image as a PNG; its pixels.
  static std::vector<uint32_t> Keep(int image, const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    EXPECT_TRUE(SaveImagePng(image, file.string().c_str()));
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadImagePixels(image, pixels, &w, &h));
    EXPECT_EQ(w, 640);
    return pixels;
  }
  static uint32_t At(const std::vector<uint32_t>& p, int x, int y) {
    return p[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF;
  }
  // Whether any pixel of the box has the colour: some text of that colour was drawn there.
  static bool Has(const std::vector<uint32_t>& p, uint32_t colour, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (At(p, x, y) == colour) return true;
    return false;
  }
  // Whether two captures are alike in the box.
  static bool Same(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0, int y0, int x1,
                   int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (At(a, x, y) != At(b, x, y)) return false;
    return true;
  }
  static bool HasWhite(const std::vector<uint32_t>& p, int x0, int y0, int x1, int y1) {
    return Has(p, 0xFFFFFF, x0, y0, x1, y1);
  }

  std::wstring previousFolder;
  std::filesystem::path out;
};

// A test whose every case draws: the kit started before each case and stopped after it.
class CaptureTest : public ::testing::Test, protected CCaptureKit {
 protected:
  void SetUp() override { ASSERT_TRUE(Start()); }
  void TearDown() override { Stop(); }
};
