// Deciding an action's outcome on its first frame: the success roll, the recover amount and the
// attack calculation. Every random decision draws from the shared table in a fixed order, and
// every product with a fraction is taken in single precision and truncated toward zero, so two
// machines reach the same outcome bit for bit.
#include <algorithm>
#include <vector>

#include "battle/battle_sides.h"
#include "battle/outcome.h"
#include "battle/side_statuses.h"
#include "data/character_table.h"
#include "data/random_table.h"
#include "data/skill_table.h"
#include "data/value_table.h"

CSkillKindRules g_SkillKinds[SKILL_KIND_COUNT];

void RegisterSkillKinds() {
  for (CSkillKindRules& rules : g_SkillKinds) rules = {nullptr, nullptr};
  g_SkillKinds[SKILL_KIND_BOOST] = {ResolveBoostSkill, ShowSelfSupportResult};
  g_SkillKinds[SKILL_KIND_DEBUFF] = {ResolveDebuffSkill, ShowFoeSupportResult};
  g_SkillKinds[SKILL_KIND_SUPPORT] = {ResolveSupportSkill, ShowSelfSupportResult};
  g_SkillKinds[SKILL_KIND_DISRUPT] = {ResolveDisruptSkill, ShowFoeSupportResult};
  g_SkillKinds[SKILL_KIND_RECOVER] = {ResolveRecoverSkill, ApplyHeal};
  g_SkillKinds[SKILL_KIND_SINGLE_HIT] = {ResolveAttackSkill, ApplyDamage};
  g_SkillKinds[SKILL_KIND_BULLET_RAIN] = {ResolveAttackSkill, ApplyDamage};
  g_SkillKinds[SKILL_KIND_CLOSE_COMBAT] = {ResolveAttackSkill, ApplyDamage};
}

static void ResetOutcome(CActionContext* action) {
  action->hitCount = 0;
  std::fill(std::begin(action->damage), std::end(action->damage), 0);
  action->critical = 0;
  action->result = ACTION_RESULT_NONE;
  action->special = 0;
  action->amount = 0;
}

int ScaleAmount(int value, float factor) {
  return static_cast<int>(static_cast<float>(value) * factor);
}

static void ResolveSuccessRoll(CActionContext* action) {
  const CSkillRecord* skill = FindSkill(action->skillId);
  ResetOutcome(action);
  int r = NextRandom();
  action->result = r < skill->accuracy ? ACTION_RESULT_SUCCESS : ACTION_RESULT_FAILURE;
}

void ResolveBoostSkill(CActionContext* action) {
  ResolveSuccessRoll(action);
}
void ResolveDebuffSkill(CActionContext* action) {
  ResolveSuccessRoll(action);
}
void ResolveSupportSkill(CActionContext* action) {
  ResolveSuccessRoll(action);
}
void ResolveDisruptSkill(CActionContext* action) {
  ResolveSuccessRoll(action);
}

void ResolveRecoverSkill(CActionContext* action) {
  const CSkillRecord* skill = FindSkill(action->skillId);
  ResetOutcome(action);
  action->result = ACTION_RESULT_SUCCESS;
  action->amount = std::min(skill->power, ACTION_AMOUNT_MAX);
}

// Rows: single hit, bullet rain, close combat; columns: power, speed, technique.
static const int kAffinity[3][3] = {
    {AFFINITY_WEAK, AFFINITY_NEUTRAL, AFFINITY_STRONG},
    {AFFINITY_STRONG, AFFINITY_WEAK, AFFINITY_NEUTRAL},
    {AFFINITY_NEUTRAL, AFFINITY_STRONG, AFFINITY_WEAK},
};

static bool IsAttackPairing(int skillKind, int defenderType) {
  return skillKind >= SKILL_KIND_SINGLE_HIT && skillKind <= SKILL_KIND_CLOSE_COMBAT &&
         defenderType >= CTYPE_POWER && defenderType <= CTYPE_TECHNIQUE;
}

int GetTypeAffinity(int skillKind, int defenderType) {
  if (!IsAttackPairing(skillKind, defenderType)) return AFFINITY_WEAK;
  return kAffinity[skillKind - SKILL_KIND_SINGLE_HIT][defenderType - CTYPE_POWER];
}

float GetDamageMultiplier(int skillKind, int defenderType, bool critical) {
  if (!IsAttackPairing(skillKind, defenderType)) return 1.0f;
  switch (GetTypeAffinity(skillKind, defenderType)) {
    case AFFINITY_WEAK:
      return critical ? 0.8f : 0.6f;
    case AFFINITY_NEUTRAL:
      return critical ? 1.2f : 1.0f;
    default:
      return critical ? 2.0f : 1.5f;
  }
}

// The damage on the defender after the hits are summed: the softening statuses, the attack's own
// last word, the damage cuts, in that order.
static void AdjustAttackTotal(CActionContext* action, const CSkillHooks& own, const CAttackParties& parties) {
  for (const CSkillHookBinding& status : g_SkillHookBindings) {
    if (status.hooks->softenBlow && HasStatusEffect(parties.defender, status.skillId)) {
      action->amount = status.hooks->softenBlow(action->amount);
    }
  }
  if (own.attackTotal) own.attackTotal(action, parties);
  for (const CSkillHookBinding& status : g_SkillHookBindings) {
    if (status.hooks->cutDamage && HasStatusEffect(parties.defender, status.skillId)) {
      action->amount = status.hooks->cutDamage(action->amount);
    }
  }
}

void ResolveAttackSkill(CActionContext* action) {
  const CSkillRecord* skill = FindSkill(action->skillId);
  ResetOutcome(action);
  const int attacker = action->side;
  const int defender = OtherSide(attacker);
  const CBattleCard* cardA = GetActiveCard(attacker);
  const CBattleCard* cardD = GetActiveCard(defender);
  // A side without a card in play cannot be hit: a miss that draws nothing. Both machines
  // reach it in the same turn (a close-combat attacker knocked out by its own recoil before
  // the foe's fixed-priority attack), so the draws stay in step.
  if (!cardA || !cardD) {
    action->result = ACTION_RESULT_MISS;
    return;
  }
  const std::vector<CStatusEffect>* statusesA = &g_Battle.sides[attacker].statuses;
  const std::vector<CStatusEffect>* statusesD = &g_Battle.sides[defender].statuses;
  const int kind = skill->kind;
  const int levelA = cardA->level;

  const int dexA = GetCharacterDexterity(cardA->characterId, levelA, statusesA);
  const int luckA = GetCharacterLuck(cardA->characterId, levelA, statusesA);
  const int atkA = GetCharacterAttack(cardA->characterId, levelA, statusesA);
  const int spdA = GetCharacterSpeed(cardA->characterId, levelA, statusesA);
  const int spdD = GetCharacterSpeed(cardD->characterId, cardD->level, statusesD);
  const int typeD = GetCharacterType(cardD->characterId, statusesD);
  const int luckD = GetCharacterLuck(cardD->characterId, cardD->level, statusesD);
  const int defD = GetCharacterDefense(cardD->characterId, cardD->level, statusesD);

  const bool avoiding = HasStatusEffect(defender, L"SKL_CMN_AVOID");
  const bool guarding = HasStatusEffect(defender, L"SKL_CMN_GUARD");
  const CSkillHooks& own = SkillHooksOf(action->skillId);
  const CAttackParties parties = {attacker, defender, cardA, cardD, spdA};

  // The damage record holds 100 hits; a record always rolls at least one.
  const int hits = std::clamp(skill->hits, 1, ACTION_DAMAGE_SLOTS);
  int landed = 0;
  int total = 0;
  for (int i = 0; i < hits; ++i) {
    const int affinity = GetTypeAffinity(kind, typeD);
    int h = affinity == AFFINITY_STRONG ? 100 + ScaleAmount(skill->accuracy, 1.2f) + dexA - spdD
                                        : 70 + skill->accuracy + dexA - spdD;
    if (h < 0) h = 0;
    // Evade and Stealth act on the uncapped chance.
    if (avoiding) h = affinity == AFFINITY_STRONG ? ScaleAmount(h, 0.5f) : ScaleAmount(h, 0.75f);
    for (const CSkillHookBinding& status : g_SkillHookBindings) {
      if (status.hooks->hitChance && HasStatusEffect(defender, status.skillId))
        h = status.hooks->hitChance(h, kind);
    }
    if (h > 100) h = 100;
    if (!(NextRandom() < h)) {
      action->critical = 0;
      action->damage[i] = 0;
      action->hitCount += 1;
      continue;
    }

    // The defender's Luck raises the chance and the attacker's lowers it.
    int c = skill->critical + luckD - luckA;
    if (c > 100) c = 100;
    if (c < 0) c = 0;
    const bool crit = NextRandom() < c;

    const float powerByLevel = static_cast<float>(skill->power) * static_cast<float>(levelA);
    int base = skill->power + static_cast<int>(powerByLevel * GetValue(L"VLE_SKL_POWER"));
    if (own.attackBase) base = own.attackBase(action, parties, base);

    int d = 0;
    if (base > 0) {
      d = static_cast<int>(static_cast<float>(base + 2 * atkA - defD) * GetRandomValue(L"VLE_BATTLE_DAMAGE"));
      if (d < 1) d = 1;  // the floor comes before the multiplier and the guard
      d = static_cast<int>(static_cast<float>(d) * GetDamageMultiplier(kind, typeD, crit));
      if (guarding) d = ScaleAmount(d, 0.5f);
    }
    action->critical = crit ? 1 : 0;
    action->damage[i] = d;
    landed += 1;
    total += d;
    action->hitCount += 1;
  }

  action->amount = std::min(total, ACTION_AMOUNT_MAX);
  action->result = landed > 0 ? ACTION_RESULT_HIT : ACTION_RESULT_MISS;

  AdjustAttackTotal(action, own, parties);

  for (const CSkillHookBinding& skill : g_SkillHookBindings) {
    if (skill.hooks->dodgeAttack) skill.hooks->dodgeAttack(action, kind, defender, *cardD);
  }

  if (action->result == ACTION_RESULT_HIT) {
    ConsumeStatusUses(defender);
    if (kind == SKILL_KIND_CLOSE_COMBAT) {
      for (const CSkillHookBinding& status : g_SkillHookBindings) {
        if (status.hooks->endsOnCloseCombatHit) RemoveStatusEffect(defender, status.skillId);
      }
    }
    if (own.attackHit) own.attackHit(action, parties);
  }
}
