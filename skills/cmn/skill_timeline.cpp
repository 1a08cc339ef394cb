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

void SetStatFlags(bool (&flags)[CARD_STAT_COUNT], int bits) {
  for (int stat = 0; stat < CARD_STAT_COUNT; ++stat) {
    if (bits & (1 << stat)) flags[stat] = true;
  }
}

bool GatePasses(int gate, const CActionContext* action) {
  if (gate == SCRIPT_GATE_SUCCESS) return action->result == ACTION_RESULT_SUCCESS;
  if (gate == SCRIPT_GATE_HIT) return action->result == ACTION_RESULT_HIT;
  return true;
}

void RunEvent(const CScriptEvent& e, CActionContext* action) {
  const int side = e.side == SCRIPT_FOE ? (action->side + 1) % 2 : action->side;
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
      SetStatFlags(status.up, e.statUp);
      SetStatFlags(status.upUp, e.statUpUp);
      SetStatFlags(status.down, e.statDown);
      SetStatFlags(status.downDown, e.statDownDown);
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
      const bool atAnchor = e.x == 0.0f && e.y == 0.0f;
      const float angle = (e.flags & SCRIPT_FLAG_ANGLE_BY_SIDE) && side == 1 ? kPi - e.angle : e.angle;
      g_ScriptEffectCalls.spawnObject(side, e.text, e.id, e.mirror, e.mover, atAnchor ? nullptr : xy, angle);
      break;
    }
    case SCRIPT_EVENT_DAMAGE:
      ApplyDamage(action);
      break;
    case SCRIPT_EVENT_HEAL:
      ApplyHeal(action);
      break;
    case SCRIPT_EVENT_APPLIER:
      ApplyKindOutcome(action);
      break;
    case SCRIPT_EVENT_SP:
      if (e.value < 0) {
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

CScriptEffectCalls g_ScriptEffectCalls = {SpawnEffectObject, SpawnEffectAnimation};

void ApplyKindOutcome(CActionContext* action) {
  const int kind = GetSkillKind(action->skillId);
  const OutcomeApplier applier = kind >= 0 && kind < SKILL_KIND_COUNT ? g_OutcomeAppliers[kind] : nullptr;
  if (applier) {
    applier(action);
  } else {
    // A kind without an applier (the table's entries for the commands are empty) must not be
    // called: the action fails there and then, so the rules that wait for success skip too.
    action->result = ACTION_RESULT_FAILURE;
    ShowBattlePopup(action->side, POPUP_FAILURE, 0);
  }
}

int ScriptFrame() {
  return g_Battle.flow.resolution.phaseTimer;
}

bool RunScriptTimeline(const CScriptEvent* events, int count, int until, CActionContext* action) {
  const int frame = ScriptFrame();
  for (int i = 0; i < count; ++i) {
    const CScriptEvent& e = events[i];
    if (e.frame != frame || !GatePasses(e.gate, action)) continue;
    if (e.kind == SCRIPT_EVENT_CHANCE) {
      if (!RollPercent(e.value)) break;  // the chance's events follow it within the frame
      continue;
    }
    RunEvent(e, action);
  }
  return frame <= until;
}
