// CSteamLobbyBrowser: the list of lobbies the lobby list screen shows: the public lobbies found
// worldwide and the lobbies in which the player's friends play this game, friends' first. A
// lobby whose metadata has not arrived is listed with a placeholder, marked after 15 seconds
// and dropped after 20.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/steam/steam_api.h"

struct CLobbyEntry {
  CSteamID lobbyId;
  CSteamID hostId;  // from "hostid"; invalid while the metadata is missing or not a number
  std::wstring name;
  std::wstring isPublic;
  std::wstring players;
  std::wstring gameType;
  std::wstring cardRarity;
  uint8_t isFriendLobby = 0;
  uint8_t hasMetadata = 0;
  uint64_t requestTick = 0;  // milliseconds when the entry was made
};

enum LobbyListState {
  LOBBY_LIST_IDLE = 0,
  LOBBY_LIST_SEARCHING = 1,
  LOBBY_LIST_COMPLETE = 2,
};

extern const wchar_t* const LOBBY_NAME_RETRIEVING;  // "Retrieving lobby data..."
extern const wchar_t* const LOBBY_NAME_TIMEOUT;     // "Lobby data timeout."

class CSteamLobbyBrowser {
 public:
  CSteamLobbyBrowser();
  ~CSteamLobbyBrowser();
  CSteamLobbyBrowser(const CSteamLobbyBrowser&) = delete;
  CSteamLobbyBrowser& operator=(const CSteamLobbyBrowser&) = delete;

  // Starts a search unless one is under way. A search whose answer has not come in 30 seconds
  // counts as lost and no longer holds the next one back.
  void RequestLobbyList();
  // The list screen stopped waiting: the search under way is dropped, so the next may start.
  void AbandonRequest();
  int GetListState() const { return m_listState; }
  std::vector<CLobbyEntry>& GetLobbies() { return m_entries; }
  // Every update while the list is shown: the sweep at most once a second while waiting.
  void UpdateTimeouts();
  void SweepTimedOutEntries();
  void FinishSearch() { m_waitingForMetadata = 0; }
  bool IsListed(CSteamID lobby, std::vector<CLobbyEntry> entries) const;
  bool IsRequestInFlight() const { return m_requestInFlight != 0; }
  bool IsWaitingForMetadata() const { return m_waitingForMetadata != 0; }

  void OnLobbyMatchList(LobbyMatchList_t* list, bool ioFailure);
  void AddFriendLobbies();
  void OnLobbyDataUpdate(LobbyDataUpdate_t* update);

 private:
  // Builds the entry of a lobby from its metadata; false when the lobby is not to be listed.
  bool MakeEntry(CSteamID lobby, uint8_t isFriendLobby, CLobbyEntry* entry);

  uint8_t m_requestInFlight = 0;
  int m_listState = LOBBY_LIST_IDLE;
  uint8_t m_waitingForMetadata = 0;
  uint64_t m_lastSweep = 0;
  uint64_t m_requestStarted = 0;
  std::vector<CLobbyEntry> m_entries;
  CCallResult<CSteamLobbyBrowser, LobbyMatchList_t> m_listCall;
  CCallback<CSteamLobbyBrowser, LobbyDataUpdate_t> m_dataCallback;
};
