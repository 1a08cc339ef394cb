// Stand-in bodies so the game links while the card and skill tables are written.
#include <stdexcept>

#include "battle/status_effects.h"
#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/skill_table.h"

// With no initializer, this const array compiles only while CCharacterRow gives its plain members
// default values or has a constructor of its own.
const CCharacterRow g_BuiltInCharacters[BUILT_IN_CHARACTER_COUNT];
std::map<std::wstring, CCharacterRecord> g_CharacterTable;
std::map<std::wstring, CMixRecipe> g_MixRecipes;
static const CCharacterRecord s_NoCharacter{};

CCharacterRow GetCharacterRow(int index) {
  // Rows run from 0 to BUILT_IN_CHARACTER_COUNT - 1, so the count itself is refused too. The
  // caller receives a copy of the row.
  if (index < 0 || index >= BUILT_IN_CHARACTER_COUNT)
    throw std::invalid_argument("Character retrieve error: Invalid index.");
  return g_BuiltInCharacters[index];
}
void BuildCharacterTable() {}
void ClearCharacterTable() { g_CharacterTable.clear(); }
int ParseGrowthCurve(const wchar_t*) { return 0; }
// Hands out the address of a static record, so the result is not null even for an unknown
// identifier and stays valid after ClearCharacterTable. A null test on it therefore says nothing
// about whether the card exists.
const CCharacterRecord* FindCharacter(const wchar_t*) { return &s_NoCharacter; }
bool IsKnownCharacter(const wchar_t*) { return false; }
std::wstring GetCharacterName(const wchar_t*) { return L""; }
std::wstring GetCharacterKanaName(const wchar_t*) { return L""; }
int GetCharacterRarity(const wchar_t*) { return 0; }
int GetCharacterCategory(const wchar_t*) { return 0; }
int GetCharacterHp(const wchar_t*, int, const std::vector<CStatusEffect>*) { return 0; }
int GetCharacterAttack(const wchar_t*, int, const std::vector<CStatusEffect>*) { return 0; }
int GetCharacterDefense(const wchar_t*, int, const std::vector<CStatusEffect>*) { return 0; }
int GetCharacterDexterity(const wchar_t*, int, const std::vector<CStatusEffect>*) { return 0; }
int GetCharacterSpeed(const wchar_t*, int, const std::vector<CStatusEffect>*) { return 0; }
int GetCharacterLuck(const wchar_t*, int, const std::vector<CStatusEffect>*) { return 0; }
int GetCharacterType(const wchar_t*, const std::vector<CStatusEffect>*) { return 0; }
// Emptied rather than left alone, so a vector the caller reuses keeps no skills of an earlier
// card; out must not be null.
void GetCharacterSkills(const wchar_t*, int, std::vector<std::wstring>* out) { out->clear(); }
bool HasSkillAtLevel(const wchar_t*, int, const wchar_t*) { return false; }
// The last argument is not written, so a caller may rely on it only after a true result.
bool FindMixResult(const wchar_t*, const wchar_t*, wchar_t*) { return false; }

const int g_BuiltInExpTable[CARD_LEVEL_MAX] = {};
const int g_BuiltInHpGrowth[CARD_LEVEL_MAX][GROWTH_CURVE_COUNT] = {};
const int g_BuiltInParaGrowth[CARD_LEVEL_MAX][GROWTH_CURVE_COUNT] = {};
int g_ExpThresholds[CARD_LEVEL_MAX + 1];
// Indexed by curve first and level second, the reverse of g_BuiltInHpGrowth, and one larger in
// each dimension.
int g_HpGrowth[GROWTH_CURVE_COUNT + 1][CARD_LEVEL_MAX + 1];
int g_ParaGrowth[GROWTH_CURVE_COUNT + 1][CARD_LEVEL_MAX + 1];
int GetExpValue(int) { return 0; }
int GetHpGrowthValue(int, int) { return 0; }
int GetParaGrowthValue(int, int) { return 0; }
void BuildGrowthTables() {}

const CSkillRow g_BuiltInSkills[BUILT_IN_SKILL_COUNT];
std::map<std::wstring, CSkillRecord> g_SkillTable;
static const CSkillRecord s_NoSkill{};
CSkillRow GetSkillRow(int index) {
  if (index < 0 || index >= BUILT_IN_SKILL_COUNT)
    throw std::invalid_argument("Skill retrieve error: Invalid index.");
  return g_BuiltInSkills[index];
}
void BuildSkillTable() {}
void ClearSkillTable() { g_SkillTable.clear(); }
// As with FindCharacter, the pointer leads to a static record that ClearSkillTable does not touch.
const CSkillRecord* FindSkill(const wchar_t*) { return &s_NoSkill; }
const CSkillRecord* GetSkillRecord(std::wstring) { return &s_NoSkill; }
int GetSkillKind(const wchar_t*) { return 0; }
