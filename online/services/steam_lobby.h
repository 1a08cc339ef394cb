// CSteamLobby: the current lobby as the network object watches it: its member count, the
// handler told of every member change, and the writing of its metadata.
#pragma once

#include <string>

#include "platform/steam/steam_api.h"

typedef void (*LobbyMemberCountHandler)(int memberCount);

class CSteamLobby {
 public:
  CSteamLobby();
  ~CSteamLobby();
  CSteamLobby(const CSteamLobby&) = delete;
  CSteamLobby& operator=(const CSteamLobby&) = delete;

  // ISteamMatchmaking::SetLobbyData; false without Steam (only the owner's writes are taken).
  bool SetLobbyData(CSteamID lobby, const std::string& key, const std::string& value);
  void SetMemberCountHandler(LobbyMemberCountHandler handler);
  void SetLobbyId(const CSteamID& lobby);
  CSteamID GetLobbyId() const { return m_lobby; }
  int GetMemberCount() const { return m_memberCount; }

  void OnPersonaStateChange(PersonaStateChange_t* change);
  void OnLobbyDataUpdate(LobbyDataUpdate_t* update);
  void OnLobbyChatUpdate(LobbyChatUpdate_t* update);
  void OnLobbyChatMsg(LobbyChatMsg_t* message);

 private:
  CSteamID m_lobby;
  int m_memberCount = 0;
  LobbyMemberCountHandler m_handler = nullptr;
  CCallback<CSteamLobby, PersonaStateChange_t> m_personaCallback;
  CCallback<CSteamLobby, LobbyDataUpdate_t> m_dataCallback;
  CCallback<CSteamLobby, LobbyChatUpdate_t> m_chatUpdateCallback;
  CCallback<CSteamLobby, LobbyChatMsg_t> m_chatMsgCallback;
};
