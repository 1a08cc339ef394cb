// Every frame of every ZBI skill script, headless: the script's call, the effect updates and the
// whole battle scene drawn and presented into 1280x960, each frame timed on its own (wall clock
// and this thread's processor time). Prints the median and 99th percentile over all frames and
// the five slowest frames; then the five frames that hold the most live effects (of five
// different skills), each replayed 200 times and timed alone, with their median and 99th
// percentile (milliseconds). The "threads" argument is the rasterizer's thread count (0: the
// kit's own choice); run threads:1 alone when the process is held to one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "battle/battle_scene.h"
#include "battle/battle_sides.h"
#include "battle/skill_registry.h"
#include "bench/battle_bench.h"
#include "skills/effects/effect_services.h"

namespace {

struct CFrameCost {
  std::wstring skill;
  int frame;
  int effects;  // live objects and animations after the frame's updates
  double ms;
  double cpuMs;  // this thread's processor time: what the frame costs whatever else the machine runs
};

using battle_bench::CBusyFrame;
using battle_bench::CTimes;

constexpr int kLastFrame = 200;

bool StartKit(int threads) {
  if (!battle_bench::StartBattle(threads, battle_bench::Party({L"CHR_GADDU"}),
                                 battle_bench::Party({L"CHR_GORVATH"})))
    return false;
  for (CBattleSide& side : g_Battle.sides) {
    side.activeCard = 0;
    side.displayedHp = side.cards[0].hp;
  }
  g_Battle.flow.state = BATTLE_STATE_RESOLUTION;
  return true;
}

// Both cards whole again, no statuses, no effects or sounds left over; `action` the skill's use
// by side 0 with the result that shows all of it.
void Reset(const wchar_t* skillId, const int fullHp[2], CActionContext* action) {
  for (int side = 0; side < 2; ++side) {
    g_Battle.sides[side].cards[0].hp = fullHp[side];
    g_Battle.sides[side].statuses.clear();
  }
  battle_bench::ReleasePlayingSounds();
  battle_bench::ClearLiveEffects();
  *action = CActionContext{};
  std::wcsncpy(action->skillId, skillId, 63);
  action->side = 0;
  action->cardKey = g_Battle.sides[0].cards[0].cardKey;
  action->result = GetSkillKind(skillId) >= SKILL_KIND_SINGLE_HIT ? ACTION_RESULT_HIT : ACTION_RESULT_SUCCESS;
  action->amount = 1;
  action->hitCount = 1;
  action->damage[0] = 1;
}

// One frame: the script's call (through 193), the effect updates and, when `draw`, the scene
// drawn and presented.
CTimes Frame(SkillScript script, CActionContext* action, int frame, bool draw) {
  return battle_bench::TimedUpdate(
      [&] {
        g_Battle.flow.resolution.phaseTimer = frame;
        if (frame <= 193) script(action);
      },
      draw);
}

int LiveEffects() {
  return static_cast<int>(g_EffectObjects.size() + g_EffectAnimations.size());
}

void BM_ZbiSkillFrames(benchmark::State& state) {
  if (!StartKit(static_cast<int>(state.range(0)))) {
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
      CActionContext action;
      Reset(b.skillId, fullHp, &action);
      for (int frame = 1; frame <= kLastFrame; ++frame) {
        const CTimes t = Frame(script, &action, frame, true);
        costs.push_back({b.skillId, frame, LiveEffects(), t.wall, t.cpu});
      }
    }
  }
  std::vector<double> ms, cpu;
  for (const CFrameCost& c : costs) ms.push_back(c.ms), cpu.push_back(c.cpuMs);
  battle_bench::ReportTimes(state, cpu, "cpu_");
  state.counters["frames"] = static_cast<double>(ms.size());
  battle_bench::ReportTimes(state, ms);
  std::vector<CBusyFrame> frames;
  for (const CFrameCost& c : costs) frames.push_back({c.skill, c.frame, c.effects});
  std::stable_sort(costs.begin(), costs.end(),
                   [](const CFrameCost& a, const CFrameCost& b) { return a.ms > b.ms; });
  for (size_t i = 0; i < 5 && i < costs.size(); ++i) {
    std::printf("slowest %zu: %s frame %d, %d effects, %.3f ms (%.3f ms processor)\n", i + 1,
                WideToUtf8(costs[i].skill).c_str(), costs[i].frame, costs[i].effects, costs[i].ms,
                costs[i].cpuMs);
  }
  // The five busiest frames of different skills, each replayed and timed 200 times.
  const std::vector<CBusyFrame> top = battle_bench::FiveBusiestOfDifferentSkills(frames);
  for (size_t i = 0; i < top.size(); ++i) {
    const SkillScript script = FindSkillScript(top[i].skill.c_str());
    battle_bench::TimeBusyFrame(state, i + 1, top[i], [&] {
      CActionContext action;
      Reset(top[i].skill.c_str(), fullHp, &action);
      for (int frame = 1; frame < top[i].frame; ++frame) Frame(script, &action, frame, false);
      return Frame(script, &action, top[i].frame, true);
    });
  }
  battle_bench::ReleasePlayingSounds();
  ReleaseEffectObjects();
  ReleaseEffectAnimations();
  state.counters["threads"] = KitRasterThreads();
  battle_bench::StopBattle();
}
BENCHMARK(BM_ZbiSkillFrames)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
