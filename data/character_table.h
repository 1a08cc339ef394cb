// Every card of the game, character or item: the compiled-in rows, the run-time records keyed
// by identifier, the mixing recipes, and the accessors for names, rarity, type, stats and skills.
// Lookups never fail: an identifier that is not in the table answers as an all-zero record.
#pragma once

#include <map>
#include <string>
#include <vector>

struct CStatusEffect;

enum CharacterCategory {
  CATEGORY_NONE = 0,
  CATEGORY_CHARACTER = 1,
  CATEGORY_ITEM = 2,
};

enum CharacterType {
  CTYPE_NONE = 0,
  CTYPE_POWER = 1,
  CTYPE_SPEED = 2,
  CTYPE_TECHNIQUE = 3,
};

enum Rarity {
  RARITY_NONE = 0,
  RARITY_C = 1,
  RARITY_UC = 2,
  RARITY_R = 3,
  RARITY_SR = 4,
  RARITY_UR = 5,
};

enum GrowthCurve {
  GROWTH_NONE = 0,
  GROWTH_EARLY_A = 1,
  GROWTH_EARLY_B = 2,
  GROWTH_EARLY_C = 3,
  GROWTH_EARLY_D = 4,
  GROWTH_AVERAGE_A = 5,
  GROWTH_AVERAGE_B = 6,
  GROWTH_AVERAGE_C = 7,
  GROWTH_AVERAGE_D = 8,
  GROWTH_LATE_A = 9,
  GROWTH_LATE_B = 10,
  GROWTH_LATE_C = 11,
  GROWTH_LATE_D = 12,
};

constexpr int CHARACTER_SKILL_SLOTS = 5;
constexpr int CHARACTER_NAME_CHARS = 256;
constexpr int CHARACTER_ID_CHARS = 64;

// One row of the built-in table, in the words the table is written in.
struct CCharacterRow {
  std::wstring id;
  std::wstring name;
  std::wstring kana;
  std::wstring category;  // "キャラ" or "アイテム"
  std::wstring type;      // "パワー", "スピード", "テクニック" or "なし"
  std::wstring rarity;    // "C", "UC", "R", "SR" or "UR"
  std::wstring mixParentA;
  std::wstring mixParentB;
  int hpBase = 0;
  std::wstring hpCurve;
  int attackBase = 0;
  std::wstring attackCurve;
  int defenseBase = 0;
  std::wstring defenseCurve;
  int dexterityBase = 0;
  std::wstring dexterityCurve;
  int speedBase = 0;
  std::wstring speedCurve;
  int luckBase = 0;
  std::wstring luckCurve;
  std::wstring skills[CHARACTER_SKILL_SLOTS];
};

// The run-time record of one card.
struct CCharacterRecord {
  wchar_t name[CHARACTER_NAME_CHARS];
  wchar_t kanaName[CHARACTER_NAME_CHARS];
  int type;
  int rarity;
  int category;
  int baseHp;
  int baseAttack;
  int baseDefense;
  int baseDexterity;
  int baseSpeed;
  int baseLuck;
  wchar_t skillIds[CHARACTER_SKILL_SLOTS][CHARACTER_ID_CHARS];
  int hpCurve;
  int attackCurve;
  int defenseCurve;
  int dexterityCurve;
  int speedCurve;
  int luckCurve;
};

struct CMixRecipe {
  wchar_t parentA[CHARACTER_ID_CHARS];
  wchar_t parentB[CHARACTER_ID_CHARS];
};

constexpr int BUILT_IN_CHARACTER_COUNT = 104;
extern const CCharacterRow g_BuiltInCharacters[BUILT_IN_CHARACTER_COUNT];
extern std::map<std::wstring, CCharacterRecord> g_CharacterTable;
extern std::map<std::wstring, CMixRecipe> g_MixRecipes;  // result identifier -> its two sources

CCharacterRow GetCharacterRow(int index);  // throws std::invalid_argument outside 0..103
// Fills g_CharacterTable and g_MixRecipes from the built-in rows; throws std::invalid_argument
// on a word outside its list.
void BuildCharacterTable();
void ClearCharacterTable();  // the recipes stay
int ParseGrowthCurve(const wchar_t* word);

// The record of a card; a shared all-zero record for an identifier that is not in the table
// (never null).
const CCharacterRecord* FindCharacter(const wchar_t* id);
bool IsKnownCharacter(const wchar_t* id);
std::wstring GetCharacterName(const wchar_t* id);
std::wstring GetCharacterKanaName(const wchar_t* id);
int GetCharacterRarity(const wchar_t* id);
int GetCharacterCategory(const wchar_t* id);

// Stats at a level (0..30): base plus the growth of the stat's curve. The five parameters are
// scaled by the status list of a battle side when one is given; HP never is.
int GetCharacterHp(const wchar_t* id, int level, const std::vector<CStatusEffect>* statuses = nullptr);
int GetCharacterAttack(const wchar_t* id, int level, const std::vector<CStatusEffect>* statuses = nullptr);
int GetCharacterDefense(const wchar_t* id, int level, const std::vector<CStatusEffect>* statuses = nullptr);
int GetCharacterDexterity(const wchar_t* id, int level, const std::vector<CStatusEffect>* statuses = nullptr);
int GetCharacterSpeed(const wchar_t* id, int level, const std::vector<CStatusEffect>* statuses = nullptr);
int GetCharacterLuck(const wchar_t* id, int level, const std::vector<CStatusEffect>* statuses = nullptr);
// The card's type, overridden by the form-change statuses of a side's list when one is given.
int GetCharacterType(const wchar_t* id, const std::vector<CStatusEffect>* statuses = nullptr);
// The skills the card knows at a level, in slot order.
void GetCharacterSkills(const wchar_t* id, int level, std::vector<std::wstring>* out);
bool HasSkillAtLevel(const wchar_t* id, int level, const wchar_t* skillId);
// Whether a and b (in either order) mix into a card; its identifier is copied to out.
bool FindMixResult(const wchar_t* a, const wchar_t* b, wchar_t out[CHARACTER_ID_CHARS]);
