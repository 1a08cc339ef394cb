// The headless kit over a temporary program folder (data files) and a temporary save folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "save_folder_fixture.h"

// Gives a test a headless kit running over files it wrote itself. SaveFolderTest supplies the
// temporary folder, WriteDataFiles fills a program folder inside it, and InitKit starts after
// that. Tests then draw on a canvas from MakeCanvas and check its pixels through Read. TearDown
// stops the kit and resets the global state it shares with later tests.
inline uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

// A 24-bit bottom-up BMP of 0xRRGGBB pixels given row by row from the top.
inline std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint32_t>& pixels) {
  return EncodeBmp(pixels, width, height);
}

class HeadlessKitTest : public SaveFolderTest {
 protected:
  void SetUp() override {
    SaveFolderTest::SetUp();
    data_ = folder_ / "program";
    std::filesystem::create_directories(data_);
    previousProgramFolder_ = OsGetProgramFolder();
    OsSetProgramFolder(data_.wstring());
    SetKitBackend(KIT_BACKEND_HEADLESS);
    WriteDataFiles();
    ASSERT_EQ(InitKit(), 0);
  }
  void TearDown() override {
    ShutdownKit();
    SetKitInputScript({});
    SetWindowMessageHook(nullptr);
    SetBlendState(0, 255);
    SetDrawBrightness(255, 255, 255);
    OsSetProgramFolder(previousProgramFolder_);
    SaveFolderTest::TearDown();
  }
  // Called before InitKit, so an override can write files and build tables but has no running kit
  // yet.
  virtual void WriteDataFiles() {}

  void WriteDataFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = data_ / std::filesystem::u8path(relative);
    std::filesystem::create_directories(path.parent_path());
    WriteBytes(path, bytes);
  }
  // The new canvas stays selected, so the drawing calls that follow land on it.
  int MakeCanvas(uint32_t colour) {
    const int canvas = MakeScreenImage(640, 480, 0);
    EXPECT_GE(canvas, 0);
    SelectDrawTarget(canvas);
    SetClearColor(colour >> 16, (colour >> 8) & 255, colour & 255);
    ClearDrawTarget();
    return canvas;
  }
  struct Picture {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    // Drops the top byte so that a pixel compares equal to an Rgb value. x and y must lie inside
    // the picture.
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
  };
  static Picture Read(int handle) {
    Picture p;
    EXPECT_TRUE(ReadImagePixels(handle, p.pixels, &p.width, &p.height));
    return p;
  }

  std::filesystem::path data_;
  std::wstring previousProgramFolder_;
};
