// The common timeline of the skill scripts: a script is a table of events, each on one frame of
// the resolution's phase timer, run by one interpreter. Events of one frame run in table order.
#pragma once

#include "battle/battle_records.h"
#include "skills/effects/effect_services.h"

enum ScriptEventKind {
  SCRIPT_EVENT_MOTION = 1,     // SetCardMotion(side, motion)
  SCRIPT_EVENT_ANIMATION = 2,  // SpawnEffectAnimation(id, side, (x, y), scale, 0, mirror)
  SCRIPT_EVENT_SOUND = 3,      // PlaySoundEffect(text)
  SCRIPT_EVENT_STATUS = 4,     // a status named text for `value` turns (-1 no limit), stack limit `stack`
  SCRIPT_EVENT_BANNER = 5,     // ShowSideBanner(text, side)
  SCRIPT_EVENT_POPUP = 6,      // ShowBattlePopup(side, popup kind `id`, value)
  // SpawnEffectObject(side, image `text`, `id` frames, mirror, mover, (x, y), angle); (0, 0) is
  // passed as no start position
  SCRIPT_EVENT_OBJECT = 7,
  SCRIPT_EVENT_DAMAGE = 8,    // ApplyDamage(action)
  SCRIPT_EVENT_HEAL = 9,      // ApplyHeal(action)
  SCRIPT_EVENT_APPLIER = 10,  // the outcome applier of the skill's kind
  SCRIPT_EVENT_CHANCE = 11,   // RollPercent(value); when it fails the frame's later events are skipped
  SCRIPT_EVENT_SP = 12,       // AddSkillPoints(side, value), or SubtractSkillPoints when value < 0
};

// What an event waits for in the action's decided result (an event whose gate fails is skipped).
enum ScriptEventGate { SCRIPT_GATE_NONE = 0, SCRIPT_GATE_SUCCESS = 1, SCRIPT_GATE_HIT = 2 };

// Object flags: the angle is side-mirrored (a on side 0, pi - a on side 1, by the object's side).
enum ScriptEventFlag { SCRIPT_FLAG_ANGLE_BY_SIDE = 1 };

// An object spawned with this angle keeps its angle at 0.
constexpr float SCRIPT_NO_ANGLE = 18.849556f;  // 6 pi

// Which side an event is on: the acting card's or its foe's.
enum ScriptEventSide { SCRIPT_OWN = 0, SCRIPT_FOE = 1 };

struct CScriptEvent {
  int frame;
  int kind;             // ScriptEventKind
  int side;             // ScriptEventSide
  int id;               // motion, animation id or popup kind
  int value;            // popup value, status turns
  int stack;            // status stack limit (0: none)
  float x, y;           // animation offset from the side's anchor
  float scale;          // animation scale
  bool mirror;          // animation mirrored
  const wchar_t* text;  // sound path, status name, banner text or object image base
  // Effect objects, gates and the further fields of a status; the defaults leave rows without
  // them as they were.
  EffectMover mover = nullptr;
  float angle = SCRIPT_NO_ANGLE;  // object angle
  int flags = 0;                  // ScriptEventFlag bits
  int gate = SCRIPT_GATE_NONE;
  // Status stat flags, one bit per CardStat, and the SP the status gives every turn.
  int statUp = 0, statUpUp = 0, statDown = 0, statDownDown = 0;
  int spPerTurn = 0;
};

// The effect calls the interpreter makes (the services' own by default; tests put recorders in
// their place).
struct CScriptEffectCalls {
  void (*spawnObject)(int side, const wchar_t* image, int frameCount, bool mirror, EffectMover mover,
                      const float* startXY, float angle);
  void (*spawnAnimation)(int animId, int side, const float* xy, float scale, int startAge, bool mirror);
};
extern CScriptEffectCalls g_ScriptEffectCalls;

// Runs the events of the action's current frame; true while the frame is at most `until`.
bool RunScriptTimeline(const CScriptEvent* events, int count, int until, CActionContext* action);

// Calls the outcome applier of the action's skill kind; for a kind without one the action fails
// (its result becomes ACTION_RESULT_FAILURE) with the failure popup over the acting side.
void ApplyKindOutcome(CActionContext* action);

// The frame the running actions are on (the resolution's phase timer).
int ScriptFrame();
