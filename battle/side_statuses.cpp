/*
 * Keeps the list of status effects that each side carries in g_Battle and answers questions about
 * it. Effects are matched by name, so one name may appear several times and removal by name takes
 * out all its copies. Turn limits and use limits are counted separately, and whichever runs out
 * first erases the effect.
 */
#include "battle/side_statuses.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "battle/battle_records.h"
#include "battle/skill_registry.h"
#include "data/random_table.h"

static std::vector<CStatusEffect>& SideStatuses(int side) {
  return g_Battle.sides[side].statuses;
}

bool HasStatusEffect(int side, const wchar_t* name) {
  return StatusListContains(&SideStatuses(side), name);
}

// A maxStack of zero or less means no limit. With a limit of 2 and two copies present, a third is
// refused and the existing ones stay as they are.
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
    // A duration of zero or less never runs out. One of 3, added with no elapsed turns, goes on
    // the third tick.
    return status.durationTurns > 0 && status.elapsedTurns >= status.durationTurns;
  });
}

void ConsumeStatusUses(int side) {
  std::vector<CStatusEffect>& list = SideStatuses(side);
  std::erase_if(list, [](CStatusEffect& status) {
    // Zero uses on entry means unlimited, not spent. A landed attack calls this once however many
    // of its hits connect, so it costs one use.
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
  // Returns before drawing, so an empty list leaves the random sequence where it was.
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

// The statuses that stop a side from acting (sealsAction on their skills' hooks): its command
// becomes the stun and any action it starts fumbles.
bool IsActionSealed(int side) {
  for (const CSkillHookBinding& status : g_SkillHookBindings) {
    if (status.hooks->sealsAction && HasStatusEffect(side, status.skillId)) return true;
  }
  return false;
}
