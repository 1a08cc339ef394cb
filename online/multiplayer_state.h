// The multiplayer scene's one record, shared by every online screen the scene hosts: the menu,
// the create form and lobby list, the join, the lobby room and the avatar selection, with the
// helpers those screens share. The join's fields are its base, so the join code reads the same
// record through g_JoinScreen. This lies below every screen: it calls none of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/services/steam_lobby.h"
#include "online/services/steam_lobby_browser.h"
#include "online/talk_box.h"
#include "shell/input_actions.h"

constexpr int LOBBY_EDIT_GLYPHS = 10;
constexpr int LOBBY_PASSWORD_ROOM = 256;

// The fields of the multiplayer scene's record the join reads and writes.
struct CLobbyJoinScreen {
  int32_t subState = 0;
  int32_t stateTimer = 0;  // 0 at each change of sub-state
  int32_t menuCursor = 0;
  CActionStates actions{};
  std::wstring errorText;
  uint8_t joinRetryOffered = 0;   // the dialog offers Retry
  uint8_t joinRetryPassword = 0;  // Retry first asks for the password
  std::wstring lobbyNameEdit;
  std::wstring lobbyPasswordEdit;
  int32_t lobbyNameCodes[LOBBY_EDIT_GLYPHS]{};
  int32_t lobbyPasswordCodes[LOBBY_EDIT_GLYPHS]{};
  wchar_t passwordMask[LOBBY_EDIT_GLYPHS + 1]{};
  int32_t chatFont = -1;
  int32_t menuFont = -1;
  int32_t waitDots = 0;
  int32_t waitDotsRising = 1;
  int statLevel = 0;
  int statGames = 0;
  int statWins = 0;
};

// The join's view of the scene's record.
extern CLobbyJoinScreen& g_JoinScreen;

// The join's sub-states, and the scene's beside them.
enum LobbyJoinSubState {
  JOIN_SUBSTATE_LIST = 501,
  JOIN_SUBSTATE_PASSWORD = 502,
  JOIN_SUBSTATE_ENTERING = 503,
  JOIN_SUBSTATE_WAITING = 504,
  JOIN_SUBSTATE_ERROR = 505,
  JOIN_SUBSTATE_ROOM = 600,
};

enum MultiplayerSubState {
  MP_SUBSTATE_ENTRY = 0,
  MP_SUBSTATE_FIRST_GREETING = 89,
  MP_SUBSTATE_FIRST_NAME = 90,
  MP_SUBSTATE_FIRST_AVATAR = 91,
  MP_SUBSTATE_MENU = 100,
  MP_SUBSTATE_CHANGE_NAME = 150,
  MP_SUBSTATE_CHANGE_AVATAR = 151,
  MP_SUBSTATE_SHOP = 152,
  MP_SUBSTATE_CARD_LIST = 153,
  MP_SUBSTATE_CREATE_FORM = 400,
  MP_SUBSTATE_CREATE_NAME = 401,
  MP_SUBSTATE_CREATE_PASSWORD = 402,
  MP_SUBSTATE_CREATE_START = 403,
  MP_SUBSTATE_CREATE_WAIT = 404,
  MP_SUBSTATE_CREATE_DONE = 405,
  MP_SUBSTATE_CREATE_FAILED = 480,
  MP_SUBSTATE_LIST = 500,
  MP_SUBSTATE_LIST_SEARCH = 501,
  MP_SUBSTATE_LIST_TIMEOUT = 580,
  MP_SUBSTATE_LIST_STEAM_FAILED = 581,
  MP_SUBSTATE_ROOM = 600,
  MP_SUBSTATE_ROOM_CHAT = 601,
  MP_SUBSTATE_ROOM_NAME = 602,
  MP_SUBSTATE_ROOM_PASSWORD = 603,
  MP_SUBSTATE_ROOM_PARTY = 604,
  MP_SUBSTATE_ROOM_PARTY_SENT = 605,
  MP_SUBSTATE_ROOM_PARTIES_KNOWN = 606,
  MP_SUBSTATE_ROOM_GO_WAIT = 607,
  MP_SUBSTATE_ROOM_VS = 608,
  MP_SUBSTATE_ROOM_EXIT = 609,
  MP_SUBSTATE_RESET = 800,
  MP_SUBSTATE_LOST = 801,
  MP_SUBSTATE_LEAVING = 900,
};

// List cursor values of the three buttons under the lobby list.
constexpr int32_t LIST_CURSOR_REFRESH = 1000;
constexpr int32_t LIST_CURSOR_CREATE = 1001;
constexpr int32_t LIST_CURSOR_EXIT = 1002;

constexpr int32_t MP_LEAVE_NONE = -1;
constexpr int32_t MP_LEAVE_BATTLE = 1;
constexpr int32_t MP_LEAVE_EXIT = 9;

struct CMultiplayerState : CLobbyJoinScreen {
  int32_t frameCounter = 0;      // updates since entry
  float backgroundScale = 0.0f;  // 0.0 .. 1.0
  int32_t leaveKind = MP_LEAVE_NONE;
  int32_t formCursor = 0;     // row of the create form, 0..5
  int32_t gameTypeIndex = 0;  // game type of the create form minus 1, 0..4
  int32_t rarityIndex = 0;    // card rarity rule of the create form minus 1, 0..3
  int32_t smallFont = -1;     // PixelMplus12 Regular, 12 px
  int32_t backgroundImage = -1;
  std::wstring lastLobbyName;  // confirmed in the create form during this visit
  std::wstring lastLobbyPassword;
  uint8_t steamOnline = 0;                        // the last CheckSteamStatus
  uint64_t steamCheckTick = 0;                    // tick of the last periodic Steam check
  CAvatarSelectFields avatar;                     // the avatar selection's open flag, cancel rule and cursor
  std::vector<CLobbyEntry>* lobbyList = nullptr;  // the browser's list once a search completed
  int32_t listScroll = -1;                        // row of the lobby list kept in view, -1 none
  uint8_t peerDataReceived = 0;                   // of the lobby room's start handshake
  int32_t startSeed = 0;                          // seed of the lobby start
  uint64_t chatScrollTick = 0;                    // tick of the last held chat scroll step
};

extern CMultiplayerState g_Multiplayer;

// The text entry writes a character buffer; the scene's edit texts are strings. This opens the
// entry on a copy of *text (with its glyph codes, at most maxGlyphs of them, in room characters)
// and remembers the string; it has the join's password-opener shape so the join can use it.
void OpenSceneTextEntry(std::wstring* text, int32_t* codes, int maxGlyphs, int room, const wchar_t* title);
// Whether the text entry is open.
bool IsSceneTextEntryOpen();
// Once the entry has closed: copies a saved text back into the remembered string (once) and
// says whether it was saved rather than cancelled. While it is open, false.
bool TakeSceneTextEntryResult();

// The password as the screens show it: one "*" per character of the first ten, NUL after.
void RebuildPasswordMask(const std::wstring& password, wchar_t* mask);

// Drawing shared by the scene's screens: the whole image darkened (black at alpha 64), and a
// white text with a black edge in the menu font, centred on x 320.
void DarkenMultiplayerScreen();
void DrawCentredMenuText(int y, const std::wstring& text);
// The same for a text that may be long (one naming the service's address, say): in the chat
// font when the menu font would be wider than maxWidth, so it stays inside its window.
void DrawCentredFittingText(int y, const std::wstring& text, int maxWidth);
// A text that another machine chose (a player's or a lobby's name), cut so that it takes at
// most maxWidth pixels in the font: the longest start that fits with "..." after it.
std::wstring FitTextToWidth(const std::wstring& text, int font, int maxWidth);

// A text field of the profile, read up to its terminator and never past its 64 characters.
std::wstring ProfileText(const wchar_t (&field)[64]);

// Writes network.sav. When it cannot be written the profile holds for this run and the player
// is told so in the notice that the scene updates and draws over its screens.
void SaveProfileOrTell();

// The scene's next sub-state, with its timer from 0.
void SetSceneSubState(int32_t subState);
// The waiting dots start again from one dot, growing.
void RestartWaitDots();
// Steps the waiting dots (1, 2, 3, 2, 1 ... dots, a step every 40 updates); once per drawn update.
void AnimateWaitDots();
// A waiting text over the darkened image: the text with its animated dots, centred in its frame.
void DrawWaitingText(const std::wstring& text);

// The "lost connection" message of sub-state 801.
void ShowLostConnection(const std::wstring& message);

// The lobby room's handler of the lobby's member changes. The scene connects the room's own
// here, since the screens below the room cannot name it; the create and the join install it on
// the lobby as they lead into the room (without one connected, the lobby is left without one).
void SetRoomMemberCountHandler(LobbyMemberCountHandler handler);
void InstallRoomMemberCountHandler();
