// The CPU's command: the candidates its routines keep, the weakness attack, the random pick.
#include <cwchar>
#include <string>
#include <vector>

#include "battle/battle_sides.h"
#include "battle/cpu_routines.h"
#include "data/character_table.h"
#include "data/random_table.h"
#include "flow_fixture.h"
#include "platform/os/os.h"

namespace {

class CpuChoice : public BattleFlowTest {
 protected:
  // Side 1 (the CPU) holds `own`, side 0 holds `foe`; both in their first turn in play.
  void Start(const CTestCard& own, const CTestCard& foe) {
    StartBattle({foe}, {own});
    g_Battle.sides[0].turnsInPlay = 1;
    g_Battle.sides[1].turnsInPlay = 1;
    SetCommand(1, L"ID_NONE");
  }
  int MaxHp(int side) {
    const CBattleCard* c = GetActiveCard(side);
    return GetCharacterHp(c->characterId, c->level);
  }
  std::wstring Command() const { return g_Battle.flow.command.commands[1].skillId; }
};

// The default routine's filter, one candidate at a time: (skill, situation, kept).
TEST_F(CpuChoice, TheDefaultRoutineKeepsEachKindOnlyInItsSituation) {
  struct Case {
    const wchar_t* skill;
    int turnsInPlay;
    int ownHpPercent;  // of the own maximum
    int foeHpPercent;
    bool kept;
  };
  const Case cases[] = {
      {L"SKL_ZBI_PARTY", 1, 49, 100, true},        // recover below half
      {L"SKL_ZBI_PARTY", 1, 50, 100, false},       // not at half
      {L"SKL_FNR_EARTHLIGHT", 1, 100, 100, true},  // boost in turns 1, 4, 7 ...
      {L"SKL_FNR_EARTHLIGHT", 4, 100, 100, true},
      {L"SKL_FNR_EARTHLIGHT", 2, 100, 100, false},
      {L"SKL_FNR_EARTHLIGHT", 1, 30, 100, false},  // not when the own card is low
      {L"SKL_FNR_EARTHLIGHT", 1, 100, 30, false},  // nor when the foe is
      {L"SKL_FNR_ICEMIRROR", 1, 100, 100, true},   // support like boost
      {L"SKL_FNR_ICEMIRROR", 3, 100, 100, false},
      {L"SKL_FNR_ZENKFLAME", 1, 10, 100, true},  // debuff: the own HP does not matter
      {L"SKL_FNR_ZENKFLAME", 2, 100, 100, false},
      {L"SKL_FNR_MEZZUNTOKKEN", 3, 100, 100, true},  // disrupt in odd turns
      {L"SKL_FNR_MEZZUNTOKKEN", 2, 100, 100, false},
      {L"SKL_FNR_MEZZUNTOKKEN", 1, 100, 30, false},
      {L"SKL_FNR_RIFLE", 2, 10, 10, true},  // attacks always
  };
  for (const Case& c : cases) {
    Start({L"CHR_ZUBBI", 10}, {L"CHR_ZUBBI", 10});
    g_Battle.sides[1].turnsInPlay = c.turnsInPlay;
    GetActiveCard(1)->hp = MaxHp(1) * c.ownHpPercent / 100;
    GetActiveCard(0)->hp = MaxHp(0) * c.foeHpPercent / 100;
    std::vector<std::wstring> candidates = {c.skill};
    EXPECT_FALSE(DefaultCpuRoutine(1, &candidates));
    EXPECT_EQ(candidates.size(), c.kept ? 1u : 0u)
        << WideToUtf8(c.skill) << " turn " << c.turnsInPlay << " own " << c.ownHpPercent << "% foe "
        << c.foeHpPercent << "%";
  }
}

// A single hit is strong against a technique card: at or below two thirds of the foe's maximum
// (integer thirds) the first such attack costing 3 or more is taken at once, without a draw.
TEST_F(CpuChoice, AWeaknessAttackIsTakenAtOnceWhenTheFoeIsDown) {
  struct Case {
    const wchar_t* skill;
    int foeHpAboveTwoThirds;  // foe HP = (max / 3) * 2 + this
    bool chosen;
  };
  const Case cases[] = {
      {L"SKL_FNR_RIFLE_H", 0, true},   // cost 3
      {L"SKL_FNR_RIFLE_H", 1, false},  // foe not low enough
      {L"SKL_FNR_RIFLE", 0, false},    // cost 2
      {L"SKL_FNR_SWORD", 0, false},    // close combat is weak against technique
  };
  for (const Case& c : cases) {
    Start({L"CHR_ZUBBI", 10}, {L"CHR_PINDRA", 10});
    ASSERT_EQ(GetCharacterType(L"CHR_PINDRA"), CTYPE_TECHNIQUE);
    GetActiveCard(0)->hp = (MaxHp(0) / 3) * 2 + c.foeHpAboveTwoThirds;
    std::vector<std::wstring> candidates = {L"SKL_FNR_EARTHLIGHT", c.skill, L"SKL_FNR_LAUNCHER"};
    g_RandomCursor = 77;
    EXPECT_EQ(DefaultCpuRoutine(1, &candidates), c.chosen) << WideToUtf8(c.skill);
    if (c.chosen) {
      EXPECT_EQ(Command(), c.skill);
    }
    EXPECT_EQ(g_RandomCursor, 77);
  }
}

TEST_F(CpuChoice, ACardThatCannotPayForAnySkillDefends) {
  Start({L"CHR_ZUBBI", 10}, {L"CHR_ZUBBI", 10});
  g_Battle.sides[1].sp = 0;  // every skill of the card costs at least 1
  g_RandomCursor = 5;
  ChooseCpuCommand(1);
  EXPECT_EQ(Command(), L"SKL_CMN_GUARD");
  EXPECT_EQ(g_RandomCursor, 5);
}

// With nothing to rule out, one draw picks candidate NextRandom() mod count, in the card's order.
TEST_F(CpuChoice, OneDrawPicksAmongTheRemainingCandidates) {
  Start({L"CHR_ZUBBI", 10}, {L"CHR_ZUBBI", 10});  // power against power: no weakness
  g_Battle.sides[1].sp = 2;                       // Catapult (3) is out
  std::vector<std::wstring> known;
  GetCharacterSkills(L"CHR_ZUBBI", 10, &known);
  ASSERT_EQ(known, (std::vector<std::wstring>{L"SKL_ZBI_ZUBBIFRONT", L"SKL_ZBI_ZUBBIFIRE",
                                              L"SKL_ZBI_ZUBBICATAPULT"}));
  for (int roll : {0, 1, 2, 3, 98}) {
    g_RandomTable[400] = roll;
    g_RandomCursor = 400;
    ChooseCpuCommand(1);
    EXPECT_EQ(Command(), known[roll % 2]) << roll;
    EXPECT_EQ(g_RandomCursor, 401);
  }
}

TEST_F(CpuChoice, TheBossEndsWithItsFeatherOnlyBelowHalfHp) {
  struct Case {
    int hpPercent;
    int sp;
    bool feather;
  };
  const Case cases[] = {{49, 9, true}, {50, 9, false}, {100, 9, false}, {10, 4, false}};  // it costs 5
  for (const Case& c : cases) {
    Start({L"CHR_HAZZELIND_BOSS", 30}, {L"CHR_ZUBBI", 10});
    GetActiveCard(1)->hp = MaxHp(1) * c.hpPercent / 100;
    g_Battle.sides[1].sp = c.sp;
    for (int roll = 0; roll < 20; ++roll) {
      g_RandomTable[300] = roll;
      g_RandomCursor = 300;
      ChooseCpuCommand(1);
      EXPECT_EQ(Command() == L"SKL_ETC_JOVUEND", c.feather) << c.hpPercent << "% roll " << roll;
    }
  }
}

TEST_F(CpuChoice, TheRoutineMapHoldsTheDefaultAndTheBoss) {
  RegisterCpuRoutines();
  RegisterCpuRoutines();
  ASSERT_EQ(g_CpuRoutines.size(), 2u);
  EXPECT_EQ(g_CpuRoutines.at(L"ID_NONE"), DefaultCpuRoutine);
  EXPECT_EQ(g_CpuRoutines.at(L"CHR_HAZZELIND_BOSS"), BossCpuRoutine);
}

}  // namespace
