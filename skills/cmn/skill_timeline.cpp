#include "skills/cmn/skill_timeline.h"

#include "battle/banners.h"
#include "battle/card_motions.h"
#include "battle/outcome.h"
#include "battle/popups.h"
#include "battle/side_statuses.h"
#include "data/random_table.h"
#include "data/skill_table.h"
#include "shell/audio.h"
#include "skills/effects/effect_services.h"

namespace {

constexpr float kPi = 3.14159265f;

ScriptEventObserver g_Observer = nullptr;

// One call's memory of its chance events: whether the last one was drawn and passed.
struct CTimelineCall {
  bool chancePassed = false;
};

bool GatePasses(const CScriptEvent& e, const CActionContext* action, const CTimelineCall& call) {
  switch (e.gate) {
    case SCRIPT_GATE_SUCCESS:
      return action->result == ACTION_RESULT_SUCCESS;
    case SCRIPT_GATE_HIT:
      return action->result == ACTION_RESULT_HIT;
    case SCRIPT_GATE_SPECIAL:
      return action->special != 0;
    case SCRIPT_GATE_CHANCE:
      return call.chancePassed;
    default:
      return true;
  }
}

void SetStatFlags(CStatusEffect* status, int flags) {
  for (int stat = 0; stat < CARD_STAT_COUNT; ++stat) {
    status->up[stat] = (flags & ScriptStatUp(stat)) != 0;
    status->upUp[stat] = (flags & ScriptStatUpUp(stat)) != 0;
    status->down[stat] = (flags & ScriptStatDown(stat)) != 0;
    status->downDown[stat] = (flags & ScriptStatDownDown(stat)) != 0;
  }
}

float ObjectAngle(const CScriptEvent& e, int actingSide) {
  const bool flipped = (e.angleRule == SCRIPT_ANGLE_FLIPPED_ON_SIDE0 && actingSide == 0) ||
                       (e.angleRule == SCRIPT_ANGLE_FLIPPED_ON_SIDE1 && actingSide == 1);
  return flipped ? kPi - e.angle : e.angle;
}

void ApplyOutcome(int outcome, CActionContext* action) {
  switch (outcome) {
    case SCRIPT_OUTCOME_DAMAGE:
      ApplyDamage(action);
      break;
    case SCRIPT_OUTCOME_HEAL:
      ApplyHeal(action);
      break;
    case SCRIPT_OUTCOME_APPLIER: {
      const int kind = GetSkillKind(action->skillId);
      if (kind >= 0 && kind < SKILL_KIND_COUNT && g_OutcomeAppliers[kind]) g_OutcomeAppliers[kind](action);
      break;
    }
    default:
      break;
  }
}

void RunEvent(const CScriptEvent& e, CActionContext* action, CTimelineCall* call) {
  if (!GatePasses(e, action, *call)) return;
  const int side = e.side == SCRIPT_FOE ? (action->side + 1) % 2 : action->side;
  if (g_Observer) {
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
      SpawnEffectAnimation(e.id, side, xy, e.scale, 0, e.mirror);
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
      SpawnEffectObject(side, e.text, e.value, e.mirror, e.mover, xy, ObjectAngle(e, action->side));
      break;
    }
    case SCRIPT_EVENT_OUTCOME:
      ApplyOutcome(e.id, action);
      break;
    case SCRIPT_EVENT_CHANCE:
      call->chancePassed = RollPercent(e.value);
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
  CTimelineCall call;
  for (int i = 0; i < count; ++i) {
    if (events[i].frame == frame) RunEvent(events[i], action, &call);
  }
  return frame <= until;
}
