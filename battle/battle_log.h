// The battle log: JSON Lines records of what a battle computed, written the same way by every
// runner (the simulator, the headless game), so that two runs of a battle, or the two machines
// of an online battle, can be compared record by record.
//
// Records: a `turn` record at the end of each command phase (`cursor` is the random cursor the
// turn start set, `dice` the two final die faces 0..5), an `action` record when each action
// that settled has finished (`draws` every table value it drew in order; `hp` every card's HP
// after it; `defender` null when the foe side had no card in play) and an `end` record per
// battle that reached its result (with the battle's update count, except in an online battle,
// where each machine counts its own waits for the other).
#pragma once

#include <string>

// Receives each record, one line without its line end.
using BattleLogSink = void (*)(const std::string& line);

// Starts logging every battle stepped from now on; battles are numbered from 0.
void StartBattleLog(BattleLogSink sink);
// Stops logging; a battle still open writes nothing more.
void StopBattleLog();
// The next battle stepped gets this number (the runner numbers its own battles).
void SetBattleLogNumber(int battle);
// Ends the open battle with this winner (-1 a draw) and writes its `end` record. A battle that
// reaches its result state ends by itself with the battle's winner.
void EndBattleLogBattle(int winner);
// Forgets the open battle without an `end` record (a battle left before its result).
void AbandonBattleLogBattle();
// Whether a battle has been stepped since it was opened and not yet ended.
bool IsBattleLogBattleOpen();
