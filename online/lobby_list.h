// The create-lobby form with the lobby's creation, and the lobby list with its search, sort and
// the start of a join; sub-states 400-405, 480 and 500-505, 580, 581 of the multiplayer scene.
#pragma once

#include <string>

#include "online/services/steam_lobby_browser.h"

// Fills the create form's edit texts, codes, mask and cursor from this visit's last confirmed
// texts or the profile's defaults, as the menu's "Create game" and the lobby list's "Create
// game" both do; the session takes the name and password the form shows.
void PrepareCreateLobbyForm();
// Create form and creation (400-405, 480).
void UpdateCreateLobby();
// The create form over the panels, for sub-states 400-402.
void DrawCreateLobbyForm();
// "Creating lobby..." and the failure dialog, for sub-states 403-480.
void DrawCreateLobbyProgress();

// The list, its search and the password of a private lobby (500-502, 580, 581); 503-505 go to the join.
void UpdateLobbyList();
// Sub-state 501: takes the finished search.
void WaitForLobbyList();
// The list screen and its dialogs, for sub-states 500-580.
void DrawLobbyList();

// The order of the list: lobbies with one player before full ones.
bool CompareCharsNoCase(wchar_t a, wchar_t b);
bool CompareLobbiesByPlayers(const CLobbyEntry& a, const CLobbyEntry& b);
