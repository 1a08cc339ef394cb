// Every frame of every ZBI skill script, headless: the script's call, the effect updates and the
// whole battle scene drawn and presented into 1280x960, each frame timed on its own (wall clock
// and this thread's processor time). Prints the median and 99th percentile over all frames, and
// the five frames that hold the most live effects and the five slowest, with what each cost
// (milliseconds). The "threads" argument is the rasterizer's thread count (0: the kit's own
// choice); run threads:1 alone when the process is held to one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include "battle/battle_records.h"
#include "battle/battle_scene.h"
#include "battle/battle_setup.h"
#include "battle/battle_sides.h"
#include "battle/skill_registry.h"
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
#include "skills/effects/effect_services.h"
#include "skills/skill_scripts.h"

namespace {

using Clock = std::chrono::steady_clock;

struct CFrameCost {
  std::wstring skill;
  int frame;
  int effects;  // live objects and animations after the frame's updates
  double ms;
  double cpuMs;  // this thread's processor time: what the frame costs whatever else the machine runs
};

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
}

CBattleParty Party(const wchar_t* id) {
  CBattleParty party{};
  CopyCardId(party.characterIds[0], id);
  party.levels[0] = 20;
  party.cardCount = 1;
  return party;
}

bool StartKit() {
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
  const CBattleParty a = Party(L"CHR_GADDU"), b = Party(L"CHR_GORVATH");
  SetupLocalBattle(1, &a, &b);
  g_AppState.sceneInitPending = 1;
  BeginBattle();
  ResetScreenFade();
  for (CBattleSide& side : g_Battle.sides) {
    side.activeCard = 0;
    side.displayedHp = side.cards[0].hp;
  }
  g_Battle.flow.state = BATTLE_STATE_RESOLUTION;
  return true;
}

void Present() {
  int W = 0, H = 0;
  GetBackBufferSize(&W, &H);
  PresentRenderTarget(ComputePresentLayout(SCREEN_WINDOWED, 0, W, H, static_cast<double>(W) / H, 1920, 1080),
                      g_RenderTarget);
  SetBlendState(0, 255);
  SetDrawBrightness(255, 255, 255);
}

void BM_ZbiSkillFrames(benchmark::State& state) {
  KitSetRasterThreads(static_cast<int>(state.range(0)));
  if (!StartKit()) {
    state.SkipWithError("kit did not start");
    return;
  }
  std::vector<CFrameCost> costs;
  const int fullHp[2] = {g_Battle.sides[0].cards[0].hp, g_Battle.sides[1].cards[0].hp};
  for (auto _ : state) {
    costs.clear();
    for (const CSkillScriptBinding& b : g_SkillScriptBindings) {
      if (std::wcsncmp(b.skillId, L"SKL_ZBI_", 8) != 0) continue;
      const SkillScript script = FindSkillScript(b.skillId);
      if (!script) continue;
      CActionContext action{};
      std::wcsncpy(action.skillId, b.skillId, 63);
      action.side = 0;
      action.cardKey = g_Battle.sides[0].cards[0].cardKey;
      const int kind = GetSkillKind(b.skillId);
      action.result = kind >= SKILL_KIND_SINGLE_HIT ? ACTION_RESULT_HIT : ACTION_RESULT_SUCCESS;
      action.amount = 1;
      action.hitCount = 1;
      action.damage[0] = 1;
      for (int frame = 1; frame <= 200; ++frame) {
        const Clock::time_point start = Clock::now();
        const double cpuStart = ThreadCpuMs();
        PumpMessages();
        g_Battle.flow.resolution.phaseTimer = frame;
        if (frame <= 193) script(&action);
        UpdateEffectAnimations();
        UpdateEffectObjects();
        DrawBattleScene();
        Present();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        costs.push_back({b.skillId, frame,
                         static_cast<int>(g_EffectObjects.size() + g_EffectAnimations.size()), ms,
                         ThreadCpuMs() - cpuStart});
      }
      for (int side = 0; side < 2; ++side) {
        g_Battle.sides[side].cards[0].hp = fullHp[side];
        g_Battle.sides[side].statuses.clear();
      }
      ReleaseEffectObjects();
      ReleaseEffectAnimations();
      LoadEffectAnimationTable();
    }
  }
  std::vector<double> ms, cpu;
  for (const CFrameCost& c : costs) ms.push_back(c.ms), cpu.push_back(c.cpuMs);
  std::sort(ms.begin(), ms.end());
  std::sort(cpu.begin(), cpu.end());
  state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
  state.counters["cpu_p99_ms"] = cpu[std::min(cpu.size() - 1, cpu.size() * 99 / 100)];
  state.counters["cpu_max_ms"] = cpu.back();
  state.counters["frames"] = static_cast<double>(ms.size());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["max_ms"] = ms.back();
  std::stable_sort(costs.begin(), costs.end(),
                   [](const CFrameCost& a, const CFrameCost& b) { return a.effects > b.effects; });
  for (size_t i = 0; i < 5 && i < costs.size(); ++i) {
    std::printf("busiest %zu: %s frame %d, %d effects, %.3f ms (%.3f ms processor)\n", i + 1,
                WideToUtf8(costs[i].skill).c_str(), costs[i].frame, costs[i].effects, costs[i].ms,
                costs[i].cpuMs);
  }
  std::stable_sort(costs.begin(), costs.end(),
                   [](const CFrameCost& a, const CFrameCost& b) { return a.ms > b.ms; });
  for (size_t i = 0; i < 5 && i < costs.size(); ++i) {
    std::printf("slowest %zu: %s frame %d, %d effects, %.3f ms (%.3f ms processor)\n", i + 1,
                WideToUtf8(costs[i].skill).c_str(), costs[i].frame, costs[i].effects, costs[i].ms,
                costs[i].cpuMs);
  }
  state.counters["threads"] = KitRasterThreads();
  // The pictures' handles die with the kit: the next start loads them again.
  ReleaseCharacterTextures();
  ShutdownKit();
  KitSetRasterThreads(0);
}
BENCHMARK(BM_ZbiSkillFrames)->ArgName("threads")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
