/*
 * Plays tables of timed events for the action being resolved. On each call RunScriptTimeline reads
 * the battle's phase timer and passes the rows of that frame to RunEvent, which checks the gate,
 * picks the side, informs the observer and makes the matching battle, sound or effect call. No
 * record is kept of rows already run: a timer value that is skipped loses its events, and one that
 * is seen twice runs them twice. Outcome rows can change the action's result, which later gates
 * then read.
 */
#include "skills/cmn/skill_timeline.h"

#include "battle/banners.h"
#include "battle/battle_sides.h"
#include "battle/card_motions.h"
#include "battle/outcome.h"
#include "battle/popups.h"
#include "battle/side_statuses.h"
#include "battle/skill_registry.h"
#include "data/random_table.h"
#include "data/skill_table.h"
#include "shell/audio.h"
#include "skills/effects/effect_services.h"

namespace {

constexpr float kPi = 3.14159265f;

ScriptEventObserver g_Observer = nullptr;

bool GatePasses(int gate, const CActionContext* action, bool chance) {
  switch (gate) {
    case SCRIPT_GATE_SUCCESS:
      return action->result == ACTION_RESULT_SUCCESS;
    case SCRIPT_GATE_HIT:
      return action->result == ACTION_RESULT_HIT;
    case SCRIPT_GATE_SPECIAL:
      return action->special == 1;
    case SCRIPT_GATE_CHANCE:
      return chance;
    // SCRIPT_GATE_ALWAYS lands here, and so does any value outside the enum, so an unknown gate
    // lets its event run.
    default:
      return true;
  }
}

float ObjectAngle(const CScriptEvent& e, int actingSide) {
  const bool flipped = (e.angleRule == SCRIPT_ANGLE_FLIPPED_ON_SIDE0 && actingSide == 0) ||
                       (e.angleRule == SCRIPT_ANGLE_FLIPPED_ON_SIDE1 && actingSide == 1);
  // Taking pi - angle mirrors the direction left to right: the cosine changes sign and the sine
  // stays, so 0 becomes pi.
  return flipped ? kPi - e.angle : e.angle;
}

void SetStatFlags(CStatusEffect* status, int flags) {
  // The order must match ScriptStatLevel, since the index is the level passed to ScriptStatBit.
  // Stat 2 at level 1 is bit 1 * 5 + 2 = 7 and sets upUp[2].
  bool* levels[4] = {status->up, status->upUp, status->down, status->downDown};
  for (int level = 0; level < 4; ++level) {
    for (int stat = 0; stat < CARD_STAT_COUNT; ++stat) {
      if (flags & ScriptStatBit(level, stat)) levels[level][stat] = true;
    }
  }
}

}  // namespace

void RunScriptOutcome(int outcome, CActionContext* action) {
  if (outcome == SCRIPT_OUTCOME_DAMAGE) {
    ApplyDamage(action);
  } else if (outcome == SCRIPT_OUTCOME_HEAL) {
    ApplyHeal(action);
  } else if (outcome == SCRIPT_OUTCOME_APPLIER) {
    const int kind = GetSkillKind(action->skillId);
    // The range check guards the table index. A kind without an applier leaves the result
    // untouched here, unlike in ApplyKindOutcome.
    if (kind >= 0 && kind < SKILL_KIND_COUNT && g_SkillKinds[kind].apply) g_SkillKinds[kind].apply(action);
  } else if (outcome == SCRIPT_OUTCOME_APPLIER_OR_FAILURE) {
    ApplyKindOutcome(action);
  }
}

CScriptEffectCalls g_ScriptEffectCalls = {SpawnEffectObject, SpawnEffectAnimation};

void ApplyKindOutcome(CActionContext* action) {
  const int kind = GetSkillKind(action->skillId);
  const OutcomeApplier applier = kind >= 0 && kind < SKILL_KIND_COUNT ? g_SkillKinds[kind].apply : nullptr;
  if (applier) {
    applier(action);
  } else {
    // A kind without an applier (the table's entries for the commands are empty) must not be
    // called: the action fails there and then, so the rules that wait for success skip too.
    action->result = ACTION_RESULT_FAILURE;
    ShowBattlePopup(action->side, POPUP_FAILURE, 0);
  }
}

namespace {

void RunEvent(const CScriptEvent& e, CActionContext* action, bool* chance) {
  // The gate is judged now, not when the frame began, so rows that depend on an outcome row of the
  // same frame must stand after it.
  if (!GatePasses(e.gate, action, *chance)) return;
  // Sides are 0 and 1, so the foe of side 1 is (1 + 1) % 2 = 0.
  const int side = e.side == SCRIPT_FOE ? (action->side + 1) % 2 : action->side;
  if (g_Observer) {
    // Works on a copy because the table row is const and is reused. The angle is resolved and its
    // rule reset, so an observer cannot apply the flip twice.
    CScriptEvent seen = e;
    if (e.kind == SCRIPT_EVENT_OBJECT) {
      seen.angle = ObjectAngle(e, action->side);
      seen.angleRule = SCRIPT_ANGLE_AS_WRITTEN;
    }
    g_Observer(seen, side, *action);
  }
  switch (e.kind) {
    case SCRIPT_EVENT_MOTION:
      SetCardMotion(side, e.id);
      break;
    case SCRIPT_EVENT_ANIMATION: {
      const float xy[2] = {e.x, e.y};
      g_ScriptEffectCalls.spawnAnimation(e.id, side, xy, e.scale, 0, e.mirror);
      break;
    }
    case SCRIPT_EVENT_SOUND:
      PlaySoundEffect(e.text);
      break;
    case SCRIPT_EVENT_STATUS: {
      CStatusEffect status;
      MakeStatusEffect(&status, e.text);
      status.durationTurns = e.value;
      SetStatFlags(&status, e.statFlags);
      // With 0 the status keeps the uses it has after MakeStatusEffect, so this must follow that
      // call.
      if (e.uses > 0) status.uses = e.uses;
      status.spPerTurn = e.spPerTurn;
      AddStatusEffect(side, status, e.stack);
      break;
    }
    case SCRIPT_EVENT_BANNER:
      ShowSideBanner(e.text, side);
      break;
    case SCRIPT_EVENT_POPUP:
      ShowBattlePopup(side, e.id, e.value);
      break;
    case SCRIPT_EVENT_OBJECT: {
      const float xy[2] = {e.x, e.y};
      const float* start = (e.flags & SCRIPT_FLAG_NO_START) ? nullptr : xy;
      g_ScriptEffectCalls.spawnObject(side, e.text, e.id, e.mirror, e.mover, start,
                                      ObjectAngle(e, action->side));
      break;
    }
    case SCRIPT_EVENT_OUTCOME:
      RunScriptOutcome(e.id, action);
      break;
    case SCRIPT_EVENT_CHANCE:
      *chance = RollPercent(e.value);
      break;
    case SCRIPT_EVENT_SP:
      if (e.value < 0) {
        // The amount is passed as a positive number: a value of -30 subtracts 30.
        SubtractSkillPoints(side, -e.value);
      } else {
        AddSkillPoints(side, e.value);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void SetScriptEventObserver(ScriptEventObserver observer) {
  g_Observer = observer;
}

int ScriptFrame() {
  return g_Battle.flow.resolution.phaseTimer;
}

bool RunScriptTimeline(const CScriptEvent* events, int count, int until, CActionContext* action) {
  const int frame = ScriptFrame();
  // Local to the call, so a roll made on frame 64 cannot open a chance gate on frame 65.
  bool chance = false;
  for (int i = 0; i < count; ++i) {
    // The whole table is scanned, so rows need not be sorted by frame; only the order within one
    // frame matters.
    if (events[i].frame == frame) RunEvent(events[i], action, &chance);
  }
  // Events run before this test. With until = 128, frame 128 still returns true and frame 129 is
  // the first to return false.
  return frame <= until;
}
