// States 4 and 5: the turn start (turn counter, status ageing, the shared random cursor) and
// the dice that give each side its skill points.
#pragma once

// State 4.
void BeginTurn();
void UpdateTurnStart();

// State 5.
void BeginDicePhase();
void UpdateDicePhase();
void UpdateDie(int side);
void ComputeSkillPointGain(int side);
void ApplySkillPointGain();
