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

#include "bench/bench_support.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_drawlist.h"
#include "platform/kit/kit_raster.h"
#include "platform/os/os.h"
#include "kit_heavy_frame.h"

namespace {

using namespace kitbench;
using Clock = std::chrono::steady_clock;

// Draws a shaded box, then a frame of 16x16 tiles around it. Only whole tiles are laid: the menu's
// 290x136 panel gets 18 columns and 8 rows, so its frame covers 288x128.
void DrawPanel(const Scene& scene, int x, int y, int w, int h) {
  SetBlendState(1, 180);
  DrawRectangle(x + 8, y + 8, x + w - 8, y + h - 8, 0, 1);
  // The blend set for the shade has to be put back here, or the frame tiles would be drawn with it
  // too.
  SetBlendState(0, 255);
  const int cols = w / 16, rows = h / 16;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      // A negative sx marks an inner cell, which draws nothing. Corners are tested before edges
      // because a corner also meets the edge conditions. With 18 by 8 cells, 4 corners and 44 edge
      // tiles are drawn and 96 cells are skipped.
      int sx = -1, sy = 0;
      if (r == 0 && c == 0)
        sx = 0, sy = 0;
      else if (r == rows - 1 && c == cols - 1)
        sx = 16, sy = 16;
      else if (r == rows - 1 && c == 0)
        sx = 0, sy = 16;
      else if (r == 0 && c == cols - 1)
        sx = 16, sy = 0;
      else if (r == 0 || r == rows - 1)
        sx = 32, sy = 0;
      else if (c == 0 || c == cols - 1)
        sx = 32, sy = 16;
      if (sx >= 0) DrawImagePart(x + 16 * c, y + 16 * r, sx, sy, 16, 16, scene.sheet, 1);
    }
  }
}

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Arguments: rasterizer threads (0: as many as the machine gives), sampler path (-1: the best).
void BM_HeavyFrame(benchmark::State& state) {
  KitSetRasterThreads(static_cast<int>(state.range(0)));
  // A negative argument is resolved here; the sampler counter later reports the path actually in
  // use.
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
    DrawHeavyFrame(scene, frame);
    const double elapsed = Since(start);
    // The first frame is left out because it fills the glyph cache. The average therefore divides
    // by frame - 1, 599 for 600 iterations, and a single-frame run reports 0.
    if (frame > 0) glyphsAfterFirstFrame += GetKitGlyphRenderCount() - glyphsBefore;
    ++frame;
    ms.push_back(elapsed);
    // UseManualTime takes its time from this call, in seconds, so the bookkeeping around the frame
    // is not counted.
    state.SetIterationTime(elapsed / 1000.0);
  }
  bench_support::ReportTimes(state, ms);
  state.counters["text"] = scene.font >= 0 ? 1 : 0;
  // Only the one line whose text changes every frame is rendered again; the rest is cached.
  state.counters["glyphs_per_frame"] = frame > 1 ? double(glyphsAfterFirstFrame) / (frame - 1) : 0.0;
  state.counters["threads"] = KitRasterThreads();
  state.counters["sampler"] = KitSamplerPathInUse();
  ShutdownKit();
  // Both settings are put back because the menu and start-up benchmarks run in the same process
  // and do not choose their own.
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
    // Two columns of three panels: panel 5 starts at 330, 320 and ends at 620, 456, inside the
    // 640x480 target.
    for (int panel = 0; panel < 6; ++panel)
      DrawPanel(scene, 20 + (panel % 2) * 310, 20 + (panel / 2) * 150, 290, 136);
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
  bench_support::ReportTimes(state, ms);
  ShutdownKit();
}
BENCHMARK(BM_MenuFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartUpToFirstFrame(benchmark::State& state) {
  std::vector<double> ms;
  for (auto _ : state) {
    // The clock starts before StartKit, so bringing the kit up is part of the figure. ShutdownKit
    // comes after the time is taken, and leaves the next iteration to start the kit again.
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
  bench_support::ReportTimes(state, ms);
}
// With 20 samples the 99th percentile falls on index 20 * 99 / 100 = 19, the last one, so p99_ms
// equals max_ms here.
BENCHMARK(BM_StartUpToFirstFrame)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of BENCHMARK_MAIN so that the data folder can be removed once the benchmarks
// have run. Unrecognized arguments end the program with 1 before anything is measured.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // MakeDataTree is called here for the folder's path; removal has to wait until now because the
  // benchmarks above may still need its files.
  const std::string root = MakeDataTree();
  std::filesystem::remove_all(root);
  return 0;
}
