#include "battle/battle_records.h"

// Constructed before the program's entry (strings and vectors empty) and kept for the whole
// run, so the story can read the winner after the battle scene has ended.
CBattle g_Battle;
CBattleSetup g_BattleSetup;
