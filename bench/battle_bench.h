// What the programs that draw battle frames share (battle_frame.cpp, skills_etcfnr.cpp,
// zbi_skills.cpp, skills_jvszmt.cpp): the kit started headless into a 1280x960 window with the
// game's tables and skill scripts, a local battle begun, the present, stand-in pictures and the
// figures a run prints.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "battle/battle_records.h"
#include "battle/battle_setup.h"
#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/skill_table.h"
#include "data/value_table.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_drawlist.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/display.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/settings.h"
#include "skills/skill_scripts.h"

namespace battle_bench {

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
  BuildValueTable();
  BuildCharacterTable();
  BuildGrowthTables();
  BuildSkillTable();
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

// This thread's processor time: what a frame costs on one core, whatever else the machine runs.
inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
}

// The figure at `percent` of figures sorted from least to greatest (50: the median).
inline double Percentile(const std::vector<double>& sorted, int percent) {
  return sorted[std::min(sorted.size() - 1, sorted.size() * percent / 100)];
}

// The median, 99th percentile and maximum of frame times as counters `<prefix>median_ms`,
// `<prefix>p99_ms` and `<prefix>max_ms`.
inline void ReportTimes(benchmark::State& state, std::vector<double> ms, const std::string& prefix = "") {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters[prefix + "median_ms"] = Percentile(ms, 50);
  state.counters[prefix + "p99_ms"] = Percentile(ms, 99);
  state.counters[prefix + "max_ms"] = ms.back();
}

}  // namespace battle_bench
