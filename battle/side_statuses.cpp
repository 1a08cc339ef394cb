#include "battle/side_statuses.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "battle/battle_records.h"
#include "data/random_table.h"

static std::vector<CStatusEffect>& SideStatuses(int side) {
  return g_Battle.sides[side].statuses;
}

bool HasStatusEffect(int side, const wchar_t* name) {
  return StatusListContains(&SideStatuses(side), name);
}

bool AddStatusEffect(int side, const CStatusEffect& effect, int maxStack) {
  std::vector<CStatusEffect>& list = SideStatuses(side);
  if (maxStack > 0) {
    int same = 0;
    for (const CStatusEffect& status : list) {
      if (std::wcscmp(status.name, effect.name) == 0) ++same;
    }
    if (same >= maxStack) return false;
  }
  list.push_back(effect);
  return true;
}

void TickStatusEffects(int side) {
  std::vector<CStatusEffect>& list = SideStatuses(side);
  for (CStatusEffect& status : list) status.elapsedTurns += 1;
  std::erase_if(list, [](const CStatusEffect& status) {
    return status.durationTurns > 0 && status.elapsedTurns >= status.durationTurns;
  });
}

void ConsumeStatusUses(int side) {
  std::vector<CStatusEffect>& list = SideStatuses(side);
  std::erase_if(list, [](CStatusEffect& status) {
    if (status.uses <= 0) return false;
    status.uses -= 1;
    return status.uses <= 0;
  });
}

void RemoveStatusEffect(int side, const wchar_t* name) {
  if (!name) return;
  std::erase_if(SideStatuses(side),
                [name](const CStatusEffect& status) { return std::wcscmp(status.name, name) == 0; });
}

bool RemoveRandomStatusEffect(int side) {
  std::vector<CStatusEffect>& list = SideStatuses(side);
  if (list.empty()) return false;
  // A non-negative remainder: no table value can reach outside the list.
  list.erase(list.begin() + NextRandomIndex(static_cast<int>(list.size())));
  return true;
}

int SumStatusSpPerTurn(int side) {
  int sum = 0;
  for (const CStatusEffect& status : SideStatuses(side)) sum += status.spPerTurn;
  return sum;
}

// The statuses that stop a side from acting: its command becomes SKL_CMN_STAN and any action
// it starts fumbles.
static const wchar_t* const kSealingStatuses[] = {
    L"SKL_FNR_MEZZUNTOKKEN",   L"SKL_FNR_ULMINACHAIN",  L"SKL_FNR_ROBOFINGER",      L"SKL_JVS_MYSTERIOUSCUBE",
    L"SKL_JVS_HZLZUMMET",      L"SKL_ZBI_TBEIMPACT",    L"SKL_ZBI_MASTEREYES",      L"SKL_ZBI_CASTOFF",
    L"SKL_ZBI_CAGE",           L"SKL_ZMT_TRAINRUCH",    L"SKL_ZMT_VRXYLBCLASH_YOU", L"SKL_ZMT_YBKWINDER",
    L"SKL_ETC_HZLFLOWER_STAN", L"SKL_ZMT_CSLCANNON_HY",
};

bool IsActionSealed(int side) {
  for (const wchar_t* name : kSealingStatuses) {
    if (HasStatusEffect(side, name)) return true;
  }
  return false;
}
