/*
 * Checks the skill table's lookups by row number and by identifier, and what they answer when
 * nothing matches. The fixture fills the global g_SkillTable before each test; FindSkill and
 * GetSkillRecord then hand out record pointers, and GetSkillKind the kind alone. Chosen rows are
 * compared field by field with a list of expected values. Pointer identity is checked as well as
 * content: a known identifier keeps its address while the table stands, and unknown ones share one
 * neutral record.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "data/skill_table.h"

namespace {

class SkillTable : public ::testing::Test {
 protected:
  // The table is not cleared after a test, so within one process a build can run over the previous
  // test's table and must leave the same entries.
  void SetUp() override { BuildSkillTable(); }
};

// `row` is the index for GetSkillRow and `id` the key for the identifier lookups, so the list also
// pins which index holds which identifier.
struct CTellingSkill {
  int row;
  const wchar_t* id;
  // Kind 0 does not prove an identifier unknown: SKL_CMN_FUMBLE is a listed skill of kind 0, which
  // is also what GetSkillKind answers once the table is cleared.
  int kind;
  // These follow the order of the initialisers, and swapping two would still compile because all
  // are ints. Row 7 reads as selectable 1, learn 1, forget 0, sp 1, power 25, hits 1, accuracy 20,
  // critical 25.
  int selectable, learn, forget, sp, power, hits, accuracy, critical;
  const wchar_t* name;
  const wchar_t* description;
};

// clang-format off
const CTellingSkill kTellingSkills[] = {
  {0, L"SKL_CMN_GUARD", 3, 1, 1, 0, 0, 0, 1, 100, 0, L"Defend", L"Halves damage this turn."},
  {1, L"SKL_CMN_AVOID", 4, 1, 1, 0, 0, 0, 1, 100, 0, L"Evade", L"Increases Evasion this turn."},
  {2, L"SKL_CMN_FUMBLE", 0, 1, 1, 0, 0, 0, 1, 100, 0, L"Fumble", L"Action failed."},
  {3, L"SKL_CMN_STAN", 0, 1, 1, 0, 0, 0, 1, 100, 0, L"Can't move!", L"Cannot take an action."},
  {4, L"SKL_CMN_RUNAWAY", 1, 1, 1, 0, 0, 0, 1, 100, 0, L"Escape", L"You can't run."},
  {5, L"SKL_CMN_CHANGE", 2, 1, 1, 0, 0, 0, 1, 100, 0, L"Switch", L"Pass the baton."},
  {6, L"SKL_FNR_DASH", 7, 0, 1, 0, 0, 0, 1, 100, 0, L"Dash", L"Activates while evading or defending. Dodges bullet attacks, but if dodge succeeds, defense drops."},
  {7, L"SKL_FNR_SWORD", 12, 1, 1, 0, 1, 25, 1, 20, 25, L"Sword", L"Slashes with a beam sword."},
  {8, L"SKL_FNR_RIFLE", 10, 1, 1, 0, 2, 15, 1, 5, 35, L"Beam Rifle", L"Fires a beam rifle."},
  {10, L"SKL_FNR_LAUNCHER", 11, 1, 1, 0, 3, 9, 1, 35, 0, L"Launcher", L"Launches several missiles."},
  {12, L"SKL_FNR_EARTHLIGHT", 5, 1, 1, 0, 5, 0, 1, 100, 0, L"Earthlight", L"Greatly raises attack, defense, and speed."},
  {15, L"SKL_FNR_SNOWTHAW_HOLD", 7, 0, 1, 0, 0, 0, 1, 100, 0, L"Raised large sword!", L"Defense increases this turn."},
  {16, L"SKL_FNR_FORMING", 9, 0, 1, 0, 0, 999, 1, 100, 0, L"Healing", L"Fully recover after going down. Only occurs once."},
  {19, L"SKL_FNR_BIBANG", 10, 1, 1, 0, 0, 65, 1, 35, 35, L"Big Bang Bell", L"Huge explosion!"},
  {20, L"SKL_FNR_BIBANG_BOOT", 7, 1, 1, 0, 4, 0, 1, 100, 0, L"Big Bang Bell", L"Gathers energy. The next turn, a large [Single Hit] type explosion is released."},
  {22, L"SKL_FNR_PHOTONRIFLE", 10, 1, 1, 15, 1, 12, 1, 5, 40, L"High Speed Photon Rifle", L"High-speed beam shot."},
  {23, L"SKL_FNR_DESTRUCTRAY", 10, 1, 15, 0, 6, 38, 1, 5, 40, L"Destruction Ray", L"Powerful beam shot."},
  {84, L"SKL_JVS_IVDBOMB_HY", 12, 1, 1, 0, 2, 25, 1, 25, 30, L"Accept Your Doom", L"None"},
  {148, L"SKL_ZBI_PARTY", 9, 1, 1, 0, 1, 35, 1, 100, 0, L"Fun Party", L"Holds a party and heals HP."},
  {172, L"SKL_ZMT_IKDSURPRISE", 10, 0, 1, 0, 1, 20, 1, 5, 35, L"Take Them Down", L"Automatically activates on switch. Pre-emptively bombs the enemy."},
  {185, L"SKL_ZMT_MTRFIRE", 10, 1, 1, 0, 5, 1, 1, 5, 0, L"Lone Flamethrower", L"Covers enemy in flames with flamethrower. Deals half of the enemy's HP as damage."},
  {204, L"SKL_ZMT_BKOSURPRISE", 10, 0, 1, 0, 3, 20, 1, 15, 35, L"Pre-emptive Bombing", L"Automatically activates on switch. Pre-emptively bombs enemy."},
  {205, L"SKL_ZMT_BKOEMBRASURE", 7, 1, 1, 0, 10, 0, 1, 100, 0, L"All Cannons Loaded", L"Opens all firing gates, and unleashes a full burst single hit type attack next turn."},
  {206, L"SKL_ZMT_BKOFIRE", 10, 1, 1, 0, 0, 80, 1, 5, 40, L"Fire!", L"Pudwin Norp's full burst attack."},
  {210, L"SKL_ZMT_CSLCANNON_HY", 10, 1, 1, 0, 5, 65, 1, 15, 100, L"Main Cannon Fire", L"Fires a giant rocket from the main central cannons of the castle. Acts last. Cannot act next turn."},
  {225, L"SKL_ETC_FZNPOWER", 8, 1, 1, 0, 15, 0, 1, 25, 0, L"Magical Power", L"Reduces enemy HP to 1 with magic. Reduces SP gain from dice rolls to 1 temporarily. Skill can only be used once."},
  {250, L"SKL_ETC_HZLEND", 9, 0, 1, 0, 0, 50, 1, 100, 0, L"Endless Roll", L"Self-recovery."},
  {252, L"SKL_ETC_JOVUEND", 10, 1, 1, 0, 5, 100, 1, 100, 0, L"Feather End", L"Attacks enemy with a colossal laser."},
};
// clang-format on

TEST_F(SkillTable, TellingRowsAnswerAsTheTableSays) {
  for (const CTellingSkill& want : kTellingSkills) {
    SCOPED_TRACE(testing::Message() << "row " << want.row);
    EXPECT_EQ(GetSkillRow(want.row).id, want.id);
    const CSkillRecord* s = FindSkill(want.id);
    // Compares addresses, so an equal copy would fail. `s` is read without a null check because a
    // failed lookup must give the neutral record, whose empty name then fails against the listed
    // one.
    EXPECT_EQ(s, GetSkillRecord(want.id));
    EXPECT_EQ(GetSkillKind(want.id), want.kind);
    EXPECT_EQ(s->kind, want.kind);
    EXPECT_EQ(s->selectable, want.selectable);
    EXPECT_EQ(s->learnLevel, want.learn);
    EXPECT_EQ(s->forgetLevel, want.forget);
    EXPECT_EQ(s->spCost, want.sp);
    EXPECT_EQ(s->power, want.power);
    EXPECT_EQ(s->hits, want.hits);
    EXPECT_EQ(s->accuracy, want.accuracy);
    EXPECT_EQ(s->critical, want.critical);
    EXPECT_STREQ(s->name, want.name);
    EXPECT_STREQ(s->description, want.description);
  }
}

TEST_F(SkillTable, DescriptionNoneWhereTheSkillShowsNothing) {
  for (const wchar_t* id :
       {L"SKL_JVS_IVDBOMB_HY", L"SKL_ZBI_ODEKUMBRELLA", L"SKL_ZBI_NIAGARA", L"SKL_ZBI_XMAS"}) {
    EXPECT_STREQ(FindSkill(id)->description, L"None") << id;
  }
  // The total equals the four identifiers above, so a fifth record with this text fails the test
  // even when those four pass.
  int none = 0;
  for (const auto& [id, record] : g_SkillTable) none += std::wstring(record.description) == L"None";
  EXPECT_EQ(none, 4);
}

TEST_F(SkillTable, UnknownIdentifiersShareOneNeutralRecord) {
  const CSkillRecord* neutral = FindSkill(L"SKL_NOTHING");
  ASSERT_NE(neutral, nullptr);
  // The near misses show that matching is exact: lower case or one trailing space makes a known
  // identifier unknown.
  for (const wchar_t* id : {L"", L"ID_NONE", L"skl_fnr_sword", L"SKL_FNR_SWORD ", L"SKL_ZBI_ZUBBICHAINSAW"}) {
    EXPECT_EQ(FindSkill(id), neutral) << id;
    EXPECT_EQ(GetSkillRecord(id), neutral) << id;
    EXPECT_EQ(GetSkillKind(id), SKILL_KIND_NONE) << id;
  }
  EXPECT_EQ(FindSkill(nullptr), neutral);
  EXPECT_EQ(GetSkillKind(nullptr), SKILL_KIND_NONE);
  EXPECT_EQ(neutral->kind, 0);
  EXPECT_EQ(neutral->selectable, 0);
  EXPECT_EQ(neutral->spCost, 0);
  EXPECT_EQ(neutral->power, 0);
  EXPECT_EQ(neutral->hits, 0);
  // EXPECT_STREQ tells a null pointer from an empty string, so the neutral record must point at
  // real, empty text.
  EXPECT_STREQ(neutral->name, L"");
  EXPECT_STREQ(neutral->description, L"");
}

TEST_F(SkillTable, RecordsStayPutUntilCleared) {
  const CSkillRecord* sword = FindSkill(L"SKL_FNR_SWORD");
  for (int i = 0; i < 100; ++i) FindSkill(L"SKL_ETC_JOVUEND");
  EXPECT_EQ(FindSkill(L"SKL_FNR_SWORD"), sword);
  // The address is held fixed only up to this clear, and `sword` is not used after it.
  ClearSkillTable();
  EXPECT_TRUE(g_SkillTable.empty());
  EXPECT_EQ(GetSkillKind(L"SKL_FNR_SWORD"), 0);
  BuildSkillTable();
  // The second build meets a full table and must neither fail nor add to the 253 entries.
  BuildSkillTable();
  EXPECT_EQ(g_SkillTable.size(), 253u);
}

TEST_F(SkillTable, RowIndexErrors) {
  // 253 is one past the last row, 252, and -1 is one before the first.
  for (int bad : {-1, 253, 100000}) {
    try {
      GetSkillRow(bad);
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Skill retrieve error: Invalid index.");
    }
  }
}

}  // namespace
