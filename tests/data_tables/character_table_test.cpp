/*
 * Checks the character lookups against expected values written out here by hand. A row can be
 * reached in two ways, by index with GetCharacterRow and by identifier with FindCharacter and the
 * getters, and the first test sets both against the same expected row. The other tests cover
 * names, items, identifiers that are not in the table, rebuilding and clearing, and the exact text
 * of two exceptions. They all work on global tables that the fixture builds.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/skill_table.h"

namespace {

class CharacterTable : public ::testing::Test {
 protected:
  // gtest calls this before every test of the fixture, so RebuildAndClear may leave the character
  // table empty without harming a test that runs after it.
  void SetUp() override {
    BuildCharacterTable();
    BuildGrowthTables();
    BuildSkillTable();
  }
};

// One expected row. Category, type and rarity are the numbers the getters return, while the
// compiled-in rows hold them as words.
struct CTellingRow {
  int row;
  const wchar_t* id;
  int category, type, rarity;
  const wchar_t* parentA;
  const wchar_t* parentB;
  // In the same order as the curves below. The test copies the record's fields into arrays of that
  // order, so the two must change together.
  int bases[6];
  int curves[6];  // GrowthCurve of HP, Attack, Defense, Dexterity, Speed, Luck
  // Holds the filled slots only. A slot past the end of this list is expected to be ID_NONE.
  std::vector<const wchar_t*> skills;
};

// clang-format off
const CTellingRow kTellingRows[] = {
  {0, L"CHR_ZUBBI", 1, 1, 1, L"ID_NONE", L"ID_NONE", {100, 30, 25, 32, 20, 25}, {6, 7, 7, 6, 7, 2},
   {L"SKL_ZBI_ZUBBISUPPIN", L"SKL_ZBI_ZUBBIFRONT", L"SKL_ZBI_ZUBBIFIRE", L"SKL_ZBI_ZUBBICATAPULT"}},
  {1, L"CHR_ZUBBI_D", 1, 1, 2, L"CHR_ZUBBI", L"ITM_PUDDING", {100, 30, 25, 32, 22, 35}, {6, 7, 6, 6, 7, 2},
   {L"SKL_ZBI_ZUBBIFRONT", L"SKL_ZBI_ZUBBISWORD", L"SKL_ZBI_ZUBBIORBIT"}},
  {2, L"CHR_ZUBBI_SG", 1, 1, 4, L"CHR_ZUBBI_D", L"ITM_GUARDIANWING", {115, 40, 32, 35, 22, 35}, {5, 6, 6, 6, 7, 2},
   {L"SKL_ZBI_ZUBBIGSHOT_N", L"SKL_ZBI_ZUBBIGSHOT_W", L"SKL_ZBI_ZUBBIGLOVE"}},
  {10, L"CHR_MASTER_NEVKAR", 1, 1, 3, L"ITM_MASTER", L"CHR_NEVKAR", {135, 42, 30, 35, 5, 20}, {1, 1, 7, 7, 12, 7},
   {L"SKL_ZBI_MASTEREYES", L"SKL_ZBI_MASTERBULLET", L"SKL_ZBI_MASTERBEAM"}},
  {17, L"CHR_ODEK", 2, 0, 2, L"ID_NONE", L"ID_NONE", {102, 33, 27, 33, 20, 32}, {6, 6, 7, 7, 7, 6},
   {L"SKL_ZBI_ODEKUMBRELLA", L"SKL_ZBI_NIAGARA", L"SKL_ZBI_XMAS"}},
  {18, L"ITM_HEVELIN", 2, 0, 1, L"ID_NONE", L"ID_NONE", {0, 0, 0, 0, 0, 0}, {5, 5, 5, 5, 5, 5}, {}},
  {25, L"CHR_FENNORY_F", 1, 2, 5, L"ID_NONE", L"ID_NONE", {90, 44, 30, 50, 43, 30}, {5, 6, 6, 5, 1, 7},
   {L"SKL_FNR_DASH", L"SKL_FNR_EARTHLIGHT", L"SKL_FNR_SEAWIND", L"SKL_FNR_SNOWTHAW", L"SKL_FNR_FORMING"}},
  {26, L"CHR_FENNORY_FP", 1, 2, 5, L"CHR_FENNORY_AC", L"ITM_STARSTONE", {90, 44, 28, 50, 43, 30}, {6, 6, 7, 5, 1, 7},
   {L"SKL_FNR_DASH", L"SKL_FNR_ACCELERATOR", L"SKL_FNR_SEAWIND", L"SKL_FNR_SNOWTHAW"}},
  {34, L"CHR_ULMINA", 1, 2, 3, L"ID_NONE", L"ID_NONE", {88, 35, 30, 42, 39, 28}, {7, 6, 8, 6, 9, 6},
   {L"SKL_FNR_ULMINABEAM", L"SKL_FNR_ULMINALANCE", L"SKL_FNR_ULMINACHAIN", L"SKL_FNR_ULMINALANCE_HY", L"SKL_FNR_GODKNOWS"}},
  {80, L"CHR_FIZZANI", 1, 3, 3, L"ID_NONE", L"ID_NONE", {25, 10, 15, 25, 15, 1}, {11, 7, 7, 7, 7, 8},
   {L"SKL_ETC_FZNGOURMET", L"SKL_ETC_FZNALONE", L"SKL_ETC_FZNSTARGAZER"}},
  {89, L"CHR_BODRIGO", 1, 2, 1, L"ID_NONE", L"ID_NONE", {40, 20, 20, 35, 22, 10}, {7, 7, 7, 7, 6, 7},
   {L"SKL_ETC_BODRBULLET", L"SKL_ETC_BODRATTACK"}},
  {94, L"CHR_HAZZELIND_BOSS", 1, 3, 5, L"ID_NONE", L"ID_NONE", {200, 35, 40, 50, 10, 5}, {5, 5, 5, 5, 5, 5},
   {L"SKL_ETC_HZLSTAR", L"SKL_ETC_HZLEND", L"SKL_ETC_HZLFLOWER", L"SKL_ETC_JOVUEND"}},
};
// clang-format on

TEST_F(CharacterTable, TellingRowsAnswerAsTheTableSays) {
  for (const CTellingRow& want : kTellingRows) {
    SCOPED_TRACE(testing::Message() << "row " << want.row);
    const CCharacterRow row = GetCharacterRow(want.row);
    EXPECT_EQ(row.id, want.id);
    EXPECT_EQ(row.mixParentA, want.parentA);
    EXPECT_EQ(row.mixParentB, want.parentB);
    const CCharacterRecord* r = FindCharacter(want.id);
    EXPECT_EQ(GetCharacterCategory(want.id), want.category);
    EXPECT_EQ(GetCharacterType(want.id, nullptr), want.type);
    EXPECT_EQ(GetCharacterRarity(want.id), want.rarity);
    const int bases[6] = {r->baseHp,        r->baseAttack, r->baseDefense,
                          r->baseDexterity, r->baseSpeed,  r->baseLuck};
    const int curves[6] = {r->hpCurve,        r->attackCurve, r->defenseCurve,
                           r->dexterityCurve, r->speedCurve,  r->luckCurve};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(bases[i], want.bases[i]) << "stat " << i;
      EXPECT_EQ(curves[i], want.curves[i]) << "stat " << i;
    }
    for (int slot = 0; slot < CHARACTER_SKILL_SLOTS; ++slot) {
      // CHR_ZUBBI_D lists three skills, so slots 0 to 2 are compared with them and a later slot
      // must read ID_NONE. ITM_HEVELIN lists none, so ID_NONE is expected in every slot.
      const wchar_t* expected = slot < static_cast<int>(want.skills.size()) ? want.skills[slot] : L"ID_NONE";
      // STREQ compares the text. EXPECT_EQ on two wchar_t pointers would compare addresses.
      EXPECT_STREQ(r->skillIds[slot], expected) << "slot " << slot;
    }
  }
}

TEST_F(CharacterTable, NamesOtherScreensCompareExactly) {
  EXPECT_EQ(GetCharacterName(L"CHR_ZUBBI"), L"ZUBBI");
  EXPECT_EQ(GetCharacterName(L"CHR_PROSK"), L"Prosk");
  EXPECT_EQ(GetCharacterName(L"CHR_JUVESSA"), L"Juvessa");
  EXPECT_EQ(GetCharacterName(L"CHR_ODEK"), L"Odek");
  // Two cards may share a name, so a name does not identify a card. DataCheck.NamesAndReadings
  // allows this one pair and no other.
  EXPECT_EQ(GetCharacterName(L"CHR_FENNORY_F"), GetCharacterName(L"CHR_FENNORY_FP"));
  EXPECT_EQ(GetCharacterName(L"CHR_FENNORY_AC"), L"Fennory (Accelerator)");
  EXPECT_EQ(GetCharacterName(L"CHR_PELGO_TABBEL"), L"Pelgo&Tabbel");
  EXPECT_FALSE(GetCharacterKanaName(L"CHR_ZUBBI").empty());
}

TEST_F(CharacterTable, CategoryAndRarityOfItems) {
  // The category cannot be read off the prefix: this identifier starts with CHR_ and is still an
  // item.
  EXPECT_EQ(GetCharacterCategory(L"CHR_ODEK"), CATEGORY_ITEM);
  EXPECT_EQ(GetCharacterRarity(L"ITM_STARSTONE"), RARITY_UR);
  EXPECT_EQ(GetCharacterRarity(L"ITM_HEVELIN"), RARITY_C);
  EXPECT_EQ(GetCharacterCategory(L"CHR_FENNORY"), CATEGORY_CHARACTER);
}

TEST_F(CharacterTable, UnknownIdentifiersAnswerAllZero) {
  // Matching is exact. Lower case or a trailing blank makes an identifier unknown, and so is
  // ID_NONE, the word for an empty slot.
  for (const wchar_t* id : {L"", L"CHR_NOBODY", L"chr_zubbi", L"CHR_ZUBBI ", L"ID_NONE"}) {
    SCOPED_TRACE(testing::Message() << "id \"" << id << "\"");
    EXPECT_EQ(GetCharacterName(id), L"");
    EXPECT_EQ(GetCharacterRarity(id), 0);
    EXPECT_EQ(GetCharacterCategory(id), 0);
    // Type 0 is no proof of an unknown identifier, since items such as CHR_ODEK answer 0 too.
    // Rarity and category start at 1 for real rows.
    EXPECT_EQ(GetCharacterType(id, nullptr), 0);
    EXPECT_EQ(GetCharacterHp(id, 30), 0);
    EXPECT_EQ(GetCharacterAttack(id, 30), 0);
    EXPECT_EQ(GetCharacterLuck(id, 30), 0);
    // The old entry shows that the vector is emptied even when the identifier is not found, so a
    // caller can reuse one vector.
    std::vector<std::wstring> skills{L"stale"};
    GetCharacterSkills(id, 30, &skills);
    EXPECT_TRUE(skills.empty());
    EXPECT_FALSE(HasSkillAtLevel(id, 30, L"SKL_FNR_DASH"));
    EXPECT_FALSE(IsKnownCharacter(id));
  }
  EXPECT_EQ(GetCharacterName(nullptr), L"");
  EXPECT_EQ(FindCharacter(nullptr), FindCharacter(L"CHR_NOBODY"));
}

TEST_F(CharacterTable, RebuildAndClear) {
  // SetUp has already built the table, so this is a second build on top of the first. The counts
  // must stay the same rather than grow.
  BuildCharacterTable();
  EXPECT_EQ(g_CharacterTable.size(), 104u);
  EXPECT_EQ(g_MixRecipes.size(), 29u);
  ClearCharacterTable();
  EXPECT_TRUE(g_CharacterTable.empty());
  EXPECT_EQ(g_MixRecipes.size(), 29u);  // the recipes stay until exit
  // On a cleared table a known identifier answers just as an unknown one does.
  EXPECT_EQ(GetCharacterName(L"CHR_ZUBBI"), L"");
  EXPECT_EQ(GetCharacterRarity(L"ITM_STARSTONE"), 0);
}

TEST_F(CharacterTable, RowAccessAndWordErrors) {
  // Valid indexes run from 0 to 103, so -1 and 104 are the nearest ones outside.
  for (int bad : {-1, 104, 5000}) {
    try {
      GetCharacterRow(bad);
      // Reached only when the call returns without throwing.
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Character retrieve error: Invalid index.");
    }
  }
  // The last valid index must still answer, which pins the upper bound from the inside.
  EXPECT_EQ(GetCharacterRow(103).id, g_BuiltInCharacters[103].id);
  // Each word has four letters, A to D, and the numbers run on from word to word: 早熟 starts at 1,
  // 平均 at 5 and 晩熟 at 9. So 平均C is 5 + 2 = 7.
  const struct {
    const wchar_t* word;
    int curve;
  } words[] = {{L"早熟A", 1}, {L"早熟D", 4}, {L"平均A", 5}, {L"平均C", 7}, {L"晩熟A", 9}, {L"晩熟D", 12}};
  for (const auto& w : words) EXPECT_EQ(ParseGrowthCurve(w.word), w.curve);
  // A missing letter, a letter past D and a trailing blank are all refused: the word must match as
  // a whole, with no trimming.
  for (const wchar_t* bad : {L"", L"平均", L"平均E", L"average A", L"平均A "}) {
    try {
      ParseGrowthCurve(bad);
      ADD_FAILURE() << "accepted a curve word";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Character read error: Invalid HP grow category.");
    }
  }
}

}  // namespace
