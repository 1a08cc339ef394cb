// The heavy frame of the kit's benchmarks: a 640x480 background, 64 rotated 128x128 sprites
// (half alpha, half additive), 30 edged text lines of which one changes every frame, presented
// to 1280x960 through the game's own layout and present step. Its own data tree in /tmp.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/display.h"
#include "shell/settings.h"

namespace kitbench {

inline std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint32_t>& pixels) {
  return EncodeBmp(pixels, width, height);
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A data tree of its own: a background, a sprite with keyed corners, a frame sheet and a font.
inline std::string MakeDataTree() {
  static std::string root;
  if (!root.empty()) return root;
  char pattern[] = "/tmp/kit_bench_XXXXXX";
  root = mkdtemp(pattern);
  std::vector<uint32_t> background(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) background[y * 640 + x] = (x / 3) << 16 | (y / 2) << 8 | ((x + y) & 255);
  WriteFile(root + "/texture/bg.bmp", MakeBmp(640, 480, background));
  std::vector<uint32_t> sprite(128 * 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const int dx = x - 64, dy = y - 64;
      sprite[y * 128 + x] = dx * dx + dy * dy < 60 * 60 ? (200u << 16 | (x * 2) << 8 | y * 2) : 0x209090u;
    }
  }
  WriteFile(root + "/texture/sprite.bmp", MakeBmp(128, 128, sprite));
  std::vector<uint32_t> sheet(48 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) sheet[y * 48 + x] = (x % 16 < 3 || y % 16 < 3) ? 0xC0C0E0u : 0x209090u;
  WriteFile(root + "/texture/frame.bmp", MakeBmp(48, 32, sheet));
  const std::filesystem::path font = std::string(VELLAMOR_GAME_DIR) + "/font/mplus12.otf";
  const std::filesystem::path systemFont = "/usr/share/fonts/opentype/mplus/Mplus1-Regular.otf";
  std::filesystem::create_directories(root + "/font");
  std::error_code error;
  std::filesystem::copy_file(std::filesystem::exists(font) ? font : systemFont, root + "/font/mplus12.otf",
                             error);
  return root;
}

struct Scene {
  int renderTarget = -1, background = -1, sprite = -1, sheet = -1, font = -1;
};

inline Scene StartKit(int width, int height) {
  OsSetProgramFolder(Utf8ToWide(MakeDataTree()));
  SetKitBackend(KIT_BACKEND_HEADLESS);
  SetDisplayMode(width, height, 32, 60);
  Scene scene;
  if (InitKit() != 0) return scene;
  scene.renderTarget = MakeScreenImage(640, 480, 0);
  scene.background = LoadImageFile(L".\\texture\\bg.bmp");
  scene.sprite = LoadImageFile(L".\\texture\\sprite.bmp");
  scene.sheet = LoadImageFile(L".\\texture\\frame.bmp");
  scene.font = MakeFont(L"PixelMplus12 Regular", 16, -1, 1);
  SelectDrawTarget(scene.renderTarget);
  SetTextureFiltering(1);
  return scene;
}

// Text, or a stand-in of the same extent when no font could be made.
inline void DrawLine(const Scene& scene, int x, int y, const wchar_t* text) {
  if (scene.font >= 0) {
    DrawTextWithFont(x, y, text, PackScreenColor(255, 255, 255), scene.font, PackScreenColor(0, 0, 0));
  } else {
    DrawRectangle(x - 1, y - 1, x + 241, y + 17, 0, 1);
    DrawRectangle(x, y, x + 240, y + 16, PackScreenColor(255, 255, 255), 1);
  }
}

// The game's present of its render target into a W x H window, bars and all.
inline void Present(const Scene& scene) {
  int W = 0, H = 0;
  GetBackBufferSize(&W, &H);
  PresentRenderTarget(ComputePresentLayout(SCREEN_WINDOWED, 0, W, H, static_cast<double>(W) / H, 1920, 1080),
                      scene.renderTarget);
  SetBlendState(0, 255);
  SetDrawBrightness(255, 255, 255);
}

// One heavy frame; `frame` turns the sprites and changes the first text line.
inline void DrawHeavyFrame(const Scene& scene, int frame) {
  DrawImage(0, 0, scene.background, 0);
  for (int i = 0; i < 64; ++i) {
    SetBlendState(i % 2 ? 2 : 1, i % 2 ? 200 : 160);
    const double angle = 0.05 * frame + i * 0.37;
    DrawImageRotated(40 + (i % 8) * 80, 40 + (i / 8) * 58, 1.0, angle, scene.sprite, 1);
  }
  SetBlendState(0, 255);
  for (int line = 0; line < 30; ++line) {
    wchar_t text[64];
    swprintf(text, 64, L"Line %d of the message log: turn %d", line, line == 0 ? frame : 7);
    DrawLine(scene, 16, 8 + line * 15, text);
  }
  Present(scene);
}

}  // namespace kitbench
