// The field disc's row sampler against the divide at every pixel, in the busiest battle frame
// without effects (bench_battle_frame's) at the wide and the close (side 0) camera poses, drawn
// on one rasterizer thread by DrawBattleScene into the 640x480 render target (no present).
// Per pose and sampler: the frame's median time (milliseconds) and, for the row sampler, how its
// frames differ from the divide's over 30 scroll positions of the disc's texture: the largest
// difference of a channel, the share of the disc's pixels (those the disc alone changes) that
// differ at all, and the pixels outside the disc that differ (0 when nothing else changed).
// Both captures of each pose are kept in build/captures/battle/ (disc_<pose>_<sampler>.png).
// BM_FieldDiscPaced: the wide pose's frame with and without a paced frame's sleep before it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "battle/battle_camera.h"
#include "battle/battle_field.h"
#include "battle/battle_scene.h"
#include "bench/battle_bench.h"
#include "platform/kit/kit_3d.h"
#include "platform/kit/kit_raster.h"

namespace {

using Clock = std::chrono::steady_clock;

bool StartDiscBattle() {
  if (!battle_bench::StartBattle(1, battle_bench::Party({L"CHR_FENNORY", L"CHR_WIBBO", L"CHR_UDRIK"}),
                                 battle_bench::Party({L"CHR_ZUBBI", L"CHR_JUVESSA", L"CHR_YVREK"})))
    return false;
  for (CBattleSide& side : g_Battle.sides) side.activeCard = 0;
  return true;
}

void SetPose(int pose) {
  g_Battle.camera.targetPose = pose == 0 ? g_CameraPoseWide : g_CameraPoseSide[0];
  g_Battle.camera.blend = 1.0f;
  g_Battle.camera.speed = 0.0f;
}

std::vector<uint32_t> Pixels() {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ReadImagePixels(g_RenderTarget, pixels, &w, &h);
  return pixels;
}

std::vector<uint32_t> Scene(bool rows) {
  KitSetRowSampler(rows);
  DrawBattleScene();
  return Pixels();
}

// The pixels the disc alone changes over a black target, with either sampler.
std::vector<bool> DiscMask() {
  std::vector<bool> mask;
  for (bool rows : {false, true}) {
    KitSetRowSampler(rows);
    SelectDrawTarget(g_RenderTarget);
    SetClearColor(0, 0, 0);
    ClearDrawTarget();
    ApplyBattleCamera();
    SetDepthTest(1);
    DrawFieldDisc(&g_Battle.fieldDisc);
    SetDepthTest(0);
    const std::vector<uint32_t> disc = Pixels();
    mask.resize(disc.size(), false);
    for (size_t i = 0; i < disc.size(); ++i) mask[i] = mask[i] || (disc[i] & 0xFFFFFFu) != 0;
  }
  return mask;
}

void BM_FieldDisc(benchmark::State& state) {
  const int pose = static_cast<int>(state.range(0));
  const bool rows = state.range(1) != 0;
  if (!StartDiscBattle()) {
    state.SkipWithError("kit did not start");
    return;
  }
  SetPose(pose);
  if (rows) {
    int largest = 0;
    long discPixels = 0, differing = 0, outside = 0;
    for (int position = 0; position < 30; ++position) {
      for (int k = 0; k < 7; ++k) ScrollFieldDisc(&g_Battle.fieldDisc);
      const std::vector<bool> mask = DiscMask();
      const std::vector<uint32_t> exact = Scene(false), sampled = Scene(true);
      for (size_t i = 0; i < exact.size(); ++i) {
        int most = 0;
        for (int c = 0; c < 32; c += 8)
          most = std::max(most, std::abs(static_cast<int>((exact[i] >> c) & 255) -
                                         static_cast<int>((sampled[i] >> c) & 255)));
        largest = std::max(largest, most);
        discPixels += mask[i];
        if (most > 0) ++(mask[i] ? differing : outside);
      }
      if (position == 0) {
        const std::filesystem::path dir =
            std::filesystem::path(VELLAMOR_GAME_DIR).parent_path() / "captures/battle";
        std::filesystem::create_directories(dir);
        const std::string name = std::string("disc_") + (pose == 0 ? "wide" : "close");
        Scene(false);
        SaveImagePng(g_RenderTarget, (dir / (name + "_divide.png")).c_str());
        Scene(true);
        SaveImagePng(g_RenderTarget, (dir / (name + "_rows.png")).c_str());
      }
    }
    state.counters["largest_diff"] = largest;
    state.counters["differing_%"] = discPixels ? 100.0 * differing / discPixels : 0.0;
    state.counters["outside_diff"] = static_cast<double>(outside);
  }
  KitSetRowSampler(rows);
  std::vector<double> ms;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    DrawBattleScene();
    KitFlushDraws();
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ms.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
  }
  battle_bench::ReportTimes(state, ms);
  KitSetRowSampler(true);
  battle_bench::StopBattle();
}
BENCHMARK(BM_FieldDisc)
    ->ArgNames({"pose", "rows"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same frame as the game draws it at 60 frames a second: after 15 ms of sleep (the rest
// of a paced frame), the disc scrolled on by one update, the processor time of its drawing on
// the one thread (milliseconds, median and p99) with the disc drawn from its kept spans or
// planned afresh, against the same frames drawn back to back. What the caches lost while the
// game slept is fetched again in every paced frame.
void BM_FieldDiscPaced(benchmark::State& state) {
  const bool kept = state.range(0) != 0, sleeps = state.range(1) != 0;
  if (!StartDiscBattle()) {
    state.SkipWithError("kit did not start");
    return;
  }
  SetPose(0);
  KitSetKeptSpans(kept);
  std::vector<double> ms;
  for (auto _ : state) {
    if (sleeps) std::this_thread::sleep_for(std::chrono::milliseconds(15));
    ScrollFieldDisc(&g_Battle.fieldDisc);
    const double start = battle_bench::ThreadCpuMs();
    DrawBattleScene();
    KitFlushDraws();
    const double elapsed = battle_bench::ThreadCpuMs() - start;
    ms.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
  }
  battle_bench::ReportTimes(state, ms);
  KitSetKeptSpans(true);
  battle_bench::StopBattle();
}
BENCHMARK(BM_FieldDiscPaced)
    ->ArgNames({"kept", "sleeps"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
