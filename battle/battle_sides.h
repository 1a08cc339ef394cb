// Small operations on the battle's sides: the active card, the once-per-battle test, the
// end-of-battle test with its winner, damage (with the comeback flag), healing and SP.
#pragma once

#include <string>

#include "battle/battle_records.h"

// The side's active card, null when it has none.
CBattleCard* GetActiveCard(int side);
// False when the side has already used this once-per-battle skill (exact comparison).
bool IsSkillUnused(int side, std::wstring skillId);
// True when at least one side is beaten (no living card and no active card); records the
// winner: -1 when both are beaten, else the side that is not.
bool IsBattleOver();
// HP minus amount, floored at 0; a drop below 0 may set the comeback flag. Does nothing for
// a side without an active card.
void DamageActiveCard(int side, int amount);
// HP plus amount, capped at the card's maximum HP with the side's statuses. Does nothing for a
// side without an active card.
void HealActiveCard(int side, int amount);
// SP plus or minus amount, then kept within 0..99; always true.
bool AddSkillPoints(int side, int amount);
bool SubtractSkillPoints(int side, int amount);
// False (and nothing changes) when the SP are below cost; otherwise the cost is taken.
bool PaySkillPoints(int side, int cost);
