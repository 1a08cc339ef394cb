/*
 * Runs the start of a turn and then the dice that decide each side's SP gain. Both states follow
 * one pattern: the update function runs its Begin function while flow.entered is set, then steps a
 * small state machine kept in g_Battle.flow until it advances the battle. The turn start fixes the
 * random cursor before any die is rolled. Each die then goes from rolling through slowing and
 * stopped to done, and the gains are worked out once both are done.
 */
#include "battle/turn_start.h"

#include <cwchar>

#include "battle/battle_camera.h"
#include "battle/battle_flow.h"
#include "battle/battle_records.h"
#include "battle/battle_sides.h"
#include "battle/popups.h"
#include "battle/side_statuses.h"
#include "battle/skill_registry.h"
#include "battle/tutorial_guide.h"
#include "data/random_table.h"
#include "data/save_data.h"
#include "shell/audio.h"
#include "shell/game_sounds.h"
#include "shell/input_actions.h"

namespace {

int ClockCursor() {
  // The remainder of a negative clock is negative, so it is shifted into 0..999: -7 becomes 993.
  const int cursor = ReadBattleClock() % 1000;
  return cursor < 0 ? cursor + 1000 : cursor;
}

void StopDie(int side, int stepsTarget) {
  CDiceState& d = g_Battle.flow.dice;
  d.dieState[side] = DIE_SLOWING;
  d.stepsTarget[side] = stepsTarget;
  d.stepsDone[side] = 0;
  // Timers here act when they drop below zero, so a value of 2 means the third update from now.
  d.stepTimer[side] = 2;
  PlaySoundEffect(kSoundDecideSmall);
}

}  // namespace

// ---- state 4: turn start ----

void BeginTurn() {
  CTurnStartState& s = g_Battle.flow.turnStart;
  s.frames = 0;
  if (g_Battle.mode == BATTLE_MODE_ONLINE) {
    // Online the cursor is not set yet: UpdateTurnStart waits until side 0's program has chosen
    // it.
    s.subState = TURN_START_WAITING;
  } else {
    SetRandomCursor(ClockCursor());
    s.subState = TURN_START_READY;
  }
  ++g_Battle.turn;
  ++g_Battle.sides[0].turnsInPlay;
  ++g_Battle.sides[1].turnsInPlay;
  TickStatusEffects(0);
  TickStatusEffects(1);
  // Clearing this keeps the turn count and the ageing of statuses to once a turn.
  g_Battle.flow.entered = 0;
}

void UpdateTurnStart() {
  if (g_Battle.flow.entered) BeginTurn();
  CTurnStartState& s = g_Battle.flow.turnStart;
  bool done = false;
  if (s.subState == TURN_START_WAITING) {
    if (g_Battle.sides[0].kind == SIDE_KIND_LOCAL) {
      const int cursor = ClockCursor();
      SetRandomCursor(cursor);
      // The other program sets the same cursor from this packet, so both read the random table
      // from one place.
      SendBattleMessage(MakeRandomCursorPacket(cursor));
      s.subState = TURN_START_READY;
      s.frames = 0;
    } else if (g_Battle.sides[0].kind == SIDE_KIND_REMOTE) {
      CBattlePacket packet;
      if (ReceiveBattleMessage(BP_RANDOM_CURSOR, &packet) &&
          AcceptBattlePacket(packet, BP_RANDOM_CURSOR, 0)) {
        SetRandomCursor(packet.value);
        s.subState = TURN_START_READY;
        s.frames = 0;
      }
    }
  } else if (s.subState == TURN_START_READY) {
    // The count restarts when the cursor arrives, so online play also gets this short pause.
    done = s.frames > 10;
  }
  ++s.frames;
  if (done) AdvanceBattleState();
}

// ---- state 5: dice ----

void BeginDicePhase() {
  CDiceState& d = g_Battle.flow.dice;
  d.frames = 0;
  d.timer = 0;
  d.phase = DICE_PHASE_ROLLING;
  for (int side = 0; side < 2; ++side) {
    // Faces run from 0 to 5; ComputeSkillPointGain adds the missing 1.
    d.face[side] = 0;
    d.dieState[side] = DIE_ROLLING;
    d.stepTimer[side] = 0;
    d.stepsDone[side] = 0;
    d.stepsTarget[side] = 0;
    d.spGain[side] = 0;
  }
  StartCameraMove(&g_CameraPoseDice, 0.025f);
  if (g_Battle.mode == BATTLE_MODE_STORY && g_SaveData.systemFlags[SYSFLAG_TUTORIAL0_DONE] == 0 &&
      IsFirstTutorialBattle()) {
    StartTutorialLesson(0);
  }
  g_Battle.flow.entered = 0;
}

void UpdateDie(int side) {
  CDiceState& d = g_Battle.flow.dice;
  switch (d.dieState[side]) {
    case DIE_ROLLING: {
      if (--d.stepTimer[side] < 0) {
        d.stepTimer[side] = 2;
        d.face[side] = (d.face[side] + 1) % 6;
      }
      // During a lesson the die keeps turning but cannot be stopped. This runs for each rolling
      // die, so the guide gets two updates a frame while both roll.
      if (g_TutorialGuide.state != 0) {
        UpdateTutorialGuide();
        break;
      }
      const int kind = g_Battle.sides[side].kind;
      if (kind == SIDE_KIND_LOCAL && g_Battle.actions[side].decide == AS_PRESSED) {
        StopDie(side, NextRandom() % 3 + 5);
        if (g_Battle.mode == BATTLE_MODE_ONLINE) {
          // The face is sent before the die has slowed, so it is worked out ahead: stopped at face
          // 4 with 5 steps to go, it ends on 9 % 6 = 3, worth 4 SP.
          SendBattleMessage(MakeDieFacePacket((d.face[side] + d.stepsTarget[side]) % 6));
        }
      } else if (kind == SIDE_KIND_CPU && d.timer >= 32) {
        StopDie(side, NextRandom() % 6 + 5);
      } else if (kind == SIDE_KIND_REMOTE) {
        CBattlePacket packet;
        if (ReceiveBattleMessage(BP_DIE_FACE, &packet) && AcceptBattlePacket(packet, BP_DIE_FACE, side)) {
          // No number is drawn for a remote die: after its six steps it shows the face sent.
          d.face[side] = packet.value;
          StopDie(side, 6);
        }
      }
      break;
    }
    case DIE_SLOWING:
      if (--d.stepTimer[side] < 0) {
        if (d.stepsDone[side] < d.stepsTarget[side]) {
          ++d.stepsDone[side];
          // Each step waits longer than the last. With 5 steps the waits are 3, 7, 10, 13 and 16
          // updates, then 19 more before the die counts as stopped.
          d.stepTimer[side] = 3 * d.stepsDone[side] + 3;
          d.face[side] = (d.face[side] + 1) % 6;
        } else {
          d.dieState[side] = DIE_STOPPED;
          d.stepTimer[side] = 16;
          PlaySoundEffect(kSoundPelnofuItemGet);
        }
      }
      break;
    case DIE_STOPPED:
      if (--d.stepTimer[side] < 0) d.dieState[side] = DIE_DONE;
      break;
    default:
      break;
  }
}

void ComputeSkillPointGain(int side) {
  CDiceState& d = g_Battle.flow.dice;
  d.spGain[side] = d.face[side] + 1 + SumStatusSpPerTurn(side);
  for (const CSkillHookBinding& status : g_SkillHookBindings) {
    if (status.hooks->fixedSpGain != 0 && HasStatusEffect(side, status.skillId)) {
      // A fixed gain replaces the die and the statuses' SP alike. With several such statuses the
      // last in the list wins, as the loop goes on.
      d.spGain[side] = status.hooks->fixedSpGain;
    }
  }
}

void ApplySkillPointGain() {
  AddSkillPoints(0, g_Battle.flow.dice.spGain[0]);
  AddSkillPoints(1, g_Battle.flow.dice.spGain[1]);
  AdvanceBattleState();
}

void UpdateDicePhase() {
  if (g_Battle.flow.entered) BeginDicePhase();
  CDiceState& d = g_Battle.flow.dice;
  bool done = false;
  if (d.phase == DICE_PHASE_ROLLING) {
    UpdateDie(0);
    UpdateDie(1);
    if (d.dieState[0] == DIE_DONE && d.dieState[1] == DIE_DONE) {
      // Leaving the rolling phase here makes the gains and popups happen once; the SP itself is
      // added after the popups have had their time.
      d.phase = DICE_PHASE_GAIN;
      d.timer = 0;
      ComputeSkillPointGain(0);
      ComputeSkillPointGain(1);
      ShowBattlePopup(0, POPUP_SP, d.spGain[0]);
      ShowBattlePopup(1, POPUP_SP, d.spGain[1]);
    }
  } else if (d.phase == DICE_PHASE_GAIN) {
    done = d.timer >= 64;
  }
  ++d.frames;
  ++d.timer;
  if (done) ApplySkillPointGain();
}
