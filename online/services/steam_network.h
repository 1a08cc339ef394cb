// CQMRSteamNetwork: the one owner of what the game does with Steam lobbies and peer-to-peer
// sessions. It creates, joins and leaves lobbies and reports their outcome as small states the
// screens poll, accepts sessions from members of the current lobby only, hands connection
// failures to a handler, and sends and reads peer-to-peer messages by channel. It owns the
// CSteamLobby and the CSteamLobbyBrowser.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online/services/steam_lobby.h"
#include "online/services/steam_lobby_browser.h"
#include "platform/steam/steam_api.h"

enum LobbyCreateState {
  LOBBY_CREATE_IDLE = 0,
  LOBBY_CREATE_DONE = 1,
  LOBBY_CREATE_FAILED = 2,
};

enum LobbyJoinState {
  LOBBY_JOIN_IDLE = 0,
  LOBBY_JOIN_PENDING = 1,
  LOBBY_JOIN_ENTERED = 2,
  LOBBY_JOIN_FAILED = 3,
};

typedef void (*P2PConnectFailHandler)(CSteamID remote, uint8_t sessionError);

class CQMRSteamNetwork {
 public:
  CQMRSteamNetwork();
  ~CQMRSteamNetwork();  // does not leave the lobby
  CQMRSteamNetwork(const CQMRSteamNetwork&) = delete;
  CQMRSteamNetwork& operator=(const CQMRSteamNetwork&) = delete;

  // A public lobby of 8 members; the create state is left for the caller to reset.
  void CreateLobby();
  void JoinLobby(CSteamID lobby);
  void LeaveLobby();
  void ResetLobbyState();
  // The screen that asked for a creation or an entry stopped waiting: should the answer still
  // come with a lobby, that lobby is left at once and nothing else changes.
  void AbandonLobbyRequest();

  CSteamID GetLobbyId() const { return m_lobbyId; }
  int GetCreateState() const { return m_createState; }
  int GetJoinState() const { return m_joinState; }
  int GetJoinError() const { return m_joinError; }
  std::wstring GetErrorText() const { return m_errorText; }
  CSteamLobby* GetLobby() { return m_lobby.get(); }
  CSteamLobbyBrowser* GetLobbyBrowser() { return m_browser.get(); }

  // False unless the local user owns the lobby.
  bool SetLobbyJoinable(CSteamID lobby, bool joinable);
  bool SendPacket(CSteamID to, const void* data, uint32_t size, int sendType, int channel);
  bool IsPacketAvailable(uint32_t& size, int channel);
  // Clears the buffer's first 4 bytes, then reads the channel's next message, at most
  // bufferSize bytes of it (the rest is lost); size and sender are those of the message.
  bool ReadPacket(void* buffer, uint32_t bufferSize, uint32_t& size, CSteamID& sender, int channel);
  bool ClosePeerSession(CSteamID peer);
  // The channels the game reads: a message on any other is dropped as it arrives.
  void SetReadChannels(std::vector<int> channels);
  // While a match has its two players: on these channels only the opponent's messages are
  // taken. An invalid opponent lifts the rule.
  void SetMatchOpponent(CSteamID opponent, std::vector<int> channels);
  void SetConnectFailHandler(P2PConnectFailHandler handler) { m_connectFailHandler = handler; }

  void OnLobbyCreated(LobbyCreated_t* result, bool ioFailure);
  void OnLobbyEnter(LobbyEnter_t* result, bool ioFailure);
  void OnP2PSessionRequest(P2PSessionRequest_t* request);
  void OnP2PSessionConnectFail(P2PSessionConnectFail_t* failure);
  void OnFriendChatMessage(GameConnectedFriendChatMsg_t* message);

 private:
  CCallResult<CQMRSteamNetwork, LobbyCreated_t> m_createCall;
  CCallResult<CQMRSteamNetwork, LobbyEnter_t> m_joinCall;
  CSteamID m_lobbyId;
  int m_createState = LOBBY_CREATE_IDLE;
  int m_joinState = LOBBY_JOIN_IDLE;
  int m_joinError = 0;
  std::wstring m_errorText;
  std::unique_ptr<CSteamLobby> m_lobby;
  std::unique_ptr<CSteamLobbyBrowser> m_browser;
  // Told to Steam when set and again before every lobby creation or entry, as Steam may have
  // started in between.
  void ApplyChannelRules();
  std::vector<int> m_readChannels;
  CSteamID m_opponent;
  std::vector<int> m_opponentChannels;
  P2PConnectFailHandler m_connectFailHandler = nullptr;
  bool m_createAbandoned = false;
  bool m_joinAbandoned = false;
  CCallback<CQMRSteamNetwork, P2PSessionRequest_t> m_sessionRequestCallback;
  CCallback<CQMRSteamNetwork, P2PSessionConnectFail_t> m_connectFailCallback;
  CCallback<CQMRSteamNetwork, GameConnectedFriendChatMsg_t> m_friendChatCallback;
};

extern CQMRSteamNetwork* g_Network;

// The text shown for a failed lobby creation, by its result.
const wchar_t* LobbyCreateErrorText(EResult result);
