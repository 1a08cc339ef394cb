// The compiled-in tables as a whole: counts, column totals, group orders, kinds, ranges,
// level windows, recipes, growth curves and the shipped random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/random_table.h"
#include "data/shop_pool.h"
#include "data/skill_table.h"
#include "data/value_table.h"
#include "data_tables/expected_shapes.h"

namespace {

// Two views of the data meet in these tests: the g_BuiltIn arrays hold the compiled-in rows in
// table order, and the built tables are looked up by identifier. The tests walk the first and
// compare with the second or with the lists in expected_shapes.h.
class DataCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildValueTable();
    BuildCharacterTable();
    BuildGrowthTables();
    BuildSkillTable();
  }
};

// Keeps table order, so a position in this vector is also the row's index in g_BuiltInCharacters.
// CardGroupsInTableOrder uses that to get from an identifier back to its row.
std::vector<std::wstring> RowIds() {
  std::vector<std::wstring> ids;
  for (const CCharacterRow& row : g_BuiltInCharacters) ids.push_back(row.id);
  return ids;
}

TEST_F(DataCheck, CardCountsAndColumnTotals) {
  EXPECT_EQ(g_CharacterTable.size(), 104u);
  // Comparing whole maps also catches a misspelt word, because it would show up as an extra key.
  // The totals agree with each other: 86 + 18 cards, 33 + 27 + 26 typed characters plus 18 items
  // without a type, and 35 + 26 + 22 + 12 + 9 by rarity all give 104.
  std::map<std::wstring, int> category, type, rarity;
  for (const CCharacterRow& row : g_BuiltInCharacters) {
    ++category[row.category];
    ++type[row.type];
    ++rarity[row.rarity];
  }
  EXPECT_EQ(category, (std::map<std::wstring, int>{{L"キャラ", 86}, {L"アイテム", 18}}));
  EXPECT_EQ(type, (std::map<std::wstring, int>{
                      {L"パワー", 33}, {L"テクニック", 27}, {L"スピード", 26}, {L"なし", 18}}));
  EXPECT_EQ(rarity,
            (std::map<std::wstring, int>{{L"C", 35}, {L"UC", 26}, {L"R", 22}, {L"SR", 12}, {L"UR", 9}}));
}

TEST_F(DataCheck, CardGroupsInTableOrder) {
  const std::vector<std::wstring> ids = RowIds();
  // Gathers the identifiers from the groups and the items. Its final size of 104 shows that no
  // card is left out of the expected lists.
  std::set<std::wstring> listed;
  for (const CExpectedCardGroup& group : kExpectedCardGroups) {
    std::vector<std::wstring> got;
    for (const CCharacterRow& row : g_BuiltInCharacters) {
      if (row.category == L"キャラ" && row.rarity == group.rarity && row.type == group.type)
        got.push_back(row.id);
    }
    // Vectors compare in order, so swapping two rows of the same group in the table fails here
    // even though the set of cards is unchanged.
    EXPECT_EQ(got, std::vector<std::wstring>(group.ids.begin(), group.ids.end()))
        << group.rarity << group.type;
    listed.insert(group.ids.begin(), group.ids.end());
  }
  std::vector<std::wstring> items;
  for (const CCharacterRow& row : g_BuiltInCharacters) {
    if (row.category == L"アイテム") items.push_back(row.id);
  }
  // An ASSERT, because the loop below indexes both lists with the same i and must not run past the
  // shorter one.
  ASSERT_EQ(items.size(), kExpectedItems.size());
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i], kExpectedItems[i].id);
    // Turns the identifier back into a row index. The find succeeds because items was filled from
    // these same rows.
    const CCharacterRow& row = g_BuiltInCharacters[std::find(ids.begin(), ids.end(), items[i]) - ids.begin()];
    EXPECT_EQ(row.rarity, kExpectedItems[i].rarity) << items[i];
    EXPECT_EQ(row.type, L"なし") << items[i];
    listed.insert(items[i]);
  }
  EXPECT_EQ(listed.size(), 104u);
}

TEST_F(DataCheck, ItemRowsOtherThanOdekAreBlank) {
  for (const CCharacterRow& row : g_BuiltInCharacters) {
    // CHR_ODEK is the one item with base values, curves and skills of its own, so it is left out.
    if (row.category != L"アイテム" || row.id == L"CHR_ODEK") continue;
    const int bases[] = {row.hpBase,        row.attackBase, row.defenseBase,
                         row.dexterityBase, row.speedBase,  row.luckBase};
    const std::wstring curves[] = {row.hpCurve,        row.attackCurve, row.defenseCurve,
                                   row.dexterityCurve, row.speedCurve,  row.luckCurve};
    for (int b : bases) EXPECT_EQ(b, 0) << row.id;
    // A blank item does not have an empty curve word but 平均A, which is curve 5. With base values
    // of 0 it still counts as blank.
    for (const std::wstring& c : curves) EXPECT_EQ(c, L"平均A") << row.id;
    for (const std::wstring& s : row.skills) EXPECT_EQ(s, L"ID_NONE") << row.id;
  }
}

TEST_F(DataCheck, RecipesMatchTheMixColumns) {
  ASSERT_EQ(g_MixRecipes.size(), 29u);
  std::vector<std::wstring> resultsInOrder;
  for (const CCharacterRow& row : g_BuiltInCharacters) {
    // Both parents must be named or neither: a row with one parent is neither a plain card nor a
    // mix result.
    const bool a = row.mixParentA != L"ID_NONE", b = row.mixParentB != L"ID_NONE";
    EXPECT_EQ(a, b) << row.id << " names only one parent";
    if (a && b) resultsInOrder.push_back(row.id);
  }
  // Guards the shared index below. Results are compared in table order, so kExpectedRecipes has to
  // list them in that order too.
  ASSERT_EQ(resultsInOrder.size(), kExpectedRecipes.size());
  std::set<std::pair<std::wstring, std::wstring>> pairs;
  for (size_t i = 0; i < kExpectedRecipes.size(); ++i) {
    const CExpectedRecipe& want = kExpectedRecipes[i];
    EXPECT_EQ(resultsInOrder[i], want.result);
    // at() throws for a result without a recipe and so fails the test, where [] would quietly add
    // an empty recipe.
    const CMixRecipe& got = g_MixRecipes.at(want.result);
    EXPECT_STREQ(got.parentA, want.parentA);
    EXPECT_STREQ(got.parentB, want.parentB);
    EXPECT_TRUE(IsKnownCharacter(want.parentA) && IsKnownCharacter(want.parentB)) << want.result;
    // The parents are put in order so that A with B and B with A count as one pair. For
    // CHR_MASTER_NEVKAR, ITM_MASTER and CHR_NEVKAR are swapped and stored as CHR_NEVKAR,
    // ITM_MASTER. If two recipes had the same pair, the parents would no longer decide the result.
    std::wstring x = want.parentA, y = want.parentB;
    if (y < x) std::swap(x, y);
    EXPECT_TRUE(pairs.insert({x, y}).second) << "two recipes share the parents of " << want.result;
  }
}

TEST_F(DataCheck, NamesAndReadings) {
  std::map<std::wstring, int> names;
  for (const CCharacterRow& row : g_BuiltInCharacters) {
    ++names[row.name];
    EXPECT_FALSE(row.name.empty()) << row.id;
    // size() counts wchar_t units, not bytes.
    EXPECT_LE(row.name.size(), 255u);
    EXPECT_LE(row.id.size(), 63u);
    // A reading is hiragana with the long-vowel mark and full-width digits.
    ASSERT_FALSE(row.kana.empty()) << row.id;
    // Katakana, a blank or an ASCII digit in a reading fails here.
    for (wchar_t c : row.kana) {
      const bool ok = (c >= 0x3041 && c <= 0x3096) || c == 0x30FC || (c >= 0xFF10 && c <= 0xFF19);
      EXPECT_TRUE(ok) << row.id << " reading holds U+" << std::hex << static_cast<int>(c);
    }
    // A form stands in parentheses at the end; pair and trio cards join names with "&".
    if (row.name.find(L" (") != std::wstring::npos) {
      EXPECT_EQ(row.name.back(), L')') << row.id;
    }
    // A joined name has no blank on either side of the sign, as in "Pelgo&Tabbel".
    EXPECT_EQ(row.name.find(L"& "), std::wstring::npos) << row.id;
    EXPECT_EQ(row.name.find(L" &"), std::wstring::npos) << row.id;
  }
  // One name is allowed to repeat and is skipped here. The check after the loop pins it to exactly
  // two cards, so a third card with that name fails as well.
  for (const auto& [name, count] : names) {
    if (name != GetCharacterName(L"CHR_FENNORY_F")) {
      EXPECT_EQ(count, 1) << "name used twice";
    }
  }
  EXPECT_EQ(names[GetCharacterName(L"CHR_FENNORY_F")], 2);
}

TEST_F(DataCheck, SkillGroupsKindsAndRows) {
  ASSERT_EQ(g_SkillTable.size(), 253u);
  std::set<std::wstring> listed;
  for (const CExpectedSkillGroup& group : kExpectedSkillGroups) {
    // The closing underscore belongs to the prefix: ZBI gives SKL_ZBI_, which cannot match a
    // longer group name that merely begins with the same letters.
    const std::wstring prefix = std::wstring(L"SKL_") + group.group + L"_";
    for (int row = 0; row < BUILT_IN_SKILL_COUNT; ++row) {
      // rfind with position 0 looks at the start of the string only, so this asks whether the
      // identifier begins with the prefix.
      const bool inGroup = g_BuiltInSkills[row].id.rfind(prefix, 0) == 0;
      // Tests both directions: rows from firstRow to lastRow, both included, must carry the
      // prefix, and rows outside must not. A group is therefore one unbroken block, and inserting
      // a skill shifts the bounds of the groups after it.
      EXPECT_EQ(inGroup, row >= group.firstRow && row <= group.lastRow) << g_BuiltInSkills[row].id;
    }
    for (const auto& [kind, ids] : group.byKind) {
      std::vector<std::wstring> got;
      for (const CSkillRow& row : g_BuiltInSkills) {
        // Collected in table order and compared as a vector, so the order within a kind counts
        // too.
        if (row.id.rfind(prefix, 0) == 0 && GetSkillKind(row.id.c_str()) == kind) got.push_back(row.id);
      }
      EXPECT_EQ(got, std::vector<std::wstring>(ids.begin(), ids.end())) << group.group << " kind " << kind;
      listed.insert(ids.begin(), ids.end());
    }
  }
  // The groups together must name all the skills, so a new skill also needs an entry in
  // kExpectedSkillGroups.
  EXPECT_EQ(listed.size(), 253u);
}

TEST_F(DataCheck, NumbersLieInTheirKindsRanges) {
  for (const CExpectedKindRange& want : kExpectedKindRanges) {
    int count = 0;
    // Each pair is a running minimum and maximum that starts inside out, so the first value
    // replaces both ends. The values 5, 12 and 3 give 5..5, then 5..12, then 3..12. A kind without
    // rows keeps the starting numbers and fails the comparison.
    int sp[2] = {1 << 30, -1}, power[2] = {1 << 30, -1}, acc[2] = {1 << 30, -1}, crit[2] = {1 << 30, -1};
    auto track = [](int* range, int v) {
      range[0] = std::min(range[0], v);
      range[1] = std::max(range[1], v);
    };
    for (const CSkillRow& row : g_BuiltInSkills) {
      if (GetSkillKind(row.id.c_str()) != want.kind) continue;
      ++count;
      track(sp, row.spCost);
      track(power, row.power);
      track(acc, row.accuracy);
      track(crit, row.critical);
      EXPECT_EQ(row.hits, 1) << row.id;
      EXPECT_LE(row.name.size(), 255u);
      EXPECT_LE(row.description.size(), 255u);
      EXPECT_FALSE(row.name.empty() || row.description.empty()) << row.id;
    }
    // The ranges are the table's own extremes: each bound is reached by some row.
    EXPECT_EQ(count, want.count) << "kind " << want.kind;
    EXPECT_EQ(sp[0], want.spMin) << "kind " << want.kind;
    EXPECT_EQ(sp[1], want.spMax) << "kind " << want.kind;
    EXPECT_EQ(power[0], want.powerMin) << "kind " << want.kind;
    EXPECT_EQ(power[1], want.powerMax) << "kind " << want.kind;
    EXPECT_EQ(acc[0], want.accuracyMin) << "kind " << want.kind;
    EXPECT_EQ(acc[1], want.accuracyMax) << "kind " << want.kind;
    EXPECT_EQ(crit[0], want.criticalMin) << "kind " << want.kind;
    EXPECT_EQ(crit[1], want.criticalMax) << "kind " << want.kind;
  }
}

TEST_F(DataCheck, BootWordsAndLevelWindows) {
  int selectable = 0;
  for (const CSkillRow& row : g_BuiltInSkills) {
    // kAutomaticSkills holds plain pointers. The lambda compares them with the wstring, which
    // compares text and not addresses.
    const bool automatic =
        std::find_if(kAutomaticSkills.begin(), kAutomaticSkills.end(),
                     [&](const wchar_t* id) { return row.id == id; }) != kAutomaticSkills.end();
    EXPECT_EQ(row.boot, automatic ? L"自動" : L"選択") << row.id;
    // Adds 1 for a skill the player can select. The 247 expected at the end leave 6 of the 253
    // skills that are not.
    selectable += FindSkill(row.id.c_str())->selectable;
    // The usual window: learned at level 1, and a forget level of 0 for never forgotten.
    // kExpectedWindows lists the exceptions, so a skill missing from it must have exactly this
    // window.
    int learn = 1, forget = 0;
    for (const CExpectedWindow& w : kExpectedWindows) {
      if (row.id == w.id) learn = w.learn, forget = w.forget;
    }
    EXPECT_EQ(row.learnLevel, learn) << row.id;
    EXPECT_EQ(row.forgetLevel, forget) << row.id;
  }
  EXPECT_EQ(selectable, 247);
}

TEST_F(DataCheck, CardSkillsExistAndCoverTheTable) {
  std::map<std::wstring, int> onCards;
  for (const CCharacterRow& row : g_BuiltInCharacters) {
    std::set<std::wstring> seen;
    for (const std::wstring& skill : row.skills) {
      // ID_NONE marks an empty slot. It may repeat on a card and is not counted.
      if (skill == L"ID_NONE") continue;
      EXPECT_EQ(g_SkillTable.count(skill), 1u) << row.id << " lists unknown " << skill;
      EXPECT_TRUE(seen.insert(skill).second) << row.id << " lists " << skill << " twice";
      ++onCards[skill];
    }
  }
  // The list is checked both ways: a skill on it must be on no card, and any other skill on at
  // least one. Giving a listed skill to a card means taking it off the list.
  const std::set<std::wstring> none(kSkillsOnNoCard.begin(), kSkillsOnNoCard.end());
  for (const CSkillRow& row : g_BuiltInSkills) {
    if (none.count(row.id)) {
      // [] adds a count of 0 for a skill that was never tallied, so the read works for skills on
      // no card.
      EXPECT_EQ(onCards[row.id], 0) << row.id;
    } else {
      EXPECT_GT(onCards[row.id], 0) << row.id << " is on no card";
    }
  }
}

TEST_F(DataCheck, TradedSkillsSitOnOneCard) {
  // A skill forgotten at level L is traded for a skill learned at L; every card holding the
  // first holds one of its successors.
  for (const CExpectedWindow& first : kExpectedWindows) {
    if (first.forget == 0) continue;
    std::vector<std::wstring> successors;
    for (const CExpectedWindow& second : kExpectedWindows) {
      // A successor must itself stay for good. If a skill is forgotten at 15, one learned at 15
      // with forget level 0 qualifies, but one learned at 15 and forgotten later does not.
      if (second.learn == first.forget && second.forget == 0) successors.push_back(second.id);
    }
    int holders = 0;
    for (const CCharacterRow& row : g_BuiltInCharacters) {
      const auto begin = std::begin(row.skills), end = std::end(row.skills);
      if (std::find(begin, end, first.id) == end) continue;
      ++holders;
      // One successor on the card is enough, as several skills may be learned at the same level.
      const bool traded = std::any_of(successors.begin(), successors.end(),
                                      [&](const std::wstring& s) { return std::find(begin, end, s) != end; });
      EXPECT_TRUE(traded) << row.id << " forgets " << first.id << " without a successor";
    }
    // Without a holder the loop above would check nothing and pass.
    EXPECT_GT(holders, 0) << first.id;
  }
}

TEST_F(DataCheck, EveryCharacterCardCanActAtLevelOne) {
  for (const CCharacterRow& row : g_BuiltInCharacters) {
    if (row.category != L"キャラ") continue;
    std::vector<std::wstring> skills;
    GetCharacterSkills(row.id.c_str(), 1, &skills);
    // Automatic skills do not count, so a card fails if what it knows at level 1 is automatic or
    // if its selectable skills come later. The lookup result is used directly, which relies on
    // card skills being in the skill table, as CardSkillsExistAndCoverTheTable checks.
    const bool chosen = std::any_of(skills.begin(), skills.end(),
                                    [](const std::wstring& s) { return FindSkill(s.c_str())->selectable; });
    EXPECT_TRUE(chosen) << row.id << " has nothing to choose at level 1";
  }
}

TEST_F(DataCheck, StrongerRaritiesAreStronger) {
  // Indexed by rarity. Slot 0 stays unused, since only unknown identifiers answer rarity 0.
  // Doubles keep close averages apart: 401 / 2 and 400 / 2 are 200.5 and 200, but would tie as
  // integers.
  double total[6] = {}, count[6] = {};
  for (const CCharacterRow& row : g_BuiltInCharacters) {
    if (row.category != L"キャラ") continue;
    const int r = GetCharacterRarity(row.id.c_str());
    // The strength of a card is the plain sum of its six base values, without growth. CHR_ZUBBI
    // gives 100 + 30 + 25 + 32 + 20 + 25 = 232.
    total[r] +=
        row.hpBase + row.attackBase + row.defenseBase + row.dexterityBase + row.speedBase + row.luckBase;
    count[r] += 1;
  }
  // Compares neighbouring rarities and stops before RARITY_UR, because r + 1 must stay a valid
  // rarity. Averages are compared, so a single card may still be stronger than a rarer one. A
  // rarity without cards would give 0 / 0, which fails the comparison.
  for (int r = RARITY_C; r < RARITY_UR; ++r) {
    EXPECT_LT(total[r] / count[r], total[r + 1] / count[r + 1]) << "rarity " << r;
  }
}

TEST_F(DataCheck, GrowthCurvesRiseThroughTheirFixedLevels) {
  // The exact values at one level, for the twelve curves in order. Index 0 belongs to curve 1,
  // hence the curve - 1 below: at level 10, curve 5 must give 55 for HP and 30 for the other
  // stats.
  struct Fixed {
    int level;
    int hp[12];
    int para[12];
  };
  const Fixed fixed[] = {
      {1, {5, 5, 4, 3, 3, 2, 2, 2, 2, 1, 1, 1}, {3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}},
      {5, {27, 26, 23, 19, 19, 14, 11, 10, 12, 5, 5, 5}, {19, 19, 19, 18, 13, 13, 10, 10, 7, 5, 5, 5}},
      {10,
       {75, 70, 55, 50, 55, 45, 37, 29, 27, 14, 12, 12},
       {48, 47, 43, 37, 30, 28, 20, 20, 17, 14, 12, 10}},
      {15,
       {190, 175, 140, 130, 150, 110, 95, 75, 80, 55, 40, 38},
       {76, 69, 55, 49, 50, 43, 30, 30, 31, 29, 22, 17}},
      {20,
       {315, 280, 245, 225, 250, 205, 170, 150, 210, 170, 135, 120},
       {93, 80, 62, 55, 70, 58, 43, 40, 46, 44, 32, 27}},
      {25,
       {425, 375, 325, 300, 375, 325, 275, 250, 375, 320, 265, 245},
       {104, 85, 67, 59, 92, 77, 58, 50, 76, 68, 48, 41}},
      {30,
       {500, 450, 400, 350, 510, 460, 405, 360, 550, 490, 415, 370},
       {110, 90, 70, 60, 120, 100, 75, 60, 135, 105, 80, 70}},
  };
  for (const Fixed& f : fixed) {
    for (int curve = 1; curve <= 12; ++curve) {
      EXPECT_EQ(g_HpGrowth[curve][f.level], f.hp[curve - 1]) << "curve " << curve << " level " << f.level;
      EXPECT_EQ(g_ParaGrowth[curve][f.level], f.para[curve - 1]) << "curve " << curve << " level " << f.level;
    }
  }
  for (int curve = 1; curve <= 12; ++curve) {
    EXPECT_EQ(g_HpGrowth[curve][0], 0);
    EXPECT_EQ(g_ParaGrowth[curve][0], 0);
    // Between the fixed levels only the shape is checked: values are above 0 and may stay level
    // but not fall.
    for (int level = 1; level <= 30; ++level) {
      EXPECT_GT(g_HpGrowth[curve][level], 0);
      EXPECT_GT(g_ParaGrowth[curve][level], 0);
      // Level 1 has no earlier step to compare with, as level 0 holds 0.
      if (level > 1) {
        EXPECT_GE(g_HpGrowth[curve][level], g_HpGrowth[curve][level - 1])
            << "curve " << curve << " level " << level;
        EXPECT_GE(g_ParaGrowth[curve][level], g_ParaGrowth[curve][level - 1])
            << "curve " << curve << " level " << level;
      }
    }
  }
  // Curve numbers run from 1 to 12, so row 0 belongs to no curve and must stay zero.
  for (int level = 0; level <= 30; ++level) {
    EXPECT_EQ(g_HpGrowth[0][level], 0);
    EXPECT_EQ(g_ParaGrowth[0][level], 0);
  }
}

TEST_F(DataCheck, ShopPoolNamesCardsThatAreNoMixResults) {
  for (int i = 0; i < SHOP_POOL_COUNT; ++i) {
    const CShopPoolRow row = GetShopPoolRow(i);
    EXPECT_TRUE(IsKnownCharacter(row.id.c_str())) << row.id;
    // A card that comes out of a mix must not be in the pool. Adding a recipe can therefore fail
    // this test without any change to the pool.
    EXPECT_EQ(g_MixRecipes.count(row.id), 0u) << row.id;
    EXPECT_GE(row.tier, 1);
    EXPECT_LE(row.tier, 7);
    // The first row has no row before it. Equal tiers may follow each other, but a tier may not
    // drop.
    if (i > 0) {
      EXPECT_GE(row.tier, GetShopPoolRow(i - 1).tier) << "rows run through the tiers in order";
    }
  }
}

TEST(RandomSource, HoldsTheBuiltInThousandRolls) {
  // Opened in binary mode because text mode on Windows turns CR LF into LF, which would hide the
  // CR searched for below.
  std::ifstream in(VELLAMOR_SOURCE_DIR "/content/csv/random.txt", std::ios::binary);
  ASSERT_TRUE(in) << "content/csv/random.txt is missing";
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find('\r'), std::string::npos) << "sources are written with LF";
  int builtIn[RANDOM_TABLE_SIZE];
  MakeBuiltInRandomTable(builtIn);
  std::vector<int> values;
  size_t start = 0;
  // Splits at LF. The last line may end with or without one: after a final LF, start equals the
  // size and the loop stops without an extra empty line.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    ASSERT_FALSE(line.empty()) << "empty line " << values.size() + 1;
    // Allows digits only, so a sign or a blank is refused before stoi, which would accept both at
    // the front.
    ASSERT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << "line " << values.size() + 1;
    values.push_back(std::stoi(line));
    start = end + 1;
  }
  // The loop below indexes values up to the table size, so a wrong count has to stop the test
  // here.
  ASSERT_EQ(values.size(), 1000u);
  for (int i = 0; i < RANDOM_TABLE_SIZE; ++i) {
    EXPECT_GE(values[i], 0);
    EXPECT_LE(values[i], 99);
    EXPECT_EQ(values[i], builtIn[i]) << "line " << i + 1 << " differs from the built-in table";
  }
}

}  // namespace
