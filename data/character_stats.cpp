// Card numbers by level: stats from base and growth curve, the type as statuses change it,
// the skills known at a level, and the mixing recipes.
#include <cwchar>

#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/skill_table.h"
#include "data/status_effects.h"

// Levels come from saves and peers; anything outside the tables reads as the nearest end.
static int ClampLevel(int level) {
  if (level < 0) return 0;
  if (level > CARD_LEVEL_MAX) return CARD_LEVEL_MAX;
  return level;
}

// A curve outside 1..12 (only possible for the all-zero record) adds nothing.
static int Growth(const int table[GROWTH_CURVE_COUNT + 1][CARD_LEVEL_MAX + 1], int curve, int level) {
  // Curves count from 1, so row 0 of a growth table is never read. Curve 0 leaves a card with its
  // base value alone.
  if (curve < 1 || curve > GROWTH_CURVE_COUNT) return 0;
  return table[curve][ClampLevel(level)];
}

// Shared by the five parameters. Growth is added before the percentage is applied, so a status
// scales base and growth together. A null list skips the scaling and gives the plain value.
static int ScaledParameter(int base, int curve, int level, const std::vector<CStatusEffect>* statuses,
                           int (*sumModifier)(const std::vector<CStatusEffect>*)) {
  int value = base + Growth(g_ParaGrowth, curve, level);
  if (statuses) {
    const int percent = sumModifier(statuses);
    // Single precision, truncated toward zero: both machines of an online battle agree.
    const float change = static_cast<float>(value) * static_cast<float>(percent) / 100.0f;
    // The cast drops the fraction in both directions: 55 at 25 percent gives 13.75, so 13 is added
    // for 68; at -25 percent 13 comes off, leaving 42.
    value += static_cast<int>(change);
  }
  // A sum below -100 percent would push the value under zero: 40 at -150 percent is 40 - 60 = -20,
  // returned as 0.
  return value < 0 ? 0 : value;
}

// The list is accepted to match the other stat functions but is not read, so no status changes the
// result.
int GetCharacterHp(const wchar_t* id, int level, const std::vector<CStatusEffect>* /*statuses*/) {
  const CCharacterRecord* record = FindCharacter(id);
  return record->baseHp + Growth(g_HpGrowth, record->hpCurve, level);
}

// The record is never null, so it is read unchecked. An unknown identifier has base 0 and curve 0
// and gives 0 whatever the statuses.
int GetCharacterAttack(const wchar_t* id, int level, const std::vector<CStatusEffect>* statuses) {
  const CCharacterRecord* r = FindCharacter(id);
  return ScaledParameter(r->baseAttack, r->attackCurve, level, statuses, SumAttackModifier);
}

int GetCharacterDefense(const wchar_t* id, int level, const std::vector<CStatusEffect>* statuses) {
  const CCharacterRecord* r = FindCharacter(id);
  return ScaledParameter(r->baseDefense, r->defenseCurve, level, statuses, SumDefenseModifier);
}

int GetCharacterDexterity(const wchar_t* id, int level, const std::vector<CStatusEffect>* statuses) {
  const CCharacterRecord* r = FindCharacter(id);
  return ScaledParameter(r->baseDexterity, r->dexterityCurve, level, statuses, SumDexterityModifier);
}

int GetCharacterSpeed(const wchar_t* id, int level, const std::vector<CStatusEffect>* statuses) {
  const CCharacterRecord* r = FindCharacter(id);
  return ScaledParameter(r->baseSpeed, r->speedCurve, level, statuses, SumSpeedModifier);
}

int GetCharacterLuck(const wchar_t* id, int level, const std::vector<CStatusEffect>* statuses) {
  const CCharacterRecord* r = FindCharacter(id);
  return ScaledParameter(r->baseLuck, r->luckCurve, level, statuses, SumLuckModifier);
}

int GetCharacterType(const wchar_t* id, const std::vector<CStatusEffect>* statuses) {
  int type = FindCharacter(id)->type;
  if (statuses) {
    // Tested in this order, the last match wins.
    if (StatusListContains(statuses, L"SKL_ZMT_ITSBIRD")) type = CTYPE_SPEED;
    // With ITSBIRD and ITSPLANE both in the list the type ends as power; adding MODECHANGE turns
    // it back to speed. Reordering these tests changes the outcome.
    if (StatusListContains(statuses, L"SKL_ZMT_ITSPLANE")) type = CTYPE_POWER;
    if (StatusListContains(statuses, L"SKL_ZMT_MODECHANGE")) type = CTYPE_SPEED;
  }
  return type;
}

// The list is emptied first, so an unknown identifier, whose slots are all blank, leaves it empty.
void GetCharacterSkills(const wchar_t* id, int level, std::vector<std::wstring>* out) {
  if (!out) return;
  out->clear();
  const CCharacterRecord* record = FindCharacter(id);
  for (int slot = 0; slot < CHARACTER_SKILL_SLOTS; ++slot) {
    const wchar_t* skillId = record->skillIds[slot];
    if (skillId[0] == L'\0' || std::wcscmp(skillId, L"ID_NONE") == 0) continue;
    const CSkillRecord* skill = FindSkill(skillId);
    // The learning level counts as known, the forgetting level does not: learned at 5 and
    // forgotten at 10 means known from 5 through 9. A forgetting level of 0 means the skill is
    // kept.
    if (skill->learnLevel <= level && (skill->forgetLevel == 0 || level < skill->forgetLevel)) {
      out->emplace_back(skillId);
    }
  }
}

bool HasSkillAtLevel(const wchar_t* id, int level, const wchar_t* skillId) {
  if (!skillId) return false;
  std::vector<std::wstring> skills;
  GetCharacterSkills(id, level, &skills);
  for (const std::wstring& known : skills) {
    if (known == skillId) return true;
  }
  return false;
}

// When nothing matches, out is left untouched. The map is walked in identifier order, so if two
// recipes share the same parents the result that sorts first wins.
bool FindMixResult(const wchar_t* a, const wchar_t* b, wchar_t out[CHARACTER_ID_CHARS]) {
  if (!a || !b || !out) return false;
  for (const auto& [result, recipe] : g_MixRecipes) {
    const bool forward = std::wcscmp(recipe.parentA, a) == 0 && std::wcscmp(recipe.parentB, b) == 0;
    const bool swapped = std::wcscmp(recipe.parentA, b) == 0 && std::wcscmp(recipe.parentB, a) == 0;
    if (forward || swapped) {
      // wcsncpy adds no terminator when the text fills the whole count, so the last character is
      // set by hand.
      std::wcsncpy(out, result.c_str(), CHARACTER_ID_CHARS - 1);
      out[CHARACTER_ID_CHARS - 1] = L'\0';
      return true;
    }
  }
  return false;
}
