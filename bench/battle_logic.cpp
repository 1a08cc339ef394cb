// The battle's rules alone: one update with drawing and sound off in the middle of a
// resolution (two actions running on one level), and whole CPU battles through the simulator.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <vector>

#include "battle/battle_flow.h"
#include "battle/battle_records.h"
#include "battle/battle_setup.h"
#include "data/random_table.h"
#include "tools/simulate/simulate_run.h"

namespace {

CBattleParty Party(std::vector<const wchar_t*> ids, int level) {
  CBattleParty p{};
  p.cardCount = static_cast<int>(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    std::wcsncpy(p.characterIds[i], ids[i], 63);
    p.levels[i] = level;
  }
  return p;
}

void Prepare() {
  static bool prepared = false;
  if (prepared) return;
  PrepareSimulation();
  MakeBuiltInRandomTable(g_RandomTable);
  prepared = true;
}

// A fresh resolution of Defend against an attack, stepped to the running phase.
void StartMidResolution() {
  const CBattleParty a = Party({L"CHR_ZUBBI", L"CHR_PINDRA", L"CHR_IKKADU"}, 20);
  const CBattleParty b = Party({L"CHR_FENNORY_F", L"CHR_BODRIGO", L"CHR_WIBBO"}, 20);
  SetupLocalBattle(1, &a, &b);
  g_BattleSetup.sideKind[0] = SIDE_KIND_CPU;
  BeginBattleRules();
  g_Battle.turn = 1;
  for (int side = 0; side < 2; ++side) g_Battle.sides[side].sp = 9;
  std::wcscpy(g_Battle.flow.command.commands[0].skillId, L"SKL_CMN_GUARD");
  std::wcscpy(g_Battle.flow.command.commands[1].skillId, L"SKL_CMN_AVOID");
  for (int side = 0; side < 2; ++side)
    g_Battle.flow.command.commands[side].cardKey = g_Battle.sides[side].cards[0].cardKey;
  g_Battle.flow.state = BATTLE_STATE_RESOLUTION;
  g_Battle.flow.entered = 1;
  while (g_Battle.flow.resolution.phase != RESOLUTION_RUNNING || g_Battle.flow.resolution.phaseTimer < 2)
    StepBattle();
}

bool MidResolution() {
  return g_Battle.flow.state == BATTLE_STATE_RESOLUTION &&
         g_Battle.flow.resolution.phase == RESOLUTION_RUNNING && g_Battle.flow.resolution.phaseTimer <= 128;
}

// Each update timed on its own; the counters give the median and the 99th percentile.
void BM_BattleUpdateMidResolution(benchmark::State& state) {
  Prepare();
  StartMidResolution();
  std::vector<double> us;
  us.reserve(1 << 20);
  for (auto _ : state) {
    if (!MidResolution()) {
      state.PauseTiming();
      StartMidResolution();
      state.ResumeTiming();
    }
    const auto t0 = std::chrono::steady_clock::now();
    StepBattle();
    const auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(us.begin(), us.end());
  if (!us.empty()) {
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
  }
}
BENCHMARK(BM_BattleUpdateMidResolution);

// Whole 3-against-3 battles at level 20, both sides played by the CPU, without a log.
void BM_SimulateBattles(benchmark::State& state) {
  Prepare();
  CSimOptions options;
  options.party[0] = {{L"CHR_ZUBBI", 20}, {L"CHR_PINDRA", 20}, {L"CHR_IKKADU", 20}};
  options.party[1] = {{L"CHR_FENNORY_F", 20}, {L"CHR_BODRIGO", 20}, {L"CHR_WIBBO", 20}};
  options.battles = 10;
  long long updates = 0;
  long long battles = 0;
  for (auto _ : state) {
    const CSimTotals totals = RunSimulation(options, nullptr);
    updates += totals.updates;
    battles += totals.battles;
    options.startMs += 1000;
  }
  state.counters["updates_per_s"] =
      benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
  state.counters["battles_per_s"] =
      benchmark::Counter(static_cast<double>(battles), benchmark::Counter::kIsRate);
  state.counters["real_time_x"] =
      benchmark::Counter(static_cast<double>(updates) * 0.016, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulateBattles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
