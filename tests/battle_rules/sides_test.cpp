// Side operations: SP arithmetic, the end-of-battle test and its winner, damage with the
// comeback flag, healing capped at the maximum, and sides without a card in play.
#include "battle/battle_sides.h"
#include "battle_fixture.h"

namespace {

// Tests the side operations through the global g_Battle: a test writes a side's state, calls one
// operation and reads the state back. Setup registers one character with 1000 HP, and the cards
// placed here use it, so 1000 is also their healing limit. MakeSide places the cards and then puts
// card 0 in play, so a test that needs a side with no active card has to call SetActive with -1
// afterwards.
class Sides : public BattleRules {
 protected:
  void SetUp() override {
    BattleRules::SetUp();
    AddCharacter({.id = L"CHR_T_A", .hp = 1000});
  }
  // A side of `count` cards, card 0 active, the given HPs.
  static void MakeSide(int side, std::initializer_list<int> hps) {
    int i = 0;
    for (int hp : hps) PutCard(side, i++, L"CHR_T_A", 1, hp);
    SetActive(side, 0);
  }
};

// Adding and subtracting clamp and still report true: 10 plus -20 gives 0, and 5 minus -200 gives
// 99. Paying is all or nothing: a cost of 4 with 3 SP returns false and leaves the 3.
TEST_F(Sides, SkillPointsStayWithinZeroToNinetyNine) {
  struct Case {
    int sp;
    char op;  // '+' add, '-' subtract, 'p' pay
    int amount;
    bool result;
    int after;
  } cases[] = {
      {0, '+', 200, true, 99}, {50, '+', 200, true, 99}, {3, '-', 5, true, 0},
      {10, '+', -20, true, 0}, {3, 'p', 4, false, 3},    {3, 'p', 3, true, 0},
      {99, '+', 1, true, 99},  {5, '-', -200, true, 99}, {0, 'p', 0, true, 0},
  };
  for (const Case& c : cases) {
    g_Battle.sides[1].sp = c.sp;
    bool result = c.op == '+'   ? AddSkillPoints(1, c.amount)
                  : c.op == '-' ? SubtractSkillPoints(1, c.amount)
                                : PaySkillPoints(1, c.amount);
    EXPECT_EQ(result, c.result) << c.sp << c.op << c.amount;
    EXPECT_EQ(g_Battle.sides[1].sp, c.after) << c.sp << c.op << c.amount;
  }
}

TEST_F(Sides, BattleIsOverWhenASideHasNoLivingCardAndNoneActive) {
  struct Case {
    int hp0, active0, hp1, active1;
    bool over;
    int winner;  // -1 undecided or draw; 99: left as it was
  } cases[] = {
      {10, 0, 10, 0, false, 99}, {0, -1, 10, 0, true, 1},
      {10, 0, 0, -1, true, 0},   {0, -1, 0, -1, true, -1},  // both out in the same resolution: a draw
      {0, 0, 10, 0, false, 99},                             // knocked out but still active: not beaten yet
      {0, 0, 0, -1, true, 0},
  };
  for (const Case& c : cases) {
    // Both cards are rewritten in each row because the battle state carries over from the row
    // before.
    PutCard(0, 0, L"CHR_T_A", 1, c.hp0);
    PutCard(1, 0, L"CHR_T_A", 1, c.hp1);
    SetActive(0, c.active0);
    SetActive(1, c.active1);
    // 7 is neither a side nor -1, so a winner left untouched can be told from a draw, which writes
    // -1. The 99 in the table maps back to this 7.
    g_Battle.winner = 7;
    EXPECT_EQ(IsBattleOver(), c.over) << c.hp0 << " " << c.hp1;
    EXPECT_EQ(g_Battle.winner, c.winner == 99 ? 7 : c.winner) << c.hp0 << " " << c.hp1;
  }
}

TEST_F(Sides, ALivingBenchCardKeepsTheSideInTheBattle) {
  MakeSide(0, {0, 0, 5});
  MakeSide(1, {10});
  // MakeSide has just activated card 0. Without this line the side would count as unbeaten for its
  // active card, and the 5 HP on the bench would prove nothing.
  SetActive(0, -1);
  EXPECT_FALSE(IsBattleOver());
}

TEST_F(Sides, DamageBelowZeroSetsTheComebackFlagOnlyInItsSituation) {
  struct Case {
    const char* what;
    int damagedKind;
    std::initializer_list<int> own;    // the damaged side, card 0 active
    std::initializer_list<int> other;  // the other side
    int amount;
    bool flag;
  } cases[] = {
      {"one point past 0, one left against three", SIDE_KIND_LOCAL, {50, 80, 0}, {10, 10, 10}, 51, true},
      {"exactly to 0", SIDE_KIND_LOCAL, {50, 80, 0}, {10, 10, 10}, 50, false},
      {"the CPU's card", SIDE_KIND_CPU, {50, 80, 0}, {10, 10, 10}, 51, false},
      {"two left", SIDE_KIND_LOCAL, {50, 80, 80}, {10, 10, 10}, 51, false},
      {"the foe has lost one", SIDE_KIND_LOCAL, {50, 80, 0}, {10, 10, 0}, 51, false},
      {"the foe has two cards", SIDE_KIND_LOCAL, {50, 80, 0}, {10, 10}, 51, false},
  };
  for (const Case& c : cases) {
    // Setup runs again for each row: the first row leaves the comeback flag set while the second
    // expects it clear, and the last row needs a foe with two cards after rows that placed three.
    SetUp();
    MakeSide(0, c.own);
    MakeSide(1, c.other);
    g_Battle.sides[0].kind = c.damagedKind;
    // 51 damage on 50 HP would give -1: HP is stored as 0 and the flag is set. 50 damage lands
    // exactly on 0 and leaves the flag clear.
    DamageActiveCard(0, c.amount);
    EXPECT_EQ(g_Battle.sides[0].cards[0].hp, 0) << c.what;
    EXPECT_EQ(g_Battle.comebackFlag != 0, c.flag) << c.what;
  }
}

TEST_F(Sides, HealingStopsAtTheMaximumHp) {
  MakeSide(0, {900});
  HealActiveCard(0, 500);
  EXPECT_EQ(g_Battle.sides[0].cards[0].hp, 1000);
  // Starting well below the maximum shows the plain sum, 100 + 50 = 150, where the first heal was
  // cut from 1400 to 1000.
  g_Battle.sides[0].cards[0].hp = 100;
  HealActiveCard(0, 50);
  EXPECT_EQ(g_Battle.sides[0].cards[0].hp, 150);
}

TEST_F(Sides, ASideWithoutACardInPlayIsNeitherDamagedNorHealed) {
  MakeSide(0, {40, 70});
  SetActive(0, -1);
  EXPECT_EQ(GetActiveCard(0), nullptr);
  DamageActiveCard(0, 30);
  HealActiveCard(0, 30);
  EXPECT_EQ(g_Battle.sides[0].cards[0].hp, 40);
  EXPECT_EQ(g_Battle.sides[0].cards[1].hp, 70);
}

TEST_F(Sides, OncePerBattleSkillsAreComparedExactly) {
  EXPECT_TRUE(IsSkillUnused(0, L"SKL_ETC_FZNPOWER"));
  g_Battle.sides[0].usedOnceSkills.push_back(L"SKL_ETC_FZNPOWER");
  EXPECT_FALSE(IsSkillUnused(0, L"SKL_ETC_FZNPOWER"));
  // The comparison is case-sensitive, and the list belongs to one side: side 1 may still use the
  // skill.
  EXPECT_TRUE(IsSkillUnused(0, L"skl_etc_fznpower"));
  EXPECT_TRUE(IsSkillUnused(1, L"SKL_ETC_FZNPOWER"));
}

}  // namespace
