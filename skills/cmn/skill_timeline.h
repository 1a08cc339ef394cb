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
  SCRIPT_EVENT_OBJECT = 7,     // SpawnEffectObject(side, text, `value` frames, mirror, mover, (x, y), angle)
  SCRIPT_EVENT_OUTCOME = 8,    // the decided outcome: ScriptOutcome `id`
  SCRIPT_EVENT_CHANCE = 9,     // RollPercent(value); later SCRIPT_GATE_CHANCE events of the call test it
};

// When an event runs at all, tested on the result decided on the action's first update.
enum ScriptEventGate {
  SCRIPT_GATE_ALWAYS = 0,
  SCRIPT_GATE_SUCCESS = 1,  // result is ACTION_RESULT_SUCCESS
  SCRIPT_GATE_HIT = 2,      // result is ACTION_RESULT_HIT
  SCRIPT_GATE_SPECIAL = 3,  // the special flag is set
  SCRIPT_GATE_CHANCE = 4,   // the last chance event of this call was drawn and passed
};

// What an outcome event applies.
enum ScriptOutcome {
  SCRIPT_OUTCOME_DAMAGE = 1,   // ApplyDamage
  SCRIPT_OUTCOME_HEAL = 2,     // ApplyHeal
  SCRIPT_OUTCOME_APPLIER = 3,  // the skill kind's outcome applier, when the kind has one
};

// Object angles that depend on the acting side: the angle becomes pi - angle on that side.
enum ScriptAngleRule {
  SCRIPT_ANGLE_AS_WRITTEN = 0,
  SCRIPT_ANGLE_FLIPPED_ON_SIDE0 = 1,
  SCRIPT_ANGLE_FLIPPED_ON_SIDE1 = 2,
};

// Stat flags of a status event: one bit per CardStat in each of four groups.
constexpr int ScriptStatUp(int stat) { return 1 << stat; }
constexpr int ScriptStatUpUp(int stat) { return 1 << (5 + stat); }
constexpr int ScriptStatDown(int stat) { return 1 << (10 + stat); }
constexpr int ScriptStatDownDown(int stat) { return 1 << (15 + stat); }

// An object spawned without an angle: SpawnEffectObject leaves the angle 0.
constexpr float SCRIPT_NO_ANGLE = 6.0f * 3.14159265f;

// Which side an event is on: the acting card's or its foe's.
enum ScriptEventSide { SCRIPT_OWN = 0, SCRIPT_FOE = 1 };

struct CScriptEvent {
  int frame;
  int kind;             // ScriptEventKind
  int side;             // ScriptEventSide
  int id;               // motion, animation id or popup kind
  int value;            // popup value, status turns, object frame count, chance percent
  int stack;            // status stack limit (0: none)
  float x, y;           // animation or object offset from the side's anchor
  float scale;          // animation scale
  bool mirror;          // animation mirrored, object mirror flag
  const wchar_t* text;  // sound path, status name, banner text or object image
  int gate = SCRIPT_GATE_ALWAYS;
  int statFlags = 0;              // status stat flags (ScriptStatUp ...)
  int spPerTurn = 0;              // status SP per turn
  EffectMover mover = nullptr;    // object mover
  float angle = SCRIPT_NO_ANGLE;  // object angle
  int angleRule = SCRIPT_ANGLE_AS_WRITTEN;
};

// Runs the events of the action's current frame; true while the frame is at most `until`.
bool RunScriptTimeline(const CScriptEvent* events, int count, int until, CActionContext* action);

// The frame the running actions are on (the resolution's phase timer).
int ScriptFrame();

// Sees every event that passes its gate, just before it runs, with the side it runs on and an
// object's angle as spawned (side rule applied). Null: none. Tests record scripts through it.
using ScriptEventObserver = void (*)(const CScriptEvent& event, int side, const CActionContext& action);
void SetScriptEventObserver(ScriptEventObserver observer);
