// Deciding and applying what a battle action achieves: the resolvers by skill kind that decide
// an outcome on the action's first frame, the type affinity and damage multiplier, and the
// appliers that make the outcome happen at the script's apply frame.
#pragma once

#include "battle/battle_records.h"
#include "battle/skill_registry.h"

// ---- deciding -------------------------------------------------------------------------

using SkillResolver = void (*)(CActionContext*);

// What each skill kind does to an action: its resolver decides the outcome on the action's first
// frame, its applier makes the outcome happen at the script's apply frame. The commands' kinds
// (defend, evade, switch, ...) have neither: their actions succeed without a roll.
struct CSkillKindRules {
  SkillResolver resolve;
  OutcomeApplier apply;
};
extern CSkillKindRules g_SkillKinds[SKILL_KIND_COUNT];

enum Affinity {
  AFFINITY_WEAK = 0,
  AFFINITY_NEUTRAL = 1,
  AFFINITY_STRONG = 2,
};

// Rewrites g_SkillKinds.
void RegisterSkillKinds();
void ResolveBoostSkill(CActionContext* action);
void ResolveDebuffSkill(CActionContext* action);
void ResolveSupportSkill(CActionContext* action);
void ResolveDisruptSkill(CActionContext* action);
void ResolveRecoverSkill(CActionContext* action);
void ResolveAttackSkill(CActionContext* action);
// trunc(value x factor) in single precision.
int ScaleAmount(int value, float factor);
int GetTypeAffinity(int skillKind, int defenderType);
float GetDamageMultiplier(int skillKind, int defenderType, bool critical);

// ---- applying -------------------------------------------------------------------------

void ApplyDamage(CActionContext* action);
void ApplyHeal(CActionContext* action);
void ShowSelfSupportResult(CActionContext* action);
void ShowFoeSupportResult(CActionContext* action);
// After a switch: queues the entry attacks of the side's new active card at the current level.
void QueueEntryTriggers(CActionContext* action);
// Runs for a skill without a script: the act motion, an "Unimplemented" banner, no outcome.
bool UnimplementedSkillScript(CActionContext* action);
