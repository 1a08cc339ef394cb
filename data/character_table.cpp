/*
 * Turns the built-in card rows into records keyed by identifier and answers lookups from them.
 * BuildCharacterTable has to run before the lookups find any card: it translates each row's words
 * into enum numbers through the parsers and fills two global maps, one of records and one of
 * mixing recipes. The name, rarity and category accessors all go through FindCharacter, so an
 * unknown card reads as empty text or 0 there, and IsKnownCharacter tells whether the card exists.
 */
#include "data/character_table.h"

#include <cstring>
#include <cwchar>
#include <stdexcept>

std::map<std::wstring, CCharacterRecord> g_CharacterTable;
std::map<std::wstring, CMixRecipe> g_MixRecipes;

// The answer for an identifier that is not in the table: empty texts, every number 0.
static const CCharacterRecord s_NoCharacter{};

// Copies at most size-1 characters and always terminates.
static void CopyText(wchar_t* out, size_t size, const std::wstring& text) {
  // The size must be at least 1, since size - 1 would wrap around for an unsigned 0. A buffer of
  // 64 takes 63 characters and the terminator.
  const size_t count = text.size() < size - 1 ? text.size() : size - 1;
  std::wmemcpy(out, text.data(), count);
  out[count] = L'\0';
}

CCharacterRow GetCharacterRow(int index) {
  if (index < 0 || index >= BUILT_IN_CHARACTER_COUNT) {
    throw std::invalid_argument("Character retrieve error: Invalid index.");
  }
  return g_BuiltInCharacters[index];
}

static int ParseCategory(const std::wstring& word) {
  if (word == L"キャラ") return CATEGORY_CHARACTER;
  if (word == L"アイテム") return CATEGORY_ITEM;
  throw std::invalid_argument("Character read error: Invalid category.");
}

static int ParseType(const std::wstring& word) {
  if (word == L"パワー") return CTYPE_POWER;
  if (word == L"スピード") return CTYPE_SPEED;
  if (word == L"テクニック") return CTYPE_TECHNIQUE;
  // A card without a type gets the same number as an unknown card, so the type cannot tell the two
  // apart.
  if (word == L"なし") return CTYPE_NONE;
  throw std::invalid_argument("Character read error: Invalid type.");
}

static int ParseRarity(const std::wstring& word) {
  if (word == L"C") return RARITY_C;
  if (word == L"UC") return RARITY_UC;
  if (word == L"R") return RARITY_R;
  if (word == L"SR") return RARITY_SR;
  if (word == L"UR") return RARITY_UR;
  throw std::invalid_argument("Character read error: Invalid rarity type.");
}

// The position in the word list plus one is the GrowthCurve value, so the list must keep the order
// of the enum: 平均A at index 4 returns 5, GROWTH_AVERAGE_A. Null throws like an unknown word.
int ParseGrowthCurve(const wchar_t* word) {
  static const wchar_t* const kWords[GROWTH_LATE_D] = {
      L"早熟A", L"早熟B", L"早熟C", L"早熟D", L"平均A", L"平均B",
      L"平均C", L"平均D", L"晩熟A", L"晩熟B", L"晩熟C", L"晩熟D",
  };
  if (word) {
    for (int i = 0; i < GROWTH_LATE_D; ++i) {
      if (std::wcscmp(word, kWords[i]) == 0) return i + 1;
    }
  }
  // One message for the curve of every stat.
  throw std::invalid_argument("Character read error: Invalid HP grow category.");
}

// Both maps are emptied first, so it can be called again. If a word throws, the rows before it
// stay in the maps.
void BuildCharacterTable() {
  g_CharacterTable.clear();
  g_MixRecipes.clear();
  for (int i = 0; i < BUILT_IN_CHARACTER_COUNT; ++i) {
    const CCharacterRow row = GetCharacterRow(i);
    CCharacterRecord record{};
    CopyText(record.name, CHARACTER_NAME_CHARS, row.name);
    CopyText(record.kanaName, CHARACTER_NAME_CHARS, row.kana);
    record.category = ParseCategory(row.category);
    record.type = ParseType(row.type);
    record.rarity = ParseRarity(row.rarity);
    record.baseHp = row.hpBase;
    record.hpCurve = ParseGrowthCurve(row.hpCurve.c_str());
    record.baseAttack = row.attackBase;
    record.attackCurve = ParseGrowthCurve(row.attackCurve.c_str());
    record.baseDefense = row.defenseBase;
    record.defenseCurve = ParseGrowthCurve(row.defenseCurve.c_str());
    record.baseDexterity = row.dexterityBase;
    record.dexterityCurve = ParseGrowthCurve(row.dexterityCurve.c_str());
    record.baseSpeed = row.speedBase;
    record.speedCurve = ParseGrowthCurve(row.speedCurve.c_str());
    record.baseLuck = row.luckBase;
    record.luckCurve = ParseGrowthCurve(row.luckCurve.c_str());
    for (int slot = 0; slot < CHARACTER_SKILL_SLOTS; ++slot) {
      CopyText(record.skillIds[slot], CHARACTER_ID_CHARS, row.skills[slot]);
    }
    g_CharacterTable.emplace(row.id, record);  // a repeated identifier keeps its first record

    // A recipe needs both parents; one ID_NONE is enough to leave the card out of mixing.
    if (row.mixParentA != L"ID_NONE" && row.mixParentB != L"ID_NONE") {
      CMixRecipe recipe{};
      CopyText(recipe.parentA, CHARACTER_ID_CHARS, row.mixParentA);
      CopyText(recipe.parentB, CHARACTER_ID_CHARS, row.mixParentB);
      g_MixRecipes.emplace(row.id, recipe);
    }
  }
}

// Pointers handed out earlier by FindCharacter into the table dangle after this.
void ClearCharacterTable() {
  g_CharacterTable.clear();
}

// The pointer leads into the map itself. Map entries do not move when others are added, so it
// holds until the table is cleared or rebuilt.
const CCharacterRecord* FindCharacter(const wchar_t* id) {
  if (!id) return &s_NoCharacter;
  auto it = g_CharacterTable.find(std::wstring(id));
  return it == g_CharacterTable.end() ? &s_NoCharacter : &it->second;
}

bool IsKnownCharacter(const wchar_t* id) {
  return id && g_CharacterTable.count(std::wstring(id)) != 0;
}

std::wstring GetCharacterName(const wchar_t* id) {
  return FindCharacter(id)->name;
}
std::wstring GetCharacterKanaName(const wchar_t* id) {
  return FindCharacter(id)->kanaName;
}
int GetCharacterRarity(const wchar_t* id) {
  return FindCharacter(id)->rarity;
}
int GetCharacterCategory(const wchar_t* id) {
  return FindCharacter(id)->category;
}
