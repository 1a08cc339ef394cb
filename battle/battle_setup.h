// Describing a battle before scene 4 starts it: the three roads into a battle fill
// g_BattleSetup (mode, side kinds, parties with full HP, stage picture and music).
#pragma once

#include "battle/battle_records.h"

// A story battle: the enemy party of the battle script ".\script\バトル\<name>" against the
// player's party. False (with a log line, g_BattleSetup unchanged) when the script cannot be
// opened or read; the caller then does not start the battle.
bool SetupStoryBattle(const wchar_t* scriptName);
// An online battle between the lobby's two parties; side localSide is played at this machine.
void SetupOnlineBattle(int localSide, int category, const CBattleParty* partyA, const CBattleParty* partyB,
                       int stage);
// A battle on one machine; side 1 is played by the CPU when cpuOpponent is non-zero.
void SetupLocalBattle(int cpuOpponent, const CBattleParty* partyA, const CBattleParty* partyB);

// The stage picture of an online stage number (any number outside 0..18 gives stage 0).
const wchar_t* GetOnlineStageBackground(int stage);

// Card values as they come from a file or the other machine, made safe to use: the count
// within 0..6, the level within 1..30 and the identifier ending within its array.
int ClampPartyCount(int count);
int ClampCardLevel(int level);
// Copies at most 63 characters of an identifier that may lack a terminator within its 64.
void CopyCardId(wchar_t (&out)[BATTLE_ID_CHARS], const wchar_t* id);
