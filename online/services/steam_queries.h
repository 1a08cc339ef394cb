// CSteamQueries: small questions the multiplayer screens ask of Steam (persona names, the
// local user's id, whether Steam runs, handing lobby ownership back), and IntToWideText.
#pragma once

#include <string>

#include "platform/wire/steam_id.h"

class CSteamQueries {
 public:
  bool IsSteamRunning() const;
  std::wstring GetFriendName(CSteamID user) const;  // "" without Steam
  CSteamID GetOwnSteamID() const;                   // invalid (0) without Steam or logon
  bool PassLobbyOwnership(CSteamID lobby, CSteamID newOwner) const;
};

extern CSteamQueries* g_SteamQueries;

// value as "%d"; returns out.
std::wstring& IntToWideText(std::wstring& out, int value);
