// Deciding outcomes: affinity and multipliers, the success roll and the recover amount, and the
// attack calculation with its chances, damage formula, named rules, defender statuses, the
// dash dodge, and the exact number and order of random draws.
#include <cwchar>

#include "battle/battle_sides.h"
#include "battle/outcome.h"
#include "battle/side_statuses.h"
#include "battle_fixture.h"
#include "data/random_table.h"

namespace {

// Feeds single actions to the resolvers and checks the outcome they write back, with the random
// table scripted so that each roll is known. An attack draws for the hit, then for the critical,
// then for the damage spread, and some named rules draw once more; the cursor afterwards shows how
// many draws were made. Resolvers read the cards, statuses, SP and chosen commands in the shared
// g_Battle, so those must be in place first. Damage is decided but not taken off any card's HP
// here.
CActionContext Action(int side, const wchar_t* skillId) {
  CActionContext a{};
  a.side = side;
  std::wcsncpy(a.skillId, skillId, BATTLE_ID_CHARS - 1);
  a.target = -1;
  a.result = 77;  // every resolver starts from a clean outcome
  a.amount = 5;
  a.special = 1;
  a.damage[3] = 9;
  return a;
}

// Builds a status from its name alone and adds it to the side. Invented names work as well, which
// the rocket test uses for its two statuses.
void Give(int side, const wchar_t* name) {
  CStatusEffect s;
  MakeStatusEffect(&s, name);
  AddStatusEffect(side, s, 0);
}

// Puts one attacker on side 0 against one defender on side 1. Tests that loop over cases call
// SetUp again for each case, so that statuses, SP and HP from the last one do not carry over.
class Outcome : public BattleRules {
 protected:
  void SetUp() override {
    BattleRules::SetUp();
    // The attacker A (side 0) and the defender D (side 1); each test sets what it needs.
    AddCharacter({.id = L"CHR_T_A", .type = CTYPE_POWER, .hp = 500});
    AddCharacter({.id = L"CHR_T_D", .type = CTYPE_SPEED, .hp = 500});
    Place(1, 1);
  }
  // Puts both cards down afresh at full HP. Call it after changing a character's maximum HP, since
  // a card already in play keeps the HP it was given.
  static void Place(int levelA, int levelD) {
    PutCard(0, 0, L"CHR_T_A", levelA);
    PutCard(1, 0, L"CHR_T_D", levelD);
    SetActive(0, 0);
    SetActive(1, 0);
  }
  // Replaces the attacker's whole table entry, not just the named fields: whatever is left out
  // falls back to the CTestCharacter defaults, such as 100 HP and 0 for the stats. The same holds
  // for Defender.
  static void Attacker(CTestCharacter c) {
    c.id = L"CHR_T_A";
    AddCharacter(c);
  }
  static void Defender(CTestCharacter c) {
    c.id = L"CHR_T_D";
    AddCharacter(c);
  }
  // Only decides the outcome; the defender's HP stays as it was, so one test can attack several
  // times from the same state.
  static CActionContext Attack(const wchar_t* skillId) {
    CActionContext a = Action(0, skillId);
    ResolveAttackSkill(&a);
    return a;
  }
};

TEST_F(Outcome, AffinityAndMultiplierFollowOneTable) {
  struct Case {
    int kind, type, affinity;
    float plain, critical;
  } cases[] = {
      {SKILL_KIND_SINGLE_HIT, CTYPE_POWER, AFFINITY_WEAK, 0.6f, 0.8f},
      {SKILL_KIND_SINGLE_HIT, CTYPE_SPEED, AFFINITY_NEUTRAL, 1.0f, 1.2f},
      {SKILL_KIND_SINGLE_HIT, CTYPE_TECHNIQUE, AFFINITY_STRONG, 1.5f, 2.0f},
      {SKILL_KIND_BULLET_RAIN, CTYPE_POWER, AFFINITY_STRONG, 1.5f, 2.0f},
      {SKILL_KIND_BULLET_RAIN, CTYPE_SPEED, AFFINITY_WEAK, 0.6f, 0.8f},
      {SKILL_KIND_BULLET_RAIN, CTYPE_TECHNIQUE, AFFINITY_NEUTRAL, 1.0f, 1.2f},
      {SKILL_KIND_CLOSE_COMBAT, CTYPE_POWER, AFFINITY_NEUTRAL, 1.0f, 1.2f},
      {SKILL_KIND_CLOSE_COMBAT, CTYPE_SPEED, AFFINITY_STRONG, 1.5f, 2.0f},
      {SKILL_KIND_CLOSE_COMBAT, CTYPE_TECHNIQUE, AFFINITY_WEAK, 0.6f, 0.8f},
      // Outside the attack kinds and the three types: weak for the chance, plain 1.0 damage.
      {SKILL_KIND_RECOVER, CTYPE_POWER, AFFINITY_WEAK, 1.0f, 1.0f},
      {SKILL_KIND_SINGLE_HIT, CTYPE_NONE, AFFINITY_WEAK, 1.0f, 1.0f},
      {SKILL_KIND_NONE, 7, AFFINITY_WEAK, 1.0f, 1.0f},
  };
  // Strong, neutral and weak give 1.5, 1.0 and 0.6, or 2.0, 1.2 and 0.8 on a critical. A pairing
  // outside the table counts as weak for the chance but gets 1.0 for damage, so the multiplier
  // cannot be worked out from the affinity alone. The floats are compared exactly.
  for (const Case& c : cases) {
    EXPECT_EQ(GetTypeAffinity(c.kind, c.type), c.affinity) << c.kind << "/" << c.type;
    EXPECT_EQ(GetDamageMultiplier(c.kind, c.type, false), c.plain) << c.kind << "/" << c.type;
    EXPECT_EQ(GetDamageMultiplier(c.kind, c.type, true), c.critical) << c.kind << "/" << c.type;
  }
}

TEST_F(Outcome, SupportSkillsRollOnceAgainstTheirAccuracy) {
  struct Case {
    int accuracy, roll, result;
  } cases[] = {
      {100, 99, ACTION_RESULT_SUCCESS},
      {0, 0, ACTION_RESULT_FAILURE},
      {40, 39, ACTION_RESULT_SUCCESS},
      {40, 40, ACTION_RESULT_FAILURE},
  };
  SkillResolver resolvers[] = {ResolveBoostSkill, ResolveDebuffSkill, ResolveSupportSkill,
                               ResolveDisruptSkill};
  // A roll succeeds when it is below the accuracy: at 40, a 39 succeeds and a 40 fails, and an
  // accuracy of 0 fails even on a roll of 0. All four resolvers share this rule, use one draw and
  // clear the leftovers that Action put in.
  for (const Case& c : cases) {
    AddSkill({.id = L"SKL_T_SUP", .kind = SKILL_KIND_SUPPORT, .accuracy = c.accuracy});
    for (SkillResolver resolve : resolvers) {
      SetRolls({c.roll});
      CActionContext a = Action(0, L"SKL_T_SUP");
      resolve(&a);
      EXPECT_EQ(a.result, c.result) << c.accuracy << " " << c.roll;
      EXPECT_EQ(Cursor(), 1);
      EXPECT_EQ(a.amount, 0);
      EXPECT_EQ(a.special, 0);
      EXPECT_EQ(a.damage[3], 0);
    }
  }
}

TEST_F(Outcome, RecoverGivesItsPowerUpTo999WithoutADraw) {
  // The power is the amount healed, so 1200 is cut to 999 and 150 stays.
  for (auto [power, amount] : {std::pair{1200, 999}, std::pair{150, 150}}) {
    AddSkill({.id = L"SKL_T_HEAL", .kind = SKILL_KIND_RECOVER, .power = power});
    CActionContext a = Action(0, L"SKL_T_HEAL");
    ResolveRecoverSkill(&a);
    EXPECT_EQ(a.result, ACTION_RESULT_SUCCESS);
    EXPECT_EQ(a.amount, amount);
    EXPECT_EQ(Cursor(), 0);
  }
}

TEST_F(Outcome, HitChanceFromAccuracyDexteritySpeedAndTheDefendersBracing) {
  struct Case {
    const char* what;
    int defenderType;  // against single hit: technique strong, speed neutral, power weak
    int accuracy, dexA, spdD;
    const wchar_t* status;
    int chance;  // the roll below which the hit lands
  } cases[] = {
      {"strong, capped", CTYPE_TECHNIQUE, 35, 20, 30, nullptr, 100},
      {"strong under Evade, halved before the cap", CTYPE_TECHNIQUE, 35, 20, 30, L"SKL_CMN_AVOID", 66},
      {"neutral", CTYPE_SPEED, 10, 5, 30, nullptr, 55},
      {"neutral under Evade", CTYPE_SPEED, 10, 5, 30, L"SKL_CMN_AVOID", 41},
      {"neutral under Stealth", CTYPE_SPEED, 10, 5, 30, L"SKL_JVS_STEALTH", 27},
      {"below zero", CTYPE_SPEED, 5, 10, 120, nullptr, 0},
      {"weak uses the plain formula", CTYPE_POWER, 10, 5, 30, nullptr, 55},
  };
  // The neutral and weak figures fit 70 + accuracy + dexterity - the defender's speed: 70 + 10 + 5
  // - 30 = 55. Evade leaves three quarters of that, 41, and Stealth half, 27. With 5, 10 and 120
  // the sum is negative and counts as 0. In the strong case Evade gives 66, which is more than
  // half of the cap of 100, so the halving must come before the cap.
  for (const Case& c : cases) {
    // Tries the roll just below the chance, which must hit, and the chance itself, which must
    // miss. A chance of 0 has no roll below it.
    for (int roll : {c.chance - 1, c.chance}) {
      if (roll < 0) continue;
      SetUp();
      AddSkill({.id = L"SKL_T_HIT", .kind = SKILL_KIND_SINGLE_HIT, .power = 10, .accuracy = c.accuracy});
      Attacker({.dexterity = c.dexA});
      Defender({.type = c.defenderType, .speed = c.spdD});
      if (c.status) Give(1, c.status);
      SetRolls({roll, 99, 0});
      CActionContext a = Attack(L"SKL_T_HIT");
      bool landed = roll < c.chance;
      EXPECT_EQ(a.result, landed ? ACTION_RESULT_HIT : ACTION_RESULT_MISS) << c.what << " roll " << roll;
      EXPECT_EQ(a.hitCount, 1);
      // A hit draws three times, for hit, critical and spread; a miss stops after the first draw.
      EXPECT_EQ(Cursor(), landed ? 3 : 1) << c.what;
    }
  }
}

TEST_F(Outcome, StealthHalvesOnlySingleHits) {
  AddSkill({.id = L"SKL_T_RAIN", .kind = SKILL_KIND_BULLET_RAIN, .power = 10, .accuracy = 10});
  Attacker({.dexterity = 5});
  Defender({.type = CTYPE_TECHNIQUE, .speed = 30});  // neutral for bullet rain: 55
  Give(1, L"SKL_JVS_STEALTH");
  // 54 is the highest roll that still hits at 55. Had Stealth halved the chance to 27, it would
  // miss.
  SetRolls({54, 99, 0});
  EXPECT_EQ(Attack(L"SKL_T_RAIN").result, ACTION_RESULT_HIT);
}

TEST_F(Outcome, CriticalChanceRisesWithTheDefendersLuck) {
  struct Case {
    int critical, luckA, luckD, chance;
  } cases[] = {{45, 30, 10, 25}, {45, 80, 10, 0}, {90, 0, 30, 100}, {0, 0, 40, 40}};
  // The chance is the skill's critical plus the defender's luck minus the attacker's, held within
  // 0 to 100: 45 + 10 - 30 = 25, 45 + 10 - 80 gives 0, and 90 + 30 gives 100.
  for (const Case& c : cases) {
    for (int roll : {c.chance - 1, c.chance}) {
      if (roll < 0 || roll > 99) continue;
      SetUp();
      AddSkill({.id = L"SKL_T_HIT", .kind = SKILL_KIND_SINGLE_HIT, .power = 10, .critical = c.critical});
      Attacker({.luck = c.luckA});
      Defender({.type = CTYPE_SPEED, .luck = c.luckD});
      // The first roll of 0 makes the attack land, since a miss would never reach the critical
      // roll.
      SetRolls({0, roll, 0});
      CActionContext a = Attack(L"SKL_T_HIT");
      EXPECT_EQ(a.critical, roll < c.chance ? 1 : 0)
          << c.critical << " " << c.luckA << " " << c.luckD << " " << roll;
    }
  }
}

TEST_F(Outcome, DamageFormula) {
  struct Case {
    const char* what;
    int power, level, atkA, defD, defenderType;
    int spreadRoll;  // 0 gives 0.9
    bool critical;
    const wchar_t* status;
    int damage;
  } cases[] = {
      {"base 26 neutral", 20, 10, 50, 40, CTYPE_SPEED, 0, false, nullptr, 77},
      {"base 26 strong critical", 20, 10, 50, 40, CTYPE_TECHNIQUE, 0, true, nullptr, 154},
      {"base 26 guarded", 20, 10, 50, 40, CTYPE_SPEED, 0, false, L"SKL_CMN_GUARD", 38},
      {"base 89 at level 30", 45, 30, 0, 0, CTYPE_SPEED, 99, false, nullptr, 89},
      // 100 x 10 x 0.033 is 33 in single precision; through double it would be 32.
      {"single-precision base", 100, 10, 0, 0, CTYPE_SPEED, 99, false, nullptr, 133},
      // 990 x the spread of roll 2 is 892 in single precision (893 in double).
      {"single-precision spread", 1, 1, 495, 1, CTYPE_SPEED, 2, false, nullptr, 892},
      {"formula below 1 is floored to 1", 1, 1, 0, 300, CTYPE_SPEED, 0, false, nullptr, 1},
      {"floored 1 against a weak pairing", 1, 1, 0, 300, CTYPE_POWER, 0, false, nullptr, 0},
      {"floored 1 guarded", 1, 1, 0, 300, CTYPE_SPEED, 0, false, L"SKL_CMN_GUARD", 0},
  };
  // The base is the power plus the whole part of power x level x 0.033: 20 + 6 = 26. Twice the
  // attack is added and the defense taken off, 26 + 100 - 40 = 86, and a spread of 0.9 gives 77. A
  // strong critical doubles that to 154 and Guard halves it to 38. The floor of 1 comes before the
  // pairing and Guard, so 1 x 0.6 and half of 1 both end at 0.
  for (const Case& c : cases) {
    SetUp();
    AddSkill({.id = L"SKL_T_HIT",
              .kind = SKILL_KIND_SINGLE_HIT,
              .power = c.power,
              .critical = c.critical ? 100 : 0});
    Attacker({.attack = c.atkA});
    Defender({.type = c.defenderType, .defense = c.defD});
    // Comes after the character changes because it puts down new cards. Stats do not grow with the
    // level here, so the level affects only the base.
    Place(c.level, 1);
    if (c.status) Give(1, c.status);
    // The critical roll is 0 in each case and still gives no critical when the chance is 0,
    // because a roll must be below the chance. With a chance of 100 it always does.
    SetRolls({0, 0, c.spreadRoll});
    CActionContext a = Attack(L"SKL_T_HIT");
    EXPECT_EQ(a.result, ACTION_RESULT_HIT) << c.what;
    EXPECT_EQ(a.damage[0], c.damage) << c.what;
    EXPECT_EQ(a.amount, c.damage) << c.what;
    EXPECT_EQ(a.critical, c.critical ? 1 : 0) << c.what;
  }
}

TEST_F(Outcome, ZeroPowerLandsWithoutDamageOrSpreadDraw) {
  AddSkill({.id = L"SKL_T_ZERO", .kind = SKILL_KIND_SINGLE_HIT, .power = 0});
  // The high attack shows that zero power skips the damage formula altogether, and the spread draw
  // with it.
  Attacker({.attack = 500});
  SetRolls({0, 0, 0});
  CActionContext a = Attack(L"SKL_T_ZERO");
  EXPECT_EQ(a.result, ACTION_RESULT_HIT);
  EXPECT_EQ(a.amount, 0);
  EXPECT_EQ(Cursor(), 2);
}

TEST_F(Outcome, HitsAreRolledOneByOneWithinOneToAHundred) {
  // Three hits: the second misses; critical is the flag of the last hit.
  AddSkill({.id = L"SKL_T_MULTI",
            .kind = SKILL_KIND_BULLET_RAIN,
            .power = 50,
            .hits = 3,
            .accuracy = 0,
            .critical = 50});
  Defender({.type = CTYPE_TECHNIQUE});  // neutral: chance 70
  // The first hit uses 0, 0 and 99 and is critical, the second uses only the 70 and misses, and
  // the third uses 0, 99 and 99 and is not critical: seven draws in all. The critical flag ends as
  // 0 because the third hit overwrites the first.
  SetRolls({0, 0, 99, /*miss*/ 70, /*third*/ 0, 99, 99});
  CActionContext a = Attack(L"SKL_T_MULTI");
  EXPECT_EQ(a.hitCount, 3);
  EXPECT_GT(a.damage[0], 0);
  EXPECT_EQ(a.damage[1], 0);
  EXPECT_GT(a.damage[2], 0);
  EXPECT_EQ(a.amount, a.damage[0] + a.damage[2]);
  EXPECT_EQ(a.critical, 0);
  EXPECT_EQ(Cursor(), 7);

  struct Case {
    int hits, rolled;
  } cases[] = {{0, 1}, {150, 100}, {-4, 1}};
  // The number of hits is held within 1 to 100, so 0 and -4 still roll once and 150 rolls a
  // hundred times.
  for (const Case& c : cases) {
    AddSkill(
        {.id = L"SKL_T_MULTI", .kind = SKILL_KIND_BULLET_RAIN, .power = 50, .hits = c.hits, .accuracy = 0});
    // Called for its cursor reset; the zeros it leaves in the table are overwritten on the next
    // line, because a roll of 0 would hit.
    SetRolls({});
    std::fill(std::begin(g_RandomTable), std::end(g_RandomTable), 99);  // every hit misses
    EXPECT_EQ(Attack(L"SKL_T_MULTI").hitCount, c.rolled) << c.hits;
  }
}

TEST_F(Outcome, TotalIsCappedBeforeTheReducingStatuses) {
  struct Case {
    std::initializer_list<const wchar_t*> statuses;
    int amount;
  } cases[] = {
      {{}, 999},
      {{L"SKL_JVS_LOVETOUCH_ME"}, 500},
      {{L"SKL_JVS_LOVETOUCH_YOU"}, 750},
      {{L"SKL_ETC_FZNALONE"}, 500},
      {{L"SKL_ZBI_ZUBBIGLOVE"}, 600},  // 999 - trunc(399.6)
      {{L"SKL_JVS_LOVETOUCH_ME", L"SKL_JVS_LOVETOUCH_YOU", L"SKL_ETC_FZNALONE", L"SKL_ZBI_ZUBBIGLOVE"}, 113},
  };
  // The uncapped damage is far above 999. Each status takes off the whole part of its share, so
  // what remains rounds up: 999 - 499 = 500 and 999 - 249 = 750. With all four, in the order
  // listed, 999 goes to 500, 375, 188 and then 188 - 75 = 113. Capping last would give larger
  // results.
  for (const Case& c : cases) {
    SetUp();
    AddSkill({.id = L"SKL_T_BIG", .kind = SKILL_KIND_SINGLE_HIT, .power = 999});
    Attacker({.attack = 400});
    Place(30, 1);
    for (const wchar_t* s : c.statuses) Give(1, s);
    SetRolls({0, 99, 99});
    EXPECT_EQ(Attack(L"SKL_T_BIG").amount, c.amount);
  }
}

TEST_F(Outcome, NamedSkillRules) {
  // Full burst spends every SP left for 2 power each.
  AddSkill({.id = L"SKL_ZMT_FULLBURST", .kind = SKILL_KIND_BULLET_RAIN, .power = 10});
  Defender({.type = CTYPE_TECHNIQUE});
  // Seven SP add 14 to the power of 10, giving 24. The bonus from level 1 is below one point and
  // drops away.
  g_Battle.sides[0].sp = 7;
  SetRolls({0, 99, 99});
  CActionContext a = Attack(L"SKL_ZMT_FULLBURST");
  EXPECT_EQ(a.amount, 24);
  EXPECT_EQ(g_Battle.sides[0].sp, 0);

  // The vehicle adds half the attacker's speed.
  AddSkill({.id = L"SKL_ZMT_MTRVEHICLE", .kind = SKILL_KIND_CLOSE_COMBAT, .power = 10});
  Attacker({.speed = 41});
  Defender({.type = CTYPE_POWER});
  // Half of the speed 41 is 20, added to the power of 10.
  SetRolls({0, 99, 99});
  EXPECT_EQ(Attack(L"SKL_ZMT_MTRVEHICLE").amount, 30);

  // The spanner (base 42) halves itself against a foe that chose a bullet rain.
  AddSkill({.id = L"SKL_ZMT_SPANNER", .kind = SKILL_KIND_SINGLE_HIT, .power = 41});
  AddSkill({.id = L"SKL_T_RAIN", .kind = SKILL_KIND_BULLET_RAIN, .power = 1});
  // Clears the speed of 41 that the vehicle rule needed, as all three rules share one battle.
  Attacker({});
  Defender({.type = CTYPE_SPEED});
  for (auto [command, amount, special] : {std::tuple{L"SKL_T_RAIN", 21, 1}, std::tuple{L"ID_NONE", 42, 0},
                                          std::tuple{L"SKL_CMN_GUARD", 42, 0}}) {
    // The spanner looks at the command the foe chose, not at its statuses. Choosing Guard gives no
    // Guard status here, so the damage stays at the full 42.
    SetCommand(1, command);
    SetRolls({0, 99, 99});
    CActionContext s = Attack(L"SKL_ZMT_SPANNER");
    EXPECT_EQ(s.amount, amount) << Narrow(command);
    EXPECT_EQ(s.special, special) << Narrow(command);
  }
}

TEST_F(Outcome, BigMagnumGrowsWithTheAttackersLostHp) {
  AddSkill({.id = L"SKL_ZMT_BIGMAGNUM", .kind = SKILL_KIND_SINGLE_HIT, .power = 100});
  Defender({.type = CTYPE_SPEED});
  // Three quarters of the HP are lost: 103 x 0.75 is 77.25, cut to 77, and 103 + 77 = 180.
  g_Battle.sides[0].cards[0].hp = 125;  // a quarter of 500 left: base 103 + trunc(103 x 0.75)
  SetRolls({0, 99, 99});
  CActionContext a = Attack(L"SKL_ZMT_BIGMAGNUM");
  EXPECT_EQ(a.amount, 180);
  EXPECT_EQ(a.special, 1);

  // A card without a maximum HP gets no bonus (and no division by zero).
  Attacker({.hp = 0});
  // Rebuilds the card from the changed entry, so that the maximum and the current HP are both 0.
  // The special mark is still set although no bonus is added.
  Place(1, 1);
  SetRolls({0, 99, 99});
  a = Attack(L"SKL_ZMT_BIGMAGNUM");
  EXPECT_EQ(a.amount, 103);
  EXPECT_EQ(a.special, 1);
}

TEST_F(Outcome, FireTakesHalfTheDefendersHpOnAHit) {
  AddSkill({.id = L"SKL_ZMT_MTRFIRE", .kind = SKILL_KIND_SINGLE_HIT, .power = 5});
  Defender({.type = CTYPE_SPEED, .hp = 301});
  // Needed for the card to take up the new 301 HP. Half of that, cut to 150, replaces whatever the
  // damage formula gave.
  Place(1, 1);
  SetRolls({0, 99, 99});
  CActionContext a = Attack(L"SKL_ZMT_MTRFIRE");
  EXPECT_EQ(a.amount, 150);
  EXPECT_EQ(a.special, 1);
  // The fire's word comes after the softening statuses and before the damage cuts.
  Give(1, L"SKL_JVS_LOVETOUCH_ME");
  SetRolls({0, 99, 99});
  // Still 150, because the fire overwrites the already softened amount. SKL_ETC_FZNALONE acts
  // after the fire and does halve it, to 75.
  EXPECT_EQ(Attack(L"SKL_ZMT_MTRFIRE").amount, 150);
  Give(1, L"SKL_ETC_FZNALONE");
  SetRolls({0, 99, 99});
  EXPECT_EQ(Attack(L"SKL_ZMT_MTRFIRE").amount, 75);
  // The hit chance is capped at 100 and a roll must be below it, so a roll of 100 misses at any
  // accuracy.
  SetRolls({100});
  a = Attack(L"SKL_ZMT_MTRFIRE");
  EXPECT_EQ(a.result, ACTION_RESULT_MISS);
  EXPECT_EQ(a.special, 0);
}

TEST_F(Outcome, LandedHitsWearTheDefendersStatuses) {
  AddSkill({.id = L"SKL_T_CLOSE", .kind = SKILL_KIND_CLOSE_COMBAT, .power = 10});
  AddSkill({.id = L"SKL_T_SHOT", .kind = SKILL_KIND_SINGLE_HIT, .power = 10});
  Defender({.type = CTYPE_POWER});
  CStatusEffect shield;
  MakeStatusEffect(&shield, L"SHIELD");
  // A single use, so the first landed hit of any kind ends the shield. The other status goes only
  // when a close-combat hit lands.
  shield.uses = 1;
  AddStatusEffect(1, shield, 0);
  Give(1, L"SKL_ZMT_MERALMONOCOCK");
  SetRolls({100});  // a miss takes nothing
  Attack(L"SKL_T_CLOSE");
  EXPECT_TRUE(HasStatusEffect(1, L"SHIELD"));
  SetRolls({0, 99, 99});  // a single hit takes a use but leaves the monocoque
  Attack(L"SKL_T_SHOT");
  EXPECT_FALSE(HasStatusEffect(1, L"SHIELD"));
  EXPECT_TRUE(HasStatusEffect(1, L"SKL_ZMT_MERALMONOCOCK"));
  SetRolls({0, 99, 99});
  Attack(L"SKL_T_CLOSE");
  EXPECT_FALSE(HasStatusEffect(1, L"SKL_ZMT_MERALMONOCOCK"));
}

TEST_F(Outcome, RocketRemovesOneStatusAtRandomOnAHit) {
  AddSkill({.id = L"SKL_ZMT_GRTROCKET", .kind = SKILL_KIND_BULLET_RAIN, .power = 10});
  Defender({.type = CTYPE_TECHNIQUE});
  SetRolls({0, 99, 99});
  EXPECT_EQ(Attack(L"SKL_ZMT_GRTROCKET").special, 0);  // nothing to remove, no draw
  EXPECT_EQ(Cursor(), 3);
  Give(1, L"A");
  Give(1, L"B");
  // The fourth draw picks the status. With two present, a roll of 3 wraps round to index 1, so B
  // goes and A stays.
  SetRolls({0, 99, 99, 3});
  CActionContext a = Attack(L"SKL_ZMT_GRTROCKET");
  EXPECT_EQ(a.special, 1);
  EXPECT_EQ(Cursor(), 4);
  ASSERT_EQ(g_Battle.sides[1].statuses.size(), 1u);
  EXPECT_STREQ(g_Battle.sides[1].statuses[0].name, L"A");
}

TEST_F(Outcome, DashDodgesABracedBulletRainOneTimeInFive) {
  struct Case {
    const char* what;
    const wchar_t* defender;
    const wchar_t* skill;
    const wchar_t* bracing;
    int hitRoll, dashRoll;
    bool dodged;
    int draws;
  } cases[] = {
      {"guarded, roll 19", L"CHR_T_DASH", L"SKL_T_RAIN", L"SKL_CMN_GUARD", 0, 19, true, 4},
      {"evading, roll 19", L"CHR_T_DASH", L"SKL_T_RAIN", L"SKL_CMN_AVOID", 0, 19, true, 4},
      {"guarded, roll 20", L"CHR_T_DASH", L"SKL_T_RAIN", L"SKL_CMN_GUARD", 0, 20, false, 4},
      {"not braced", L"CHR_T_DASH", L"SKL_T_RAIN", nullptr, 0, 0, false, 3},
      {"single hit", L"CHR_T_DASH", L"SKL_T_SHOT", L"SKL_CMN_GUARD", 0, 0, false, 3},
      {"missed rain", L"CHR_T_DASH", L"SKL_T_RAIN", L"SKL_CMN_GUARD", 100, 0, false, 1},
      {"no dash skill", L"CHR_T_D", L"SKL_T_RAIN", L"SKL_CMN_GUARD", 0, 0, false, 3},
  };
  // The dash roll is the fourth draw and dodges below 20. It is made only when a bullet rain has
  // landed on a braced defender that has the skill; in the other cases the roll stays unread and
  // the count ends at 3, or at 1 after a miss.
  for (const Case& c : cases) {
    SetUp();
    AddCharacter({.id = L"CHR_T_DASH", .type = CTYPE_TECHNIQUE, .hp = 500, .skills = {L"SKL_FNR_DASH"}});
    AddSkill({.id = L"SKL_FNR_DASH", .selectable = false});
    AddSkill({.id = L"SKL_T_RAIN", .kind = SKILL_KIND_BULLET_RAIN, .power = 30});
    AddSkill({.id = L"SKL_T_SHOT", .kind = SKILL_KIND_SINGLE_HIT, .power = 30});
    // Swaps the card at the active index, so the dash character defends without another SetActive.
    PutCard(1, 0, c.defender);
    if (c.bracing) Give(1, c.bracing);
    SetRolls({c.hitRoll, 99, 50, c.dashRoll});
    CActionContext a = Attack(c.skill);
    EXPECT_EQ(Cursor(), c.draws) << c.what;
    EXPECT_EQ(HasStatusEffect(1, L"SKL_FNR_DASH"), c.dodged) << c.what;
    if (c.dodged) {
      EXPECT_EQ(a.result, ACTION_RESULT_MISS) << c.what;
      EXPECT_EQ(a.amount, 0) << c.what;
      // The dodge adds its status behind the bracing one, so it is the last in the list. Besides
      // turning the hit into a miss, it lowers the defender's defense for 3 turns.
      const CStatusEffect& dash = g_Battle.sides[1].statuses.back();
      EXPECT_EQ(dash.durationTurns, 3);
      EXPECT_TRUE(dash.down[CARD_STAT_DEFENSE]);
    }
  }
}

TEST_F(Outcome, AnAttackOnASideWithoutACardIsAMissWithoutDraws) {
  AddSkill({.id = L"SKL_T_SHOT", .kind = SKILL_KIND_SINGLE_HIT, .power = 30});
  // With no active card on side 1 the attack ends before the first draw, yet the amount that
  // Action filled with 5 must still be cleared.
  SetActive(1, -1);
  SetRolls({0, 0, 0});
  CActionContext a = Attack(L"SKL_T_SHOT");
  EXPECT_EQ(a.result, ACTION_RESULT_MISS);
  EXPECT_EQ(a.amount, 0);
  EXPECT_EQ(Cursor(), 0);
}

TEST_F(Outcome, StatsIncludeEachSidesModifiers) {
  // Attack +20 % on A and defense -20 % on D change the formula before the spread.
  AddSkill({.id = L"SKL_T_HIT", .kind = SKILL_KIND_SINGLE_HIT, .power = 10});
  Attacker({.attack = 50});
  Defender({.type = CTYPE_SPEED, .defense = 50});
  CStatusEffect up;
  MakeStatusEffect(&up, L"UP");
  up.up[CARD_STAT_ATTACK] = true;
  AddStatusEffect(0, up, 0);
  CStatusEffect down;
  MakeStatusEffect(&down, L"DOWN");
  down.down[CARD_STAT_DEFENSE] = true;
  AddStatusEffect(1, down, 0);
  // The spread roll of 99 leaves the damage whole. Attack 50 raised by a fifth is 60 and counts
  // twice, 120; defense 50 lowered by a fifth is 40 and counts once. With the power of 10 the
  // total is 90.
  SetRolls({0, 99, 99});
  EXPECT_EQ(Attack(L"SKL_T_HIT").amount, 10 + 120 - 40);
}

}  // namespace
