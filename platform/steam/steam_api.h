// The Steamworks-shaped layer the game calls: start-up, the callback pump and the interfaces.
#pragma once

#include <cstdint>

#include "platform/steam/steam_id.h"

// True when the lobby service named in the player's identity file answers.
bool SteamAPI_IsSteamRunning();
// Connects and logs on; false when the service cannot be reached.
bool SteamAPI_Init();
// Pumps the backend and delivers every queued callback and call result. Nothing is delivered
// anywhere else.
void SteamAPI_RunCallbacks();
void SteamAPI_Shutdown();
