#include "skills/cmn/skill_timeline.h"

#include "battle/banners.h"
#include "battle/card_motions.h"
#include "battle/popups.h"
#include "battle/side_statuses.h"
#include "shell/audio.h"
#include "skills/effects/effect_services.h"

namespace {

void RunEvent(const CScriptEvent& e, CActionContext* action) {
  const int side = e.side == SCRIPT_FOE ? (action->side + 1) % 2 : action->side;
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
      AddStatusEffect(side, status, e.stack);
      break;
    }
    case SCRIPT_EVENT_BANNER:
      ShowSideBanner(e.text, side);
      break;
    case SCRIPT_EVENT_POPUP:
      ShowBattlePopup(side, e.id, e.value);
      break;
    default:
      break;
  }
}

}  // namespace

int ScriptFrame() {
  return g_Battle.flow.resolution.phaseTimer;
}

bool RunScriptTimeline(const CScriptEvent* events, int count, int until, CActionContext* action) {
  const int frame = ScriptFrame();
  for (int i = 0; i < count; ++i) {
    if (events[i].frame == frame) RunEvent(events[i], action);
  }
  return frame <= until;
}
