// The busiest frames of the guest cards' and the fennory cards' skill scripts. Every script is
// first run through on its own, counting the live effect objects and animations after each
// update; the five frames with the most are then timed as the battle plays them: the script's
// step, the animation and object updates, DrawBattleScene and the present into a 1280x960
// window, on the headless backend. Animation frames are stand-in pictures already cached, so the
// figures hold whatever the animation art turns out to be. Median, 99th percentile and maximum
// are printed as counters (milliseconds), with the object and animation counts. The "threads"
// argument is the rasterizer's thread count (0: the kit's own choice); run the threads:1 cases
// alone when the process is held to one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <string>
#include <vector>

#include "battle/battle_scene.h"
#include "battle/skill_registry.h"
#include "bench/battle_bench.h"
#include "skills/effects/effect_services.h"

namespace {

using Clock = std::chrono::steady_clock;
using battle_bench::Present;

bool StartBattle(int threads) {
  if (!battle_bench::StartBattle(threads, battle_bench::Party({L"CHR_FENNORY_ULMINA", L"CHR_ROBO"}),
                                 battle_bench::Party({L"CHR_HAZZELIND_BOSS", L"CHR_NONAME"})))
    return false;
  for (CBattleSide& side : g_Battle.sides) {
    side.activeCard = 0;
    side.displayedHp = side.cards[0].hp;
  }
  g_Battle.flow.state = BATTLE_STATE_RESOLUTION;
  g_Battle.flow.entered = 0;
  // Every animation's frames stand in, cached.
  const int pictures[3] = {battle_bench::StandInPicture(0xF04020), battle_bench::StandInPicture(0x2060F0),
                           battle_bench::StandInPicture(0x40E060)};
  for (int id = 1; id < EFFECT_ANIMATION_DEF_COUNT; ++id) {
    if (g_EffectAnimationDefs[id].frameCount <= 0) continue;
    CAnimationFrameSet* set = GetAnimationFrames(id, 0);
    if (!set) continue;
    for (int k = 0; k < g_EffectAnimationDefs[id].frameCount && k < ANIMATION_FRAME_SET_SIZE; ++k) {
      set->frames[k] = pictures[(id + k) % 3];
    }
    set->framesRead = g_EffectAnimationDefs[id].frameCount;
  }
  return true;
}

CActionContext Action(const std::wstring& id) {
  CActionContext a{};
  a.side = 1;
  std::wcsncpy(a.skillId, id.c_str(), BATTLE_ID_CHARS - 1);
  a.target = -1;
  a.result = GetSkillKind(a.skillId) >= SKILL_KIND_SINGLE_HIT ? ACTION_RESULT_HIT : ACTION_RESULT_SUCCESS;
  a.amount = 1;
  return a;
}

// One update of the script as the resolution runs it, with the effect updates after it.
void Step(SkillScript script, CActionContext* action, int frame) {
  g_Battle.flow.resolution.phaseTimer = frame;
  script(action);
  UpdateEffectAnimations();
  UpdateEffectObjects();
  // The rules' outcomes are not what is measured: HP stays, banners and popups stay empty.
  g_Battle.sides[0].cards[0].hp = g_Battle.sides[0].displayedHp;
  g_Battle.sides[1].cards[0].hp = g_Battle.sides[1].displayedHp;
}

void ResetEffects() {
  battle_bench::ClearLiveEffects();
  g_Battle.screenFlash = 0.0f;
}

struct Busy {
  std::wstring id;
  int frame = 0, objects = 0, animations = 0;
  int Count() const { return objects + animations; }
};

std::vector<Busy> FiveBusiest() {
  std::vector<Busy> best;
  for (const CSkillScriptBinding& b : g_SkillScriptBindings) {
    const std::wstring id = b.skillId;
    if (!b.scriptName || (id.rfind(L"SKL_ETC_", 0) != 0 && id.rfind(L"SKL_FNR_", 0) != 0)) continue;
    const SkillScript script = FindSkillScript(b.skillId);
    if (!script) continue;
    ResetEffects();
    CActionContext action = Action(id);
    Busy top{id};
    for (int frame = 1; frame <= 260; ++frame) {
      Step(script, &action, frame);
      const Busy now{id, frame, static_cast<int>(g_EffectObjects.size()),
                     static_cast<int>(g_EffectAnimations.size())};
      if (now.Count() > top.Count()) top = now;
    }
    best.push_back(top);
  }
  std::sort(best.begin(), best.end(), [](const Busy& a, const Busy& b) { return a.Count() > b.Count(); });
  best.resize(std::min<size_t>(5, best.size()));
  return best;
}

void BM_BusiestScriptFrames(benchmark::State& state) {
  if (!StartBattle(static_cast<int>(state.range(1)))) {
    state.SkipWithError("kit did not start");
    return;
  }
  const std::vector<Busy> busiest = FiveBusiest();
  const int rank = static_cast<int>(state.range(0));
  if (rank >= static_cast<int>(busiest.size())) {
    state.SkipWithError("fewer scripts than ranks");
    return;
  }
  const Busy& busy = busiest[rank];
  state.SetLabel(WideToUtf8(busy.id) + " f" + std::to_string(busy.frame));
  const SkillScript script = FindSkillScript(busy.id.c_str());
  std::vector<double> ms;
  for (auto _ : state) {
    ResetEffects();
    CActionContext action = Action(busy.id);
    for (int frame = 1; frame < busy.frame; ++frame) Step(script, &action, frame);
    const Clock::time_point start = Clock::now();
    PumpMessages();
    Step(script, &action, busy.frame);
    DrawBattleScene();
    Present();
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ms.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
  }
  state.counters["objects"] = busy.objects;
  state.counters["animations"] = busy.animations;
  battle_bench::ReportTimes(state, ms);
  state.counters["threads"] = KitRasterThreads();
  ResetEffects();
  ReleaseEffectObjects();
  ReleaseEffectAnimations();
  battle_bench::StopBattle();
}
// The same battle frame with no effects, to tell the scripts' share from the scene's.
void BM_SameFrameWithoutEffects(benchmark::State& state) {
  if (!StartBattle(static_cast<int>(state.range(0)))) {
    state.SkipWithError("kit did not start");
    return;
  }
  ResetEffects();
  std::vector<double> ms;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    PumpMessages();
    UpdateEffectAnimations();
    UpdateEffectObjects();
    DrawBattleScene();
    Present();
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ms.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
  }
  battle_bench::ReportTimes(state, ms);
  state.counters["threads"] = KitRasterThreads();
  battle_bench::StopBattle();
}
BENCHMARK(BM_SameFrameWithoutEffects)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BusiestScriptFrames)
    ->ArgNames({"rank", "threads"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 0}})
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
