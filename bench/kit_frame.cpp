// Frame costs of the kit's software rasterizer on the headless backend: a heavy battle-like
// frame, a menu frame and the start-up to the first presented frame. Each frame is timed on
// its own; the median and the 99th percentile are printed as counters (milliseconds).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/kit_drawlist.h"
#include "platform/kit/kit_raster.h"
#include "platform/os/os.h"
#include "shell/display.h"
#include "shell/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint32_t>& pixels) {
  return EncodeBmp(pixels, width, height);
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A data tree of its own: a background, a sprite with keyed corners, a frame sheet and a font.
std::string MakeDataTree() {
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
  std::filesystem::copy_file(std::filesystem::exists(font) ? font : systemFont, root + "/font/mplus12.otf", error);
  return root;
}

struct Scene {
  int renderTarget = -1, background = -1, sprite = -1, sheet = -1, font = -1;
};

Scene StartKit(int width, int height) {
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
void DrawLine(const Scene& scene, int x, int y, const wchar_t* text) {
  if (scene.font >= 0) {
    DrawTextWithFont(x, y, text, PackScreenColor(255, 255, 255), scene.font, PackScreenColor(0, 0, 0));
  } else {
    DrawRectangle(x - 1, y - 1, x + 241, y + 17, 0, 1);
    DrawRectangle(x, y, x + 240, y + 16, PackScreenColor(255, 255, 255), 1);
  }
}

// The game's present of its render target into a W x H window, bars and all.
void Present(const Scene& scene) {
  int W = 0, H = 0;
  GetBackBufferSize(&W, &H);
  PresentRenderTarget(ComputePresentLayout(SCREEN_WINDOWED, 0, W, H, static_cast<double>(W) / H, 1920, 1080),
                      scene.renderTarget);
  SetBlendState(0, 255);
  SetDrawBrightness(255, 255, 255);
}

void DrawPanel(const Scene& scene, int x, int y, int w, int h) {
  SetBlendState(1, 180);
  DrawRectangle(x + 8, y + 8, x + w - 8, y + h - 8, 0, 1);
  SetBlendState(0, 255);
  const int cols = w / 16, rows = h / 16;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      int sx = -1, sy = 0;
      if (r == 0 && c == 0) sx = 0, sy = 0;
      else if (r == rows - 1 && c == cols - 1) sx = 16, sy = 16;
      else if (r == rows - 1 && c == 0) sx = 0, sy = 16;
      else if (r == 0 && c == cols - 1) sx = 16, sy = 0;
      else if (r == 0 || r == rows - 1) sx = 32, sy = 0;
      else if (c == 0 || c == cols - 1) sx = 32, sy = 16;
      if (sx >= 0) DrawImagePart(x + 16 * c, y + 16 * r, sx, sy, 16, 16, scene.sheet, 1);
    }
  }
}

void ReportPercentiles(benchmark::State& state, std::vector<double>& ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["max_ms"] = ms.back();
}

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Arguments: rasterizer threads (0: as many as the machine gives), sampler path (-1: the best).
void BM_HeavyFrame(benchmark::State& state) {
  KitSetRasterThreads(static_cast<int>(state.range(0)));
  KitSetSamplerPath(state.range(1) < 0 ? KitBestSamplerPath() : static_cast<int>(state.range(1)));
  const Scene scene = StartKit(1280, 960);
  if (scene.renderTarget < 0 || scene.sprite < 0) {
    state.SkipWithError("kit did not start");
    return;
  }
  std::vector<double> ms;
  int frame = 0;
  int glyphsAfterFirstFrame = 0;
  for (auto _ : state) {
    const int glyphsBefore = GetKitGlyphRenderCount();
    const Clock::time_point start = Clock::now();
    PumpMessages();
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
    const double elapsed = Since(start);
    if (frame > 0) glyphsAfterFirstFrame += GetKitGlyphRenderCount() - glyphsBefore;
    ++frame;
    ms.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
  }
  ReportPercentiles(state, ms);
  state.counters["text"] = scene.font >= 0 ? 1 : 0;
  // Only the one line whose text changes every frame is rendered again; the rest is cached.
  state.counters["glyphs_per_frame"] = frame > 1 ? double(glyphsAfterFirstFrame) / (frame - 1) : 0.0;
  state.counters["threads"] = KitRasterThreads();
  state.counters["sampler"] = KitSamplerPathInUse();
  ShutdownKit();
  KitSetRasterThreads(0);
  KitSetSamplerPath(KitBestSamplerPath());
}
BENCHMARK(BM_HeavyFrame)
    ->ArgNames({"threads", "sampler"})
    ->Args({0, -1})
    ->Args({1, -1})
    ->Args({1, KIT_SAMPLER_SSE2})
    ->Args({1, KIT_SAMPLER_SCALAR})
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_MenuFrame(benchmark::State& state) {
  const Scene scene = StartKit(640, 480);
  if (scene.renderTarget < 0 || scene.sheet < 0) {
    state.SkipWithError("kit did not start");
    return;
  }
  std::vector<double> ms;
  int frame = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    PumpMessages();
    DrawImage(0, 0, scene.background, 0);
    for (int panel = 0; panel < 6; ++panel) DrawPanel(scene, 20 + (panel % 2) * 310, 20 + (panel / 2) * 150, 290, 136);
    for (int line = 0; line < 20; ++line) {
      wchar_t text[64];
      swprintf(text, 64, line == 3 ? L"Stars: %d" : L"Menu entry number %d", line == 3 ? frame : line);
      DrawLine(scene, 40 + (line % 2) * 310, 36 + (line / 2) * 44, text);
    }
    Present(scene);
    ++frame;
    const double elapsed = Since(start);
    ms.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
  }
  ReportPercentiles(state, ms);
  ShutdownKit();
}
BENCHMARK(BM_MenuFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartUpToFirstFrame(benchmark::State& state) {
  std::vector<double> ms;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const Scene scene = StartKit(1280, 720);
    PumpMessages();
    DrawImage(0, 0, scene.background, 0);
    DrawLine(scene, 16, 16, L"Press a key");
    Present(scene);
    const double elapsed = Since(start);
    ShutdownKit();
    ms.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
  }
  ReportPercentiles(state, ms);
}
BENCHMARK(BM_StartUpToFirstFrame)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const std::string root = MakeDataTree();
  std::filesystem::remove_all(root);
  return 0;
}
