// The Steamworks-shaped layer the game calls: start-up, the callback pump and the interfaces.
//
// The calls answer for the current user (normally the player, from the identity file in the
// save folder; in tests one of the hub's users, steam_hub.h). Asynchronous answers arrive as
// callbacks and call results, delivered only inside SteamAPI_RunCallbacks. Getters answer from
// the user's copy of the service's state (lobbies, members, data, names), which also changes
// only there; text they return stays valid until the next SteamAPI_RunCallbacks. The user's
// own stats and achievements are the exception: SetStat and SetAchievement change the local
// values at once, and StoreStats sends them.
#pragma once

#include <cstdint>

#include "platform/steam/steam_callbacks.h"
#include "platform/steam/steam_types.h"
#include "platform/wire/steam_id.h"

// True while the lobby service answers: a live connection, or (before SteamAPI_Init) a recent
// probe that reached it. It never blocks except on the first probe of a run (half a second at
// most).
bool SteamAPI_IsSteamRunning();
// Connects and logs on with the identity file; false when the service cannot be reached or
// refuses the identity. Blocks a few seconds at most.
bool SteamAPI_Init();
// Sends what is queued, reads what arrived, and delivers callbacks and call results.
void SteamAPI_RunCallbacks();
// Logs off and forgets the service's state; registrations stay.
void SteamAPI_Shutdown();

class CSteamClient;

class ISteamUser {
 public:
  bool BLoggedOn();
  CSteamID GetSteamID();

 private:
  friend class CSteamClient;
  CSteamClient* m_client = nullptr;
};

class ISteamFriends {
 public:
  const char* GetPersonaName();
  // "" for a user this machine has not heard of.
  const char* GetFriendPersonaName(CSteamID user);
  // The friends named in the identity file who named this user too.
  int GetFriendCount(int friendFlags);
  CSteamID GetFriendByIndex(int index, int friendFlags);
  // True while the friend is online in this game; the lobby is set while the friend is in one.
  bool GetFriendGamePlayed(CSteamID user, FriendGameInfo_t* info);

 private:
  friend class CSteamClient;
  CSteamClient* m_client = nullptr;
};

class ISteamMatchmaking {
 public:
  // LobbyCreated_t; the creator is the owner and first member. A user is in one lobby at a
  // time: creating or joining leaves the previous one.
  SteamAPICall_t CreateLobby(ELobbyType type, int maxMembers);
  // LobbyEnter_t: response 1 entered, 2 gone, 3 not joinable, 4 full, 5 error.
  SteamAPICall_t JoinLobby(CSteamID lobby);
  void LeaveLobby(CSteamID lobby);

  // Filters apply to the next RequestLobbyList only. Only public, joinable lobbies are listed.
  void AddRequestLobbyListNumericalFilter(const char* key, int value, ELobbyComparison comparison);
  void AddRequestLobbyListDistanceFilter(ELobbyDistanceFilter filter);
  void AddRequestLobbyListResultCountFilter(int maxResults);
  SteamAPICall_t RequestLobbyList();  // LobbyMatchList_t
  CSteamID GetLobbyByIndex(int index);

  // Lobby data: readable for lobbies this user is in or has seen listed or asked about;
  // writable by the owner only. Keys are at most 255 bytes, values 8192.
  const char* GetLobbyData(CSteamID lobby, const char* key);
  bool SetLobbyData(CSteamID lobby, const char* key, const char* value);
  bool RequestLobbyData(CSteamID lobby);  // LobbyDataUpdate_t

  // Members, owner and limit: for lobbies this user is in.
  int GetNumLobbyMembers(CSteamID lobby);
  CSteamID GetLobbyMemberByIndex(CSteamID lobby, int index);
  int GetLobbyMemberLimit(CSteamID lobby);
  CSteamID GetLobbyOwner(CSteamID lobby);
  bool SetLobbyOwner(CSteamID lobby, CSteamID newOwner);
  bool SetLobbyJoinable(CSteamID lobby, bool joinable);

 private:
  friend class CSteamClient;
  CSteamClient* m_client = nullptr;
};

class ISteamNetworking {
 public:
  // Reliable and in order per channel, through the service, to a member of a lobby this user
  // is in. What arrives is taken only from users whose session this user accepted (or sent
  // to); each sender has a bounded share of every channel's queue (beyond it, its messages are
  // dropped with a log line), and the reads of a channel take the senders in turn. The first
  // message to a user who has not accepted this one raises the receiver's P2PSessionRequest_t;
  // unanswered, the request expires and the sender gets P2PSessionConnectFail_t (4 timeout; 3
  // when the receiver is not online).
  bool SendP2PPacket(CSteamID remote, const void* data, uint32_t size, EP2PSend sendType, int channel = 0);
  bool IsP2PPacketAvailable(uint32_t* size, int channel = 0);
  // Copies at most destSize bytes (the rest of a longer message is lost); *size is the number
  // copied.
  bool ReadP2PPacket(void* dest, uint32_t destSize, uint32_t* size, CSteamID* remote, int channel = 0);
  bool AcceptP2PSessionWithUser(CSteamID remote);
  // Ends the session both ways and drops what waits from that user.
  bool CloseP2PSessionWithUser(CSteamID remote);

  // Two calls of this layer's own, for a game that knows its traffic. Whatever they turn away
  // is dropped on arrival (with a log line), and so is what already waits.
  // The channels the game reads; none given (the start): every channel.
  void SetP2PReadChannels(const int* channels, int count);
  // On these channels only peer's messages are taken; an invalid peer lifts the rule.
  void SetP2PChannelPeer(CSteamID peer, const int* channels, int count);

 private:
  friend class CSteamClient;
  CSteamClient* m_client = nullptr;
};

class ISteamUserStats {
 public:
  bool RequestCurrentStats();  // UserStatsReceived_t
  bool GetStat(const char* name, int32_t* value);
  bool GetStat(const char* name, float* value);
  bool SetStat(const char* name, int32_t value);
  bool SetStat(const char* name, float value);
  bool UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength);
  bool GetAchievement(const char* name, bool* achieved);
  bool SetAchievement(const char* name);
  // key "name", "desc" or "hidden"; "" when unknown.
  const char* GetAchievementDisplayAttribute(const char* name, const char* key);
  bool StoreStats();  // UserStatsStored_t, and UserAchievementStored_t per new unlock
  bool IndicateAchievementProgress(const char* name, uint32_t current, uint32_t max);
  SteamAPICall_t RequestGlobalStats(int historyDays);  // GlobalStatsReceived_t
  bool GetGlobalStat(const char* name, int64_t* value);
  SteamAPICall_t FindLeaderboard(const char* name);  // LeaderboardFindResult_t
  const char* GetLeaderboardName(SteamLeaderboard_t leaderboard);

 private:
  friend class CSteamClient;
  CSteamClient* m_client = nullptr;
};

class ISteamUtils {
 public:
  AppId_t GetAppID();

 private:
  friend class CSteamClient;
  CSteamClient* m_client = nullptr;
};

// The interfaces of the current user; null until SteamAPI_Init succeeded (and after
// SteamAPI_Shutdown).
ISteamUser* SteamUser();
ISteamFriends* SteamFriends();
ISteamMatchmaking* SteamMatchmaking();
ISteamNetworking* SteamNetworking();
ISteamUserStats* SteamUserStats();
ISteamUtils* SteamUtils();
