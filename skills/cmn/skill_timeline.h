// The common timeline of the skill scripts: a script is a table of events, each on one frame of
// the resolution's phase timer, run by one interpreter. Events of one frame run in table order.
#pragma once

#include "battle/battle_records.h"

enum ScriptEventKind {
  SCRIPT_EVENT_MOTION = 1,     // SetCardMotion(side, motion)
  SCRIPT_EVENT_ANIMATION = 2,  // SpawnEffectAnimation(id, side, (x, y), scale, 0, mirror)
  SCRIPT_EVENT_SOUND = 3,      // PlaySoundEffect(text)
  SCRIPT_EVENT_STATUS = 4,     // a status named text for `value` turns (-1 no limit), stack limit `stack`
  SCRIPT_EVENT_BANNER = 5,     // ShowSideBanner(text, side)
  SCRIPT_EVENT_POPUP = 6,      // ShowBattlePopup(side, popup kind `id`, value)
};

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
  const wchar_t* text;  // sound path, status name or banner text
};

// Runs the events of the action's current frame; true while the frame is at most `until`.
bool RunScriptTimeline(const CScriptEvent* events, int count, int until, CActionContext* action);

// The frame the running actions are on (the resolution's phase timer).
int ScriptFrame();
