/*
 * Runs a battle as a state machine over g_Battle. BeginBattleRules fills the record from
 * g_BattleSetup and enters the intro; after that each StepBattle call runs the current state's
 * handler and then the presentation timers. A handler that has finished calls AdvanceBattleState,
 * which picks the next state and raises flow.entered, the sign for that state to set itself up. A
 * turn goes from turn start through dice, command and resolution to a pause, with detours through
 * lead choice and card entry while a side has no card in play. The sound device and the clock can
 * be swapped, so the same step also runs without a screen.
 */
#include "battle/battle_flow.h"

#include "battle/action_queue.h"
#include "battle/banners.h"
#include "battle/battle_camera.h"
#include "battle/battle_records.h"
#include "battle/battle_results.h"
#include "battle/battle_sides.h"
#include "battle/card_motions.h"
#include "battle/cpu_routines.h"
#include "battle/outcome.h"
#include "battle/skill_registry.h"
#include "battle/tutorial_guide.h"
#include "battle/command_phase.h"
#include "battle/message_window.h"
#include "battle/popups.h"
#include "battle/turn_start.h"
#include "platform/kit/kit.h"
#include "shell/audio.h"
#include "skills/effects/effect_services.h"

namespace {

bool g_PresentationOff = false;
CSoundDevice g_SoundDeviceBeforeOff = g_KitSoundDevice;
BattleClock g_BattleClock = nullptr;

int SilentLoad(const wchar_t*) {
  return -1;
}
int SilentSetVolume(int, int) {
  return 0;
}
int SilentPlay(int, int, int) {
  return 0;
}
int SilentIsPlaying(int) {
  return 0;
}
int SilentStop(int) {
  return 0;
}
int SilentRelease(int) {
  return 0;
}
const CSoundDevice g_SilentSoundDevice = {SilentLoad,      SilentSetVolume, SilentPlay,
                                          SilentIsPlaying, SilentStop,      SilentRelease};

bool SideLacksCard(int side) {
  return g_Battle.sides[side].activeCard == -1;
}
bool ASideLacksCard() {
  return SideLacksCard(0) || SideLacksCard(1);
}

// Only records the change. StepBattle has already chosen its handler for this update, so the new
// state's handler first runs on the next one and finds the flag set.
void EnterState(int state) {
  g_Battle.flow.state = state;
  g_Battle.flow.entered = 1;
}

int ResultState() {
  return g_Battle.mode == BATTLE_MODE_ONLINE ? BATTLE_STATE_ONLINE_RESULT : BATTLE_STATE_OFFLINE_RESULT;
}

// A side without a card in play chooses one; a side that has none left to choose (an empty
// party at the battle's start) is beaten instead of being asked for ever.
int StateForMissingCard() {
  return IsBattleOver() ? ResultState() : BATTLE_STATE_LEAD_CHOICE;
}

}  // namespace

// A repeated call with the same value must do nothing: a second "off" would save the silent device
// as the one to restore, and the real sound would not come back.
void SetBattlePresentationOff(bool off) {
  if (off == g_PresentationOff) return;
  if (off) {
    g_SoundDeviceBeforeOff = g_SoundDevice;
    g_SoundDevice = g_SilentSoundDevice;
  } else {
    g_SoundDevice = g_SoundDeviceBeforeOff;
  }
  g_PresentationOff = off;
}

void SetBattleClock(BattleClock clock) {
  g_BattleClock = clock;
}

int ReadBattleClock() {
  return g_BattleClock ? g_BattleClock() : GetTickMs();
}

// g_BattleSetup must be filled before this call, since the mode and both sides are copied from it
// here.
void BeginBattleRules() {
  g_Battle.turn = 0;
  g_Battle.finished = 0;
  g_Battle.winner = -1;
  g_Battle.screenFlash = 0.0f;

  InitBattleCamera();
  ClearCardMotions();
  CloseBattleMessageWindow();
  ClearSideBanner(0);
  ClearSideBanner(1);

  RegisterSkillScripts();
  RegisterCpuRoutines();
  LoadEffectAnimationTable();
  ClearEffectObjects();
  ClearBattlePopups();

  g_Battle.mode = g_BattleSetup.mode;
  for (int side = 0; side < 2; ++side) {
    CBattleSide& s = g_Battle.sides[side];
    s.sideNumber = g_BattleSetup.sideNumber[side];
    s.sp = 3;
    s.kind = g_BattleSetup.sideKind[side];
    s.activeCard = -1;
    s.knockedOut = 0;
    s.turnsInPlay = 0;
    s.cardCount = g_BattleSetup.cardCount[side];
    for (int i = 0; i < 6; ++i) s.cards[i] = g_BattleSetup.cards[side][i];
    // A CPU side starts with card 0 already in play. Other sides start at -1, which is what sends
    // the battle from the intro to the lead choice.
    if (s.kind == SIDE_KIND_CPU && s.cardCount > 0) s.activeCard = 0;
    // Starts level with the real HP, so the display has no difference to catch up with; 0 stands
    // in while no card is in play.
    s.displayedHp = s.activeCard >= 0 ? s.cards[s.activeCard].hp : 0;
    s.statuses.clear();
    s.usedOnceSkills.clear();
  }
  g_Battle.flow.resolution.queue.clear();
  g_Battle.flow.state = BATTLE_STATE_INTRO;
  g_Battle.flow.entered = 1;

  g_Battle.exitDialogOpen = 0;
  g_Battle.exitDialogChoice = 0;
  g_Battle.exitDialogFrames = 0;
  g_Battle.quitPending = 0;
  g_Battle.quitStartMs = 0;
  g_Battle.quitNoticeFrames = 0;
  g_Battle.quitDotsRising = 1;
  g_Battle.quitDots = 0;
  g_Battle.lastQuitPollMs = ReadBattleClock();
  g_Battle.exitReason = 0;
  g_Battle.opponentForfeited = 0;
  g_Battle.exitMessage.clear();
  g_Battle.opponentLeft = 0;
  g_Battle.comebackFlag = 0;
  g_Battle.comebackTurn = 0;
  g_Battle.onlineExp = 0;
  g_Battle.onlineLevelBefore = 0;
  g_Battle.onlineLevelAfter = 0;
  g_TutorialGuide.state = 0;
}

void AdvanceBattleState() {
  switch (g_Battle.flow.state) {
    case BATTLE_STATE_INTRO:
      EnterState(ASideLacksCard() ? StateForMissingCard() : BATTLE_STATE_TURN_START);
      break;
    case BATTLE_STATE_LEAD_CHOICE:
      EnterState(BATTLE_STATE_CARD_ENTRY);
      break;
    case BATTLE_STATE_CARD_ENTRY:
      // One pass may fill only one side, because a CPU pick ends the lead choice at once. If the
      // other side still lacks a card, states 2 and 3 run again for it.
      EnterState(ASideLacksCard() ? StateForMissingCard() : BATTLE_STATE_TURN_START);
      break;
    case BATTLE_STATE_TURN_START:
      EnterState(BATTLE_STATE_DICE);
      break;
    case BATTLE_STATE_DICE:
      EnterState(BATTLE_STATE_COMMAND);
      break;
    case BATTLE_STATE_COMMAND:
      EnterState(BATTLE_STATE_RESOLUTION);
      break;
    case BATTLE_STATE_RESOLUTION:
      // Tested before the pause, so a decided battle goes straight to its result without an
      // end-of-turn state.
      if (IsBattleOver()) {
        EnterState(ResultState());
      } else {
        EnterState(BATTLE_STATE_END_OF_TURN);
      }
      break;
    case BATTLE_STATE_END_OF_TURN:
      EnterState(ASideLacksCard() ? StateForMissingCard() : BATTLE_STATE_TURN_START);
      break;
    default:
      break;  // 9, 10 and 11 lead nowhere; the result states end the battle themselves
  }
}

CBattleStepObserver g_BattleStepObserver = {nullptr, nullptr};

void StepBattle() {
  const int stateBefore = g_Battle.flow.state;
  // Read before the handler runs, because the update can change both the state and the entry flag.
  const bool turnBegan = stateBefore == BATTLE_STATE_TURN_START && g_Battle.flow.entered;
  if (g_BattleStepObserver.starting) g_BattleStepObserver.starting();
  switch (g_Battle.flow.state) {
    case BATTLE_STATE_INTRO:
      UpdateBattleIntro();
      break;
    case BATTLE_STATE_LEAD_CHOICE:
      UpdateLeadCardChoice();
      break;
    case BATTLE_STATE_CARD_ENTRY:
      UpdateCardEntry();
      break;
    case BATTLE_STATE_TURN_START:
      UpdateTurnStart();
      break;
    case BATTLE_STATE_DICE:
      UpdateDicePhase();
      break;
    case BATTLE_STATE_COMMAND:
      UpdateCommandPhase();
      break;
    case BATTLE_STATE_RESOLUTION:
      UpdateResolution();
      break;
    case BATTLE_STATE_END_OF_TURN:
      UpdateEndOfTurn();
      break;
    case BATTLE_STATE_OFFLINE_RESULT:
      UpdateOfflineResult();
      break;
    case BATTLE_STATE_ONLINE_RESULT:
      UpdateOnlineResult();
      break;
    default:
      break;
  }
  // The timers run after the handler, so whatever it starts moves in the same update: a fast
  // camera move begun now already stands at blend 0.05 when drawn.
  UpdateBattleCamera();
  UpdateCardMotions();
  UpdateBattleMessageWindow();
  UpdateEffectAnimations();
  UpdateEffectObjects();
  UpdateBattlePopups();
  UpdateSideBanners();
  // Sounds that have finished are let go here when the scene is not the one running the
  // frame loop's own release step (the simulator, the tests).
  if (g_PresentationOff) UpdateSoundEffects();
  if (g_BattleStepObserver.stepped) g_BattleStepObserver.stepped(stateBefore, turnBegan);
}

// ---- state 8: the pause after a turn ----

void BeginEndOfTurn() {
  CEndOfTurnState& s = g_Battle.flow.endOfTurn;
  s.frames = 0;
  s.timer = 0;
  g_Battle.flow.entered = 0;
}

void FinishEndOfTurn() {
  AdvanceBattleState();
}

void UpdateEndOfTurn() {
  if (g_Battle.flow.entered) BeginEndOfTurn();
  CEndOfTurnState& s = g_Battle.flow.endOfTurn;
  ++s.frames;
  ++s.timer;
  // The entry update counts too: timer goes from 0 to 1 in it, so the pause lasts exactly 50
  // updates.
  if (s.timer >= 50) FinishEndOfTurn();
}
