/*
 * Sets up named status effects, searches a list of them by name, and adds up how the list changes
 * a card's stats. The five public sums share one routine and differ only in the stat index they
 * pass. The amounts come from the value table at each call, so they are not stored in the effects.
 */
#include "data/status_effects.h"

#include <cwchar>
#include <string>

#include "data/value_table.h"

CStatusEffect* MakeStatusEffect(CStatusEffect* out, const wchar_t* name) {
  *out = CStatusEffect{};
  if (name) {
    std::wcsncpy(out->name, name, STATUS_NAME_CHARS - 1);
  }
  // wcsncpy writes no terminator when the name fills the space it is given, so the last character
  // is set here.
  out->name[STATUS_NAME_CHARS - 1] = L'\0';
  out->durationTurns = -1;
  out->uses = -1;
  return out;
}

bool StatusListContains(const std::vector<CStatusEffect>* statuses, const wchar_t* name) {
  if (!statuses || !name) return false;
  for (const CStatusEffect& status : *statuses) {
    if (std::wcscmp(status.name, name) == 0) return true;
  }
  return false;
}

// The stat indexes each effect's four flag arrays and is not checked. The flags are tested
// independently and effects stack: two effects with up set add the VLE_PARA_UP amount twice. Each
// amount is cast to int before it is added.
static int SumStatModifier(const std::vector<CStatusEffect>* statuses, int stat) {
  if (!statuses) return 0;
  int sum = 0;
  for (const CStatusEffect& status : *statuses) {
    if (status.up[stat]) sum += static_cast<int>(GetValue(L"VLE_PARA_UP"));
    if (status.upUp[stat]) sum += static_cast<int>(GetValue(L"VLE_PARA_UPUP"));
    if (status.down[stat]) sum += static_cast<int>(GetValue(L"VLE_PARA_DN"));
    if (status.downDown[stat]) sum += static_cast<int>(GetValue(L"VLE_PARA_DNDN"));
  }
  return sum;
}

int SumAttackModifier(const std::vector<CStatusEffect>* statuses) {
  return SumStatModifier(statuses, CARD_STAT_ATTACK);
}
int SumDefenseModifier(const std::vector<CStatusEffect>* statuses) {
  return SumStatModifier(statuses, CARD_STAT_DEFENSE);
}
int SumSpeedModifier(const std::vector<CStatusEffect>* statuses) {
  return SumStatModifier(statuses, CARD_STAT_SPEED);
}
int SumDexterityModifier(const std::vector<CStatusEffect>* statuses) {
  return SumStatModifier(statuses, CARD_STAT_DEXTERITY);
}
int SumLuckModifier(const std::vector<CStatusEffect>* statuses) {
  return SumStatModifier(statuses, CARD_STAT_LUCK);
}
