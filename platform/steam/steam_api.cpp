/*
 * Reports Steam as not running; start-up fails, the rest does nothing.
 */
#include "platform/steam/steam_api.h"

bool SteamAPI_IsSteamRunning() { return false; }
bool SteamAPI_Init() { return false; }
void SteamAPI_RunCallbacks() {}
void SteamAPI_Shutdown() {}
