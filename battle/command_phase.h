// State 6: each side's command for the turn, forced by statuses, chosen by the CPU, picked in
// the local player's menu or received from the other machine.
#pragma once

void BeginCommandPhase();
void UpdateCommandPhase();
void ApplyForcedCommand(int side);
bool OpenCommandMenu(int side);
void BuildSkillMenu(int side);
// Whether the side has a card it may switch its active card for: one in its party, not in play,
// with HP left. The menu's "Switch" is offered only then.
bool CanSwitch(int side);
void UpdateCommandMenu(int side);

// The identifier of a side's command while nothing is chosen.
constexpr const wchar_t* COMMAND_NONE = L"ID_NONE";
// Whether the side's command for this turn is known.
bool HasCommand(int side);
