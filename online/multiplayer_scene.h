// The multiplayer scene (scene 5): the hub of online play, hosting every online screen as a
// sub-state of one state machine.
#pragma once

#include <string>

void MultiplayerScene();
// The highest level and the highest rarity among the owned character cards; 0 each without one.
void GetBestCardLevelAndRarity(int& level, int& rarity);
// Fills the create form's edit texts, codes, mask and cursor from the profile's defaults, as the
// menu's "Create game" and the lobby list's "Create game" both do.
void PrepareCreateLobbyForm();
// The "lost connection" message of sub-state 801.
void ShowLostConnection(const std::wstring& message);
