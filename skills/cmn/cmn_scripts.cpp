#include "skills/cmn/cmn_scripts.h"

#include "battle/battle_sides.h"
#include "battle/card_motions.h"
#include "battle/outcome.h"
#include "battle/popups.h"
#include "shell/audio.h"
#include "shell/game_sounds.h"
#include "skills/cmn/script_rows.h"
#include "skills/cmn/skill_list.h"
#include "skills/cmn/skill_timeline.h"

namespace {

// clang-format off

const CScriptTable kGuard = {
    Motion(32),
    Anim(64, 18, 1.5f),
    Snd(64, kSoundPelnofuSet),
    Status(128, L"SKL_CMN_GUARD").Turns(1),
    Banner(128, L"Damage received decreased!"),
};

const CScriptTable kAvoid = {
    Motion(32),
    Anim(64, 19, 1.5f),
    Snd(64, kSoundPelnofuSet),
    Status(128, L"SKL_CMN_AVOID").Turns(1),
    Banner(128, L"Evade increased!"),
};

const CScriptTable kRunAway = {
    Motion(32),
};

const CScriptTable kFumble = {
    Motion(32),
    Popup(32, POPUP_FUMBLE),
    Snd(32, kSoundDreffinConfusion),
};

// clang-format on

// The old card leaves at f32, the new one is put into play at f144, and once the switch is over
// (f257) the new card's entry skills are queued at the switch's priority level.
bool SkillScript_CMN_CHANGE(CActionContext* action) {
  const int frame = ScriptFrame();
  const int side = action->side;
  CBattleSide& own = g_Battle.sides[side];
  if (frame == 32) SetCardMotion(side, CARD_MOTION_LEAVE);
  if (frame == 144) {
    own.activeCard = action->target;
    own.displayedHp = own.cards[action->target].hp;
    own.knockedOut = 0;
    own.statuses.clear();
    SetCardMotion(side, CARD_MOTION_ENTER);
    PlaySoundEffect(kSoundMatchCardUse);
  }
  if (frame <= 256) return true;
  QueueEntryTriggers(action);
  return false;
}

}  // namespace

// Every identifier of the group and what runs it (skills/cmn/skill_list.h). The commands end at
// 128, sooner than the skills; a card that cannot move (SKL_CMN_STAN) plays the run-away script.
#define SKILL_GROUP CMN
// clang-format off
#define CMN_SKILLS(TABLE, CODE, SHARED, NONE, HOOKS) \
  TABLE(AVOID, kAvoid, 128)                   \
  CODE(CHANGE)                                \
  TABLE(FUMBLE, kFumble, 128)                 \
  TABLE(GUARD, kGuard, 128)                   \
  TABLE(RUNAWAY, kRunAway, 128)               \
  SHARED(STAN, RUNAWAY)
// clang-format on

SKILL_GROUP_LIST(CmnSkillScripts, CmnSkillHooks, CMN_SKILLS)
