// A side's status list: stacking, ageing by turns, uses taken by hits, removal by name and at
// random, the SP per turn, the seals and the stat-modifier sums.
#include "battle/side_statuses.h"

#include <cwchar>

#include "battle_fixture.h"
#include "data/random_table.h"

namespace {

// Tests the status list that each side holds in g_Battle. Status builds an entry with
// MakeStatusEffect and then sets its duration and uses, where -1 means no limit; the tests add
// such entries, run one operation and compare what is left. The modifier sums take a list by
// pointer instead, so their test builds its own and leaves the battle alone.
CStatusEffect Status(const wchar_t* name, int duration = -1, int uses = -1) {
  CStatusEffect s;
  MakeStatusEffect(&s, name);
  s.durationTurns = duration;
  s.uses = uses;
  return s;
}

// Returns the names in list order, so comparing the result checks the order of the remaining
// statuses as well as which ones remain.
std::vector<std::wstring> Names(int side) {
  std::vector<std::wstring> names;
  for (const CStatusEffect& s : g_Battle.sides[side].statuses) names.push_back(s.name);
  return names;
}

using Statuses = BattleRules;

TEST_F(Statuses, MadeStatusHasNoFlagsAndNoLimits) {
  CStatusEffect s;
  std::wstring longName(100, L'x');
  MakeStatusEffect(&s, longName.c_str());
  // A name of 100 characters is cut to 63 and still terminated, so an overlong name cannot run
  // past its field.
  EXPECT_EQ(std::wcslen(s.name), 63u);
  EXPECT_EQ(s.elapsedTurns, 0);
  EXPECT_EQ(s.durationTurns, -1);
  EXPECT_EQ(s.uses, -1);
  EXPECT_EQ(s.spPerTurn, 0);
  for (int i = 0; i < CARD_STAT_COUNT; ++i) EXPECT_FALSE(s.up[i] || s.upUp[i] || s.down[i] || s.downDown[i]);
}

TEST_F(Statuses, StackLimitCountsStatusesOfTheSameName) {
  struct Case {
    int maxStack;
    // A limit of n accepts n adds and refuses the next: with 3, the fourth add returns false. A
    // limit of 0 means no limit. The 120 tries go past 99 so that the largest limit is reached
    // too.
    int refusedAt;  // 1-based add that is refused, 0 never within 120
  } cases[] = {{1, 2}, {99, 100}, {0, 0}, {3, 4}};
  for (const Case& c : cases) {
    g_Battle.sides[0].statuses.clear();
    AddStatusEffect(0, Status(L"OTHER"), 0);  // another name does not count
    int refused = 0;
    for (int i = 1; i <= 120 && refused == 0; ++i) {
      if (!AddStatusEffect(0, Status(L"SKL_X"), c.maxStack)) refused = i;
    }
    EXPECT_EQ(refused, c.refusedAt) << "maxStack " << c.maxStack;
  }
}

TEST_F(Statuses, DurationCountsTurnStarts) {
  // Added in turn 5 with duration 3: in force in turns 5 to 7, gone at the start of turn 8.
  AddStatusEffect(0, Status(L"THREE", 3), 0);
  AddStatusEffect(0, Status(L"FOREVER", -1), 0);
  // A duration of 0 does not expire, just like -1, while a duration of 1 covers only the turn of
  // the add and is gone at the first tick.
  AddStatusEffect(0, Status(L"ZERO", 0), 0);
  AddStatusEffect(0, Status(L"ONE", 1), 0);
  TickStatusEffects(0);  // turn 6
  EXPECT_EQ(Names(0), (std::vector<std::wstring>{L"THREE", L"FOREVER", L"ZERO"}));
  TickStatusEffects(0);  // turn 7
  EXPECT_TRUE(HasStatusEffect(0, L"THREE"));
  TickStatusEffects(0);  // turn 8
  EXPECT_EQ(Names(0), (std::vector<std::wstring>{L"FOREVER", L"ZERO"}));
  for (int i = 0; i < 50; ++i) TickStatusEffects(0);
  EXPECT_EQ(Names(0), (std::vector<std::wstring>{L"FOREVER", L"ZERO"}));
  EXPECT_TRUE(g_Battle.sides[1].statuses.empty());
}

TEST_F(Statuses, UsesAreTakenByHitsUntilNoneIsLeft) {
  AddStatusEffect(0, Status(L"TWO", -1, 2), 0);
  AddStatusEffect(0, Status(L"ENDLESS", -1, -1), 0);
  AddStatusEffect(0, Status(L"ONE", -1, 1), 0);
  // Zero uses also means no limit, so a hit must not count it down or remove it. Only TWO and ONE
  // are used up, after two hits and one hit.
  AddStatusEffect(0, Status(L"NOLIMIT", -1, 0), 0);
  ConsumeStatusUses(0);
  EXPECT_EQ(Names(0), (std::vector<std::wstring>{L"TWO", L"ENDLESS", L"NOLIMIT"}));
  ConsumeStatusUses(0);
  EXPECT_EQ(Names(0), (std::vector<std::wstring>{L"ENDLESS", L"NOLIMIT"}));
}

TEST_F(Statuses, RemovingByNameTakesEveryDuplicateAndKeepsTheOrder) {
  // Two of the B entries are neighbours: a removal loop that steps on after erasing one would skip
  // the second.
  for (const wchar_t* n : {L"A", L"B", L"B", L"C", L"B", L"D"}) AddStatusEffect(0, Status(n), 0);
  RemoveStatusEffect(0, L"B");
  EXPECT_EQ(Names(0), (std::vector<std::wstring>{L"A", L"C", L"D"}));
  RemoveStatusEffect(0, L"missing");
  EXPECT_EQ(Names(0).size(), 3u);
}

TEST_F(Statuses, RandomRemovalDrawsOnceAndOnlyWhenThereIsAStatus) {
  SetRolls({7});
  EXPECT_FALSE(RemoveRandomStatusEffect(0));
  // An empty list must not consume a roll, or every later draw in the battle would shift by one.
  // The 7 is therefore still there for the next removal.
  EXPECT_EQ(Cursor(), 0);
  for (const wchar_t* n : {L"A", L"B", L"C"}) AddStatusEffect(0, Status(n), 0);
  EXPECT_TRUE(RemoveRandomStatusEffect(0));  // 7 % 3 = 1
  EXPECT_EQ(Cursor(), 1);
  EXPECT_EQ(Names(0), (std::vector<std::wstring>{L"A", L"C"}));
  // A table value below 0 still picks a status of the list.
  SetRolls({-3});
  // In C++ -3 % 2 is -1, which is no valid index. The pick uses 1 instead, so C goes and A stays.
  EXPECT_TRUE(RemoveRandomStatusEffect(0));  // remainder 1 of -3 by 2
  EXPECT_EQ(Names(0), (std::vector<std::wstring>{L"A"}));
}

TEST_F(Statuses, SpPerTurnAddsUp) {
  CStatusEffect a = Status(L"A");
  a.spPerTurn = 2;
  CStatusEffect b = Status(L"B");
  b.spPerTurn = -1;
  AddStatusEffect(1, a, 0);
  AddStatusEffect(1, a, 0);
  AddStatusEffect(1, b, 0);
  // Each entry counts, even under the same name: 2 + 2 - 1 = 3.
  EXPECT_EQ(SumStatusSpPerTurn(1), 3);
  EXPECT_EQ(SumStatusSpPerTurn(0), 0);
}

TEST_F(Statuses, FourteenNamesSealASide) {
  const wchar_t* seals[] = {
      L"SKL_FNR_MEZZUNTOKKEN",   L"SKL_FNR_ULMINACHAIN",     L"SKL_FNR_ROBOFINGER",
      L"SKL_JVS_MYSTERIOUSCUBE", L"SKL_JVS_HZLZUMMET",       L"SKL_ZBI_TBEIMPACT",
      L"SKL_ZBI_MASTEREYES",     L"SKL_ZBI_CASTOFF",         L"SKL_ZBI_CAGE",
      L"SKL_ZMT_TRAINRUCH",      L"SKL_ZMT_VRXYLBCLASH_YOU", L"SKL_ZMT_YBKWINDER",
      L"SKL_ETC_HZLFLOWER_STAN", L"SKL_ZMT_CSLCANNON_HY",
  };
  for (const wchar_t* seal : seals) {
    // The seal from the previous pass has to go first, or the side would already be sealed when
    // the guard status alone is checked.
    g_Battle.sides[0].statuses.clear();
    AddStatusEffect(0, Status(L"SKL_CMN_GUARD"), 0);
    EXPECT_FALSE(IsActionSealed(0));
    AddStatusEffect(0, Status(seal), 0);
    EXPECT_TRUE(IsActionSealed(0)) << Narrow(seal);
    EXPECT_FALSE(IsActionSealed(1));
  }
  // Near names do not seal.
  g_Battle.sides[0].statuses.clear();
  // Each of these is a sealing name without its ending, such as _YOU or _STAN, so matching by
  // prefix would seal wrongly; the whole name has to match.
  for (const wchar_t* n : {L"SKL_ZMT_VRXYLBCLASH", L"SKL_ETC_HZLFLOWER", L"SKL_ZMT_CSLCANNON"}) {
    AddStatusEffect(0, Status(n), 0);
  }
  EXPECT_FALSE(IsActionSealed(0));
}

TEST_F(Statuses, ModifierSumsAddEveryFlagOfTheStat) {
  EXPECT_EQ(SumAttackModifier(nullptr), 0);
  std::vector<CStatusEffect> list;
  CStatusEffect s = Status(L"A");
  s.up[CARD_STAT_ATTACK] = true;
  s.downDown[CARD_STAT_ATTACK] = true;
  s.upUp[CARD_STAT_LUCK] = true;
  list.push_back(s);
  // The flags of one status add up rather than the stronger one winning: up gives 20 and double
  // down takes 30, so the sum is -10.
  EXPECT_EQ(SumAttackModifier(&list), -10);
  EXPECT_EQ(SumLuckModifier(&list), 30);
  EXPECT_EQ(SumDefenseModifier(&list), 0);
  CStatusEffect twoUp = Status(L"B");
  twoUp.up[CARD_STAT_SPEED] = true;
  twoUp.upUp[CARD_STAT_SPEED] = true;
  list = {twoUp, twoUp};
  // Each entry gives 20 + 30 = 50, and the two together 100; the sum is not capped at one status's
  // worth.
  EXPECT_EQ(SumSpeedModifier(&list), 100);
  CStatusEffect down = Status(L"C");
  down.down[CARD_STAT_DEXTERITY] = true;
  list = {down, down};
  EXPECT_EQ(SumDexterityModifier(&list), -40);
}

}  // namespace
