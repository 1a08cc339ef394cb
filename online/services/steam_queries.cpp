/*
 * Each query asks the Steam API anew, so results follow the client starting or stopping while the
 * program runs. Where an interface accessor gives null, the query falls back to an empty or false
 * result before using it.
 */
#include "online/services/steam_queries.h"

#include "platform/os/os.h"
#include "platform/steam/steam_api.h"

CSteamQueries* g_SteamQueries = nullptr;

namespace {

constexpr size_t FRIEND_NAME_MAX = 1023;

}  // namespace

bool CSteamQueries::IsSteamRunning() const {
  return SteamAPI_IsSteamRunning();
}

std::wstring CSteamQueries::GetFriendName(CSteamID user) const {
  if (!SteamAPI_IsSteamRunning() || !SteamFriends()) return L"";
  const char* name = SteamFriends()->GetFriendPersonaName(user);
  std::wstring wide = Utf8ToWide(name ? name : "");
  // A longer name is cut, so callers get at most 1023 wide characters.
  if (wide.size() > FRIEND_NAME_MAX) wide.resize(FRIEND_NAME_MAX);
  return wide;
}

CSteamID CSteamQueries::GetOwnSteamID() const {
  if (!SteamAPI_IsSteamRunning() || !SteamUser() || !SteamUser()->BLoggedOn()) return CSteamID();
  return SteamUser()->GetSteamID();
}

bool CSteamQueries::PassLobbyOwnership(CSteamID lobby, CSteamID newOwner) const {
  if (!SteamAPI_IsSteamRunning() || !SteamMatchmaking() || !SteamUser() || !SteamFriends()) return false;
  // Steam lets only the current owner hand a lobby over, so other users stop here.
  if (SteamMatchmaking()->GetLobbyOwner(lobby) != SteamUser()->GetSteamID()) return false;
  return SteamMatchmaking()->SetLobbyOwner(lobby, newOwner);
}

std::wstring& IntToWideText(std::wstring& out, int value) {
  out = std::to_wstring(value);
  return out;
}
