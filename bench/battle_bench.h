// What the programs that draw battle frames share (battle_frame.cpp, field_disc.cpp,
// skills_etcfnr.cpp, zbi_skills.cpp, skills_jvszmt.cpp): the kit started headless into a
// 1280x960 window with the game's tables and skill scripts, a local battle begun, the present and
// stand-in pictures; and for the skill programs, the five busiest frames of different skills
// timed over 200 replays.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "battle/battle_records.h"
#include "battle/battle_scene.h"
#include "battle/battle_setup.h"
#include "bench/bench_support.h"
#include "data/character_table.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_drawlist.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/audio.h"
#include "shell/display.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/settings.h"
#include "skills/effects/effect_services.h"
#include "skills/skill_scripts.h"

namespace battle_bench {

using bench_support::Percentile;
using bench_support::ReportTimes;
using bench_support::ThreadCpuMs;

// A party of the given cards, all at one level.
inline CBattleParty Party(std::initializer_list<const wchar_t*> ids, int level = 20) {
  CBattleParty party{};
  for (const wchar_t* id : ids) {
    CopyCardId(party.characterIds[party.cardCount], id);
    party.levels[party.cardCount++] = level;
  }
  return party;
}

// The kit on the headless backend in a 1280x960 window, the filtered render target selected, the
// frame sheet and system images loaded, the tables built and the skill scripts installed, then
// the local battle between a and b begun with no fade-in over the measured frames. The rasterizer
// draws on `threads` threads (0: the kit's own choice). False when the kit does not start.
inline bool StartBattle(int threads, const CBattleParty& a, const CBattleParty& b) {
  KitSetRasterThreads(threads);
  OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
  OsSetCurrentDirectory(Utf8ToWide(VELLAMOR_GAME_DIR));
  SetKitBackend(KIT_BACKEND_HEADLESS);
  SetDisplayMode(1280, 960, 32, 60);
  if (InitKit() != 0) return false;
  CreateRenderTarget();
  SelectDrawTarget(g_RenderTarget);
  SetTextureFiltering(1);
  LoadFrameSheet();
  LoadSystemImages();
  bench_support::BuildGameTables();
  // As the game's entry does: without the lookup no card picture loads and no card is drawn.
  g_KnownCharacterLookup = IsKnownCharacter;
  InstallSkillScripts();
  SetupLocalBattle(1, &a, &b);
  g_AppState.sceneInitPending = 1;
  BeginBattle();
  ResetScreenFade();
  return true;
}

// The kit let go of; the next start loads the pictures again (their handles die with the kit).
inline void StopBattle() {
  ReleaseCharacterTextures();
  ShutdownKit();
  KitSetRasterThreads(0);
}

// The render target into the window as the game presents it, the draw state reset after.
inline void Present() {
  int W = 0, H = 0;
  GetBackBufferSize(&W, &H);
  PresentRenderTarget(ComputePresentLayout(SCREEN_WINDOWED, 0, W, H, static_cast<double>(W) / H, 1920, 1080),
                      g_RenderTarget);
  SetBlendState(0, 255);
  SetDrawBrightness(255, 255, 255);
}

// A 128x128 picture: a filled square with a lighter middle on the colour key.
inline int StandInPicture(unsigned colour) {
  const int image = MakeScreenImage(128, 128, 0);
  SelectDrawTarget(image);
  SetClearColor(32, 144, 144);
  ClearDrawTarget();
  DrawRectangle(16, 16, 112, 112, colour, 1);
  DrawRectangle(40, 40, 88, 88, 0xFFFFFF, 1);
  SelectDrawTarget(g_RenderTarget);
  return image;
}

// Stops and lets go of every playing sound: the headless clock stands still, so no sound ends by
// itself, and a skill replayed many times would pile up its sounds.
inline void ReleasePlayingSounds() {
  for (const CSoundEntry& e : g_PlayingSounds) {
    g_SoundDevice.stop(e.handle);
    g_SoundDevice.release(e.handle);
  }
  g_PlayingSounds.clear();
}

// Lets go of the live effects before a skill is replayed: the objects with their pictures and
// the running animations. The animations' frames stay cached, as they do in a battle between one
// use of a skill and the next; a replay that draws only its last update would otherwise read
// every live animation's frame from its file in that update.
inline void ClearLiveEffects() {
  ReleaseEffectObjects();
  g_EffectAnimations.clear();
}

// One update of a skill's run and the effect objects and animations live after it.
struct CBusyFrame {
  std::wstring skill;
  int frame;
  int live;
};

// The five busiest of `frames`, each of a different skill, busiest first.
inline std::vector<CBusyFrame> FiveBusiestOfDifferentSkills(std::vector<CBusyFrame> frames) {
  std::stable_sort(frames.begin(), frames.end(),
                   [](const CBusyFrame& x, const CBusyFrame& y) { return x.live > y.live; });
  std::vector<CBusyFrame> top;
  for (const CBusyFrame& f : frames) {
    bool seen = false;
    for (const CBusyFrame& t : top) seen |= t.skill == f.skill;
    if (!seen) top.push_back(f);
    if (top.size() == 5) break;
  }
  return top;
}

// The wall clock and this thread's processor time of one update, in milliseconds.
struct CTimes {
  double wall, cpu;
};

// One battle update timed: the window's messages, `step` (the scripts' calls of the update), the
// effect animations and objects updated and, when `draw`, the scene drawn and presented.
inline CTimes TimedUpdate(const std::function<void()>& step, bool draw) {
  const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  const double cpuStart = ThreadCpuMs();
  PumpMessages();
  step();
  UpdateEffectAnimations();
  UpdateEffectObjects();
  if (draw) {
    DrawBattleScene();
    Present();
  }
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
          ThreadCpuMs() - cpuStart};
}

// Times the busy frame `busy` 200 times: `replay` plays its skill afresh up to that frame and
// returns the times of the frame itself. Prints "busiest RANK: ..." with the median and p99 of
// both times, and keeps the p99s as the counters p99_ms_RANK and cpu_p99_ms_RANK.
inline void TimeBusyFrame(benchmark::State& state, size_t rank, const CBusyFrame& busy,
                          const std::function<CTimes()>& replay) {
  std::vector<double> ms, cpu;
  for (int run = 0; run < 200; ++run) {
    const CTimes t = replay();
    ms.push_back(t.wall);
    cpu.push_back(t.cpu);
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf(
      "busiest %zu: %s f%d, %d live effects: wall median %.3f p99 %.3f ms; cpu median %.3f p99 %.3f ms\n",
      rank, WideToUtf8(busy.skill).c_str(), busy.frame, busy.live, Percentile(ms, 50), Percentile(ms, 99),
      Percentile(cpu, 50), Percentile(cpu, 99));
  state.counters["p99_ms_" + std::to_string(rank)] = Percentile(ms, 99);
  state.counters["cpu_p99_ms_" + std::to_string(rank)] = Percentile(cpu, 99);
}

}  // namespace battle_bench
