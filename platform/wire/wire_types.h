// The codes that travel in the lobby protocol's messages, shared by the game's Steam layer
// and vellamor-lobbyd: result codes, lobby types, lobby entry answers, session errors and the
// application id.
#pragma once

#include <cstdint>

typedef uint32_t AppId_t;

// The game's application id on the lobby service.
constexpr AppId_t k_VellamorAppId = 24117;

enum EResult {
  k_EResultNone = 0,
  k_EResultOK = 1,
  k_EResultFail = 2,
  k_EResultNoConnection = 3,
  k_EResultInvalidPassword = 5,
  k_EResultLoggedInElsewhere = 6,
  k_EResultInvalidProtocolVer = 7,
  k_EResultInvalidParam = 8,
  k_EResultFileNotFound = 9,
  k_EResultBusy = 10,
  k_EResultInvalidState = 11,
  k_EResultInvalidName = 12,
  k_EResultAccessDenied = 15,
  k_EResultTimeout = 16,
  k_EResultLimitExceeded = 25,
};

enum EChatRoomEnterResponse {
  k_EChatRoomEnterResponseSuccess = 1,
  k_EChatRoomEnterResponseDoesntExist = 2,
  k_EChatRoomEnterResponseNotAllowed = 3,
  k_EChatRoomEnterResponseFull = 4,
  k_EChatRoomEnterResponseError = 5,
  k_EChatRoomEnterResponseBanned = 6,
  k_EChatRoomEnterResponseLimited = 7,
  k_EChatRoomEnterResponseRatelimitExceeded = 15,
};

enum ELobbyType {
  k_ELobbyTypePrivate = 0,      // only by invitation: never listed
  k_ELobbyTypeFriendsOnly = 1,  // seen through a friend's game only
  k_ELobbyTypePublic = 2,       // listed
  k_ELobbyTypeInvisible = 3,    // listed nowhere, joinable by id
};

enum EP2PSessionError {
  k_EP2PSessionErrorNone = 0,
  k_EP2PSessionErrorNotRunningApp = 1,
  k_EP2PSessionErrorNoRightsToApp = 2,
  k_EP2PSessionErrorDestinationNotLoggedIn = 3,
  k_EP2PSessionErrorTimeout = 4,
};
