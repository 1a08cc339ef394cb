// State 6: each side's command for the turn, forced by statuses, chosen by the CPU, picked in
// the local player's menu or received from the other machine.
#pragma once

void BeginCommandPhase();
void UpdateCommandPhase();
void ApplyForcedCommand(int side);
bool OpenCommandMenu(int side);
void BuildSkillMenu(int side);
void UpdateCommandMenu(int side);

// The command the side's statuses force on it this turn, or null when none does.
const wchar_t* GetForcedCommand(int side);

// Whether a command from outside this machine (the other player's message) may be taken for
// the side: Defend, Evade, a switch to a living card that is not the active one, the side's
// forced command, or a selectable skill its active card knows at its level, can pay for and,
// when once per battle, has not used yet.
bool IsCommandAllowed(int side, const wchar_t* skillId, int target);

// The identifier of a side's command while nothing is chosen.
constexpr const wchar_t* COMMAND_NONE = L"ID_NONE";
