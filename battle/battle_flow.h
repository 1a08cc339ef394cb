// The battle's state machine: which state follows which, the per-update battle step that the
// scene and the headless simulator share, and the states that frame the turns (intro, lead-card
// choice, card entry, the pause after a turn).
#pragma once

#include <cstdint>

#include "battle/battle_packets.h"

// Moves to the state that follows the current one and sets the state-entry flag.
void AdvanceBattleState();

// One update of the battle without drawing: the current state's handler, then the presentation
// timers (camera, card motions, message window, effects, popups, banners). The battle scene
// calls it between its input and its drawing; the simulator and the tests call it alone.
void StepBattle();

// Watchers of every battle update (the battle log); either entry may be null. `starting` runs
// before the update; `stepped` after it, with the state it began in and whether it was a turn
// start's first update.
struct CBattleStepObserver {
  void (*starting)();
  void (*stepped)(int stateBefore, bool turnBegan);
};
extern CBattleStepObserver g_BattleStepObserver;

// Presentation off, for the runs that never draw (the simulator, the tests): sounds go to a
// silent device and StepBattle lets finished ones go itself. The rules run the same either way.
void SetBattlePresentationOff(bool off);

// The millisecond clock the turn start reads for the random cursor: the kit's clock unless a
// runner on its own virtual clock installs another (null puts the kit's back).
using BattleClock = int (*)();
void SetBattleClock(BattleClock clock);
int ReadBattleClock();

// State 1: the intro.
void UpdateBattleIntro();

// State 2: the lead-card choice.
bool BeginLeadCardChoice();
void UpdateLeadCardChoice();
void PickFirstLivingCard(int side);

// State 3: the chosen cards enter.
void PutChosenCardsIntoPlay();
void UpdateCardEntry();

// State 8: the pause after a turn.
void BeginEndOfTurn();
void UpdateEndOfTurn();
void FinishEndOfTurn();

// The other machine of an online battle: whole 872-byte battle messages to send, and the one
// waiting of a type (false when none is). Filled by the online layer; null entries send
// nothing and receive nothing.
struct CBattleLink {
  void (*send)(const uint8_t* message, int size);
  bool (*receive)(int type, uint8_t* message);
};
extern CBattleLink g_BattleLink;

// The opponent's display name in an online battle (the online layer writes it).
extern wchar_t g_OpponentName[256];

// The turn's messages to and from the other machine, sent whole on the battle channel. A
// receive takes the waiting message only when it is of the type asked for and reads as a
// message; whether its values may be used is for the state that takes it to check.
void SendBattleMessage(const CBattlePacket& packet);
bool ReceiveBattleMessage(int type, CBattlePacket* out);

// What the battle start does without loading anything: counters, presentation lists, the
// registries, the two sides copied from the set-up, state 1 with its entry flag, the exit and
// quit records. The scene's BeginBattle calls it between loading its resources and starting the
// music; the simulator and the tests call it alone.
void BeginBattleRules();
