/*
 * Checks what the character, growth and skill tables yield through their lookup functions: stats
 * by level and status, types, skills, mix recipes and experience thresholds. The fixture builds
 * the tables before each test, and the tests then only read them. Most tests walk a local array of
 * rows, each with its input and expected result, and print the row when it fails. Two helpers
 * serve them: one picks the getter for a stat named in a row, the other makes a status by name,
 * whose flags the test sets itself where it needs them.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/skill_table.h"
#include "data/status_effects.h"
#include "data/value_table.h"

namespace {

// Needs no battle record, only the tables.
class CharacterStats : public ::testing::Test {
 protected:
  // Runs before each test, not once per suite, so the build functions must give the same tables
  // when called again in one process.
  void SetUp() override {
    BuildValueTable();
    BuildCharacterTable();
    BuildGrowthTables();
    BuildSkillTable();
  }
};

// These values only choose a getter in StatOf. The flags inside a status are indexed by the
// CARD_STAT_ constants instead, and the two must not be mixed.
enum Stat { HP, ATTACK, DEFENSE, DEXTERITY, SPEED, LUCK };

// A null status list asks for the plain stat of that level.
int StatOf(Stat stat, const wchar_t* id, int level, const std::vector<CStatusEffect>* statuses) {
  switch (stat) {
    case HP:
      return GetCharacterHp(id, level, statuses);
    case ATTACK:
      return GetCharacterAttack(id, level, statuses);
    case DEFENSE:
      return GetCharacterDefense(id, level, statuses);
    case DEXTERITY:
      return GetCharacterDexterity(id, level, statuses);
    case SPEED:
      return GetCharacterSpeed(id, level, statuses);
    case LUCK:
      return GetCharacterLuck(id, level, statuses);
  }
  // Reached only by a value outside the enum; no row expects -1, so such a row would fail.
  return -1;
}

// Returns a status that carries the name; callers that want a stat changed set its flags
// afterwards.
CStatusEffect Status(const wchar_t* name) {
  CStatusEffect s;
  MakeStatusEffect(&s, name);
  return s;
}

// Base plus the growth of the stat's curve at the levels whose growth is fixed (1, 5, 10, ...).
TEST_F(CharacterStats, BasePlusGrowthByLevelAndCurve) {
  // The growth is the total reached at that level, not a step added per level: CHR_HAZZELIND_BOSS
  // has 200 + 510 = 710 HP at level 30. Level 0 adds nothing, and an item whose row is blank has
  // the growth alone.
  const struct {
    const wchar_t* id;
    Stat stat;
    int level;
    int value;
  } cases[] = {
      {L"CHR_HAZZELIND_BOSS", HP, 1, 203},     // 200 + average A 3
      {L"CHR_HAZZELIND_BOSS", HP, 30, 710},    // 200 + 510
      {L"CHR_ZUBBI", ATTACK, 10, 50},          // 30 + average C 20
      {L"CHR_ZUBBI", LUCK, 5, 44},             // 25 + early B 19
      {L"CHR_ZUBBI", HP, 0, 100},              // level 0 is the base
      {L"CHR_MASTER_NEVKAR", SPEED, 30, 75},   // 5 + late D 70
      {L"CHR_MASTER_NEVKAR", HP, 15, 325},     // 135 + early A 190
      {L"CHR_ULMINA", SPEED, 20, 85},          // 39 + late A 46
      {L"CHR_ULMINA", DEFENSE, 25, 80},        // 30 + average D 50
      {L"CHR_FENNORY_F", DEXTERITY, 30, 170},  // 50 + average A 120
      {L"CHR_FENNORY_FP", HP, 15, 200},        // 90 + average B 110
      {L"CHR_FIZZANI", HP, 10, 37},            // 25 + late C 12
      {L"CHR_FIZZANI", LUCK, 1, 3},            // 1 + average D 2
      {L"CHR_BODRIGO", SPEED, 5, 35},          // 22 + average B 13
      {L"CHR_ODEK", ATTACK, 20, 91},           // an item with stats: 33 + average B 58
      {L"ITM_STARSTONE", HP, 30, 510},         // blank item rows: 0 + average A
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StatOf(c.stat, c.id, c.level, nullptr), c.value)
        << c.id << " stat " << c.stat << " level " << c.level;
  }
}

// The percentages of all statuses are summed first: up +20, upUp +30, down -20, downDown -30. The
// change is then truncated toward zero and added to the stat. For 33 at -30 % the change is -9.9,
// cut to -9, which gives 24; truncating the sum 23.1 instead would give 23.
TEST_F(CharacterStats, StatusesScaleParametersInSinglePrecision) {
  CStatusEffect up = Status(L"UP"), upUp = Status(L"UPUP"), down = Status(L"DOWN"),
                downDown = Status(L"DOWNDOWN");
  // Each of the four statuses sets its own flag for every stat, so a row can pair it with
  // whichever stat it likes.
  for (int s = 0; s < CARD_STAT_COUNT; ++s) {
    up.up[s] = upUp.upUp[s] = down.down[s] = downDown.downDown[s] = true;
  }
  // Holds two opposite flags on Attack alone, a net -10 %, so the Defense row with this status
  // must stay at 45.
  CStatusEffect mixed = Status(L"MIXED");
  mixed.up[CARD_STAT_ATTACK] = mixed.downDown[CARD_STAT_ATTACK] = true;  // +20 - 30
  using List = std::vector<CStatusEffect>;
  const struct {
    const wchar_t* id;
    Stat stat;
    int level;
    List statuses;
    int value;
  } cases[] = {
      {L"CHR_ZUBBI", ATTACK, 0, {}, 30},         // an empty list changes nothing
      {L"CHR_ZUBBI", ATTACK, 0, {down}, 24},     // 30 - 6
      {L"CHR_ODEK", ATTACK, 0, {up}, 39},        // 33 + trunc(6.6)
      {L"CHR_ODEK", ATTACK, 0, {downDown}, 24},  // 33 + trunc(-9.9): toward zero
      {L"CHR_ODEK", ATTACK, 0, {upUp}, 42},      // 33 + trunc(9.9)
      {L"CHR_ODEK", ATTACK, 0, {mixed}, 30},     // 33 + trunc(-3.3)
      {L"CHR_ZUBBI", ATTACK, 10, {up, up}, 70},  // 50 + 20: two statuses add up
      {L"CHR_ZUBBI", DEFENSE, 10, {mixed}, 45},  // mixed holds no defense flag
      {L"CHR_BODRIGO", LUCK, 1, {downDown, downDown, downDown, downDown}, 0},  // -120 %: floored at 0
      {L"CHR_FENNORY_F", SPEED, 1, {up}, 55},                                  // 46 + trunc(9.2)
      {L"CHR_HAZZELIND_BOSS", HP, 30, {downDown, down}, 710},                  // HP never scales
  };
  // The list goes in by address even when empty, so the first row tests an empty list and not a
  // null one.
  for (const auto& c : cases) {
    EXPECT_EQ(StatOf(c.stat, c.id, c.level, &c.statuses), c.value)
        << c.id << " stat " << c.stat << " level " << c.level << " with " << c.statuses.size() << " statuses";
  }
}

// Both machines of an online battle must truncate the same float. CHR_FIZZANI_MC has Attack
// 50 + late A 135 = 185 at level 30; 7256 statuses with up and upUp (+50 each) and one more
// with up give +362820 %. 185 x 362820 = 67121700 is a tie between floats 8 apart and rounds
// to 67121696; divided by 100 that is 671216.9375 in float, truncated to 671216, where double
// precision gives exactly 671217.
TEST_F(CharacterStats, ScalingDiffersFromDoublePrecisionWhereItMust) {
  // Both flags are set on all 7257 statuses and upUp is then taken from the last, which leaves
  // 7256 * 50 + 20 = 362820.
  std::vector<CStatusEffect> statuses(7257, Status(L"RAISE"));
  for (CStatusEffect& s : statuses) s.up[CARD_STAT_ATTACK] = s.upUp[CARD_STAT_ATTACK] = true;
  statuses.back().upUp[CARD_STAT_ATTACK] = false;
  // These two asserts guard the inputs of the rounding tie: with another sum or another base the
  // last check would prove nothing about float against double.
  ASSERT_EQ(SumAttackModifier(&statuses), 362820);
  ASSERT_EQ(GetCharacterAttack(L"CHR_FIZZANI_MC", 30, nullptr), 185);
  // The same formula in double, where 67121700 is held exactly and divides to 671217, one more
  // than the float result expected below.
  const int inDouble = 185 + static_cast<int>(185.0 * 362820.0 / 100.0);
  EXPECT_EQ(inDouble, 185 + 671217);
  EXPECT_EQ(GetCharacterAttack(L"CHR_FIZZANI_MC", 30, &statuses), 185 + 671216);
}

// The type depends on the names of the statuses, since no flag is set on them here. With both
// present, SKL_ZMT_ITSPLANE beats SKL_ZMT_ITSBIRD, and for CHR_PELGO SKL_ZMT_MODECHANGE beats
// SKL_ZMT_ITSPLANE, in the list orders tried. An unrelated status leaves the type alone.
TEST_F(CharacterStats, TypeChangesByStatus) {
  using List = std::vector<CStatusEffect>;
  const CStatusEffect bird = Status(L"SKL_ZMT_ITSBIRD"), plane = Status(L"SKL_ZMT_ITSPLANE"),
                      mode = Status(L"SKL_ZMT_MODECHANGE"), other = Status(L"SKL_CMN_GUARD");
  const struct {
    const wchar_t* id;
    List statuses;
    int type;
  } cases[] = {
      {L"CHR_ZUBBI", {bird}, CTYPE_SPEED},
      {L"CHR_ZUBBI", {other}, CTYPE_POWER},
      {L"CHR_FENNORY", {plane}, CTYPE_POWER},
      {L"CHR_FENNORY", {plane, bird}, CTYPE_POWER},  // the later test wins, whatever the list order
      {L"CHR_FENNORY", {bird, plane}, CTYPE_POWER},
      {L"CHR_PELGO", {plane, mode}, CTYPE_SPEED},
      {L"CHR_PELGO", {mode, bird, plane}, CTYPE_SPEED},
      {L"ITM_PIG", {plane}, CTYPE_POWER},
  };
  for (const auto& c : cases) EXPECT_EQ(GetCharacterType(c.id, &c.statuses), c.type) << c.id;
  EXPECT_EQ(GetCharacterType(L"CHR_ZUBBI", nullptr), CTYPE_POWER);
  EXPECT_EQ(GetCharacterType(L"CHR_PELGO", nullptr), CTYPE_TECHNIQUE);
}

// Rows come in pairs around the level at which a list changes. A level can add a skill and also
// take one away: CHR_FENNORY_AC has SKL_FNR_PHOTONRIFLE at 14 and SKL_FNR_DESTRUCTRAY instead at
// 15. The comparison covers the order of the skills too.
TEST_F(CharacterStats, SkillsByLevel) {
  using Ids = std::vector<std::wstring>;
  const struct {
    const wchar_t* id;
    int level;
    Ids skills;
  } cases[] = {
      {L"CHR_FENNORY_AC", 14, {L"SKL_FNR_DASH", L"SKL_FNR_SWORD", L"SKL_FNR_PHOTONRIFLE"}},
      {L"CHR_FENNORY_AC", 15, {L"SKL_FNR_DASH", L"SKL_FNR_SWORD", L"SKL_FNR_DESTRUCTRAY"}},
      {L"CHR_FENNORY_AC",
       20,
       {L"SKL_FNR_DASH", L"SKL_FNR_SWORD", L"SKL_FNR_DESTRUCTRAY", L"SKL_FNR_ACCELERATOR"}},
      {L"CHR_ZUBBI", 4, {L"SKL_ZBI_ZUBBISUPPIN", L"SKL_ZBI_ZUBBIFIRE", L"SKL_ZBI_ZUBBICATAPULT"}},
      {L"CHR_ZUBBI", 5, {L"SKL_ZBI_ZUBBIFRONT", L"SKL_ZBI_ZUBBIFIRE", L"SKL_ZBI_ZUBBICATAPULT"}},
      {L"CHR_ODEK", 4, {L"SKL_ZBI_ODEKUMBRELLA", L"SKL_ZBI_XMAS"}},
      {L"CHR_ODEK", 5, {L"SKL_ZBI_ODEKUMBRELLA", L"SKL_ZBI_NIAGARA", L"SKL_ZBI_XMAS"}},
      {L"CHR_ULMINA",
       19,
       {L"SKL_FNR_ULMINABEAM", L"SKL_FNR_ULMINALANCE", L"SKL_FNR_ULMINACHAIN", L"SKL_FNR_ULMINALANCE_HY"}},
      {L"CHR_ULMINA",
       20,
       {L"SKL_FNR_ULMINALANCE", L"SKL_FNR_ULMINACHAIN", L"SKL_FNR_ULMINALANCE_HY", L"SKL_FNR_GODKNOWS"}},
      {L"CHR_HAZZELIND_BOSS",
       1,
       {L"SKL_ETC_HZLSTAR", L"SKL_ETC_HZLEND", L"SKL_ETC_HZLFLOWER", L"SKL_ETC_JOVUEND"}},
      {L"ITM_HEVELIN", 30, {}},
      {L"ITM_STARSTONE", 1, {}},
  };
  for (const auto& c : cases) {
    // Starts with an entry in it, so the call has to replace the old content and not append to it,
    // even when the character has no skills.
    std::vector<std::wstring> got{L"left over"};
    GetCharacterSkills(c.id, c.level, &got);
    EXPECT_EQ(got, c.skills) << c.id << " level " << c.level;
  }
  EXPECT_TRUE(HasSkillAtLevel(L"CHR_FENNORY_F", 1, L"SKL_FNR_DASH"));
  // Levels 19 and 20 lie on either side of the level at which the skill is gained.
  EXPECT_FALSE(HasSkillAtLevel(L"CHR_FENNORY_FP", 19, L"SKL_FNR_ACCELERATOR"));
  EXPECT_TRUE(HasSkillAtLevel(L"CHR_FENNORY_FP", 20, L"SKL_FNR_ACCELERATOR"));
  // The placeholder id and a null id are never skills, so callers may ask about an empty slot.
  EXPECT_FALSE(HasSkillAtLevel(L"CHR_FENNORY_F", 1, L"ID_NONE"));
  EXPECT_FALSE(HasSkillAtLevel(L"CHR_FENNORY_F", 1, nullptr));
}

// Levels above 30 read as 30 and negative ones as 0, where only the base counts: 200 for
// CHR_HAZZELIND_BOSS. The extreme values would expose a level used in index arithmetic before it
// is limited.
TEST_F(CharacterStats, LevelsOutsideTheTableReadAsItsEnds) {
  EXPECT_EQ(GetCharacterHp(L"CHR_HAZZELIND_BOSS", 31), 710);
  EXPECT_EQ(GetCharacterHp(L"CHR_HAZZELIND_BOSS", 1 << 30), 710);
  EXPECT_EQ(GetCharacterHp(L"CHR_HAZZELIND_BOSS", -5), 200);
  EXPECT_EQ(GetCharacterAttack(L"CHR_ZUBBI", -1 - (1 << 30)), 30);
}

// The first two rows swap the ingredients and expect the same result. The third uses that result
// as an ingredient, so mixes can be chained. Two equal cards, an empty id and an unknown one find
// no recipe.
TEST_F(CharacterStats, MixRecipesInEitherOrder) {
  const struct {
    const wchar_t* a;
    const wchar_t* b;
    const wchar_t* result;  // null: no recipe
  } cases[] = {
      {L"ITM_PUDDING", L"CHR_ZUBBI", L"CHR_ZUBBI_D"},
      {L"CHR_ZUBBI", L"ITM_PUDDING", L"CHR_ZUBBI_D"},
      {L"CHR_ZUBBI_D", L"ITM_GUARDIANWING", L"CHR_ZUBBI_SG"},
      {L"CHR_VROXA_YELBIN", L"CHR_PROSK", L"CHR_PROSK_VROXA_YELBIN"},
      {L"CHR_NUBBO", L"CHR_BODRIGO", L"CHR_BODRIGO_NUBBO"},
      {L"CHR_ZUBBI", L"CHR_ZUBBI", nullptr},
      {L"CHR_ZUBBI", L"ITM_GUARDIANWING", nullptr},
      {L"CHR_ZUBBI", L"", nullptr},
      {L"CHR_NOBODY", L"ITM_PIG", nullptr},
  };
  for (const auto& c : cases) {
    // Filled beforehand to show that the output is written only when a recipe is found; without
    // one, the caller's text stays as it was.
    wchar_t out[CHARACTER_ID_CHARS] = L"unchanged";
    const bool found = FindMixResult(c.a, c.b, out);
    EXPECT_EQ(found, c.result != nullptr) << c.a << " + " << c.b;
    EXPECT_STREQ(out, c.result ? c.result : L"unchanged") << c.a << " + " << c.b;
  }
  wchar_t out[CHARACTER_ID_CHARS] = L"unchanged";
  EXPECT_FALSE(FindMixResult(nullptr, L"ITM_PIG", out));
  EXPECT_STREQ(out, L"unchanged");
}

TEST_F(CharacterStats, ExperienceThresholds) {
  EXPECT_EQ(g_ExpThresholds[0], 0);
  EXPECT_EQ(g_ExpThresholds[1], 0);
  EXPECT_EQ(g_ExpThresholds[2], 50);
  EXPECT_EQ(g_ExpThresholds[15], 3390);
  EXPECT_EQ(g_ExpThresholds[30], 14720);
  // Begins at 2 because entries 0 and 1 are both 0; from there on the thresholds must rise
  // strictly.
  for (int level = 2; level <= CARD_LEVEL_MAX; ++level)
    EXPECT_GT(g_ExpThresholds[level], g_ExpThresholds[level - 1]);
  // The growth getters throw on a bad curve or level, unlike the stat getters, which limit the
  // level. The last row has both wrong and expects the curve's message, so the curve is checked
  // first.
  const struct {
    int curve, level;
    const char* message;
  } bad[] = {{0, 1, "HP value retrieve error: Invalid index."},
             {13, 1, "HP value retrieve error: Invalid index."},
             {1, 0, "HP value retrieve error: Invalid level index."},
             {1, 31, "HP value retrieve error: Invalid level index."},
             {0, 0, "HP value retrieve error: Invalid index."}};
  for (const auto& b : bad) {
    try {
      GetHpGrowthValue(b.curve, b.level);
      // Reached only when nothing was thrown.
      ADD_FAILURE() << b.curve << " " << b.level;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), b.message);
    }
    try {
      GetParaGrowthValue(b.curve, b.level);
      ADD_FAILURE() << b.curve << " " << b.level;
    } catch (const std::invalid_argument& e) {
      std::string para = b.message;
      // The two messages differ only in their first word, so the two letters of HP are replaced.
      para.replace(0, 2, "Para");
      EXPECT_EQ(e.what(), para);
    }
  }
  // Level 0 is refused here although g_ExpThresholds has an entry for it.
  for (int level : {0, 31, -1}) {
    try {
      GetExpValue(level);
      ADD_FAILURE() << level;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Exp value retrieve error: Invalid level index.");
    }
  }
}

}  // namespace
