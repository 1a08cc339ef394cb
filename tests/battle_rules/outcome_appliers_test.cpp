// Applying outcomes: damage with deflection and recoil, the comeback qualification across a
// turn, healing, entry triggers of a switched-in card, and the placeholder script's timeline.
#include <cwchar>

#include "battle/battle_sides.h"
#include "battle/outcome.h"
#include "battle/side_statuses.h"
#include "battle_fixture.h"

namespace {

CActionContext Decided(int side, const wchar_t* skillId, int result, int amount) {
  CActionContext a{};
  a.side = side;
  std::wcsncpy(a.skillId, skillId, BATTLE_ID_CHARS - 1);
  a.target = -1;
  a.result = result;
  a.amount = amount;
  return a;
}

void Give(int side, const wchar_t* name) {
  CStatusEffect s;
  MakeStatusEffect(&s, name);
  AddStatusEffect(side, s, 0);
}

class Appliers : public BattleRules {
 protected:
  void SetUp() override {
    BattleRules::SetUp();
    AddCharacter({.id = L"CHR_T_A", .hp = 1000});
    AddSkill({.id = L"SKL_T_RAIN", .kind = SKILL_KIND_BULLET_RAIN, .power = 10});
    AddSkill({.id = L"SKL_T_SHOT", .kind = SKILL_KIND_SINGLE_HIT, .power = 10});
    AddSkill({.id = L"SKL_ZMT_IKDCLASH", .kind = SKILL_KIND_CLOSE_COMBAT, .power = 10});
    AddSkill({.id = L"SKL_ETC_ROBOTHUNDER", .kind = SKILL_KIND_SINGLE_HIT, .power = 10});
    for (int s = 0; s < 2; ++s) {
      PutCard(s, 0, L"CHR_T_A", 1, 500);
      SetActive(s, 0);
    }
  }
  static int Hp(int side) { return GetActiveCard(side) ? GetActiveCard(side)->hp : -1; }
  // The comeback situation: the local side 0 holds cards at the given HPs against three.
  static void Comeback(std::initializer_list<int> own) {
    int i = 0;
    for (int hp : own) PutCard(0, i++, L"CHR_T_A", 1, hp);
    for (int k = 0; k < 3; ++k) PutCard(1, k, L"CHR_T_A", 1, 500);
    SetActive(0, 0);
    SetActive(1, 0);
  }
};

TEST_F(Appliers, DamageGoesToTheDefenderOrIsDeflectedBackAtTheAttacker) {
  struct Case {
    const char* what;
    const wchar_t* skill;
    int result;
    std::initializer_list<const wchar_t*> mirrors;
    int attackerHp, defenderHp;
  } cases[] = {
      {"plain hit", L"SKL_T_RAIN", ACTION_RESULT_HIT, {}, 500, 420},
      {"rain into the ice mirror", L"SKL_T_RAIN", ACTION_RESULT_HIT, {L"SKL_FNR_ICEMIRROR"}, 420, 500},
      {"rain into the refractor", L"SKL_T_RAIN", ACTION_RESULT_HIT, {L"SKL_JVS_YVREKREFRACTOR"}, 420, 500},
      {"both mirrors: taken once",
       L"SKL_T_RAIN",
       ACTION_RESULT_HIT,
       {L"SKL_FNR_ICEMIRROR", L"SKL_JVS_YVREKREFRACTOR"},
       420,
       500},
      {"a single hit is not deflected", L"SKL_T_SHOT", ACTION_RESULT_HIT, {L"SKL_FNR_ICEMIRROR"}, 500, 420},
      {"a missed rain is not deflected", L"SKL_T_RAIN", ACTION_RESULT_MISS, {L"SKL_FNR_ICEMIRROR"}, 500, 500},
  };
  for (const Case& c : cases) {
    SetUp();
    for (const wchar_t* m : c.mirrors) Give(1, m);
    CActionContext a = Decided(0, c.skill, c.result, c.result == ACTION_RESULT_HIT ? 80 : 0);
    ApplyDamage(&a);
    EXPECT_EQ(Hp(0), c.attackerHp) << c.what;
    EXPECT_EQ(Hp(1), c.defenderHp) << c.what;
  }
}

TEST_F(Appliers, RecoilFallsOnTheAttackerOnlyWhenThereIsSome) {
  struct Case {
    const wchar_t* skill;
    int result, amount;
    int attackerHp, defenderHp, special;
  } cases[] = {
      {L"SKL_ZMT_IKDCLASH", ACTION_RESULT_HIT, 81, 460, 419, 1},
      {L"SKL_ETC_ROBOTHUNDER", ACTION_RESULT_HIT, 81, 460, 419, 1},
      {L"SKL_ZMT_IKDCLASH", ACTION_RESULT_MISS, 0, 500, 500, 0},
      // A hit for 1 (or 0) gives no recoil, so no recoil message either.
      {L"SKL_ZMT_IKDCLASH", ACTION_RESULT_HIT, 1, 500, 499, 0},
      {L"SKL_ZMT_IKDCLASH", ACTION_RESULT_HIT, 0, 500, 500, 0},
      {L"SKL_T_SHOT", ACTION_RESULT_HIT, 81, 500, 419, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    CActionContext a = Decided(0, c.skill, c.result, c.amount);
    ApplyDamage(&a);
    EXPECT_EQ(Hp(0), c.attackerHp) << Narrow(c.skill) << " " << c.amount;
    EXPECT_EQ(Hp(1), c.defenderHp) << Narrow(c.skill) << " " << c.amount;
    EXPECT_EQ(a.special, c.special) << Narrow(c.skill) << " " << c.amount;
  }
}

TEST_F(Appliers, NoCardInPlayOnTheDefendingSideChangesNoHp) {
  // A close-combat attacker knocked out by its own recoil has left play before the foe's
  // fixed-priority attack of the same turn lands.
  PutCard(0, 1, L"CHR_T_A", 1, 300);
  SetActive(0, -1);
  g_Battle.sides[0].cards[0].hp = 0;
  CActionContext a = Decided(1, L"SKL_T_SHOT", ACTION_RESULT_MISS, 0);
  ApplyDamage(&a);
  EXPECT_EQ(g_Battle.sides[0].cards[0].hp, 0);
  EXPECT_EQ(g_Battle.sides[0].cards[1].hp, 300);
  EXPECT_EQ(Hp(1), 500);
}

TEST_F(Appliers, ComebackQualificationIsHeldForTheTurnItWasEarned) {
  // The local side's second card is knocked out below 0 HP while the foe still has three.
  Comeback({30, 200, 0});
  g_Battle.turn = 4;
  CActionContext hit = Decided(1, L"SKL_T_SHOT", ACTION_RESULT_HIT, 31);
  ApplyDamage(&hit);
  EXPECT_EQ(g_Battle.comebackFlag, 1);
  EXPECT_EQ(g_Battle.comebackTurn, 4);

  // Later in that same turn another hit leaves its target's card at 0 HP: cancelled.
  SetActive(0, 1);
  CActionContext second = Decided(1, L"SKL_T_SHOT", ACTION_RESULT_HIT, 200);
  ApplyDamage(&second);
  EXPECT_EQ(g_Battle.comebackFlag, 0);

  // In a later turn the same situation leaves it set.
  SetUp();
  Comeback({30, 200, 0});
  g_Battle.turn = 4;
  ApplyDamage(&hit);
  g_Battle.turn = 5;
  SetActive(0, 1);
  ApplyDamage(&second);
  EXPECT_EQ(g_Battle.comebackFlag, 1);
  EXPECT_EQ(g_Battle.comebackTurn, 4);
}

TEST_F(Appliers, RecoilThatKnocksTheAttackerOutDropsTheQualificationItsHitEarned) {
  // Side 1 (CPU) attacks with recoil and knocks out the local card; the qualification stands
  // only while the attacker survives its recoil.
  for (auto [attackerHp, flag] : {std::pair{100, 1}, std::pair{20, 0}}) {
    SetUp();
    Comeback({30, 200, 0});
    g_Battle.sides[1].cards[0].hp = attackerHp;
    CActionContext a = Decided(1, L"SKL_ZMT_IKDCLASH", ACTION_RESULT_HIT, 60);
    ApplyDamage(&a);
    EXPECT_EQ(g_Battle.sides[1].cards[0].hp, std::max(0, attackerHp - 30));
    EXPECT_EQ(g_Battle.comebackFlag, flag) << attackerHp;
  }
}

TEST_F(Appliers, HealingIsCappedButItsPopupAmountStays) {
  PutCard(0, 0, L"CHR_T_A", 1, 900);
  CActionContext a = Decided(0, L"SKL_T_HEAL", ACTION_RESULT_SUCCESS, 500);
  ApplyHeal(&a);
  EXPECT_EQ(Hp(0), 1000);
  EXPECT_EQ(a.amount, 500);
}

TEST_F(Appliers, EntryTriggersQueueTheNewCardsAttacksAtTheCurrentLevel) {
  AddCharacter({.id = L"CHR_T_BOTH",
                .hp = 100,
                .skills = {L"SKL_T_SHOT", L"SKL_ZMT_BKOSURPRISE", L"SKL_ZMT_IKDSURPRISE"}});
  AddCharacter({.id = L"CHR_T_NONE", .hp = 100, .skills = {L"SKL_T_SHOT"}});
  AddSkill({.id = L"SKL_ZMT_IKDSURPRISE", .kind = SKILL_KIND_SINGLE_HIT, .power = 10, .selectable = false});
  AddSkill({.id = L"SKL_ZMT_BKOSURPRISE", .kind = SKILL_KIND_SINGLE_HIT, .power = 10, .selectable = false});
  PutCard(0, 1, L"CHR_T_BOTH");
  PutCard(0, 2, L"CHR_T_NONE");
  CResolutionState& r = g_Battle.flow.resolution;
  r.priorityLevel = 1980;
  // The switching action lives in the queue itself: appending must not disturb it.
  CActionContext change = Decided(0, L"SKL_CMN_CHANGE", ACTION_RESULT_SUCCESS, 0);
  r.queue.assign(1, change);
  r.queue.shrink_to_fit();
  SetActive(0, 1);
  QueueEntryTriggers(&r.queue[0]);
  ASSERT_EQ(r.queue.size(), 3u);
  EXPECT_STREQ(r.queue[1].skillId, L"SKL_ZMT_IKDSURPRISE");
  EXPECT_STREQ(r.queue[2].skillId, L"SKL_ZMT_BKOSURPRISE");
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(r.queue[i].priority, 1980);
    EXPECT_EQ(r.queue[i].side, 0);
    EXPECT_EQ(r.queue[i].target, -1);
    EXPECT_EQ(r.queue[i].cardKey, 11);
    EXPECT_EQ(r.queue[i].runnable, 0);
    EXPECT_EQ(r.queue[i].result, ACTION_RESULT_NONE);
  }
  SetActive(0, 2);
  QueueEntryTriggers(&r.queue[0]);
  EXPECT_EQ(r.queue.size(), 3u);
}

TEST_F(Appliers, PlaceholderScriptRunsUntilFrame192) {
  CActionContext a = Decided(0, L"SKL_ZBI_XMAS", ACTION_RESULT_HIT, 50);
  for (auto [frame, busy] : {std::pair{1, true}, std::pair{32, true}, std::pair{128, true},
                             std::pair{192, true}, std::pair{193, false}, std::pair{400, false}}) {
    g_Battle.flow.resolution.phaseTimer = frame;
    EXPECT_EQ(UnimplementedSkillScript(&a), busy) << frame;
  }
  EXPECT_EQ(Hp(0), 500);
  EXPECT_EQ(Hp(1), 500);
}

}  // namespace
