// Readable rows for script tables: one builder call per timeline event, with the options of the
// event chained after it, e.g.
//   Obj(48, L"zummet\\ossiczummt", 2, MoveDropInAndRise),
//   Anim(64, 54, 1.5f).Foe().At(32, 0),
//   Status(128, L"SKL_ZMT_ARMS").Stat(ScriptStatUpUp(CARD_STAT_ATTACK)).Stack(1).If(SUCCESS),
// Each builder fills every field of the event, so a row names only what differs from the
// defaults of its kind: own side, offset (0, 0), no gate, no angle, objects mirrored.
#pragma once

#include <cmath>
#include <initializer_list>
#include <vector>

#include "battle/card_motions.h"
#include "skills/cmn/skill_timeline.h"

// An offset from a side's anchor: x toward the other side, y downward.
struct CScriptPoint {
  float x, y;
};

struct CScriptRow {
  CScriptEvent e;

  CScriptRow& Foe() {
    e.side = SCRIPT_FOE;
    return *this;
  }
  CScriptRow& At(float x, float y) {
    e.x = x;
    e.y = y;
    return *this;
  }
  CScriptRow& At(CScriptPoint p) {
    e.x = p.x;
    e.y = p.y;
    return *this;
  }
  // An object's start offset; at the side's anchor (0, 0) the object is spawned with no start
  // position, which leaves the start to its mover.
  CScriptRow& Start(CScriptPoint p) {
    At(p);
    if (p.x == 0.0f && p.y == 0.0f) e.flags |= SCRIPT_FLAG_NO_START;
    return *this;
  }
  // Offset (cx + r cos a, cy + r sin a): the items that stand on a circle.
  CScriptRow& AtPolar(float cx, float cy, float r, float a) {
    e.x = cx + r * std::cos(a);
    e.y = cy + r * std::sin(a);
    return *this;
  }
  CScriptRow& Mirrored() {
    e.mirror = true;
    return *this;
  }
  CScriptRow& Unmirrored() {
    e.mirror = false;
    return *this;
  }
  CScriptRow& Angle(float a, int rule = SCRIPT_ANGLE_AS_WRITTEN) {
    e.angle = a;
    e.angleRule = rule;
    return *this;
  }
  CScriptRow& If(int gate) {
    e.gate = gate;
    return *this;
  }
  CScriptRow& Turns(int turns) {
    e.value = turns;
    return *this;
  }
  CScriptRow& Stack(int limit) {
    e.stack = limit;
    return *this;
  }
  CScriptRow& Stat(int flags) {
    e.statFlags |= flags;
    return *this;
  }
  CScriptRow& Uses(int uses) {
    e.uses = uses;
    return *this;
  }
  CScriptRow& SpPerTurn(int sp) {
    e.spPerTurn = sp;
    return *this;
  }

  operator CScriptEvent() const { return e; }
};

inline CScriptRow ScriptRow(int frame, int kind) {
  CScriptRow row{};
  row.e.frame = frame;
  row.e.kind = kind;
  row.e.side = SCRIPT_OWN;
  row.e.scale = 1.0f;
  row.e.angle = kScriptNoAngle;
  return row;
}

// SetCardMotion of the acting card (the act pose unless another motion is named).
inline CScriptRow Motion(int frame, int motion = CARD_MOTION_ACT) {
  CScriptRow row = ScriptRow(frame, SCRIPT_EVENT_MOTION);
  row.e.id = motion;
  return row;
}

// SpawnEffectAnimation of animation `id` at `scale` (start age 0, not mirrored).
inline CScriptRow Anim(int frame, int id, float scale) {
  CScriptRow row = ScriptRow(frame, SCRIPT_EVENT_ANIMATION);
  row.e.id = id;
  row.e.scale = scale;
  return row;
}

// SpawnEffectObject of `image` with `frames` frames and `mover`, mirror flag 1, no angle.
inline CScriptRow Obj(int frame, const wchar_t* image, int frames, EffectMover mover) {
  CScriptRow row = ScriptRow(frame, SCRIPT_EVENT_OBJECT);
  row.e.text = image;
  row.e.id = frames;
  row.e.mover = mover;
  row.e.mirror = true;
  return row;
}

// PlaySoundEffect of a full path (".\\sound\\戦闘用\\...").
inline CScriptRow Snd(int frame, const wchar_t* path) {
  CScriptRow row = ScriptRow(frame, SCRIPT_EVENT_SOUND);
  row.e.text = path;
  return row;
}

inline CScriptRow Outcome(int frame, int outcome) {
  CScriptRow row = ScriptRow(frame, SCRIPT_EVENT_OUTCOME);
  row.e.id = outcome;
  return row;
}

// A status named `name`: no flags, no turn limit, no stack limit unless chained.
inline CScriptRow Status(int frame, const wchar_t* name) {
  CScriptRow row = ScriptRow(frame, SCRIPT_EVENT_STATUS);
  row.e.text = name;
  row.e.value = -1;
  return row;
}

inline CScriptRow Banner(int frame, const wchar_t* text) {
  CScriptRow row = ScriptRow(frame, SCRIPT_EVENT_BANNER);
  row.e.text = text;
  return row;
}

// ShowBattlePopup of popup kind `kind` showing `value`.
inline CScriptRow Popup(int frame, int kind, int value = 0) {
  CScriptRow row = ScriptRow(frame, SCRIPT_EVENT_POPUP);
  row.e.id = kind;
  row.e.value = value;
  return row;
}

// RollPercent(percent), drawn only when its own gate passes; SCRIPT_GATE_CHANCE rows follow it.
inline CScriptRow Chance(int frame, int percent) {
  CScriptRow row = ScriptRow(frame, SCRIPT_EVENT_CHANCE);
  row.e.value = percent;
  return row;
}

// AddSkillPoints of `amount`, or SubtractSkillPoints when it is below 0.
inline CScriptRow Sp(int frame, int amount) {
  CScriptRow row = ScriptRow(frame, SCRIPT_EVENT_SP);
  row.e.value = amount;
  return row;
}

inline CScriptRow Damage() {
  return Outcome(128, SCRIPT_OUTCOME_DAMAGE);
}

inline CScriptRow Heal() {
  return Outcome(128, SCRIPT_OUTCOME_HEAL);
}

inline CScriptRow Applier() {
  return Outcome(128, SCRIPT_OUTCOME_APPLIER);
}

// The kind's applier; a kind without one fails the action.
inline CScriptRow ApplierOrFailure() {
  return Outcome(128, SCRIPT_OUTCOME_APPLIER_OR_FAILURE);
}

// A script's events in table order. Parts that several scripts share are tables of their own,
// joined in the order their events run on a shared frame.
using CScriptTable = std::vector<CScriptEvent>;

inline CScriptTable Join(std::initializer_list<CScriptTable> parts) {
  CScriptTable all;
  for (const CScriptTable& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
