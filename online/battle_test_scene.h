// The developer's battle-test screen (scene 7): local battles between two players or against
// the CPU, and a versus test between two machines over the direct connection, with parties
// read from the test party files.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/battle_records.h"
#include "shell/input_actions.h"

constexpr int BATTLE_TEST_PARTY_FILES = 100;  // party00.txt .. party99.txt
constexpr int BATTLE_TEST_MENU_ROWS = 4;
constexpr int BATTLE_TEST_DECIDE_AFTER = 10;  // Decide counts once the frame counter is above it
constexpr int BATTLE_TEST_MATCH_PORT = 14142;
constexpr int BATTLE_TEST_CONNECT_EVERY = 100;     // updates between connection attempts
constexpr int BATTLE_TEST_PARTNER_TIMEOUT = 3750;  // updates (about a minute) to find the partner
constexpr int BATTLE_TEST_PARTY_TIMEOUT = 625;     // updates (about ten seconds) for the partner's party
constexpr int BATTLE_TEST_VERSUS_CATEGORY = 5;

enum BattleTestState {
  BATTLE_TEST_MENU = 0,
  BATTLE_TEST_LOCAL_PARTIES = 100,
  BATTLE_TEST_VERSUS_PARTY = 300,
  BATTLE_TEST_CONNECTING = 400,  // side 0 connects to the partner
  BATTLE_TEST_WAITING = 410,     // side 1 waits for the partner
  BATTLE_TEST_EXCHANGE = 450,    // connected: the partner's party is awaited
  BATTLE_TEST_LEAVING = 900,
};

enum BattleTestMenu {
  BATTLE_TEST_TWO_PLAYERS = 0,
  BATTLE_TEST_AGAINST_CPU = 1,
  BATTLE_TEST_NETWORK_SIDE_0 = 2,
  BATTLE_TEST_NETWORK_SIDE_1 = 3,
};

struct CBattleTestState {
  int32_t frameCounter;
  int32_t state;  // BattleTestState
  int32_t blinkCounter;
  CActionStates actions;
  int32_t cursor;     // menu row 0..3
  int32_t side;       // the player choosing, 0..1
  int32_t chosen[2];  // index into g_BattleTestParties of each player's party
  int32_t font;
  CBattleParty versusParties[2];  // the two sides of a versus test
  uint8_t partnerAddress[4];      // typed: side 0 connects to it, side 1 accepts only it
  uint8_t listenOnNetwork;        // side 1 listens on the local network, not only on loopback
  int32_t waitCounter;            // updates spent in the current waiting state
};

extern CBattleTestState g_BattleTest;
// The port the versus test sets as the network profile's MATCH PORT (tests move it).
extern int32_t g_BattleTestMatchPort;
// Fills the screen's action states once an update: player 0's bindings (tests swap it).
extern void (*g_BattleTestInput)(CActionStates* states);
void ReadBattleTestInput(CActionStates* states);
// The modal text input of the partner's address (the kit's; tests swap it).
extern int (*g_BattleTestTextInput)(int x, int y, int maxChars, int allowCancel, wchar_t* buffer);
// The parties of the files present, in number order; refilled on each entry of the screen.
extern std::vector<CBattleParty> g_BattleTestParties;

void BattleTestScene();
void EnterBattleTestScene();
void DrawBattleTestScene();
void LeaveBattleTestScene();
void LoadBattleTestParties();
// One party file from an open handle: the count line, then "ID LEVEL" lines. Only members whose
// line reads whole and names a known character are kept, at most 6; false when none is.
bool ReadBattleTestParty(int handle, CBattleParty* party);
