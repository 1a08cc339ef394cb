#include "online/lobby_room.h"

#include <algorithm>
#include <string>

#include "online/lobby_join.h"
#include "online/lobby_messages.h"
#include "online/lobby_session.h"
#include "online/multiplayer_state.h"
#include "online/party_select.h"
#include "online/services/steam_manager.h"
#include "online/services/steam_network.h"
#include "online/services/steam_queries.h"
#include "online/text_entry.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/audio.h"
#include "shell/game_sounds.h"
#include "shell/key_buffer.h"

namespace {

constexpr uint64_t kSteamCheckMs = 2000;
constexpr uint64_t kChatScrollMs = 100;
constexpr int kChatLinesShown = 4;
constexpr int kLobbyDataInterval = 100;
constexpr int kOwnCancelUpdates = 100;
constexpr int kPartiesKnownUpdates = 128;
constexpr int kVsUpdates = 256;
constexpr int kSeedRange = 10000;
constexpr int kStageCount = 19;
constexpr int kChatLineMargin = 42;
// Messages looked at on one channel in one update at most: those from outside the session are
// dropped on the way to the first one from the peer, so a flood from a third member never holds
// up the peer's messages nor the update.
constexpr int kReadsPerLook = 4096;

enum RoomMenuItem {
  ITEM_START = 0,
  ITEM_MATCH = 1,
  ITEM_CARDS = 2,
  ITEM_LOBBY = 3,
  ITEM_PASS = 4,
  ITEM_EXIT = 5
};

// Where the cursor goes from each item when up, down, left or right is pressed.
constexpr int kCursorMoves[6][4] = {
    {2, 1, 3, 3}, {0, 2, 4, 4}, {1, 0, 5, 4}, {4, 4, 0, 5}, {3, 3, 1, 5}, {5, 5, 4, 2},
};

CMultiplayerState& M = g_Multiplayer;
CLobbySession& S = g_LobbySession;

bool Pressed(int32_t s) {
  return s == AS_PRESSED;
}
void Sound(const wchar_t* path) {
  PlaySoundEffect(path, true, false);
}

bool IsSlotNumber(int slot) {
  return slot >= 0 && slot < SESSION_SLOTS;
}
bool IsOccupied(const CPlayerSlot& slot) {
  return slot.index >= 0;
}
CPlayerSlot* OwnSlot() {
  return IsSlotNumber(S.ownSlot) ? &S.slots[S.ownSlot] : nullptr;
}

CPlayerSlot* SlotOf(CSteamID sender) {
  for (int i = 0; i < SESSION_SLOTS; ++i)
    if (i != S.ownSlot && IsOccupied(S.slots[i]) && S.slots[i].steamId == sender) return &S.slots[i];
  return nullptr;
}

bool BothReady() {
  return std::all_of(std::begin(S.slots), std::end(S.slots),
                     [](const CPlayerSlot& s) { return IsOccupied(s) && s.readyStatus == STATUS_READY; });
}

void SetJoinable(bool joinable) {
  if (g_Network) g_Network->SetLobbyJoinable(S.lobbyId, joinable);
}

// Every player but the one in that slot must get ready again.
void SetOthersNotReady(int keptSlot) {
  for (int i = 0; i < SESSION_SLOTS; ++i)
    if (i != keptSlot && IsOccupied(S.slots[i])) S.slots[i].readyStatus = STATUS_NOT_READY;
}

void DisableKeyBuffer() {
  if (g_KeyBuffer) g_KeyBuffer->Disable();
}

// The next message on the channel from the session peer; anything from anyone else that waits
// before it is read and dropped.
bool ReadPeerMessage(int channel, uint8_t* buffer, uint32_t capacity, CSteamID* sender) {
  for (int i = 0; i < kReadsPerLook && ReadSessionMessage(channel, buffer, capacity, sender); ++i) {
    if (IsSessionPeer(*sender)) return true;
    OsLog("Lobby message on channel %d from %u dropped: not a session peer.", channel,
          sender->GetAccountID());
  }
  return false;
}

void SendReady(int status) {
  if (!g_Network) return;
  uint8_t bytes[READY_PACKET_SIZE];
  SerializeReadyPacket(CReadyPacket{status}, bytes);
  g_Network->SendPacket(S.hostId, bytes, sizeof bytes, k_EP2PSendReliable, P2P_READY);
}

// A ready client takes its readiness back and tells the host; false when there was none to take.
bool WithdrawReady() {
  CPlayerSlot* own = OwnSlot();
  if (S.isHost || !own || own->readyStatus != STATUS_READY) return false;
  own->readyStatus = STATUS_NOT_READY;
  SendReady(STATUS_NOT_READY);
  return true;
}

void RefuseWithText(const wchar_t* text) {
  S.chat.AddSystemText(text);
  Sound(kSoundMixFailure);
}

void SendCancelForm() {
  CPartyMessage message{};
  message.cancel = true;
  message.seed = M.startSeed;
  uint8_t bytes[BATTLE_PACKET_SIZE];
  SerializePartyMessage(message, bytes);
  SendToPeers(bytes, sizeof bytes, P2P_PARTY);
}

void SendOwnParty() {
  const CPlayerSlot* own = OwnSlot();
  if (!own) return;
  CPartyMessage message{};
  message.stage = S.stage;
  message.seed = M.startSeed;
  message.party = own->party;
  uint8_t bytes[BATTLE_PACKET_SIZE];
  SerializePartyMessage(message, bytes);
  SendToPeers(bytes, sizeof bytes, P2P_PARTY);
}

// The start is called off: the lobby opens again, the others must get ready again, and the room
// returns to its menu.
void CallOffStart(bool tellPeer) {
  if (tellPeer) SendCancelForm();
  SetJoinable(true);
  SetOthersNotReady(S.hostSlot);
  if (g_PartySelect.open) FinishPartySelect();
  if (M.subState >= MP_SUBSTATE_ROOM_PARTIES_KNOWN) RequestBgm(kBgmShop, BGM_LOOP | BGM_STOP_NOW);
  SetSceneSubState(MP_SUBSTATE_ROOM);
}

void OpenOwnPartySelect() {
  M.peerDataReceived = 0;
  if (CPlayerSlot* own = OwnSlot()) OpenPartySelect(&own->party, S.cardRarity, true);
}

enum PartyRead { PARTY_READ_NOTHING, PARTY_READ_TAKEN, PARTY_READ_ENDED };

// One party message of this start from the peer; messages from anyone else, unreadable ones and
// those of another start are dropped on the way. A party the lobby's rules do not allow (or a
// host's stage no stage has) is refused: both machines go back to the room, and the room says why.
PartyRead ReadPartyMessage(bool partyWanted) {
  uint8_t bytes[BATTLE_PACKET_SIZE];
  CSteamID sender;
  for (int i = 0; i < kReadsPerLook && ReadSessionMessage(P2P_PARTY, bytes, sizeof bytes, &sender); ++i) {
    CPartyMessage message;
    if (!IsSessionPeer(sender) || !ParsePartyMessage(bytes, &message)) continue;
    if (message.seed != M.startSeed) {
      OsLog("Party message dropped: it belongs to another start.");
      continue;
    }
    if (message.cancel) {
      CallOffStart(false);
      Sound(kSoundDecideSmall);
      return PARTY_READ_ENDED;
    }
    if (!partyWanted) return PARTY_READ_NOTHING;
    CPlayerSlot* slot = SlotOf(sender);
    const bool stageOk = S.isHost || (message.stage >= 0 && message.stage < kStageCount);
    if (!slot || !stageOk || !IsAcceptableParty(message.party, S.cardRarity)) {
      OsLog("Party message refused: it breaks the lobby's rules.");
      CallOffStart(true);
      RefuseWithText(PARTY_REFUSED_TEXT);
      return PARTY_READ_ENDED;
    }
    if (!S.isHost) S.stage = message.stage;
    slot->party = message.party;
    M.peerDataReceived = 1;
    return PARTY_READ_TAKEN;
  }
  return PARTY_READ_NOTHING;
}

void ReadStatsMessage() {
  uint8_t bytes[PLAYER_INFO_PACKET_SIZE];
  CSteamID sender;
  if (!ReadPeerMessage(P2P_STATS, bytes, sizeof bytes, &sender)) return;
  CPlayerInfoPacket stats;
  CPlayerSlot* slot = SlotOf(sender);
  if (!slot || !ParsePlayerInfoPacket(bytes, &stats)) return;
  slot->level = stats.player.level;
  slot->onlineGames = stats.player.onlineGames;
  slot->onlineWins = stats.player.onlineWins;
}

// ---- the room's menu, 600 ----

void StartMatch() {
  if (!BothReady()) return;
  if (!CanFieldParty(S.cardRarity)) {
    RefuseWithText(PARTY_CANNOT_FIELD_TEXT);
    return;
  }
  DropStaleStartMessages();
  PickNewSeed(M.startSeed, kSeedRange);
  CLobbySettingsPacket start{};
  start.kind = LOBBY_SETTINGS_START;
  start.seed = M.startSeed;
  start.gameType = -1;
  start.cardRarity = -1;
  uint8_t bytes[LOBBY_SETTINGS_PACKET_SIZE];
  SerializeLobbySettingsPacket(start, bytes);
  SendToPeers(bytes, sizeof bytes, P2P_LOBBY_SETTINGS);
  SetJoinable(false);
  SetSceneSubState(MP_SUBSTATE_ROOM_PARTY);
  OpenOwnPartySelect();
  Sound(kSoundDecideSmall);
}

void ToggleReady() {
  CPlayerSlot* own = OwnSlot();
  if (!own) return;
  if (own->readyStatus == STATUS_READY) {
    WithdrawReady();
  } else {
    if (!CanFieldParty(S.cardRarity)) {
      RefuseWithText(PARTY_CANNOT_FIELD_TEXT);
      return;
    }
    own->readyStatus = STATUS_READY;
    SendReady(STATUS_READY);
  }
  Sound(kSoundDecideSmall);
}

void OpenLobbyEdit(int32_t subState, std::wstring* text, int32_t* codes, const wchar_t* title) {
  SetSceneSubState(subState);
  Sound(kSoundDecideSmall);
  TextToGlyphCodes(codes, LOBBY_EDIT_GLYPHS, *text);
  OpenSceneTextEntry(text, codes, LOBBY_EDIT_GLYPHS, LOBBY_PASSWORD_ROOM, title);
}

void AdvanceSetting(int& value, int last) {
  value = value >= last ? 1 : value + 1;
  UpdateLobbyData();
  SendLobbySettings(true);
  Sound(kSoundDecideSmall);
}

void DecideMenuItem() {
  switch (M.menuCursor) {
    case ITEM_START:
      if (S.isHost)
        StartMatch();
      else
        ToggleReady();
      return;
    case ITEM_EXIT:
      WithdrawReady();
      SetSceneSubState(MP_SUBSTATE_ROOM_EXIT);
      M.menuCursor = 0;
      Sound(kSoundDecideSmall);
      return;
    default:
      break;
  }
  if (!S.isHost) return;
  switch (M.menuCursor) {
    case ITEM_MATCH:
      AdvanceSetting(S.gameType, GAME_TYPE_FREE);
      break;
    case ITEM_CARDS:
      AdvanceSetting(S.cardRarity, CARD_RARITY_ANY);
      break;
    case ITEM_LOBBY:
      OpenLobbyEdit(MP_SUBSTATE_ROOM_NAME, &M.lobbyNameEdit, M.lobbyNameCodes, L"Lobby name");
      break;
    case ITEM_PASS:
      OpenLobbyEdit(MP_SUBSTATE_ROOM_PASSWORD, &M.lobbyPasswordEdit, M.lobbyPasswordCodes, L"Lobby pass");
      SetTextEntryAllowEmpty(true);
      break;
    default:
      break;
  }
}

void UpdateRoomMenu() {
  const CActionStates& in = M.actions;
  const int32_t CActionStates::*directions[4] = {&CActionStates::up, &CActionStates::down,
                                                 &CActionStates::left, &CActionStates::right};
  for (int d = 0; d < 4; ++d) {
    if (!Pressed(in.*directions[d])) continue;
    M.menuCursor = kCursorMoves[std::clamp(M.menuCursor, 0, 5)][d];
    M.stateTimer = 0;
  }
  if (Pressed(in.enter)) {
    SetSceneSubState(MP_SUBSTATE_ROOM_CHAT);
    if (g_KeyBuffer) g_KeyBuffer->Enable();
    S.chat.GetInput().SetActive(true);
    return;
  }
  if (Pressed(in.scrollTop)) S.chat.SetScroll(S.chat.GetMessageCount() - kChatLinesShown);
  if (Pressed(in.scrollEnd)) S.chat.SetScroll(0);
  if (Pressed(in.cancel) || Pressed(in.pause)) {
    if (WithdrawReady()) return;
    Sound(kSoundSaveConfirm);
    SetSceneSubState(MP_SUBSTATE_ROOM_EXIT);
    M.menuCursor = 0;
    return;
  }
  if (Pressed(in.decide)) DecideMenuItem();
}

// ---- typing a chat line, 601 ----

bool LineFits(wchar_t c) {
  CQMR_ChatInputMessage& input = S.chat.GetInput();
  const std::wstring line = S.chat.GetName() + L": " + input.GetText() + c;
  const int width = MeasureStringWidth(line.c_str(), static_cast<int>(line.size()), M.chatFont);
  return width <= S.chat.GetPresentation().GetWidth() - kChatLineMargin;
}

void UpdateChatTyping() {
  CQMR_ChatInputMessage& input = S.chat.GetInput();
  const CActionStates& in = M.actions;
  struct {
    int32_t state;
    void (CQMR_ChatInputMessage::*edit)();
  } const keys[] = {{in.left, &CQMR_ChatInputMessage::CaretLeft},
                    {in.right, &CQMR_ChatInputMessage::CaretRight},
                    {in.deleteChar, &CQMR_ChatInputMessage::DeleteChar},
                    {in.scrollTop, &CQMR_ChatInputMessage::CaretHome},
                    {in.scrollEnd, &CQMR_ChatInputMessage::CaretEnd}};
  for (const auto& key : keys) {
    if (!Pressed(key.state)) continue;
    (input.*key.edit)();
    M.stateTimer = 0;
  }
  const std::wstring typed = g_KeyBuffer ? g_KeyBuffer->TakeText() : std::wstring();
  for (wchar_t c : typed) {
    if (!input.IsActive()) break;
    if (c == 13) {
      S.chat.SubmitInput();
    } else if (c == 8) {
      input.Backspace();
      M.stateTimer = 0;
    } else if (c == 27) {
      // The same Escape press must not also open the exit question.
      input.ClearText();
      input.SetActive(false);
      M.actions.pause = AS_HELD;
    } else if (LineFits(c)) {
      input.InsertChar(c);
      M.stateTimer = 0;
    }
  }
  if (input.IsActive()) return;
  DisableKeyBuffer();
  SetSceneSubState(MP_SUBSTATE_ROOM);
}

// ---- the lobby name and password, 602 and 603 ----

void UpdateLobbyEdit() {
  if (IsSceneTextEntryOpen()) return;
  TakeSceneTextEntryResult();
  if (M.subState == MP_SUBSTATE_ROOM_NAME) {
    S.lobbyName = M.lobbyNameEdit;
    M.lastLobbyName = M.lobbyNameEdit;
  } else {
    S.lobbyPassword = M.lobbyPasswordEdit;
    M.lastLobbyPassword = M.lobbyPasswordEdit;
    RebuildPasswordMask(M.lobbyPasswordEdit, M.passwordMask);
  }
  SetSceneSubState(MP_SUBSTATE_ROOM);
  UpdateLobbyData();
  SendLobbySettings(false);
}

// ---- the start handshake, 604-608 ----

void UpdatePartyChoice() {
  if (ReadPartyMessage(true) == PARTY_READ_ENDED || g_PartySelect.open) return;
  if (g_PartySelect.cancelled) {
    CallOffStart(true);
    Sound(kSoundDecideSmall);
    return;
  }
  if (S.isHost) S.stage = static_cast<int8_t>(RandomUpTo(100) % kStageCount);
  SendOwnParty();
  SetSceneSubState(MP_SUBSTATE_ROOM_PARTY_SENT);
  M.menuCursor = 0;
  RestartWaitDots();
}

void UpdatePartySent() {
  const CActionStates& in = M.actions;
  const bool cancel = Pressed(in.cancel) || Pressed(in.pause) || (Pressed(in.decide) && M.menuCursor == 0);
  if (cancel && M.stateTimer >= kOwnCancelUpdates) {
    CallOffStart(true);
    Sound(kSoundDecideSmall);
    return;
  }
  if (ReadPartyMessage(true) == PARTY_READ_ENDED || !M.peerDataReceived) return;
  FadeOutBgm();
  Sound(kSoundDecideSmallSciFi);
  SetSceneSubState(MP_SUBSTATE_ROOM_PARTIES_KNOWN);
}

void UpdatePartiesKnown() {
  if (ReadPartyMessage(false) == PARTY_READ_ENDED || M.stateTimer < kPartiesKnownUpdates) return;
  for (CPlayerSlot& slot : S.slots) CapPartyLevels(slot.party, S.gameType);
  SetSceneSubState(MP_SUBSTATE_ROOM_GO_WAIT);
  RestartWaitDots();
  M.peerDataReceived = 0;
  if (S.isHost) {
    const uint8_t signal[SIGNAL_PACKET_SIZE] = {0, 0, 0, 0};
    SendToPeers(signal, sizeof signal, P2P_START);
  }
}

// The client moves on when the host's signal comes and sends it back; the host when it is back.
// A peer that stays silent is given up after the join's time-out, and Cancel gives it up at once:
// both call the start off, which brings the other machine back to the room too, even when it has
// already answered and moved on to the VS screen or the battle.
void GiveUpGoWait() {
  CallOffStart(true);
  // A signal that came unread must not start the next start at once.
  uint8_t signal[SIGNAL_PACKET_SIZE];
  CSteamID sender;
  while (ReadPeerMessage(P2P_START, signal, sizeof signal, &sender)) {
  }
}

void UpdateGoWait() {
  const CActionStates& in = M.actions;
  if (Pressed(in.cancel) || Pressed(in.pause)) {
    GiveUpGoWait();
    Sound(kSoundDecideSmall);
    return;
  }
  if (ReadPartyMessage(false) == PARTY_READ_ENDED) return;
  uint8_t signal[SIGNAL_PACKET_SIZE];
  CSteamID sender;
  if (ReadPeerMessage(P2P_START, signal, sizeof signal, &sender)) {
    M.peerDataReceived = 1;
    if (!S.isHost) SendToPeers(signal, sizeof signal, P2P_START);
  }
  if (!M.peerDataReceived) {
    if (M.stateTimer < JOIN_TIMEOUT_UPDATES) return;
    OsLog("The other player's go signal did not come: the start is called off.");
    GiveUpGoWait();
    RefuseWithText(PEER_TIMEOUT_TEXT);
    return;
  }
  Sound(kSoundVersus);
  SetSceneSubState(MP_SUBSTATE_ROOM_VS);
}

// The other machine may have given the start up (Cancel, or its wait for the go signal's echo
// timed out) before it saw this machine's answer: its cancel then comes here or, once the battle
// has begun, to the battle's first turn, and this machine goes back to the room too.
void UpdateVersusScreen() {
  if (ReadStartCancel(M.startSeed)) {
    OsLog("The other player called the start off after the go signal.");
    CallOffStart(false);
    RefuseWithText(PEER_TIMEOUT_TEXT);
    return;
  }
  if (M.stateTimer < kVsUpdates) return;
  SetSceneSubState(MP_SUBSTATE_LEAVING);
  M.backgroundScale = 1.0f;
  M.leaveKind = MP_LEAVE_BATTLE;
  WatchStartCancel(M.startSeed);
  if (g_Network && g_Network->GetLobby()) g_Network->GetLobby()->SetMemberCountHandler(nullptr);
}

// ---- the exit question, 609 ----

void UpdateExitQuestion() {
  const CActionStates& in = M.actions;
  if (Pressed(in.left) || Pressed(in.right)) {
    M.menuCursor = M.menuCursor == 0 ? 1 : 0;
    M.stateTimer = 0;
  }
  if (Pressed(in.cancel) || Pressed(in.pause)) {
    SetSceneSubState(MP_SUBSTATE_ROOM);
    M.menuCursor = 0;
    return;
  }
  if (!Pressed(in.decide)) return;
  Sound(kSoundDecideSmall);
  if (M.menuCursor == 0) {
    SetSceneSubState(MP_SUBSTATE_RESET);
  } else {
    SetSceneSubState(MP_SUBSTATE_ROOM);
    M.menuCursor = 0;
  }
}

// ---- every update ----

// False when Steam was lost: the scene then shows why and the room does nothing more.
bool CheckSteamNow() {
  const int64_t now = GetTickMs();
  // Unsigned, so a check time in the future counts as long past.
  if (static_cast<uint64_t>(now - S.lastSteamCheck) <= kSteamCheckMs) return true;
  std::wstring message;
  if (!CheckSteamStatus(message)) {
    ShowLostConnection(message);
    Sound(kSoundMixFailure);
    return false;
  }
  S.lastSteamCheck = now;
  return true;
}

bool ScrollStep(int32_t state) {
  const uint64_t now = OsGetTickCount64();
  const bool step = Pressed(state) || (state == AS_HELD && now - M.chatScrollTick > kChatScrollMs);
  if (step) M.chatScrollTick = now;
  return step;
}

void ScrollChat() {
  CQMR_P2PChat& chat = S.chat;
  if (ScrollStep(M.actions.scrollUp)) {
    // Four lines stay shown.
    chat.SetScroll(std::min(chat.GetScroll() + 1, chat.GetMessageCount() - kChatLinesShown));
  }
  if (ScrollStep(M.actions.scrollDown)) chat.SetScroll(chat.GetScroll() - 1);
}

}  // namespace

void UpdateLobbyRoom() {
  if (!CheckSteamNow()) return;
  UpdateMatchOpponent();
  if (std::all_of(std::begin(S.slots), std::end(S.slots), IsOccupied)) UpdateKeepAlive();
  if (S.isHost) PollJoinRequests();
  if (S.isHost)
    PollHostMessages();
  else
    PollClientMessages();
  if (M.stateTimer % kLobbyDataInterval == 0) {
    if (S.isHost)
      UpdateLobbyData();
    else if (g_SteamQueries)
      g_SteamQueries->PassLobbyOwnership(S.lobbyId, S.hostId);
  }
  if (M.subState == MP_SUBSTATE_ROOM || M.subState == MP_SUBSTATE_ROOM_CHAT) ScrollChat();
  S.chat.ReceiveMessages();
  switch (M.subState) {
    case MP_SUBSTATE_ROOM:
      UpdateRoomMenu();
      break;
    case MP_SUBSTATE_ROOM_CHAT:
      UpdateChatTyping();
      break;
    case MP_SUBSTATE_ROOM_NAME:
    case MP_SUBSTATE_ROOM_PASSWORD:
      UpdateLobbyEdit();
      break;
    case MP_SUBSTATE_ROOM_PARTY:
      UpdatePartyChoice();
      break;
    case MP_SUBSTATE_ROOM_PARTY_SENT:
      UpdatePartySent();
      break;
    case MP_SUBSTATE_ROOM_PARTIES_KNOWN:
      UpdatePartiesKnown();
      break;
    case MP_SUBSTATE_ROOM_GO_WAIT:
      UpdateGoWait();
      break;
    case MP_SUBSTATE_ROOM_VS:
      UpdateVersusScreen();
      break;
    case MP_SUBSTATE_ROOM_EXIT:
      UpdateExitQuestion();
      break;
    default:
      break;
  }
}

void SendLobbySettings(bool resetOthers) {
  if (!S.isHost) return;
  CLobbySettingsPacket settings{};
  settings.kind = LOBBY_SETTINGS_UPDATE;
  settings.seed = 0;
  settings.gameType = S.gameType;
  settings.cardRarity = S.cardRarity;
  const size_t nameChars = std::min(M.lobbyNameEdit.size(), static_cast<size_t>(LONG_TEXT_CHARS - 1));
  std::copy_n(M.lobbyNameEdit.begin(), nameChars, settings.lobbyName);
  const size_t passChars = std::min(M.lobbyPasswordEdit.size(), static_cast<size_t>(LONG_TEXT_CHARS - 1));
  std::copy_n(M.lobbyPasswordEdit.begin(), passChars, settings.lobbyPassword);
  uint8_t bytes[LOBBY_SETTINGS_PACKET_SIZE];
  SerializeLobbySettingsPacket(settings, bytes);
  SendToPeers(bytes, sizeof bytes, P2P_LOBBY_SETTINGS);
  if (resetOthers) SetOthersNotReady(S.ownSlot);
}

void PollHostMessages() {
  uint8_t bytes[READY_PACKET_SIZE];
  CSteamID sender;
  if (ReadPeerMessage(P2P_READY, bytes, sizeof bytes, &sender)) {
    CReadyPacket ready;
    CPlayerSlot* slot = SlotOf(sender);
    if (slot && ParseReadyPacket(bytes, &ready)) slot->readyStatus = static_cast<uint8_t>(ready.status);
  }
  ReadStatsMessage();
}

void PollClientMessages() {
  uint8_t bytes[LOBBY_SETTINGS_PACKET_SIZE];
  CSteamID sender;
  CLobbySettingsPacket settings;
  if (ReadPeerMessage(P2P_LOBBY_SETTINGS, bytes, sizeof bytes, &sender) &&
      ParseLobbySettingsPacket(bytes, &settings)) {
    if (settings.kind != LOBBY_SETTINGS_UPDATE) {
      DropStaleStartMessages();
      DisableKeyBuffer();
      S.chat.GetInput().SetActive(false);
      SetSceneSubState(MP_SUBSTATE_ROOM_PARTY);
      OpenOwnPartySelect();
      M.startSeed = settings.seed;
    } else {
      CPlayerSlot* own = OwnSlot();
      if (own && (settings.gameType != S.gameType || settings.cardRarity != S.cardRarity))
        own->readyStatus = STATUS_NOT_READY;
      TakeLobbySettings(settings.gameType, settings.cardRarity, settings.lobbyName, settings.lobbyPassword);
    }
  }
  ReadStatsMessage();
}

void OnLobbyMemberCountChanged(int) {
  if (M.subState < MP_SUBSTATE_ROOM || M.subState > MP_SUBSTATE_ROOM_EXIT) return;
  // Asked whatever the count: a third user waiting in the lobby keeps it at the number of slots.
  bool someoneLeft = false;
  for (int i = 0; i < SESSION_SLOTS; ++i) {
    const int slot = FindDepartedPlayerSlot();
    if (slot < 0) break;
    const bool wasHost = slot == S.hostSlot;
    Sound(kSoundPelnofuCardEject);
    S.chat.RemovePeer(S.slots[slot].steamId);
    S.chat.AddSystemText(std::wstring(S.slots[slot].name) + L" has left the lobby.");
    RemovePlayerSlot(slot);
    UpdateLobbyData();
    if (wasHost) BecomeHostPlayer();
    someoneLeft = true;
  }
  if (!someoneLeft) return;
  SetJoinable(true);
  if (M.subState < MP_SUBSTATE_ROOM_PARTY || M.subState > MP_SUBSTATE_ROOM_VS) return;
  if (g_PartySelect.open) FinishPartySelect();
  if (M.subState >= MP_SUBSTATE_ROOM_PARTIES_KNOWN) RequestBgm(kBgmShop, BGM_LOOP | BGM_STOP_NOW);
  SetSceneSubState(MP_SUBSTATE_ROOM);
  M.menuCursor = 0;
}

void BecomeHostPlayer() {
  int from = -1;
  for (int i = 0; i < SESSION_SLOTS && from < 0; ++i)
    if (IsOccupied(S.slots[i])) from = i;
  if (from < 0) {
    SetSceneSubState(MP_SUBSTATE_RESET);
    return;
  }
  // A host who is still there keeps the slot.
  if (!IsSlotNumber(S.hostSlot) || from == S.hostSlot) return;
  CPlayerSlot& host = S.slots[S.hostSlot];
  host = S.slots[from];
  host.readyStatus = STATUS_READY;
  if (from == S.ownSlot) {
    S.ownSlot = S.hostSlot;
    S.isHost = true;
    M.lobbyNameEdit = S.lobbyName;
    M.lobbyPasswordEdit = S.lobbyPassword;
    RebuildPasswordMask(M.lobbyPasswordEdit, M.passwordMask);
  }
  S.hostId = host.steamId;
  ResetPlayerSlot(S.slots[from]);
  UpdateLobbyData();
  if (!S.isHost && g_SteamQueries) g_SteamQueries->PassLobbyOwnership(S.lobbyId, S.hostId);
}
