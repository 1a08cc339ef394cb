/*
 * Runs the multiplayer scene as a state machine over M.subState, in a record shared with the lobby
 * list, the create form and the lobby room. On each update MultiplayerScene enters the scene if
 * that is pending, reads the input and calls StepMultiplayerScene, which runs the one updater
 * responsible for the current sub-state, advances the timers and the overlays, and then draws or
 * leaves. Entering loads the fonts and the background, and leaving frees them. M.leaveKind, set
 * before the scene ends, decides whether a battle, the story or the title follows; a return from
 * battle skips the menu and is sorted by its exit kind.
 */
#include "online/multiplayer_scene.h"

#include <algorithm>
#include <cwchar>

#include "battle/battle_flow.h"
#include "battle/battle_setup.h"
#include "data/character_table.h"
#include "data/network_profile.h"
#include "data/save_data.h"
#include "online/lobby_join.h"
#include "online/lobby_list.h"
#include "online/lobby_room.h"
#include "online/lobby_session.h"
#include "online/multiplayer_state.h"
#include "online/party_select.h"
#include "online/services/steam_lobby.h"
#include "online/services/steam_lobby_browser.h"
#include "online/services/steam_manager.h"
#include "online/services/steam_network.h"
#include "online/services/steam_queries.h"
#include "online/talk_box.h"
#include "online/text_entry.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/audio.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/game_sounds.h"
#include "shell/input_actions.h"
#include "story/card_shop.h"
#include "story/card_windows.h"
#include "story/notice_popup.h"

namespace {

CMultiplayerState& M = g_Multiplayer;

const wchar_t* const kBackground = L".\\texture\\背景\\システム用\\通信画面.bmp";
const wchar_t* const kFirstVisitText = L"Alright! First let's set some details!";
const wchar_t* const kNameTitle = L"Player name";

constexpr int kMenuEntries = 7;
constexpr int kMenuExit = 6;
const wchar_t* const kMenuTexts[kMenuEntries] = {
    L"Create game", L"Join game", L"Change name", L"Change avatar", L"Dorvazz", L"View cards", L"Exit"};
// The values are positions in kMenuTexts and what M.menuCursor holds, so the texts and the entries
// must keep the same order, and kMenuExit must stay equal to MENU_EXIT.
enum MenuEntry { MENU_CREATE = 0, MENU_JOIN, MENU_NAME, MENU_AVATAR, MENU_SHOP, MENU_CARDS, MENU_EXIT };

// The background grows or shrinks by a twentieth per update, so a full zoom takes about 20
// updates.
constexpr float kZoomStep = 0.05f;
constexpr uint64_t kSteamCheckMs = 2000;
constexpr int kProfileTextChars = 64;  // the profile's default lobby name and password
constexpr int kNameGlyphs = 8;
constexpr int kNameRoom = 256;

bool Pressed(int32_t state) {
  return state == AS_PRESSED;
}
void Confirm() {
  PlaySoundEffect(kSoundDecideSmall, true, false);
}
uint64_t Now() {
  return OsGetTickCount64();
}

void CopyIntoProfile(wchar_t (&field)[kProfileTextChars], const wchar_t* text) {
  // Takes at most 63 characters and zeroes the rest, so the field stays terminated and no part of
  // a longer earlier text survives.
  const size_t n = wcsnlen(text, kProfileTextChars - 1);
  std::wmemcpy(field, text, n);
  std::fill(field + n, field + kProfileTextChars, L'\0');
}

// Raised above the talk box on every visit: lower, its Cancel and OK lines would sit on the
// talk box's text.
void OpenNameEntry(bool firstVisit) {
  OpenTextEntry(kNameRoom, g_NetworkProfile.playerName, g_NetworkProfile.nameGlyphs, kNameGlyphs, firstVisit,
                kNameTitle, true);
}

void ReadStats() {
  ReadPlayerStats(M.statLevel, M.statGames, M.statWins);
}

bool ValidSlot(int slot) {
  return slot >= 0 && slot < SESSION_SLOTS;
}

// Tells the other machine this player's stats as they stand after the battle.
void SendStatsMessage() {
  uint8_t bytes[PLAYER_INFO_PACKET_SIZE];
  // The join request's packet is used again here with an empty password, since only the stats are
  // news to the other machine.
  SerializePlayerInfoPacket(MakeOwnPlayerInfo(std::wstring(), M.statLevel, M.statGames, M.statWins), bytes);
  DebugLog("Sending refresh Steam stat info!");
  SendToPeers(bytes, PLAYER_INFO_PACKET_SIZE, P2P_STATS);
}

// A battle that was played to its end: the same lobby room again, ready for the next match.
void ResumeLobbyRoom() {
  CLobbySession& s = g_LobbySession;
  SetSceneSubState(MP_SUBSTATE_ROOM);
  M.menuCursor = 0;
  s.chat.GetPresentation().SetFont(M.chatFont);
  // Installed again for the room, so that member changes go to the room's own handler.
  if (g_Network) g_Network->GetLobby()->SetMemberCountHandler(OnLobbyMemberCountChanged);
  // The host left during the battle: the one who stayed hosts now.
  if (!s.isHost && ValidSlot(s.hostSlot) && s.slots[s.hostSlot].index < 0) BecomeHostPlayer();
  // Runs after the possible take-over, because that can change who the host is. Only the other
  // slots lose their ready status; the host's is left alone.
  for (int i = 0; i < SESSION_SLOTS; ++i)
    if (i != s.hostSlot) s.slots[i].readyStatus = STATUS_NOT_READY;
  if (g_Network) g_Network->SetLobbyJoinable(s.lobbyId, true);
  // The stats have to be read anew before they go into the own slot and the message below, or both
  // would show the numbers from before the battle.
  ReadStats();
  if (ValidSlot(s.ownSlot)) {
    CPlayerSlot& own = s.slots[s.ownSlot];
    own.level = M.statLevel;
    own.onlineGames = M.statGames;
    own.onlineWins = M.statWins;
  }
  SendStatsMessage();
}

void ReturnFromBattle() {
  SayRandomLobbyGreeting();
  // Kind 0 returns to the room, 1 drops the session and shows the menu, 2 reports a lost
  // connection, and 3 returns to the room with a notice. The kind is set back to 0 once handled,
  // so it does not colour the next return.
  switch (g_AppState.battleExitKind) {
    case 0:
      ResumeLobbyRoom();
      break;
    case 1:
      g_AppState.battleExitKind = 0;
      // The session is not emptied here: the reset sub-state does that on the next update and then
      // opens the menu.
      SetSceneSubState(MP_SUBSTATE_RESET);
      M.menuCursor = 0;
      ReadStats();
      break;
    case 2:
      g_AppState.battleExitKind = 0;
      // The message has to be handed over before it is cleared below.
      ShowLostConnection(g_AppState.battleExitMessage);
      g_AppState.battleExitMessage.clear();
      break;
    case 3:
      // The other player called the start off and never came into the battle: the room again,
      // told as a start that failed is told there.
      g_AppState.battleExitKind = 0;
      ResumeLobbyRoom();
      g_LobbySession.chat.AddSystemText(PEER_TIMEOUT_TEXT);
      PlaySoundEffect(kSoundMixFailure, true, false);
      break;
    default:
      break;
  }
}

// Sub-states 89 to 91: the greeting, the name, the avatar; the profile exists once all three are
// done.
void UpdateFirstVisit() {
  switch (M.subState) {
    case MP_SUBSTATE_FIRST_GREETING:
      UpdateLobbyTalk();
      // A press counts only once the greeting is typed out to its last character; an earlier one
      // does not move on to the name.
      if (g_LobbyTalk.typingPos >= g_LobbyTalk.fullText.size() && Pressed(M.actions.decide)) {
        g_LobbyTalk.showNextMark = 0;
        M.subState = MP_SUBSTATE_FIRST_NAME;
        OpenNameEntry(true);
      }
      break;
    case MP_SUBSTATE_FIRST_NAME:
      if (!IsSceneTextEntryOpen()) {
        // The name entry has closed by now, so the player's name can serve as the default lobby
        // name. The default password starts out empty.
        CopyIntoProfile(g_NetworkProfile.lobbyName, g_NetworkProfile.playerName);
        CopyIntoProfile(g_NetworkProfile.lobbyPassword, L"");
        SetSceneSubState(MP_SUBSTATE_FIRST_AVATAR);
        OpenAvatarSelect(true);
      }
      break;
    case MP_SUBSTATE_FIRST_AVATAR:
      if (!M.avatar.avatarSelectOpen) {
        CloseLobbyTalk();
        SetSceneSubState(MP_SUBSTATE_MENU);
        SayRandomLobbyGreeting();
        // The profile is created before it is saved, and only after the avatar selection has
        // closed.
        CreateNetworkProfile();
        SaveProfileOrTell();
      }
      break;
    default:
      break;
  }
}

// Only marks the scene as leaving; the background then shrinks over the next updates, and
// LeaveMultiplayerScene reads leaveKind at the end. Without that mark no following scene would be
// chosen.
void ChooseExit() {
  SetSceneSubState(MP_SUBSTATE_LEAVING);
  M.leaveKind = MP_LEAVE_EXIT;
  Confirm();
}

void DecideMenuEntry() {
  switch (M.menuCursor) {
    case MENU_CREATE:
      LoadNetworkProfile();
      // On failure the check leaves its reason in M.errorText, which the failure sub-state
      // displays. No confirm sound is played then.
      if (CheckSteamStatus(M.errorText)) {
        PrepareCreateLobbyForm();
        SetSceneSubState(MP_SUBSTATE_CREATE_FORM);
        M.formCursor = 4;
        Confirm();
      } else {
        SetSceneSubState(MP_SUBSTATE_CREATE_FAILED);
      }
      break;
    case MENU_JOIN:
      LoadNetworkProfile();
      if (CheckSteamStatus(M.errorText)) {
        if (g_Network) g_Network->GetLobbyBrowser()->RequestLobbyList();
        SetSceneSubState(MP_SUBSTATE_LIST_SEARCH);
        // The dots start from one and count upwards, so the search text begins the same way every
        // time.
        M.waitDotsRising = 1;
        M.waitDots = 0;
        Confirm();
      } else {
        SetSceneSubState(MP_SUBSTATE_LIST_STEAM_FAILED);
      }
      break;
    case MENU_NAME:
      SetSceneSubState(MP_SUBSTATE_CHANGE_NAME);
      Confirm();
      OpenNameEntry(false);
      break;
    case MENU_AVATAR:
      SetSceneSubState(MP_SUBSTATE_CHANGE_AVATAR);
      M.frameCounter = 0;
      OpenAvatarSelect(false);
      Confirm();
      break;
    case MENU_SHOP:
      SetSceneSubState(MP_SUBSTATE_SHOP);
      OpenCardShop(false);
      Confirm();
      break;
    case MENU_CARDS:
      SetSceneSubState(MP_SUBSTATE_CARD_LIST);
      OpenCardListWindow();
      Confirm();
      break;
    case MENU_EXIT:
      ChooseExit();
      break;
    default:
      break;
  }
}

// The cursor wraps at both ends: up from 0 goes to 6, down from 6 goes to 0. Each move sets the
// state timer to 0, from which the cursor's blinking is drawn. Cancel only moves the cursor to
// Exit, while pause leaves at once; decide wins when several are pressed together.
void UpdateMenuCursor() {
  const CActionStates& in = M.actions;
  if (Pressed(in.up)) {
    M.menuCursor = M.menuCursor <= 0 ? kMenuExit : M.menuCursor - 1;
    M.stateTimer = 0;
  }
  if (Pressed(in.down)) {
    M.menuCursor = M.menuCursor >= kMenuExit ? 0 : M.menuCursor + 1;
    M.stateTimer = 0;
  }
  if (Pressed(in.decide)) {
    DecideMenuEntry();
  } else if (Pressed(in.cancel)) {
    M.menuCursor = kMenuExit;
    M.stateTimer = 0;
  } else if (Pressed(in.pause)) {
    ChooseExit();
  }
}

// True on the update in which the scene should end: when the background has shrunk to nothing, or
// straight away when the player came from the story, whose backdrop does not shrink first.
bool LeavesOnThisUpdate() {
  if (M.subState != MP_SUBSTATE_LEAVING) return false;
  M.backgroundScale -= kZoomStep;
  return M.backgroundScale <= 0.0f || g_AppState.returnToStory == 1;
}

// ---- drawing ----

unsigned White() {
  return PackScreenColor(255, 255, 255);
}
unsigned Black() {
  return PackScreenColor(0, 0, 0);
}

void Text(int x, int y, const std::wstring& text, unsigned colour, int font) {
  DrawTextWithFont(x, y, text.c_str(), colour, font, Black());
}

int Width(const std::wstring& text, int font) {
  return MeasureStringWidth(text.c_str(), static_cast<int>(text.size()), font);
}

void DrawBackground() {
  const int w = static_cast<int>(M.backgroundScale * 640.0f);
  const int h = static_cast<int>(M.backgroundScale * 480.0f);
  // A visit from the story uses the story's own backdrop in place of this scene's picture.
  const int image = g_AppState.returnToStory == 1 ? g_AppState.storyBackdrop : M.backgroundImage;
  if (w <= 0 || h <= 0) return;
  // The right and bottom edges are the left and top plus the full size, so an odd size loses no
  // pixel: a width of 639 runs from 1 to 640, where 320 + w / 2 would stop at 639.
  DrawImageStretched(320 - w / 2, 240 - h / 2, 320 - w / 2 + w, 240 - h / 2 + h, image, 0);
}

// The name entry open from the menu stands alone over the talk box, as on the first visit: the
// menu and the profile would show through its windows and their labels.
bool NameEntryShown() {
  return M.subState == MP_SUBSTATE_CHANGE_NAME && IsSceneTextEntryOpen();
}

// Tells where the menu and the profile stand in the picture. The avatar change shows them only
// after its selection has closed, the name change only while its entry is not open. The create
// form's range relies on the order of the sub-state values.
bool PanelsShown() {
  const int s = M.subState;
  if (s == MP_SUBSTATE_CHANGE_AVATAR) return !M.avatar.avatarSelectOpen;
  if (NameEntryShown()) return false;
  return s == MP_SUBSTATE_MENU || s == MP_SUBSTATE_CHANGE_NAME ||
         (s >= MP_SUBSTATE_CREATE_FORM && s <= MP_SUBSTATE_CREATE_FAILED) ||
         s == MP_SUBSTATE_LIST_STEAM_FAILED || s == MP_SUBSTATE_RESET || s == MP_SUBSTATE_LOST;
}

void DrawMenuPanel() {
  const bool active = M.subState == MP_SUBSTATE_MENU;
  const unsigned colour = active ? White() : PackScreenColor(128, 128, 128);
  DrawFrameWindow(0, 0, 176, 48, 192);
  Text(24, FRAME_WINDOW_LINE_TOP, L"Multiplayer", colour, M.menuFont);
  DrawFrameWindow(48, 48, 224, 256, 192);
  for (int i = 0; i < kMenuEntries; ++i) {
    // Entries 0 to 5 stand 28 pixels apart, from 68 to 208. Exit is set at 260 rather than 236,
    // which separates it from the others.
    const int y = i == kMenuExit ? 260 : 68 + 28 * i;
    Text(84, y, kMenuTexts[i], colour, M.menuFont);
    if (active && M.menuCursor == i) DrawBlinkingCursor(1, 56, y - 4, M.stateTimer);
  }
}

void DrawProfilePanel() {
  const CNetworkProfile& p = g_NetworkProfile;
  DrawFrameWindow(368, 48, 224, 256, 192);
  if (p.avatarCardId[0] != L'\0') {
    DrawImageStretched(416, 80, 544, 208, GetCharacterTexture(ProfileText(p.avatarCardId), 0), 1);
  }
  // The name reaches a little into the picture's top, so it is drawn over it.
  const std::wstring name(p.playerName, wcsnlen(p.playerName, 256));
  // The centring measures at most the first eight characters, the same number that the name entry
  // is opened with.
  const int nameWidth =
      MeasureStringWidth(name.c_str(), std::min(static_cast<int>(name.size()), 8), M.menuFont);
  Text(480 - nameWidth / 2, 66, name, White(), M.menuFont);
  const std::wstring status = M.steamOnline ? L"Online" : L"Offline";
  const unsigned statusColour =
      M.steamOnline ? PackScreenColor(113, 209, 97) : PackScreenColor(243, 112, 112);
  Text(480 - Width(status, M.menuFont) / 2, 202, status, statusColour, M.menuFont);
  // Steam reports -1 for a stat it could not read, and level 0 before the first battle.
  if (M.steamOnline && M.statLevel >= 1 && M.statGames >= 0 && M.statWins >= 0) {
    const std::wstring level = L"Level: " + std::to_wstring(M.statLevel);
    const std::wstring games = L"Games: " + std::to_wstring(M.statGames);
    const std::wstring wins = L"Wins:  " + std::to_wstring(M.statWins);
    // The "Games" line sets the left edge for all three, so the labels stay in one column whatever
    // their numbers.
    const int x = 480 - Width(games, M.chatFont) / 2;
    Text(x, 233, level, White(), M.chatFont);
    Text(x, 249, games, White(), M.chatFont);
    Text(x, 265, wins, White(), M.chatFont);
  }
}

void DrawMessageDialog(const wchar_t* title) {
  DarkenMultiplayerScreen();
  DrawFrameWindow(64, 192, 512, 96, 192);
  DrawCentredMenuText(214, title);
  // M.errorText is fitted to 488 pixels, which leaves 12 on each side of the 512-pixel window.
  DrawCentredFittingText(242, M.errorText, 488);
}

bool AnyOverlayOpen() {
  return IsSceneTextEntryOpen() || g_PartySelect.open || M.avatar.avatarSelectOpen;
}

}  // namespace

// The two maxima are taken separately and may come from different cards: a level 9 card of rarity
// 1 and a level 2 card of rarity 4 give 9 and 4. Cards of other categories do not count, and
// without a character card both stay 0.
void GetBestCardLevelAndRarity(int& level, int& rarity) {
  level = rarity = 0;
  for (const CCard& card : g_SaveData.cards) {
    if (GetCharacterCategory(card.id) != CATEGORY_CHARACTER) continue;
    level = std::max(level, card.level);
    rarity = std::max(rarity, GetCharacterRarity(card.id));
  }
}

// Levels up to 1 give 0, 2 to 5 give 1, 6 to 10 give 2, 11 to 23 give 3, and 24 or more give 4.
// Each limit is exclusive, so level 10 still gives 2 and level 11 gives 3.
int DefaultGameTypeIndex(int bestLevel) {
  if (bestLevel < 2) return 0;
  if (bestLevel < 6) return 1;
  if (bestLevel < 11) return 2;
  if (bestLevel < 24) return 3;
  return 4;
}

int DefaultRarityIndex(int bestRarity) {
  // Rarities 1 to 4 become 0 to 3. The clamp catches a player without character cards, whose 0
  // would give -1, and anything above 4.
  return std::clamp(bestRarity - 1, 0, 3);
}

void ConnectSceneRecord() {
  CMultiplayerState& m = g_Multiplayer;
  // The avatar selection gets addresses of the scene's fields rather than copies, so it sees the
  // fonts although they are only made later on entry, and its changes land in the scene's own
  // record.
  g_AvatarSelectHost =
      CAvatarSelectHost{&m.avatar, &m.actions, &m.stateTimer, &m.frameCounter, &m.menuFont, &m.smallFont};
  SetJoinPasswordEntryOpener(OpenSceneTextEntry);
  SetRoomMemberCountHandler(OnLobbyMemberCountChanged);
}

void EnterMultiplayerScene() {
  ConnectSceneRecord();
  HideNotice();  // only this scene's own notices show here
  M.frameCounter = 0;
  M.subState = MP_SUBSTATE_ENTRY;
  M.stateTimer = 0;
  M.leaveKind = MP_LEAVE_NONE;
  // From the story the background starts at full size, so the first entry update already completes
  // the zoom; otherwise it grows from nothing.
  M.backgroundScale = g_AppState.returnToStory == 1 ? 1.0f : 0.0f;
  M.menuCursor = 0;
  // A scene left by another road than its own would otherwise keep its handles for good.
  for (int32_t* font : {&M.menuFont, &M.smallFont, &M.chatFont}) ReleaseHandle(*font);
  if (M.backgroundImage != -1) FreeGraphic(M.backgroundImage);
  M.menuFont = MakeFont(L"PixelMplus10 Regular", 20, 2, 1);
  M.smallFont = MakeFont(L"PixelMplus12 Regular", 12, 2, 1);
  M.chatFont = MakeFont(L"PixelMplus10 Regular", 16, 2, 1);
  M.backgroundImage = LoadImageFile(kBackground);
  // This has to be cleared during entry, as MultiplayerScene repeats the entry for as long as it
  // is 1.
  g_AppState.sceneInitPending = 0;
  InstallLobbyChannels();
  RequestBgm(kBgmShop, BGM_LOOP | BGM_STOP_NOW);
  M.errorText.clear();
  M.lobbyList = nullptr;
  M.startSeed = 0;
  M.avatar.avatarSelectOpen = 0;
  M.chatScrollTick = 0;
  ReadStats();
  int level = 0, rarity = 0;
  // The player's best cards choose the create form's first game type and rarity.
  GetBestCardLevelAndRarity(level, rarity);
  M.gameTypeIndex = DefaultGameTypeIndex(level);
  M.rarityIndex = DefaultRarityIndex(rarity);
  std::wstring ignored;
  M.steamOnline = CheckSteamStatus(ignored) ? 1 : 0;
  // Set together with the check above, so the menu does not ask Steam again until the interval has
  // passed.
  M.steamCheckTick = Now();
}

// Lets the background grow to full size and only then picks the first sub-state, so no input is
// acted on during the zoom. The scale is set to exactly 1 afterwards, as the last step may go past
// it.
void UpdateMultiplayerEntry() {
  M.backgroundScale += kZoomStep;
  if (M.backgroundScale < 1.0f) return;
  M.stateTimer = 0;
  M.backgroundScale = 1.0f;
  LoadNetworkProfile();
  // A return from battle leaves early and so keeps the last lobby's name and password; any other
  // arrival clears them.
  if (g_AppState.previousScene == SCENE_BATTLE) {
    ReturnFromBattle();
    return;
  }
  M.lastLobbyName.clear();
  M.lastLobbyPassword.clear();
  if (g_NetworkProfile.exists) {
    M.subState = MP_SUBSTATE_MENU;
    SayRandomLobbyGreeting();
  } else {
    M.subState = MP_SUBSTATE_FIRST_GREETING;
    OpenLobbyTalk(0, kFirstVisitText, true);
  }
}

void UpdateMultiplayerMenu() {
  const uint64_t now = Now();
  // The online status and the stats are refreshed together, once more than 2000 ms have passed
  // since the last check.
  if (now - M.steamCheckTick > kSteamCheckMs) {
    std::wstring ignored;
    M.steamOnline = CheckSteamStatus(ignored) ? 1 : 0;
    M.steamCheckTick = now;
    ReadStats();
  }
  UpdateLobbyTalk();
  switch (M.subState) {
    case MP_SUBSTATE_MENU:
      UpdateMenuCursor();
      break;
    case MP_SUBSTATE_CHANGE_NAME:
      if (!IsSceneTextEntryOpen()) {
        SetSceneSubState(MP_SUBSTATE_MENU);
        // Saved when the entry closes, whether or not the name was changed.
        SaveProfileOrTell();
      }
      break;
    case MP_SUBSTATE_CHANGE_AVATAR:
      if (!M.avatar.avatarSelectOpen) {
        SetSceneSubState(MP_SUBSTATE_MENU);
        SaveProfileOrTell();
      }
      break;
    case MP_SUBSTATE_SHOP:
      UpdateCardShop();
      if (!g_CardShop.active) SetSceneSubState(MP_SUBSTATE_MENU);
      break;
    case MP_SUBSTATE_CARD_LIST:
      UpdateCardListWindow();
      if (!g_CardListWindow.open) SetSceneSubState(MP_SUBSTATE_MENU);
      break;
    case MP_SUBSTATE_RESET:
      // The reset takes a single update: the session is emptied and the menu follows at once.
      ResetSession();
      SetSceneSubState(MP_SUBSTATE_MENU);
      break;
    case MP_SUBSTATE_LOST:
      if (Pressed(M.actions.decide) || Pressed(M.actions.cancel) || Pressed(M.actions.pause)) {
        // Goes by way of the reset sub-state, so the lost session is emptied before the menu can
        // open a new one.
        SetSceneSubState(MP_SUBSTATE_RESET);
        Confirm();
      }
      break;
    default:
      break;
  }
}

void MultiplayerScene() {
  while (g_AppState.sceneInitPending == 1) EnterMultiplayerScene();
  uint16_t mask = 0;
  ReadPlayerInput(0, &mask);
  // The action states must be brought up to date before the step, as every updater reads its
  // presses from them.
  UpdateActionStates(&mask, &M.actions, true);
  StepMultiplayerScene();
}

void StepMultiplayerScene() {
  bool leave = false;
  // A copy from before the update, so exactly one updater runs even when it changes the sub-state.
  // The ranges below depend on the numeric order of the sub-states, so a new one has to be placed
  // inside its group.
  const int s = M.subState;
  if (s == MP_SUBSTATE_ENTRY) {
    UpdateMultiplayerEntry();
  } else if (s >= MP_SUBSTATE_FIRST_GREETING && s <= MP_SUBSTATE_FIRST_AVATAR) {
    UpdateFirstVisit();
  } else if (s == MP_SUBSTATE_MENU || (s >= MP_SUBSTATE_CHANGE_NAME && s <= MP_SUBSTATE_CARD_LIST) ||
             s == MP_SUBSTATE_RESET || s == MP_SUBSTATE_LOST) {
    UpdateMultiplayerMenu();
  } else if ((s >= MP_SUBSTATE_CREATE_FORM && s <= MP_SUBSTATE_CREATE_DONE) ||
             s == MP_SUBSTATE_CREATE_FAILED) {
    UpdateCreateLobby();
  } else if ((s >= MP_SUBSTATE_LIST && s <= JOIN_SUBSTATE_ERROR) || s == MP_SUBSTATE_LIST_TIMEOUT ||
             s == MP_SUBSTATE_LIST_STEAM_FAILED) {
    UpdateLobbyList();
  } else if (s >= MP_SUBSTATE_ROOM && s <= MP_SUBSTATE_ROOM_EXIT) {
    UpdateLobbyRoom();
  } else if (s == MP_SUBSTATE_LEAVING) {
    leave = LeavesOnThisUpdate();
  }
  ++M.frameCounter;
  // Advanced after the updater, so a timer set to 0 during this update is already 1 when the
  // picture is drawn.
  ++M.stateTimer;
  // The overlays run after the sub-state's updater; when one closes here, the sub-state notices on
  // the next update.
  UpdateTextEntry();
  UpdatePartySelect();
  UpdateAvatarSelect();
  UpdateNotice();
  // Leaving replaces the drawing, because it frees the fonts and the background that the picture
  // would need.
  if (leave) {
    LeaveMultiplayerScene();
  } else {
    DrawMultiplayerScene();
  }
}

void DrawMultiplayerScene() {
  // Read afresh, so a sub-state entered during this update is drawn straight away.
  const int s = M.subState;
  SetClearColor(10, 10, 10);
  ClearDrawTarget();
  DrawBackground();
  if ((s >= MP_SUBSTATE_FIRST_GREETING && s <= MP_SUBSTATE_FIRST_AVATAR) || NameEntryShown()) DrawLobbyTalk();
  if (PanelsShown()) {
    DrawMenuPanel();
    DrawProfilePanel();
    // The create form stands over the talk box's first line: the talk box waits behind it
    // until the form closes rather than show its words cut by the form's border.
    if (s < MP_SUBSTATE_CREATE_FORM || s > MP_SUBSTATE_CREATE_PASSWORD) DrawLobbyTalk();
  }
  if (s >= MP_SUBSTATE_CREATE_FORM && s <= MP_SUBSTATE_CREATE_PASSWORD) {
    DrawCreateLobbyForm();
  } else if (s >= MP_SUBSTATE_CREATE_START && s <= MP_SUBSTATE_CREATE_FAILED) {
    DrawCreateLobbyProgress();
  } else if (s >= MP_SUBSTATE_LIST && s <= MP_SUBSTATE_LIST_TIMEOUT) {
    DrawLobbyList();
  } else if (s >= MP_SUBSTATE_ROOM && s <= MP_SUBSTATE_ROOM_EXIT) {
    DrawLobbyRoom();
  }
  if (s == MP_SUBSTATE_LIST_STEAM_FAILED) DrawMessageDialog(L"Failed to retrieve lobby list:");
  if (s == MP_SUBSTATE_LOST) {
    DrawMessageDialog(L"Connection to the lobby service was lost.");
    DrawFrameWindow(256, 288, 128, 48, 192);
    DrawCentredMenuText(300, L"OK");
    DrawBlinkingCursor(1, 276, 296, M.stateTimer);
  }
  // Darkens what has been drawn so far; the overlays come afterwards and keep their full
  // brightness. The first visit's name step is darkened even when no overlay is open.
  if (AnyOverlayOpen() || s == MP_SUBSTATE_FIRST_NAME) DarkenMultiplayerScreen();
  DrawTextEntry();
  DrawPartySelect();
  DrawCardShop();
  DrawCardListWindow();
  DrawAvatarSelect();
  DrawNotice();  // a profile that could not be saved, over everything
}

void LeaveMultiplayerScene() {
  HideNotice();
  // Each handle is set to -1 after its release, so the next entry finds no old handle to release a
  // second time.
  for (int32_t* font : {&M.menuFont, &M.smallFont, &M.chatFont}) {
    ReleaseHandle(*font);
    *font = -1;
  }
  if (M.backgroundImage != -1) FreeGraphic(M.backgroundImage);
  M.backgroundImage = -1;
  CloseLobbyTalk();
  if (M.leaveKind == MP_LEAVE_BATTLE) {
    const CLobbySession& s = g_LobbySession;
    // With two slots, the opponent is simply the one that is not the own: slot 1 for the host in
    // slot 0, slot 0 for a client in slot 1.
    const int other = s.ownSlot == 0 ? 1 : 0;
    const wchar_t* name = s.slots[other].name;
    const size_t n = wcsnlen(name, NAME_CHARS - 1);
    std::wmemcpy(g_OpponentName, name, n);
    // Zeroes the rest of the name, which also terminates it: the copy above takes no terminator
    // along.
    std::fill(std::begin(g_OpponentName) + static_cast<std::ptrdiff_t>(n), std::end(g_OpponentName), L'\0');
    // The parties go in slot order on both machines, and the own slot number tells the battle
    // which side is this player's.
    SetupOnlineBattle(s.ownSlot, s.gameType, &s.slots[0].party, &s.slots[1].party, static_cast<int>(s.stage));
    LeaveScene(SCENE_MULTIPLAYER, SCENE_BATTLE);
    FadeOutBgm();
  } else if (M.leaveKind == MP_LEAVE_EXIT) {
    if (g_AppState.returnToStory == 1) {
      // The world map resumes where it was, with its own tune.
      LeaveScene(SCENE_MULTIPLAYER, SCENE_STORY, false);
      // The tune has to be requested before its name is cleared below. Clearing the story fields
      // lets the next visit start as an ordinary one.
      RequestBgm(g_AppState.storyBgm, BGM_LOOP);
      g_AppState.returnToStory = 0;
      g_AppState.storyBackdrop = 0;
      g_AppState.storyBgm.clear();
    } else {
      LeaveScene(SCENE_MULTIPLAYER, SCENE_TITLE);
      FadeOutBgm();
    }
  }
  g_AppState.previousScene = SCENE_MULTIPLAYER;
}
