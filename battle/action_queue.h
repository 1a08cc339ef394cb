// State 7: the turn's commands become queued actions that run by priority level, each deciding
// its outcome on its first update and then playing its skill script on the shared phase timer;
// the displayed HP follows the real HP, knock-outs are handled and the end of the battle tested.
#pragma once

#include <cstddef>

#include "battle/battle_records.h"
#include "data/skill_table.h"

extern int g_ActionPriorities[SKILL_KIND_COUNT];

void BeginResolution();
void UpdateResolution();
void BuildActionQueue();
bool SelectNextActions();
bool ExecuteAction(CActionContext* action);
bool CheckKnockOuts();
// Appends an action of the side at that priority (not yet runnable) to the end of the queue: the
// follow-up actions skills queue from their hooks.
void QueueBattleAction(int priority, int side, const wchar_t* skillId, int target, int cardKey);

// Whether an attack of this kind needs a card on the foe's side to aim at. Against a side with
// no card in play an attack is a miss that draws no number.
bool IsAttackKind(int kind);

// Watchers of the resolution (the simulator's log, tests); every entry may be null. An action
// is known by a serial number that stays with it while it is queued, however the queue changes.
struct CActionObserver {
  // The action's first update, before the seal, the SP cost and its resolver.
  void (*settling)(int serial, const CActionContext& action);
  // After each update of the action; the random cursor before and after the update.
  void (*stepped)(int serial, const CActionContext& action, int cursorBefore, int cursorAfter);
  // The action is done and leaves the queue.
  void (*finished)(int serial, const CActionContext& action);
};
extern CActionObserver g_ActionObserver;
