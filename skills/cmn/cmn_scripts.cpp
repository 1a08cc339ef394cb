#include "skills/cmn/cmn_scripts.h"

#include "battle/battle_sides.h"
#include "battle/card_motions.h"
#include "battle/outcome.h"
#include "battle/popups.h"
#include "shell/audio.h"
#include "skills/cmn/skill_list.h"
#include "skills/cmn/skill_timeline.h"

namespace {

const wchar_t* const kSetSound = L".\\sound\\戦闘用\\pelnofu\\A5_01027（セット）.wav";
const wchar_t* const kCardEntrySound = L".\\sound\\戦闘用\\match\\vk4_power001（カード使用）.wav";
const wchar_t* const kFumbleSound = L".\\sound\\戦闘用\\dreffin\\混乱2.wav";

// clang-format off
//                     frame kind                   side        id                  value stack x     y     scale  mirror text
const CScriptEvent kGuard[] = {
    {32,  SCRIPT_EVENT_MOTION,    SCRIPT_OWN, CARD_MOTION_ACT,    0,    0,    0.0f, 0.0f, 0.0f,  false, nullptr},
    {64,  SCRIPT_EVENT_ANIMATION, SCRIPT_OWN, 18,                 0,    0,    0.0f, 0.0f, 1.5f,  false, nullptr},
    {64,  SCRIPT_EVENT_SOUND,     SCRIPT_OWN, 0,                  0,    0,    0.0f, 0.0f, 0.0f,  false, kSetSound},
    {128, SCRIPT_EVENT_STATUS,    SCRIPT_OWN, 0,                  1,    0,    0.0f, 0.0f, 0.0f,  false, L"SKL_CMN_GUARD"},
    {128, SCRIPT_EVENT_BANNER,    SCRIPT_OWN, 0,                  0,    0,    0.0f, 0.0f, 0.0f,  false, L"Damage received decreased!"},
};

const CScriptEvent kAvoid[] = {
    {32,  SCRIPT_EVENT_MOTION,    SCRIPT_OWN, CARD_MOTION_ACT,    0,    0,    0.0f, 0.0f, 0.0f,  false, nullptr},
    {64,  SCRIPT_EVENT_ANIMATION, SCRIPT_OWN, 19,                 0,    0,    0.0f, 0.0f, 1.5f,  false, nullptr},
    {64,  SCRIPT_EVENT_SOUND,     SCRIPT_OWN, 0,                  0,    0,    0.0f, 0.0f, 0.0f,  false, kSetSound},
    {128, SCRIPT_EVENT_STATUS,    SCRIPT_OWN, 0,                  1,    0,    0.0f, 0.0f, 0.0f,  false, L"SKL_CMN_AVOID"},
    {128, SCRIPT_EVENT_BANNER,    SCRIPT_OWN, 0,                  0,    0,    0.0f, 0.0f, 0.0f,  false, L"Evade increased!"},
};

const CScriptEvent kRunAway[] = {
    {32,  SCRIPT_EVENT_MOTION,    SCRIPT_OWN, CARD_MOTION_ACT,    0,    0,    0.0f, 0.0f, 0.0f,  false, nullptr},
};

const CScriptEvent kFumble[] = {
    {32,  SCRIPT_EVENT_MOTION,    SCRIPT_OWN, CARD_MOTION_ACT,    0,    0,    0.0f, 0.0f, 0.0f,  false, nullptr},
    {32,  SCRIPT_EVENT_POPUP,     SCRIPT_OWN, POPUP_FUMBLE,       0,    0,    0.0f, 0.0f, 0.0f,  false, nullptr},
    {32,  SCRIPT_EVENT_SOUND,     SCRIPT_OWN, 0,                  0,    0,    0.0f, 0.0f, 0.0f,  false, kFumbleSound},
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
    PlaySoundEffect(kCardEntrySound);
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
#define CMN_SKILLS(TABLE, CODE, SHARED, NONE) \
  TABLE(AVOID, kAvoid, 128)                   \
  CODE(CHANGE)                                \
  TABLE(FUMBLE, kFumble, 128)                 \
  TABLE(GUARD, kGuard, 128)                   \
  TABLE(RUNAWAY, kRunAway, 128)               \
  SHARED(STAN, RUNAWAY)
// clang-format on

SKILL_GROUP_LIST(CmnSkillScripts, CMN_SKILLS)
