#include "online/lobby_list.h"

#include <algorithm>
#include <iterator>

#include "data/network_profile.h"
#include "online/lobby_join.h"
#include "online/lobby_session.h"
#include "online/multiplayer_state.h"
#include "online/party_select.h"
#include "online/services/steam_network.h"
#include "online/services/steam_queries.h"
#include "online/text_entry.h"
#include "platform/kit/kit.h"
#include "shell/audio.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/game_sounds.h"

namespace {

const wchar_t* const kDecideSound = kSoundDecideSmall;
const wchar_t* const kFailureSound = kSoundMixFailure;

constexpr int kFormRows = 6;
constexpr int kGameTypes = 5;
constexpr int kRarityRules = 4;
constexpr int kCreateTimeout = 1000;  // updates the creation may take
constexpr int kCreateFailedShown = 200;
constexpr int kSearchTimeout = 999;  // updates the search may take
constexpr int kSearchFailedShown = 199;
constexpr int kListRowsShown = 9;
constexpr int kListNameWidth = 220;  // from the name column to short of the status column
constexpr int kMenuJoinGame = 1;     // the scene's menu entries the screens return to
constexpr int kMenuCreateGame = 0;

CMultiplayerState& M = g_Multiplayer;

bool Pressed(int32_t s) {
  return s == AS_PRESSED;
}
void Sound(const wchar_t* path) {
  PlaySoundEffect(path, true, false);
}

unsigned White() {
  return PackScreenColor(255, 255, 255);
}
unsigned Grey(int level) {
  return PackScreenColor(level, level, level);
}

void BackToMenu(int32_t cursor) {
  SetSceneSubState(MP_SUBSTATE_MENU);
  M.menuCursor = cursor;
}

CSteamLobbyBrowser* Browser() {
  return g_Network ? g_Network->GetLobbyBrowser() : nullptr;
}

// A profile text field holds 63 characters and its terminator.
template <size_t N>
void CopyToProfileText(wchar_t (&to)[N], const std::wstring& from) {
  const size_t n = std::min(from.size(), N - 1);
  std::copy_n(from.begin(), n, to);
  std::fill(to + n, to + N, L'\0');
}

void DrawMenuText(int x, int y, const std::wstring& text, unsigned colour) {
  DrawTextWithFont(x, y, text.c_str(), colour, M.menuFont, PackScreenColor(0, 0, 0));
}

// A failure with its reason under a heading, as the create and list screens show it.
void DrawFailureDialog(const wchar_t* heading) {
  DarkenMultiplayerScreen();
  DrawFrameWindow(64, 192, 512, 96, 192);
  DrawCentredMenuText(214, heading);
  DrawCentredFittingText(242, M.errorText, 488);
}

// ---- the create form and the creation ----

void OpenLobbyTextEntry(std::wstring* text, int32_t* codes, const wchar_t* title) {
  TextToGlyphCodes(codes, LOBBY_EDIT_GLYPHS, *text);
  OpenSceneTextEntry(text, codes, LOBBY_EDIT_GLYPHS, LOBBY_PASSWORD_ROOM, title);
}

void DecideFormRow() {
  switch (M.formCursor) {
    case 0:
      SetSceneSubState(MP_SUBSTATE_CREATE_NAME);
      OpenLobbyTextEntry(&M.lobbyNameEdit, M.lobbyNameCodes, L"Lobby name");
      break;
    case 1:
      SetSceneSubState(MP_SUBSTATE_CREATE_PASSWORD);
      OpenLobbyTextEntry(&M.lobbyPasswordEdit, M.lobbyPasswordCodes, L"Lobby pass");
      // An empty password makes the lobby public again.
      SetTextEntryAllowEmpty(true);
      break;
    case 2:
      M.gameTypeIndex = (M.gameTypeIndex + 1) % kGameTypes;
      break;
    case 3:
      M.rarityIndex = (M.rarityIndex + 1) % kRarityRules;
      break;
    case 4:
      SetSceneSubState(MP_SUBSTATE_CREATE_START);
      break;
    default:
      BackToMenu(kMenuCreateGame);
      break;
  }
  Sound(kDecideSound);
}

void UpdateCreateForm() {
  const CActionStates& in = M.actions;
  if (Pressed(in.up)) {
    M.formCursor = (M.formCursor + kFormRows - 1) % kFormRows;
    M.stateTimer = 0;
  } else if (Pressed(in.down)) {
    M.formCursor = (M.formCursor + 1) % kFormRows;
    M.stateTimer = 0;
  } else if (Pressed(in.left) && (M.formCursor == 2 || M.formCursor == 3)) {
    if (M.formCursor == 2)
      M.gameTypeIndex = (M.gameTypeIndex + kGameTypes - 1) % kGameTypes;
    else
      M.rarityIndex = (M.rarityIndex + kRarityRules - 1) % kRarityRules;
  } else if (Pressed(in.right) && (M.formCursor == 2 || M.formCursor == 3)) {
    if (M.formCursor == 2)
      M.gameTypeIndex = (M.gameTypeIndex + 1) % kGameTypes;
    else
      M.rarityIndex = (M.rarityIndex + 1) % kRarityRules;
  } else if (Pressed(in.cancel) || Pressed(in.pause)) {
    BackToMenu(kMenuCreateGame);
  } else if (Pressed(in.decide)) {
    DecideFormRow();
  }
}

// The name or password typed becomes the profile's default at once, lobby or not.
void TakeFormName() {
  if (IsSceneTextEntryOpen()) return;
  TakeSceneTextEntryResult();
  SetSceneSubState(MP_SUBSTATE_CREATE_FORM);
  CopyToProfileText(g_NetworkProfile.lobbyName, M.lobbyNameEdit);
  SaveProfileOrTell();
  g_LobbySession.lobbyName = M.lobbyNameEdit;
  M.lastLobbyName = M.lobbyNameEdit;
}

void TakeFormPassword() {
  if (IsSceneTextEntryOpen()) return;
  TakeSceneTextEntryResult();
  SetSceneSubState(MP_SUBSTATE_CREATE_FORM);
  CopyToProfileText(g_NetworkProfile.lobbyPassword, M.lobbyPasswordEdit);
  SaveProfileOrTell();
  g_LobbySession.lobbyPassword = M.lobbyPasswordEdit;
  M.lastLobbyPassword = M.lobbyPasswordEdit;
  RebuildPasswordMask(M.lobbyPasswordEdit, M.passwordMask);
}

void FailCreation(const std::wstring& text) {
  Sound(kFailureSound);
  SetSceneSubState(MP_SUBSTATE_CREATE_FAILED);
  M.errorText = text;
}

void WaitForCreation() {
  const int state = g_Network->GetCreateState();
  if (state == LOBBY_CREATE_DONE) {
    SetSceneSubState(MP_SUBSTATE_CREATE_DONE);
  } else if (state == LOBBY_CREATE_FAILED) {
    FailCreation(g_Network->GetErrorText());
  } else if (M.stateTimer > kCreateTimeout) {
    // A lobby that still comes after the wait is left at once instead of standing empty.
    g_Network->AbandonLobbyRequest();
    FailCreation(L"Timeout.");
  }
}

// The local player hosts the new lobby from slot 0.
void BecomeLobbyHost() {
  CLobbySession& s = g_LobbySession;
  s.gameType = M.gameTypeIndex + 1;
  s.cardRarity = M.rarityIndex + 1;
  s.ownSlot = 0;
  s.isHost = true;
  s.hostSlot = 0;
  s.hostId = g_SteamQueries ? g_SteamQueries->GetOwnSteamID() : CSteamID();
  s.lobbyId = g_Network->GetLobbyId();
  SetupLobbyChat();
  s.chat.GetPresentation().SetFont(M.chatFont);
  s.chat.AddSystemText(L"Lobby " + s.lobbyName + L" created!");
  s.chat.AddSystemText(L"Press Enter to write messages in chat.");
  for (CPlayerSlot& slot : s.slots) ResetPlayerSlot(slot);
  s.slots[0] = MakePlayerSlot(s.hostId, 0, STATUS_READY, g_NetworkProfile.playerName,
                              g_NetworkProfile.avatarCardId, M.statLevel, M.statGames, M.statWins);
  UpdateLobbyData();
  InstallRoomMemberCountHandler();
  SetSceneSubState(MP_SUBSTATE_ROOM);
  M.menuCursor = 0;
  RestartWaitDots();
}

// ---- the list ----

int ListSize() {
  return M.lobbyList ? static_cast<int>(M.lobbyList->size()) : 0;
}
bool IsRow(int32_t cursor) {
  return cursor < LIST_CURSOR_REFRESH;
}
bool IsJoinable(const CLobbyEntry& e) {
  return e.hasMetadata && e.players == L"1";
}

// The cursor goes to a row or a button; a row it lands on stays in view.
void MoveListCursor(int32_t to) {
  M.menuCursor = to;
  if (IsRow(to)) M.listScroll = to;
  M.stateTimer = 0;
}

// Lobbies come and go while the list is shown; a cursor left past the end goes to the last row.
void KeepCursorOnList(int n) {
  if (!IsRow(M.menuCursor) || (M.menuCursor >= 0 && M.menuCursor < n)) return;
  M.menuCursor = n > 0 ? n - 1 : LIST_CURSOR_REFRESH;
  if (n > 0) M.listScroll = n - 1;
}

// Up and Down wrap within the rows while there are two or more; with fewer they reach the buttons.
int32_t CursorAbove(int32_t c, int n) {
  if (IsRow(c)) return c > 0 ? c - 1 : (n >= 2 ? n - 1 : LIST_CURSOR_EXIT);
  if (c == LIST_CURSOR_REFRESH) return n > 0 ? 0 : LIST_CURSOR_EXIT;
  return c - 1;
}

int32_t CursorBelow(int32_t c, int n) {
  if (IsRow(c)) return c < n - 1 ? c + 1 : (n >= 2 ? 0 : LIST_CURSOR_REFRESH);
  if (c == LIST_CURSOR_EXIT) return n > 0 ? 0 : LIST_CURSOR_REFRESH;
  return c + 1;
}

void StartJoin(CSteamID lobby, CSteamID host, const std::wstring& name) {
  CLobbySession& s = g_LobbySession;
  g_Network->JoinLobby(lobby);
  s.lobbyId = lobby;
  s.hostId = host;
  s.lobbyName = name;
  M.errorText.clear();
  SetSceneSubState(JOIN_SUBSTATE_ENTERING);
  RestartWaitDots();
}

void DecideLobbyRow(const CLobbyEntry& entry) {
  CLobbySession& s = g_LobbySession;
  if (entry.isPublic == L"0") {
    // The lobby asked for is kept in the session while the password is typed; a password retry
    // after a refusal comes back to the same lobby the same way.
    s.lobbyId = entry.lobbyId;
    s.hostId = entry.hostId;
    s.lobbyName = entry.name;
    SetSceneSubState(JOIN_SUBSTATE_PASSWORD);
    TextToGlyphCodes(M.lobbyPasswordCodes, LOBBY_EDIT_GLYPHS, std::wstring());
    OpenSceneTextEntry(&M.lobbyPasswordEdit, M.lobbyPasswordCodes, LOBBY_EDIT_GLYPHS, LOBBY_PASSWORD_ROOM,
                       L"Lobby pass");
    // A lobby may take an empty password; the host decides.
    SetTextEntryAllowEmpty(true);
  } else {
    M.lobbyPasswordEdit.clear();
    s.lobbyPassword.clear();
    RebuildPasswordMask(M.lobbyPasswordEdit, M.passwordMask);
    StartJoin(entry.lobbyId, entry.hostId, entry.name);
  }
  Sound(kDecideSound);
}

void DecideListCursor(int n) {
  const int32_t c = M.menuCursor;
  if (IsRow(c)) {
    if (c < 0 || c >= n) return;
    const CLobbyEntry& entry = (*M.lobbyList)[static_cast<size_t>(c)];
    if (IsJoinable(entry)) DecideLobbyRow(entry);
    return;
  }
  if (c == LIST_CURSOR_REFRESH) {
    if (Browser()) Browser()->RequestLobbyList();
    SetSceneSubState(MP_SUBSTATE_LIST_SEARCH);
    RestartWaitDots();
  } else if (c == LIST_CURSOR_CREATE) {
    PrepareCreateLobbyForm();
    SetSceneSubState(MP_SUBSTATE_CREATE_FORM);
    M.formCursor = 4;
  } else {
    BackToMenu(kMenuJoinGame);
  }
  Sound(kDecideSound);
}

void UpdateListScreen() {
  if (Browser()) Browser()->UpdateTimeouts();
  const int n = ListSize();
  KeepCursorOnList(n);
  const CActionStates& in = M.actions;
  if (Pressed(in.up)) {
    MoveListCursor(CursorAbove(M.menuCursor, n));
  } else if (Pressed(in.down)) {
    MoveListCursor(CursorBelow(M.menuCursor, n));
  } else if (Pressed(in.cancel) || Pressed(in.pause)) {
    if (IsRow(M.menuCursor)) {
      MoveListCursor(LIST_CURSOR_REFRESH);
    } else {
      BackToMenu(kMenuJoinGame);
    }
  } else if (Pressed(in.decide)) {
    DecideListCursor(n);
  }
}

void TakeJoinPassword() {
  if (IsSceneTextEntryOpen()) return;
  CLobbySession& s = g_LobbySession;
  if (TakeSceneTextEntryResult()) {
    s.lobbyPassword = M.lobbyPasswordEdit;
    RebuildPasswordMask(M.lobbyPasswordEdit, M.passwordMask);
    StartJoin(s.lobbyId, s.hostId, s.lobbyName);
  } else {
    SetSceneSubState(MP_SUBSTATE_LIST);
    s.lobbyId = CSteamID();
    s.hostId = CSteamID();
  }
}

// ---- drawing ----

const wchar_t* StatusText(const CLobbyEntry& e) {
  if (e.players != L"1") return L"Full";
  return e.isPublic == L"1" ? L"Public" : L"Private";
}

// The metadata holds the numbers the host wrote; anything else reads as the last choice.
int MetadataNumber(const std::wstring& text) {
  return text.size() == 1 && text[0] >= L'1' && text[0] <= L'9' ? text[0] - L'0' : 0;
}

int FirstRowShown(int n) {
  int first = M.listScroll - 6 < 0 ? 0 : M.listScroll - 5;
  if (n - first < kListRowsShown) first = n - kListRowsShown;
  return std::max(first, 0);
}

void DrawListRows(bool active) {
  if (!M.lobbyList) return;
  const std::vector<CLobbyEntry>& list = *M.lobbyList;
  const int n = static_cast<int>(list.size());
  const int first = FirstRowShown(n);
  for (int i = 0; i < kListRowsShown && first + i < n; ++i) {
    const CLobbyEntry& e = list[static_cast<size_t>(first + i)];
    const unsigned colour = !active || !IsJoinable(e) ? Grey(192)
                            : e.isFriendLobby         ? PackScreenColor(113, 209, 97)
                                                      : White();
    const int y = 100 + 28 * i;
    // A long name stops short of the status column.
    DrawMenuText(52, y, FitTextToWidth(e.name, M.menuFont, kListNameWidth), colour);
    DrawMenuText(282, y, StatusText(e), colour);
    DrawMenuText(378, y, GameTypeName(MetadataNumber(e.gameType)), colour);
    DrawMenuText(508, y, CardRarityRuleName(MetadataNumber(e.cardRarity)), colour);
    if (active && M.menuCursor == first + i) DrawBlinkingCursor(1, 24, 96 + 28 * i, M.stateTimer);
  }
}

}  // namespace

void PrepareCreateLobbyForm() {
  CLobbySession& s = g_LobbySession;
  if (M.lastLobbyName.empty()) {
    M.lobbyNameEdit = ProfileText(g_NetworkProfile.lobbyName);
    M.lastLobbyName = M.lobbyNameEdit;
  } else {
    M.lobbyNameEdit = M.lastLobbyName;
  }
  s.lobbyName = M.lobbyNameEdit;
  M.lobbyPasswordEdit =
      M.lastLobbyPassword.empty() ? ProfileText(g_NetworkProfile.lobbyPassword) : M.lastLobbyPassword;
  // The lobby is made with the password the form shows: a saved default password is the
  // session's too, so a lobby that shows one is never listed as public (and one that shows none
  // never keeps the password of a lobby joined earlier).
  s.lobbyPassword = M.lobbyPasswordEdit;
  TextToGlyphCodes(M.lobbyNameCodes, LOBBY_EDIT_GLYPHS, M.lobbyNameEdit);
  TextToGlyphCodes(M.lobbyPasswordCodes, LOBBY_EDIT_GLYPHS, M.lobbyPasswordEdit);
  RebuildPasswordMask(M.lobbyPasswordEdit, M.passwordMask);
  M.formCursor = 4;
}

void UpdateCreateLobby() {
  switch (M.subState) {
    case MP_SUBSTATE_CREATE_FORM:
      UpdateCreateForm();
      break;
    case MP_SUBSTATE_CREATE_NAME:
      TakeFormName();
      break;
    case MP_SUBSTATE_CREATE_PASSWORD:
      TakeFormPassword();
      break;
    case MP_SUBSTATE_CREATE_START:
      if (!g_Network) break;
      g_Network->ResetLobbyState();
      g_Network->CreateLobby();
      SetSceneSubState(MP_SUBSTATE_CREATE_WAIT);
      break;
    case MP_SUBSTATE_CREATE_WAIT:
      if (g_Network) WaitForCreation();
      break;
    case MP_SUBSTATE_CREATE_DONE:
      if (g_Network) BecomeLobbyHost();
      break;
    case MP_SUBSTATE_CREATE_FAILED:
      if (M.stateTimer > kCreateFailedShown) BackToMenu(kMenuCreateGame);
      break;
    default:
      break;
  }
}

void DrawCreateLobbyForm() {
  const bool active = M.subState == MP_SUBSTATE_CREATE_FORM;
  // The menu and the profile behind the form are dimmed, the text entry's own shade over it too.
  DarkenMultiplayerScreen();
  // Solid, so that nothing of the menu behind shows between its lines.
  DrawFrameWindow(114, 114, 416, 240, 255);
  const unsigned colour = active ? White() : Grey(128);
  const std::wstring labels[kFormRows] = {L"Lobby name:",  L"Lobby pass:", L"Game type:",
                                          L"Card rarity:", L"Create game", L"Go back"};
  const std::wstring values[kFormRows] = {M.lobbyNameEdit,
                                          M.passwordMask,
                                          GameTypeName(M.gameTypeIndex + 1),
                                          CardRarityRuleName(M.rarityIndex + 1),
                                          L"",
                                          L""};
  for (int i = 0; i < kFormRows; ++i) {
    const int y = 134 + 28 * i + (i >= 4 ? 32 : 0);
    DrawMenuText(150, y, labels[i], colour);
    if (!values[i].empty()) DrawMenuText(302, y, values[i], colour);
  }
  const int row = std::clamp(M.formCursor, 0, kFormRows - 1);
  DrawBlinkingCursor(1, 122, 130 + 28 * row + (row >= 4 ? 32 : 0), M.stateTimer);
}

void DrawCreateLobbyProgress() {
  switch (M.subState) {
    case MP_SUBSTATE_CREATE_START:
    case MP_SUBSTATE_CREATE_WAIT:
    case MP_SUBSTATE_CREATE_DONE:
      DrawWaitingText(L"Creating lobby");
      break;
    case MP_SUBSTATE_CREATE_FAILED:
      DrawFailureDialog(L"Lobby creation failed:");
      break;
    default:
      break;
  }
}

void UpdateLobbyList() {
  switch (M.subState) {
    case MP_SUBSTATE_LIST:
      UpdateListScreen();
      break;
    case MP_SUBSTATE_LIST_SEARCH:
      WaitForLobbyList();
      break;
    case JOIN_SUBSTATE_PASSWORD:
      TakeJoinPassword();
      break;
    case JOIN_SUBSTATE_ENTERING:
    case JOIN_SUBSTATE_WAITING:
    case JOIN_SUBSTATE_ERROR:
      UpdateLobbyJoin();
      break;
    case MP_SUBSTATE_LIST_TIMEOUT:
      if (M.stateTimer > kSearchFailedShown) {
        SetSceneSubState(MP_SUBSTATE_LIST);
        M.menuCursor = LIST_CURSOR_REFRESH;
      }
      break;
    case MP_SUBSTATE_LIST_STEAM_FAILED:
      if (M.stateTimer > kSearchFailedShown) BackToMenu(kMenuJoinGame);
      break;
    default:
      break;
  }
}

void WaitForLobbyList() {
  CSteamLobbyBrowser* browser = Browser();
  if (browser && browser->GetListState() == LOBBY_LIST_COMPLETE) {
    M.lobbyList = &browser->GetLobbies();
    SetSceneSubState(MP_SUBSTATE_LIST);
    if (!M.lobbyList->empty()) {
      // Equal rows keep the browser's order, so friends' lobbies stay on top of their group.
      std::stable_sort(M.lobbyList->begin(), M.lobbyList->end(), CompareLobbiesByPlayers);
      M.menuCursor = 0;
      M.listScroll = 0;
    } else {
      M.menuCursor = LIST_CURSOR_REFRESH;
      M.listScroll = -1;
    }
  } else if (M.stateTimer > kSearchTimeout) {
    // The search is given up, so the next Refresh asks again at once.
    if (browser) browser->AbandonRequest();
    M.errorText = L"Timeout.";
    SetSceneSubState(MP_SUBSTATE_LIST_TIMEOUT);
    M.listScroll = -1;
  }
}

void DrawLobbyList() {
  const bool active = M.subState == MP_SUBSTATE_LIST;
  const unsigned colour = active ? White() : Grey(192);
  DrawFrameWindow(0, 0, 176, 48, 192);
  DrawMenuText(26, FRAME_WINDOW_LINE_TOP, L"Lobby List", colour);
  DrawFrameWindow(16, 48, 608, 320, 192);
  DrawMenuText(52, 64, L"Lobby Name", colour);
  DrawMenuText(282, 64, L"Status", colour);
  DrawMenuText(378, 64, L"Game Type", colour);
  DrawMenuText(508, 64, L"Cards", colour);
  DrawLineSegment(32, 92, 608, 92, White());
  DrawListRows(active);
  DrawFrameWindow(16, 368, 192, 112, 192);
  const wchar_t* const buttons[3] = {L"Refresh", L"Create game", L"Exit"};
  for (int k = 0; k < 3; ++k) {
    DrawMenuText(52, 384 + 28 * k, buttons[k], active ? White() : Grey(192));
    if (active && M.menuCursor == LIST_CURSOR_REFRESH + k) {
      DrawBlinkingCursor(1, 24, 380 + 28 * k, M.stateTimer);
    }
  }
  switch (M.subState) {
    case MP_SUBSTATE_LIST_SEARCH:
      DrawWaitingText(L"Retrieving lobbies");
      break;
    case JOIN_SUBSTATE_PASSWORD:
      // The open text entry darkens the screen on its own.
      if (!IsSceneTextEntryOpen()) DarkenMultiplayerScreen();
      break;
    case MP_SUBSTATE_LIST_TIMEOUT:
      DrawFailureDialog(L"Failed to retrieve lobby list:");
      break;
    default:
      DrawLobbyJoin();
      break;
  }
}

bool CompareCharsNoCase(wchar_t a, wchar_t b) {
  // Only a to z change case, so the order of other characters is the same on every machine.
  const auto upper = [](wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
  };
  return upper(a) < upper(b);
}

bool CompareLobbiesByPlayers(const CLobbyEntry& a, const CLobbyEntry& b) {
  return std::lexicographical_compare(a.players.begin(), a.players.end(), b.players.begin(), b.players.end(),
                                      CompareCharsNoCase);
}
