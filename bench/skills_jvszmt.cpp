// The juvessa and zummet skill scripts on screen: every script played by both sides at once (two
// actions of one priority level share the clock) to find the five updates with the most live
// effects (of five different skills); each of those is then replayed 200 times and its update
// timed on its own: the scripts, the effect animations and objects, and the battle scene drawn
// into a 1280x960 window on the headless backend. Median and 99th percentile in milliseconds.
// The "threads" argument is the rasterizer's thread count (0: the kit's own choice); run
// threads:1 alone when the process is held to one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "battle/battle_scene.h"
#include "battle/skill_registry.h"
#include "bench/battle_bench.h"
#include "shell/audio.h"
#include "skills/effects/effect_services.h"

namespace {

bool Start(int threads) {
  if (!battle_bench::StartBattle(threads, battle_bench::Party({L"CHR_VODD_CL"}, 30),
                                 battle_bench::Party({L"CHR_HAZZELIND_FH"}, 30)))
    return false;
  g_Battle.flow.state = BATTLE_STATE_RESOLUTION;
  g_Battle.flow.entered = 0;
  return true;
}

bool IsAttack(int kind) {
  return kind == SKILL_KIND_SINGLE_HIT || kind == SKILL_KIND_BULLET_RAIN || kind == SKILL_KIND_CLOSE_COMBAT;
}

// Both sides start the skill afresh: full cards, no statuses, no effects left over.
void Reset(const wchar_t* skillId, CActionContext actions[2]) {
  battle_bench::ReleasePlayingSounds();
  battle_bench::ClearLiveEffects();
  for (int side = 0; side < 2; ++side) {
    CBattleSide& s = g_Battle.sides[side];
    s.activeCard = 0;
    s.cards[0].hp = GetCharacterHp(s.cards[0].characterId, s.cards[0].level);
    s.displayedHp = s.cards[0].hp;
    s.statuses.clear();
    s.sp = 20;
    CActionContext& a = actions[side];
    a = CActionContext{};
    a.side = side;
    std::wcsncpy(a.skillId, skillId, BATTLE_ID_CHARS - 1);
    a.target = -1;
    a.cardKey = s.cards[0].cardKey;
    a.result = IsAttack(GetSkillKind(skillId)) ? ACTION_RESULT_HIT : ACTION_RESULT_SUCCESS;
    a.amount = 10;
    a.hitCount = 1;
    a.damage[0] = 10;
  }
}

using battle_bench::CBusyFrame;
using battle_bench::CTimes;

// One update of the resolution with the two actions on `frame`, drawn when `draw`; its wall and
// CPU time in ms.
CTimes Update(SkillScript script, CActionContext actions[2], bool busy[2], int frame, bool draw) {
  return battle_bench::TimedUpdate(
      [&] {
        g_Battle.flow.resolution.phaseTimer = frame;
        for (int side = 0; side < 2; ++side)
          if (busy[side]) busy[side] = script(&actions[side]);
        UpdateSoundEffects();
      },
      draw);
}

constexpr int kLastFrame = 260;  // effects outlive the scripts by their movers' length

void BM_BusiestSkillFrames(benchmark::State& state) {
  if (!Start(static_cast<int>(state.range(0)))) {
    state.SkipWithError("kit did not start");
    return;
  }
  for (auto _ : state) {
    std::vector<CBusyFrame> frames;
    for (const CSkillScriptBinding& b : g_SkillScriptBindings) {
      const bool ours =
          std::wcsncmp(b.skillId, L"SKL_JVS_", 8) == 0 || std::wcsncmp(b.skillId, L"SKL_ZMT_", 8) == 0;
      const SkillScript script = ours ? FindSkillScript(b.skillId) : nullptr;
      if (!script) continue;
      CActionContext actions[2];
      bool busy[2] = {true, true};
      Reset(b.skillId, actions);
      for (int frame = 1; frame <= kLastFrame; ++frame) {
        Update(script, actions, busy, frame, false);
        frames.push_back(
            {b.skillId, frame, static_cast<int>(g_EffectObjects.size() + g_EffectAnimations.size())});
      }
    }
    // The five busiest updates of different skills, each replayed and timed 200 times.
    const std::vector<CBusyFrame> top = battle_bench::FiveBusiestOfDifferentSkills(frames);
    for (size_t i = 0; i < top.size(); ++i) {
      const SkillScript script = FindSkillScript(top[i].skill.c_str());
      battle_bench::TimeBusyFrame(state, i + 1, top[i], [&] {
        CActionContext actions[2];
        bool busy[2] = {true, true};
        Reset(top[i].skill.c_str(), actions);
        for (int frame = 1; frame < top[i].frame; ++frame) Update(script, actions, busy, frame, false);
        return Update(script, actions, busy, top[i].frame, true);
      });
    }
  }
  state.counters["threads"] = KitRasterThreads();
  ReleaseEffectObjects();
  ReleaseEffectAnimations();
  battle_bench::StopBattle();
}
BENCHMARK(BM_BusiestSkillFrames)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
