// The status lists of the battle's two sides: the statuses skills add, age and remove.
#pragma once

#include "data/status_effects.h"

// Operations on a side's list (side 0 or 1 of g_Battle). Removing keeps the order of the others.
bool HasStatusEffect(int side, const wchar_t* name);
// Appends a copy unless maxStack > 0 and the list already holds maxStack statuses of its name.
bool AddStatusEffect(int side, const CStatusEffect& effect, int maxStack);
// Every status ages by one turn; those whose duration is reached are removed.
void TickStatusEffects(int side);
// Every status with uses left loses one; those left with none are removed.
void ConsumeStatusUses(int side);
void RemoveStatusEffect(int side, const wchar_t* name);  // every status of that name
// Removes the status at one draw of the random table modulo the list size; false (and no
// draw) for an empty list.
bool RemoveRandomStatusEffect(int side);
int SumStatusSpPerTurn(int side);
// True while the side holds one of the sealing statuses.
bool IsActionSealed(int side);
