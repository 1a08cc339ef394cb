// Start-up table build and lookups by identifier.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/random_table.h"
#include "data/skill_table.h"
#include "data/value_table.h"
#include "platform/os/os.h"

namespace {

// One iteration runs the whole million, so a result in milliseconds reads directly as nanoseconds
// per lookup, loop included: 5 ms means 5 ns each.
constexpr int kLookups = 1000000;

// The lookup benchmarks call this once ahead of their timed loop, so building stays out of their
// figures. BM_BuildTablesAtStartUp repeats it, so from the second iteration on it builds over
// tables that are already filled.
void BuildAll() {
  BuildValueTable();
  BuildCharacterTable();
  BuildGrowthTables();
  BuildSkillTable();
}

// Everything the game builds at start-up except the random file.
void BM_BuildTablesAtStartUp(benchmark::State& state) {
  for (auto _ : state) {
    BuildAll();
    benchmark::DoNotOptimize(g_SkillTable.size());
  }
}
BENCHMARK(BM_BuildTablesAtStartUp)->Unit(benchmark::kMillisecond);

// The last table of start-up: the 1000 rolls of the baked csv/random.txt.
void BM_LoadRandomTable(benchmark::State& state) {
  const std::filesystem::path game = VELLAMOR_GAME_DIR;
  // Checked before the program folder is changed, so a skipped run leaves nothing to put back.
  if (!std::filesystem::exists(game / "csv" / "random.txt")) {
    state.SkipWithError("the data tree is not baked");
    return;
  }
  OsSetProgramFolder(game.wstring());
  for (auto _ : state) {
    LoadRandomTable();
    benchmark::DoNotOptimize(g_RandomTable[999]);
  }
  OsSetProgramFolder(L"");
}
BENCHMARK(BM_LoadRandomTable)->Unit(benchmark::kMillisecond);

// Identifiers in row order plus one unknown, so a cycling index asks for a different card on each
// call and misses once per pass.
std::vector<std::wstring> CardIds() {
  std::vector<std::wstring> ids;
  for (const CCharacterRow& row : g_BuiltInCharacters) ids.push_back(row.id);
  ids.push_back(L"CHR_NOBODY");  // misses cost a lookup too
  return ids;
}

std::vector<std::wstring> SkillIds() {
  std::vector<std::wstring> ids;
  for (const CSkillRow& row : g_BuiltInSkills) ids.push_back(row.id);
  ids.push_back(L"SKL_NOTHING");
  return ids;
}

void BM_MillionCardLookups(benchmark::State& state) {
  BuildAll();
  const std::vector<std::wstring> ids = CardIds();
  for (auto _ : state) {
    int sum = 0;
    // The results are summed and the sum handed to DoNotOptimize, so the compiler cannot drop the
    // lookups as unused.
    for (int i = 0; i < kLookups; ++i) sum += GetCharacterRarity(ids[i % ids.size()].c_str());
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_MillionCardLookups)->Unit(benchmark::kMillisecond);

void BM_MillionSkillLookups(benchmark::State& state) {
  BuildAll();
  const std::vector<std::wstring> ids = SkillIds();
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i < kLookups; ++i) sum += FindSkill(ids[i % ids.size()].c_str())->spCost;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_MillionSkillLookups)->Unit(benchmark::kMillisecond);

void BM_MillionValueLookups(benchmark::State& state) {
  BuildAll();
  // The strings are constructed once, before the timed loop.
  const std::wstring ids[] = {L"VLE_PARA_UP", L"VLE_SKL_POWER", L"VLE_EXP_C", L"VLE_DORVAZZ_PRICE",
                              L"VLE_NONE"};
  for (auto _ : state) {
    float sum = 0;
    // The 5 must match the length of ids: a larger number reads past the array, a smaller one
    // leaves identifiers out.
    for (int i = 0; i < kLookups; ++i) sum += GetValue(ids[i % 5]);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_MillionValueLookups)->Unit(benchmark::kMillisecond);

// A stat read as the battle makes it: lookup, growth and the status scaling.
void BM_MillionAttackReads(benchmark::State& state) {
  BuildAll();
  const std::vector<std::wstring> ids = CardIds();
  for (auto _ : state) {
    int sum = 0;
    // Levels run from 1 to 30 and wrap: i = 29 reads level 30, i = 30 level 1 again. The
    // identifier advances with the same i, so successive reads change both card and level.
    for (int i = 0; i < kLookups; ++i) sum += GetCharacterAttack(ids[i % ids.size()].c_str(), 1 + i % 30);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_MillionAttackReads)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
