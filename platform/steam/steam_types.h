// Result codes, constants and callback records of the Steamworks-shaped layer.
#pragma once

#include <cstdint>

#include "platform/wire/steam_id.h"
#include "platform/wire/wire_types.h"

typedef uint64_t SteamAPICall_t;
typedef uint64_t SteamLeaderboard_t;
constexpr SteamAPICall_t k_uAPICallInvalid = 0;

// A game id: the application id in the low 24 bits (the upper bits are 0 for this game).
class CGameID {
 public:
  constexpr CGameID() : m_value(0) {}
  constexpr explicit CGameID(uint64_t value) : m_value(value) {}
  constexpr AppId_t AppID() const { return static_cast<AppId_t>(m_value & 0xFFFFFFu); }
  constexpr bool IsValid() const { return AppID() != 0; }

 private:
  uint64_t m_value;
};

enum ELobbyComparison {
  k_ELobbyComparisonEqualToOrLessThan = -2,
  k_ELobbyComparisonLessThan = -1,
  k_ELobbyComparisonEqual = 0,
  k_ELobbyComparisonGreaterThan = 1,
  k_ELobbyComparisonEqualToOrGreaterThan = 2,
  k_ELobbyComparisonNotEqual = 3,
};

// Every distance reaches the whole service: it knows no geography.
enum ELobbyDistanceFilter {
  k_ELobbyDistanceFilterClose = 0,
  k_ELobbyDistanceFilterDefault = 1,
  k_ELobbyDistanceFilterFar = 2,
  k_ELobbyDistanceFilterWorldwide = 3,
};

// The service carries everything reliably and in order per channel, whatever the type.
enum EP2PSend {
  k_EP2PSendUnreliable = 0,
  k_EP2PSendUnreliableNoDelay = 1,
  k_EP2PSendReliable = 2,
  k_EP2PSendReliableWithBuffering = 3,
};

enum EFriendFlags {
  k_EFriendFlagNone = 0x00,
  k_EFriendFlagImmediate = 0x04,
  k_EFriendFlagAll = 0xFFFF,
};

enum EChatMemberStateChange {
  k_EChatMemberStateChangeEntered = 0x0001,
  k_EChatMemberStateChangeLeft = 0x0002,
  k_EChatMemberStateChangeDisconnected = 0x0004,
  k_EChatMemberStateChangeKicked = 0x0008,
  k_EChatMemberStateChangeBanned = 0x0010,
};

enum EPersonaChange {
  k_EPersonaChangeName = 0x0001,
  k_EPersonaChangeStatus = 0x0002,
  k_EPersonaChangeGamePlayed = 0x0010,
};

struct FriendGameInfo_t {
  CGameID m_gameID;
  uint32_t m_unGameIP;
  uint16_t m_usGamePort;
  uint16_t m_usQueryPort;
  CSteamID m_steamIDLobby;
};

// ---- callback records; k_iCallback names each kind ----

enum {
  k_iCallbackPersonaStateChange = 1,
  k_iCallbackGameConnectedFriendChatMsg = 2,
  k_iCallbackLobbyEnter = 10,
  k_iCallbackLobbyDataUpdate = 11,
  k_iCallbackLobbyChatUpdate = 12,
  k_iCallbackLobbyChatMsg = 13,
  k_iCallbackLobbyMatchList = 14,
  k_iCallbackLobbyCreated = 15,
  k_iCallbackP2PSessionRequest = 20,
  k_iCallbackP2PSessionConnectFail = 21,
  k_iCallbackUserStatsReceived = 30,
  k_iCallbackUserStatsStored = 31,
  k_iCallbackUserAchievementStored = 32,
  k_iCallbackLeaderboardFindResult = 33,
  k_iCallbackGlobalStatsReceived = 34,
};

struct PersonaStateChange_t {
  enum { k_iCallback = k_iCallbackPersonaStateChange };
  uint64_t m_ulSteamID;
  int m_nChangeFlags;
};

struct GameConnectedFriendChatMsg_t {
  enum { k_iCallback = k_iCallbackGameConnectedFriendChatMsg };
  CSteamID m_steamIDUser;
  int m_iMessageID;
};

struct LobbyCreated_t {
  enum { k_iCallback = k_iCallbackLobbyCreated };
  EResult m_eResult;
  uint64_t m_ulSteamIDLobby;
};

struct LobbyEnter_t {
  enum { k_iCallback = k_iCallbackLobbyEnter };
  uint64_t m_ulSteamIDLobby;
  uint32_t m_rgfChatPermissions;
  bool m_bLocked;
  uint32_t m_EChatRoomEnterResponse;
};

// m_ulSteamIDMember is the lobby itself for lobby data, a member for that member's data.
struct LobbyDataUpdate_t {
  enum { k_iCallback = k_iCallbackLobbyDataUpdate };
  uint64_t m_ulSteamIDLobby;
  uint64_t m_ulSteamIDMember;
  uint8_t m_bSuccess;
};

struct LobbyChatUpdate_t {
  enum { k_iCallback = k_iCallbackLobbyChatUpdate };
  uint64_t m_ulSteamIDLobby;
  uint64_t m_ulSteamIDUserChanged;
  uint64_t m_ulSteamIDMakingChange;
  uint32_t m_rgfChatMemberStateChange;
};

struct LobbyChatMsg_t {
  enum { k_iCallback = k_iCallbackLobbyChatMsg };
  uint64_t m_ulSteamIDLobby;
  uint64_t m_ulSteamIDUser;
  uint8_t m_eChatEntryType;
  uint32_t m_iChatID;
};

struct LobbyMatchList_t {
  enum { k_iCallback = k_iCallbackLobbyMatchList };
  uint32_t m_nLobbiesMatching;
};

struct P2PSessionRequest_t {
  enum { k_iCallback = k_iCallbackP2PSessionRequest };
  CSteamID m_steamIDRemote;
};

struct P2PSessionConnectFail_t {
  enum { k_iCallback = k_iCallbackP2PSessionConnectFail };
  CSteamID m_steamIDRemote;
  uint8_t m_eP2PSessionError;
};

struct UserStatsReceived_t {
  enum { k_iCallback = k_iCallbackUserStatsReceived };
  uint64_t m_nGameID;
  EResult m_eResult;
  CSteamID m_steamIDUser;
};

struct UserStatsStored_t {
  enum { k_iCallback = k_iCallbackUserStatsStored };
  uint64_t m_nGameID;
  EResult m_eResult;
};

// Sent for an achievement stored as unlocked (progress 0 of 0) and for a progress notice.
struct UserAchievementStored_t {
  enum { k_iCallback = k_iCallbackUserAchievementStored };
  uint64_t m_nGameID;
  bool m_bGroupAchievement;
  char m_rgchAchievementName[128];
  uint32_t m_nCurProgress;
  uint32_t m_nMaxProgress;
};

struct LeaderboardFindResult_t {
  enum { k_iCallback = k_iCallbackLeaderboardFindResult };
  SteamLeaderboard_t m_hSteamLeaderboard;
  uint8_t m_bLeaderboardFound;
};

struct GlobalStatsReceived_t {
  enum { k_iCallback = k_iCallbackGlobalStatsReceived };
  uint64_t m_nGameID;
  EResult m_eResult;
};
