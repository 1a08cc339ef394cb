/*
 * Answers from the Steam API only whether the client runs; the other queries return fixed results:
 * an empty name, a default id and a refused transfer.
 */
#include "online/steam_queries.h"

#include "platform/steam/steam_api.h"

CSteamQueries* g_SteamQueries = nullptr;

bool CSteamQueries::IsSteamRunning() const { return SteamAPI_IsSteamRunning(); }
std::wstring CSteamQueries::GetFriendName(CSteamID) const { return L""; }
CSteamID CSteamQueries::GetOwnSteamID() const { return CSteamID(); }
bool CSteamQueries::PassLobbyOwnership(CSteamID, CSteamID) const { return false; }

std::wstring& IntToWideText(std::wstring& out, int value) {
  out = std::to_wstring(value);
  return out;
}
