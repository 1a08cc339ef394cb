// The common timeline of the skill scripts: a script is a table of events, each on one frame of
// the resolution's phase timer, run by one interpreter. Events of one frame run in table order.
#pragma once

#include <span>

#include "battle/battle_records.h"
#include "skills/effects/effect_services.h"

enum ScriptEventKind {
  SCRIPT_EVENT_MOTION = 1,     // SetCardMotion(side, motion)
  SCRIPT_EVENT_ANIMATION = 2,  // SpawnEffectAnimation(id, side, (x, y), scale, 0, mirror)
  SCRIPT_EVENT_SOUND = 3,      // PlaySoundEffect(text)
  SCRIPT_EVENT_STATUS = 4,     // a status named text for `value` turns (-1 no limit), stack limit `stack`
  SCRIPT_EVENT_BANNER = 5,     // ShowSideBanner(text, side)
  SCRIPT_EVENT_POPUP = 6,      // ShowBattlePopup(side, popup kind `id`, value)
  // SpawnEffectObject(side, image `text`, `id` frames, mirror, mover, (x, y), angle)
  SCRIPT_EVENT_OBJECT = 7,
  // The decided outcome made visible: `id` is a ScriptOutcome
  SCRIPT_EVENT_OUTCOME = 8,
  // RollPercent(value); the events gated on SCRIPT_GATE_CHANCE after it follow its answer
  SCRIPT_EVENT_CHANCE = 9,
  SCRIPT_EVENT_SP = 10,  // AddSkillPoints(side, value), or SubtractSkillPoints when value < 0
};

// What an outcome event calls.
enum ScriptOutcome {
  SCRIPT_OUTCOME_DAMAGE = 1,   // ApplyDamage
  SCRIPT_OUTCOME_HEAL = 2,     // ApplyHeal
  SCRIPT_OUTCOME_APPLIER = 3,  // the skill kind's outcome applier, when the kind has one
  // The skill kind's outcome applier; a kind without one fails the action (ApplyKindOutcome)
  SCRIPT_OUTCOME_APPLIER_OR_FAILURE = 4,
};

// Flags of an event.
enum ScriptEventFlag {
  // Object spawned with no start position (the side's anchor) rather than the offset (x, y)
  SCRIPT_FLAG_NO_START = 1,
};

// Object angles that depend on the acting side: the angle becomes pi - angle on that side.
enum ScriptAngleRule {
  SCRIPT_ANGLE_AS_WRITTEN = 0,
  SCRIPT_ANGLE_FLIPPED_ON_SIDE0 = 1,
  SCRIPT_ANGLE_FLIPPED_ON_SIDE1 = 2,
};

// The condition an event runs under (events with no gate always run).
enum ScriptGate {
  SCRIPT_GATE_ALWAYS = 0,
  SCRIPT_GATE_SUCCESS = 1,  // the action's result is SUCCESS
  SCRIPT_GATE_HIT = 2,      // the action's result is HIT
  SCRIPT_GATE_SPECIAL = 3,  // the action's special flag is set
  SCRIPT_GATE_CHANCE = 4,   // the last chance event of this frame ran and came up
};

// Stat flags of a status event, one bit per level and stat: ScriptStatBit(level, CARD_STAT_…).
enum ScriptStatLevel {
  SCRIPT_STAT_UP = 0,
  SCRIPT_STAT_UPUP = 1,
  SCRIPT_STAT_DOWN = 2,
  SCRIPT_STAT_DOWNDOWN = 3
};
constexpr int ScriptStatBit(int level, int stat) {
  return 1 << (level * 5 + stat);
}
constexpr int ScriptStatUp(int stat) {
  return ScriptStatBit(SCRIPT_STAT_UP, stat);
}
constexpr int ScriptStatUpUp(int stat) {
  return ScriptStatBit(SCRIPT_STAT_UPUP, stat);
}
constexpr int ScriptStatDown(int stat) {
  return ScriptStatBit(SCRIPT_STAT_DOWN, stat);
}
constexpr int ScriptStatDownDown(int stat) {
  return ScriptStatBit(SCRIPT_STAT_DOWNDOWN, stat);
}

// Which side an event is on: the acting card's or its foe's.
enum ScriptEventSide { SCRIPT_OWN = 0, SCRIPT_FOE = 1 };

struct CScriptEvent {
  int frame;
  int kind;                                 // ScriptEventKind
  int side;                                 // ScriptEventSide
  int id;                                   // motion, animation id or popup kind
  int value;                                // popup value, status turns
  int stack;                                // status stack limit (0: none)
  float x, y;                               // animation offset from the side's anchor
  float scale;                              // animation scale
  bool mirror;                              // animation mirrored
  const wchar_t* text;                      // sound path, status name or banner text
  int gate = 0;                             // ScriptGate
  EffectMover mover = nullptr;              // object mover
  float angle = 0.0f;                       // object angle
  int statFlags = 0;                        // status stat flags (ScriptStatBit)
  int uses = 0;                             // status uses when above 0
  int flags = 0;                            // ScriptEventFlag bits
  int spPerTurn = 0;                        // status SP given every turn
  int angleRule = SCRIPT_ANGLE_AS_WRITTEN;  // ScriptAngleRule of an object's angle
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

// Makes the action's decided outcome visible (a ScriptOutcome), as an outcome event does.
void RunScriptOutcome(int outcome, CActionContext* action);

// Calls the outcome applier of the action's skill kind; for a kind without one the action fails
// (its result becomes ACTION_RESULT_FAILURE) with the failure popup over the acting side.
void ApplyKindOutcome(CActionContext* action);

// The frame the running actions are on (the resolution's phase timer).
int ScriptFrame();

// Sees every event that passes its gate, just before it runs, with the side it runs on and an
// object's angle as spawned (side rule applied). Null: none. Tests record scripts through it.
using ScriptEventObserver = void (*)(const CScriptEvent& event, int side, const CActionContext& action);
void SetScriptEventObserver(ScriptEventObserver observer);

// An object spawned without an angle passes 6*pi, which leaves its angle 0.
constexpr float kScriptNoAngle = 6.0f * 3.14159265f;

// Every table script is busy through this frame; the common commands end sooner.
constexpr int kScriptBusyUntil = 192;

// Runs the table's events of the current frame; true while the frame is at most `until`. A
// table is an array of events or a vector of them (std::span takes both).
inline bool RunScriptTable(std::span<const CScriptEvent> events, CActionContext* action,
                           int until = kScriptBusyUntil) {
  return RunScriptTimeline(events.data(), static_cast<int>(events.size()), until, action);
}

// The five-point pattern: the k-th point (k = 0..4) at the angle k*4*pi/5, so that consecutive
// points jump across the circle as a five-pointed star is drawn.
constexpr float kScriptStarCos[5] = {1.0f, -0.80901699f, 0.30901699f, 0.30901699f, -0.80901699f};
constexpr float kScriptStarSin[5] = {0.0f, 0.58778525f, -0.95105652f, 0.95105652f, -0.58778525f};

// The five-point pattern's k-th offset at radius r around (cx, cy).
constexpr float ScriptStarX(int k, float r, float cx = 0.0f) {
  return cx + r * kScriptStarCos[k];
}
constexpr float ScriptStarY(int k, float r, float cy = 0.0f) {
  return cy + r * kScriptStarSin[k];
}

// Short names for the columns of the script tables, for a group's file to take in whole.
namespace script_rows {
constexpr int OWN = SCRIPT_OWN;
constexpr int FOE = SCRIPT_FOE;
constexpr int ALWAYS = SCRIPT_GATE_ALWAYS;
constexpr int SUCCESS = SCRIPT_GATE_SUCCESS;
constexpr int HIT = SCRIPT_GATE_HIT;
constexpr int SPECIAL = SCRIPT_GATE_SPECIAL;
constexpr int CHANCE = SCRIPT_GATE_CHANCE;
constexpr int DAMAGE = SCRIPT_OUTCOME_DAMAGE;
constexpr int HEAL = SCRIPT_OUTCOME_HEAL;
constexpr int APPLIER = SCRIPT_OUTCOME_APPLIER;
constexpr int NO_LIMIT = -1;  // a status without a turn limit
constexpr int NONE = 0;       // a status without stat flags
}  // namespace script_rows
