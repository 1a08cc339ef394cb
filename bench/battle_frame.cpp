// The busiest battle frame without skill effects, drawn by the game's own DrawBattleScene on the
// headless backend and presented into a 1280x960 window: darkened background, field disc, two
// shadows, two cards (one spinning), both banners, the message window with three lines, four
// popups, both status panels and the open skill list with its HP bars. Each frame is timed on
// its own; the median and the 99th percentile are printed as counters (milliseconds). The
// argument is the rasterizer's thread count (0: as many as the machine gives).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cwchar>
#include <filesystem>
#include <vector>

#include "battle/banners.h"
#include "battle/battle_scene.h"
#include "battle/card_motions.h"
#include "battle/command_phase.h"
#include "battle/message_window.h"
#include "battle/popups.h"
#include "bench/battle_bench.h"
#include "skills/effects/effect_services.h"

namespace {

using Clock = std::chrono::steady_clock;
using battle_bench::StandInPicture;

bool StartBattleFrame(int threads) {
  if (!battle_bench::StartBattle(threads, battle_bench::Party({L"CHR_FENNORY", L"CHR_WIBBO", L"CHR_UDRIK"}),
                                 battle_bench::Party({L"CHR_ZUBBI", L"CHR_JUVESSA", L"CHR_YVREK"})))
    return false;
  for (CBattleSide& side : g_Battle.sides) {
    side.activeCard = 0;
    side.displayedHp = side.cards[0].hp * 2 / 3;
    side.sp = 7;
  }
  g_Battle.flow.state = BATTLE_STATE_COMMAND;
  g_Battle.flow.entered = 0;
  CCommandPhase& command = g_Battle.flow.command;
  command.side = 0;
  command.topCount = 2;
  std::wcscpy(command.topEntries[0].label, L"Fight");
  std::wcscpy(command.topEntries[1].label, L"Switch");
  BuildSkillMenu(0);
  command.menuState = MENU_SKILLS;
  command.skillCursor = 2;
  ShowSideBanner(L"Fennory's Beam Rifle!", 0);
  ShowSideBanner(L"ZUBBI braces for the hit!", 1);
  for (int i = 0; i < 30; ++i) UpdateSideBanners();
  PushBattleMessage(L"Attacked by");
  PushBattleMessage(L"ZUBBI's party!");
  PushBattleMessage(L"The battle is on.");
  for (int i = 0; i < 60; ++i) UpdateBattleMessageWindow();
  ShowBattlePopup(1, POPUP_DAMAGE, 128);
  ShowBattlePopup(0, POPUP_HEAL, 45);
  ShowBattlePopup(0, POPUP_SP, 6);
  ShowBattlePopup(1, POPUP_MISS, 0);
  for (int i = 0; i < 6; ++i) UpdateBattlePopups();
  return true;
}

// Over the busiest frame: 40 effect objects (rotated and scaled, half alpha blended at half
// opacity, half additive, two of them beams at scale 4) and 12 running animations at scales
// 1 to 4, their frames already cached.
void AddBusiestEffects() {
  const int pictures[3] = {StandInPicture(0xF04020), StandInPicture(0x2060F0), StandInPicture(0x40E060)};
  for (int i = 0; i < 40; ++i) {
    const float xy[2] = {static_cast<float>(20 * (i % 20)), static_cast<float>(-120 + 12 * (i / 2))};
    const bool beam = i < 2;
    SpawnEffectObject(i % 2, L"bench\\none", 1, false, beam ? MoverBeam : nullptr, xy, 0.1f * i);
    CEffectObject& o = g_EffectObjects.back();
    o.fresh = 0;
    o.frames[0] = pictures[i % 3];
    o.scale = beam ? 4.0f : 0.5f + 0.05f * i;
    o.alpha = i % 2 ? 0.5f : 1.0f;
    o.blendMode = i % 2 ? 1 : 2;
  }
  for (int i = 0; i < 12; ++i) {
    const int id = 14 + i;
    const float xy[2] = {static_cast<float>(35 * i), static_cast<float>(-60 + 10 * i)};
    SpawnEffectAnimation(id, i % 2, xy, 1.0f + 3.0f * i / 11.0f, 0, i % 3 == 0);
    CAnimationFrameSet& set = *GetAnimationFrames(id, 0);
    for (int k = 0; k < g_EffectAnimationDefs[id].frameCount; ++k) set.frames[k] = pictures[(i + k) % 3];
    set.framesRead = g_EffectAnimationDefs[id].frameCount;
    g_EffectAnimations.back().age =
        (5 * i) % (g_EffectAnimationDefs[id].frameCount * g_EffectAnimationDefs[id].ticksPerFrame);
  }
}

void MeasureBusiestFrame(benchmark::State& state, bool effects, const char* capture) {
  if (!StartBattleFrame(static_cast<int>(state.range(0)))) {
    state.SkipWithError("kit did not start");
    return;
  }
  if (effects) AddBusiestEffects();
  std::vector<double> ms;
  int frame = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    PumpMessages();
    // Side 1 keeps spinning; the other presentation stands still so every frame draws the same.
    g_Battle.motions[1].kind = CARD_MOTION_ACT;
    g_Battle.motions[1].frame = 1 + frame % 15;
    DrawBattleScene();
    battle_bench::Present();
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ms.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
    // The frame measured, kept to be looked at.
    if (frame == 0) {
      const std::filesystem::path dir =
          std::filesystem::path(VELLAMOR_GAME_DIR).parent_path() / "captures/battle";
      std::filesystem::create_directories(dir);
      SaveImagePng(g_RenderTarget, (dir / capture).c_str());
    }
    ++frame;
  }
  battle_bench::ReportTimes(state, ms);
  ReleaseEffectObjects();
  ReleaseEffectAnimations();
  state.counters["threads"] = KitRasterThreads();
  battle_bench::StopBattle();
}

void BM_BusiestBattleFrame(benchmark::State& state) {
  MeasureBusiestFrame(state, false, "busiest_frame.png");
}

void BM_BusiestBattleFrameWithEffects(benchmark::State& state) {
  MeasureBusiestFrame(state, true, "busiest_frame_effects.png");
}
BENCHMARK(BM_BusiestBattleFrameWithEffects)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusiestBattleFrame)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
