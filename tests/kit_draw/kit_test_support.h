// A headless kit over a temporary data folder, tiny BMP fixtures and pixel reading.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/kit_3d.h"
#include "platform/os/os.h"

namespace kittest {

constexpr uint32_t kKey = 0x209090;  // the colour key (32, 144, 144)

inline uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

// A 24-bit bottom-up BMP of 0xRRGGBB pixels, row by row from the top.
inline std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint32_t>& pixels) {
  return EncodeBmp(pixels, width, height);
}

// The battle's field disc as a mesh: 16 rings of 32 segments, radius 750 on the ground (y 0),
// fading out toward the rim, u round the disc and v from the centre out, plus vShift.
inline std::vector<KitVertex3D> FieldDiscMesh(float vShift) {
  constexpr float kTurn = 2.0f * 3.14159265f;
  auto vertex = [&](int i, int j) {
    const float t = i / 16.0f, angle = (j % 32) / 32.0f * kTurn;
    KitVertex3D p{};
    p.pos = {std::cos(angle) * 750.0f * t, 0.0f, std::sin(angle) * 750.0f * t};
    p.dif = {255, 255, 255, static_cast<uint8_t>((1.0f - t) * 255.0f)};
    p.u = j / 32.0f;
    p.v = i / 16.0f + vShift;
    return p;
  };
  std::vector<KitVertex3D> disc;
  for (int i = 0; i < 16; ++i) {
    for (int j = 0; j < 32; ++j) {
      for (const KitVertex3D& p : {vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i + 1, j + 1),
                                   vertex(i, j), vertex(i, j + 1)})
        disc.push_back(p);
    }
  }
  return disc;
}

// Starts the headless kit with a fresh data folder as the program's folder.
class KitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kit_draw_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    previousFolder_ = OsGetProgramFolder();
    OsSetProgramFolder(Utf8ToWide(root_));
    SetKitBackend(KIT_BACKEND_HEADLESS);
    BeforeInit();
    ASSERT_EQ(InitKit(), 0);
  }
  void TearDown() override {
    ShutdownKit();
    SetKitFrameLimit(-1);
    SetDisplayMode(640, 480, 32, 60);
    SetColorKey(32, 144, 144);
    SetBlendState(0, 255);
    SetDrawBrightness(255, 255, 255);
    SetTextureFiltering(0);
    SetPresentHook(nullptr);
    OsSetProgramFolder(previousFolder_);
    std::filesystem::remove_all(root_);
  }
  virtual void BeforeInit() {}

  void WriteDataFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
    std::filesystem::path path = std::filesystem::path(root_) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // Writes a BMP fixture at "<root>/<name>" and loads it as ".\<name>".
  int LoadBmp(const std::string& name, int width, int height, const std::vector<uint32_t>& pixels) {
    WriteDataFile(name, MakeBmp(width, height, pixels));
    return LoadImageFile(Utf8ToWide(".\\" + name).c_str());
  }
  // A screen image of the size, cleared to a colour and selected as the target.
  int MakeCanvas(int width, int height, uint32_t colour) {
    int canvas = MakeScreenImage(width, height, 0);
    EXPECT_GE(canvas, 0);
    EXPECT_EQ(SelectDrawTarget(canvas), 0);
    SetClearColor(colour >> 16, (colour >> 8) & 255, colour & 255);
    ClearDrawTarget();
    return canvas;
  }

  std::string root_;
  std::wstring previousFolder_;
};

struct Picture {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Picture Read(int handle) {
  Picture picture;
  EXPECT_TRUE(ReadImagePixels(handle, picture.pixels, &picture.width, &picture.height));
  return picture;
}

// Channels within tolerance of each other.
inline ::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    int a = (actual >> shift) & 255, e = (expected >> shift) & 255;
    if (std::abs(a - e) > tolerance) {
      char text[96];
      snprintf(text, sizeof text, "got %06X, expected %06X (tolerance %d)", actual, expected, tolerance);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

// The largest difference between two pixels in any of their four channels.
inline int LargestChannelDifference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8)
    most =
        std::max(most, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
  return most;
}

}  // namespace kittest
