// Deciding an action's outcome on its first frame: the success roll, the recover amount and the
// attack calculation. Every random decision draws from the shared table in a fixed order, and
// every product with a fraction is taken in single precision and truncated toward zero, so two
// machines reach the same outcome bit for bit.
#include <algorithm>
#include <cwchar>
#include <vector>

#include "battle/banners.h"
#include "battle/battle_sides.h"
#include "battle/outcome.h"
#include "battle/side_statuses.h"
#include "data/character_table.h"
#include "data/random_table.h"
#include "data/skill_table.h"
#include "data/value_table.h"
#include "shell/audio.h"
#include "shell/game_sounds.h"
#include "skills/effects/effect_services.h"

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

// trunc(value x factor) in single precision.
static int Scale(int value, float factor) {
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

static bool SkillIs(const CActionContext* action, const wchar_t* id) {
  return std::wcscmp(action->skillId, id) == 0;
}

// The dash dodge: a defender that knows the dash and braced itself may slip a bullet rain.
static bool TryDashDodge(CActionContext* action, int kind, int defender, const CBattleCard& cardD) {
  if (kind != SKILL_KIND_BULLET_RAIN) return false;
  if (action->result != ACTION_RESULT_HIT) return false;
  if (!HasSkillAtLevel(cardD.characterId, cardD.level, L"SKL_FNR_DASH")) return false;
  if (!HasStatusEffect(defender, L"SKL_CMN_GUARD") && !HasStatusEffect(defender, L"SKL_CMN_AVOID")) {
    return false;
  }
  if (!RollPercent(20)) return false;
  action->amount = 0;
  action->result = ACTION_RESULT_MISS;
  CStatusEffect dash;
  MakeStatusEffect(&dash, L"SKL_FNR_DASH");
  dash.durationTurns = 3;
  dash.down[CARD_STAT_DEFENSE] = true;
  AddStatusEffect(defender, dash, 99);
  ShowSideBanner(L"Dash!", defender);
  const float origin[2] = {0.0f, 0.0f};
  SpawnEffectAnimation(90, defender, origin, 4.0f, 0, false);
  PlaySoundEffect(kSoundEtcDashDodge, true, false);
  return true;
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
  const bool stealthy = HasStatusEffect(defender, L"SKL_JVS_STEALTH");
  const bool guarding = HasStatusEffect(defender, L"SKL_CMN_GUARD");

  // The damage record holds 100 hits; a record always rolls at least one.
  const int hits = std::clamp(skill->hits, 1, ACTION_DAMAGE_SLOTS);
  int landed = 0;
  int total = 0;
  for (int i = 0; i < hits; ++i) {
    const int affinity = GetTypeAffinity(kind, typeD);
    int h = affinity == AFFINITY_STRONG ? 100 + Scale(skill->accuracy, 1.2f) + dexA - spdD
                                        : 70 + skill->accuracy + dexA - spdD;
    if (h < 0) h = 0;
    // Evade and Stealth act on the uncapped chance.
    if (avoiding) h = affinity == AFFINITY_STRONG ? Scale(h, 0.5f) : Scale(h, 0.75f);
    if (stealthy && kind == SKILL_KIND_SINGLE_HIT) h = Scale(h, 0.5f);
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
    if (SkillIs(action, L"SKL_ZMT_FULLBURST")) {
      base += 2 * g_Battle.sides[attacker].sp;
      g_Battle.sides[attacker].sp = 0;
    }
    if (SkillIs(action, L"SKL_ZMT_MTRVEHICLE")) base += spdA / 2;
    if (SkillIs(action, L"SKL_ZMT_SPANNER") || SkillIs(action, L"SKL_ZMT_SPANNER_HY")) {
      const CBattleCommand& foeCommand = g_Battle.flow.command.commands[defender];
      if (GetSkillKind(foeCommand.skillId) == SKILL_KIND_BULLET_RAIN) {
        base = base - base / 2;
        action->special = 1;
      }
    }
    if (SkillIs(action, L"SKL_ZMT_BIGMAGNUM")) {
      const int maxHpA = GetCharacterHp(cardA->characterId, levelA);
      // A card without a maximum HP gets no bonus rather than a division by zero.
      if (maxHpA != 0) {
        const float lost = 1.0f - static_cast<float>(cardA->hp) / static_cast<float>(maxHpA);
        base = base + static_cast<int>(static_cast<float>(base) * lost);
      }
      action->special = 1;
    }

    int d = 0;
    if (base > 0) {
      d = static_cast<int>(static_cast<float>(base + 2 * atkA - defD) * GetRandomValue(L"VLE_BATTLE_DAMAGE"));
      if (d < 1) d = 1;  // the floor comes before the multiplier and the guard
      d = static_cast<int>(static_cast<float>(d) * GetDamageMultiplier(kind, typeD, crit));
      if (guarding) d = Scale(d, 0.5f);
    }
    action->critical = crit ? 1 : 0;
    action->damage[i] = d;
    landed += 1;
    total += d;
    action->hitCount += 1;
  }

  action->amount = std::min(total, ACTION_AMOUNT_MAX);
  action->result = landed > 0 ? ACTION_RESULT_HIT : ACTION_RESULT_MISS;

  if (HasStatusEffect(defender, L"SKL_JVS_LOVETOUCH_ME")) action->amount -= action->amount / 2;
  if (HasStatusEffect(defender, L"SKL_JVS_LOVETOUCH_YOU")) action->amount -= action->amount / 4;
  if (action->result == ACTION_RESULT_HIT && SkillIs(action, L"SKL_ZMT_MTRFIRE")) {
    action->amount = cardD->hp / 2;
    action->special = 1;
  }
  if (HasStatusEffect(defender, L"SKL_ETC_FZNALONE")) action->amount -= action->amount / 2;
  if (HasStatusEffect(defender, L"SKL_ZBI_ZUBBIGLOVE")) action->amount -= Scale(action->amount, 0.4f);

  TryDashDodge(action, kind, defender, *cardD);

  if (action->result == ACTION_RESULT_HIT) {
    ConsumeStatusUses(defender);
    if (kind == SKILL_KIND_CLOSE_COMBAT) RemoveStatusEffect(defender, L"SKL_ZMT_MERALMONOCOCK");
    if (SkillIs(action, L"SKL_ZMT_GRTROCKET")) action->special = RemoveRandomStatusEffect(defender) ? 1 : 0;
  }
}
