/*
 * Takes a player from a chosen lobby into its room, and on the host's side answers those who ask
 * to come in. The joining side runs by sub-state: it enters the lobby, sends its player record to
 * the host and waits for the reply, which leads to the room or to the error dialog, and from there
 * to another try or the list. The host's side is polled apart from that and reads requests at
 * intervals, filling a free slot before it replies. Both sides work on the shared join screen and
 * lobby session.
 */
#include "online/lobby_join.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "data/network_profile.h"
#include "online/lobby_session.h"
#include "online/multiplayer_state.h"
#include "online/services/steam_network.h"
#include "platform/kit/kit.h"
#include "shell/audio.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/game_sounds.h"

const wchar_t* const PEER_TIMEOUT_TEXT = L"Timeout connecting to user.";

namespace {

const wchar_t* const kFailureSound = kSoundMixFailure;
const wchar_t* const kSuccessSound = kSoundDecideCursor;
const wchar_t* const kConfirmSound = kSoundDecideSmall;
// Messages read from one channel in one update at most: far more than any honest peer sends, and
// a flood beyond it waits for the next look instead of holding the update.
constexpr int kReadsPerLook = 4096;

CLobbyJoinScreen& J = g_JoinScreen;
JoinPasswordEntryOpener g_PasswordEntryOpener = nullptr;
// Runs from 0 to JOIN_REQUEST_INTERVAL - 1; requests are read when it stands at 0.
int32_t g_JoinRequestCounter = 0;

bool Pressed(int32_t s) {
  return s == AS_PRESSED;
}
void Sound(const wchar_t* path) {
  PlaySoundEffect(path, true, false);
}

// The text may be empty, and the dialog then shows its general line alone. With retry the cursor's
// place 0 is Retry, without it the single OK.
void ShowError(const std::wstring& text, bool retry, bool retryPassword) {
  J.errorText = text;
  J.joinRetryOffered = retry ? 1 : 0;
  J.joinRetryPassword = retryPassword ? 1 : 0;
  Sound(kFailureSound);
  SetSceneSubState(JOIN_SUBSTATE_ERROR);
  J.menuCursor = 0;
}

void LeaveJoinedLobby() {
  if (g_Network) g_Network->LeaveLobby();
}

// The room counts characters with the closing zero, so it must be at least 1. With a room of 8, a
// text of 10 characters keeps its first 7; a shorter one is filled up with zeros to the end.
void CopyText(wchar_t* to, size_t room, const std::wstring& from) {
  const size_t n = std::min(from.size(), room - 1);
  std::wmemcpy(to, from.data(), n);
  std::fill(to + n, to + room, L'\0');
}

// Replies of an earlier attempt that came too late must not answer this one.
void DropWaitingReplies() {
  uint8_t buffer[JOIN_REPLY_PACKET_SIZE];
  CSteamID sender;
  // The loop needs no body: reading a message already takes it off the channel.
  for (int i = 0; i < kReadsPerLook && ReadSessionMessage(P2P_JOIN_REPLY, buffer, sizeof buffer, &sender);
       ++i) {
  }
}

void SendJoinRequest() {
  // Set before the send, so a connection that fails because of it already finds its handler.
  g_Network->SetConnectFailHandler(OnJoinConnectFail);
  const CPlayerInfoPacket request =
      MakeOwnPlayerInfo(g_LobbySession.lobbyPassword, J.statLevel, J.statGames, J.statWins);
  uint8_t bytes[PLAYER_INFO_PACKET_SIZE];
  SerializePlayerInfoPacket(request, bytes);
  // This has to come before the send; after it, the answer to this very request could be thrown
  // away.
  DropWaitingReplies();
  if (g_Network->SendPacket(g_LobbySession.hostId, bytes, sizeof bytes, k_EP2PSendReliable,
                            P2P_JOIN_REQUEST)) {
    SetSceneSubState(JOIN_SUBSTATE_WAITING);
    RestartWaitDots();
    return;
  }
  // Retry enters the lobby again from the start, so the entry already made is given up first.
  LeaveJoinedLobby();
  ShowError(L"Couldn't send P2P packet.", true, false);
}

// The entry is tested before the time, so a lobby entered on the last update still counts.
void UpdateEntering() {
  const int state = g_Network->GetJoinState();
  if (state == LOBBY_JOIN_ENTERED) {
    SendJoinRequest();
  } else if (state == LOBBY_JOIN_FAILED || J.stateTimer >= JOIN_TIMEOUT_UPDATES) {
    // An entry that is still under way when the wait ends is left as soon as it comes.
    if (state != LOBBY_JOIN_FAILED) g_Network->AbandonLobbyRequest();
    // Only a refused entry has a response to explain; a timeout passes an empty text.
    ShowError(state == LOBBY_JOIN_FAILED ? LobbyEnterErrorText(g_Network->GetJoinError()) : L"", false,
              false);
  }
}

// Expects a granted reply, whose result is the slot the host gave this player.
void EnterJoinedRoom(const CJoinReplyPacket& reply) {
  CLobbySession& s = g_LobbySession;
  s.ownSlot = reply.result;
  s.hostSlot = reply.hostSlot;
  s.isHost = false;
  TakeLobbySettings(reply.gameType, reply.cardRarity, reply.lobbyName, reply.lobbyPassword);
  // The host fills the newcomer's slot before it replies, so these records include the player's
  // own.
  for (int i = 0; i < SESSION_SLOTS; ++i) {
    ResetPlayerSlot(s.slots[i]);
    s.slots[i] = PlayerSlotFromRecord(reply.slots[i]);
  }
  SetupLobbyChat();
  s.chat.GetPresentation().SetFont(J.chatFont);
  s.chat.AddSystemText(L"Joined lobby " + s.lobbyName + L"!");
  s.chat.AddSystemText(L"Press Enter to write messages in chat.");
  // System lines stay on this machine; typed ones go to the chat's peers, and here that is the
  // host.
  s.chat.AddPeer(s.hostId);
  UpdateMatchOpponent();
  InstallRoomMemberCountHandler();
  SetSceneSubState(JOIN_SUBSTATE_ROOM);
  J.menuCursor = 0;
  RestartWaitDots();
  Sound(kSuccessSound);
}

// Replies are read before the time is checked, so one that arrives with the last update is still
// taken. The first reply from the host ends the wait, whether it grants, refuses or can't be
// parsed.
void UpdateWaiting() {
  uint8_t bytes[JOIN_REPLY_PACKET_SIZE];
  CSteamID sender;
  // Only the host's reply counts; anything else is consumed and the wait goes on.
  for (int i = 0; i < kReadsPerLook && ReadSessionMessage(P2P_JOIN_REPLY, bytes, sizeof bytes, &sender);
       ++i) {
    if (sender != g_LobbySession.hostId) continue;
    CJoinReplyPacket reply;
    const bool good = ParseJoinReplyPacket(bytes, &reply);
    if (good && (reply.result == 0 || reply.result == 1)) {
      EnterJoinedRoom(reply);
      return;
    }
    // The result of an unparsed reply is not used: 0 stands in for it and gets the default
    // refusal, with no text and a retry.
    const CJoinRefusal refusal = JoinRefusalOf(good ? reply.result : 0);
    LeaveJoinedLobby();
    ShowError(refusal.text, refusal.retryOffered, refusal.retryAsksPassword);
    return;
  }
  if (J.stateTimer >= JOIN_TIMEOUT_UPDATES) {
    LeaveJoinedLobby();
    ShowError(PEER_TIMEOUT_TEXT, true, false);
  }
}

// When the dialog is up the lobby has been left, abandoned or never entered, so only its traces
// are cleared here: the ids, and name and password in both the session and the edit fields.
void BackToList() {
  CLobbySession& s = g_LobbySession;
  s.lobbyId = CSteamID();
  s.hostId = CSteamID();
  s.lobbyName.clear();
  s.lobbyPassword.clear();
  std::fill(std::begin(J.lobbyNameCodes), std::end(J.lobbyNameCodes), -1);
  std::fill(std::begin(J.lobbyPasswordCodes), std::end(J.lobbyPasswordCodes), -1);
  J.lobbyNameEdit.clear();
  J.lobbyPasswordEdit.clear();
  if (g_Network && g_Network->GetLobbyBrowser()) g_Network->GetLobbyBrowser()->RequestLobbyList();
  SetSceneSubState(JOIN_SUBSTATE_LIST);
}

// Cancel is looked at before decide and wins when both are pressed. The cursor moves only when
// there are two choices, and does not wrap.
void UpdateErrorDialog() {
  const CActionStates& in = J.actions;
  if (Pressed(in.left) && J.menuCursor == 1 && J.joinRetryOffered)
    J.menuCursor = 0;
  else if (Pressed(in.right) && J.menuCursor == 0 && J.joinRetryOffered)
    J.menuCursor = 1;
  if (Pressed(in.cancel)) {
    BackToList();
    return;
  }
  if (!Pressed(in.decide)) return;
  Sound(kConfirmSound);
  // Place 0 means Retry only when a retry is offered; on the single OK it leads back to the list.
  if (!J.joinRetryOffered || J.menuCursor != 0) {
    BackToList();
  } else if (J.joinRetryPassword) {
    // No join is started here: the password has to be typed again first.
    SetSceneSubState(JOIN_SUBSTATE_PASSWORD);
    if (g_PasswordEntryOpener) {
      g_PasswordEntryOpener(&J.lobbyPasswordEdit, J.lobbyPasswordCodes, LOBBY_EDIT_GLYPHS,
                            LOBBY_PASSWORD_ROOM, L"Lobby pass");
    }
  } else {
    // The lobby id is still the one of the failed try, since only BackToList clears it.
    g_Network->JoinLobby(g_LobbySession.lobbyId);
    SetSceneSubState(JOIN_SUBSTATE_ENTERING);
  }
}

// The sender's request answered: the result and, on a grant, the slot taken.
void AnswerJoinRequest(CSteamID sender, const CPlayerInfoPacket& request) {
  CLobbySession& s = g_LobbySession;
  // Full is the starting answer and stands unless the search below finds something else. The
  // password is checked first, so a wrong one is reported even when the versions differ too. A
  // lobby without a password skips that check.
  int result = JOIN_LOBBY_FULL;
  if (!s.lobbyPassword.empty() && s.lobbyPassword != request.password) result = JOIN_WRONG_PASSWORD;
  if (result != JOIN_WRONG_PASSWORD) {
    if (request.version < LOBBY_PROTOCOL_VERSION) {
      result = JOIN_REQUESTER_OLDER;
    } else if (request.version > LOBBY_PROTOCOL_VERSION) {
      result = JOIN_REQUESTER_NEWER;
    } else {
      // The first slot that is free or already the sender's ends the search. With slot 0 held by
      // another player and slot 1 at index -1, the result is 1; with every slot held by others it
      // stays JOIN_LOBBY_FULL.
      for (int i = 0; i < SESSION_SLOTS; ++i) {
        if (s.slots[i].steamId == sender) {
          result = JOIN_ALREADY_IN_LOBBY;
          break;
        }
        if (s.slots[i].index < 0) {
          result = i;
          break;
        }
      }
    }
  }
  // Slot numbers and refusal codes share one field; 0 and 1 are the slots.
  const bool granted = result == 0 || result == 1;
  if (granted) {
    CPlayerSlot& slot = s.slots[result];
    // The record is copied first and these three fields set over it, so what the request says of
    // its id, slot or readiness has no effect.
    slot = PlayerSlotFromRecord(request.player);
    slot.steamId = sender;
    slot.index = static_cast<int8_t>(result);
    slot.readyStatus = STATUS_NOT_READY;
    s.chat.AddPeer(sender);
    s.chat.AddSystemText(std::wstring(slot.name) + L" has joined the lobby!");
    Sound(kSuccessSound);
    UpdateLobbyData();
  }
  // Built after the grant, so the slots sent already hold the newcomer.
  CJoinReplyPacket reply{};
  reply.result = static_cast<int8_t>(result);
  reply.hostSlot = static_cast<int8_t>(s.hostSlot);
  reply.gameType = static_cast<int8_t>(s.gameType);
  reply.cardRarity = s.cardRarity;
  for (int i = 0; i < SESSION_SLOTS; ++i) reply.slots[i] = PlayerSlotToRecord(s.slots[i]);
  CopyText(reply.lobbyName, LONG_TEXT_CHARS, J.lobbyNameEdit);
  // A refusal never tells the password.
  CopyText(reply.lobbyPassword, LONG_TEXT_CHARS, granted ? J.lobbyPasswordEdit : std::wstring());
  uint8_t bytes[JOIN_REPLY_PACKET_SIZE];
  SerializeJoinReplyPacket(reply, bytes);
  g_Network->SendPacket(sender, bytes, sizeof bytes, k_EP2PSendReliable, P2P_JOIN_REPLY);
}

// The y is the middle of the button frame, whose top, 24 higher, meets the bottom of the message
// frame: 192 + 96 = 312 - 24 with a reason, 216 + 48 = 288 - 24 without one.
void DrawErrorDialog() {
  DarkenMultiplayerScreen();
  int y = 288;
  if (!J.errorText.empty()) {
    DrawFrameWindow(64, 192, 512, 96, 192);
    DrawCentredMenuText(214, L"Couldn't join lobby:");
    DrawCentredMenuText(242, J.errorText);
    y = 312;
  } else {
    DrawFrameWindow(64, 216, 512, 48, 192);
    DrawCentredMenuText(230, L"Couldn't join lobby.");
  }
  if (!J.joinRetryOffered) {
    DrawFrameWindow(256, y - 24, 128, 48, 192);
    DrawCentredMenuText(y - 24 + FRAME_WINDOW_LINE_TOP, L"OK");
    if (J.menuCursor == 0) DrawBlinkingCursor(1, 276, y - 16, J.stateTimer);
  } else {
    DrawFrameWindow(176, y - 24, 288, 48, 192);
    DrawCentredMenuText(y - 24 + FRAME_WINDOW_LINE_TOP, L"Retry  ／  Cancel");
    DrawBlinkingCursor(1, J.menuCursor == 0 ? 190 : 320, y - 16, J.stateTimer);
  }
}

}  // namespace

// Session and edit fields must agree: AnswerJoinRequest compares the session's password but sends
// name and password from the edit fields. The mask is rebuilt last, from the new password.
void TakeLobbySettings(int gameType, int cardRarity, const std::wstring& name, const std::wstring& password) {
  CLobbySession& s = g_LobbySession;
  s.gameType = gameType;
  s.cardRarity = cardRarity;
  s.lobbyName = name;
  s.lobbyPassword = password;
  J.lobbyNameEdit = name;
  J.lobbyPasswordEdit = password;
  RebuildPasswordMask(J.lobbyPasswordEdit, J.passwordMask);
}

void SetJoinPasswordEntryOpener(JoinPasswordEntryOpener opener) {
  g_PasswordEntryOpener = opener;
}

// The texts speak from the joining player's side, so an older requester reads that the lobby is
// newer. Only a wrong password asks for it again; an unlisted result gives no text but offers a
// retry.
CJoinRefusal JoinRefusalOf(int result) {
  switch (result) {
    case JOIN_ALREADY_IN_LOBBY:
      return {L"Your player id is already in this lobby.", true, false};
    case JOIN_REQUESTER_OLDER:
      return {L"Lobby is using newer game version.", false, false};
    case JOIN_REQUESTER_NEWER:
      return {L"Lobby is using older game version.", false, false};
    case JOIN_LOBBY_FULL:
      return {L"Lobby is full.", false, false};
    case JOIN_WRONG_PASSWORD:
      return {L"Wrong password.", true, true};
    default:
      return {L"", true, false};
  }
}

// An empty text for other responses leaves the dialog with its general line.
const wchar_t* LobbyEnterErrorText(int response) {
  switch (response) {
    case 2:
      return L"Lobby no longer exists.";
    case 3:
      return L"Lobby can't be joined right now.";
    case 4:
      return L"Lobby is full.";
    default:
      return L"";
  }
}

const wchar_t* JoinConnectFailText(int code) {
  switch (code) {
    case 3:
      return L"The lobby owner isn't connected to the lobby service.";
    case 4:
      return L"The lobby owner isn't responding.";
    default:
      return L"Unknown error.";
  }
}

// The check for a network here also covers the handlers below, which use it without one of their
// own.
void UpdateLobbyJoin() {
  if (!g_Network) return;
  // The scene counts stateTimer once an update for every sub-state, these included.
  switch (J.subState) {
    case JOIN_SUBSTATE_ENTERING:
      UpdateEntering();
      break;
    case JOIN_SUBSTATE_WAITING:
      UpdateWaiting();
      break;
    case JOIN_SUBSTATE_ERROR:
      UpdateErrorDialog();
      break;
    default:
      return;
  }
}

void OnJoinConnectFail(CSteamID remote, uint8_t code) {
  (void)remote;
  // The handler is not taken back when the wait ends, so a failure reported later must not pull
  // the player out of the room or a dialog.
  if (J.subState != JOIN_SUBSTATE_WAITING) return;
  // A lobby whose host cannot be reached is no use; staying in it would show the player in a
  // lobby he never got into.
  LeaveJoinedLobby();
  ShowError(JoinConnectFailText(code), false, false);
}

// The channel is read first and answered afterwards. Requests from A, B and again A give two
// answers: A's with its second request, then B's. One that can't be parsed is dropped without a
// reply.
void HandleJoinRequests() {
  if (!g_Network) return;
  // Each sender is answered once per look, for its latest request, so one member sending
  // request after request delays nobody else's.
  std::vector<std::pair<CSteamID, CPlayerInfoPacket>> requests;
  uint8_t bytes[PLAYER_INFO_PACKET_SIZE];
  CSteamID sender;
  for (int i = 0; i < kReadsPerLook && ReadSessionMessage(P2P_JOIN_REQUEST, bytes, sizeof bytes, &sender);
       ++i) {
    CPlayerInfoPacket request;
    if (!ParsePlayerInfoPacket(bytes, &request)) continue;
    auto same =
        std::find_if(requests.begin(), requests.end(), [&](const auto& r) { return r.first == sender; });
    if (same != requests.end()) {
      same->second = request;
    } else {
      requests.emplace_back(sender, request);
    }
  }
  for (const auto& [from, request] : requests) AnswerJoinRequest(from, request);
}

void PollJoinRequests() {
  if (g_JoinRequestCounter % JOIN_REQUEST_INTERVAL == 0) HandleJoinRequests();
  g_JoinRequestCounter = (g_JoinRequestCounter + 1) % JOIN_REQUEST_INTERVAL;
}

// The next poll then reads requests at once instead of waiting out the interval.
void ResetJoinRequestCounter() {
  g_JoinRequestCounter = 0;
}

// Sub-states other than these three draw nothing here.
void DrawLobbyJoin() {
  switch (J.subState) {
    case JOIN_SUBSTATE_ENTERING:
      DrawWaitingText(L"Joining lobby");
      break;
    case JOIN_SUBSTATE_WAITING:
      DrawWaitingText(L"Establishing P2P connection");
      break;
    case JOIN_SUBSTATE_ERROR:
      DrawErrorDialog();
      break;
    default:
      break;
  }
}
