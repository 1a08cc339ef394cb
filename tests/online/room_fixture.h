// The lobby room on the hub with both machines of a match in one process: Alice hosts her lobby,
// Bob has joined it. The game keeps one machine's state in its globals; each machine keeps the
// rest of its own here and swaps it in to run an update, so both play through the same code.
#pragma once

#include <cwchar>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/save_data.h"
#include "online/lobby_join.h"
#include "online/lobby_room.h"
#include "online/multiplayer_state.h"
#include "online/party_select.h"
#include "online/services/steam_queries.h"
#include "online_fixture.h"
#include "server/lobby_service.h"
#include "shell/audio.h"
#include "shell/key_buffer.h"
#include "story/story_actions.h"

// What a machine's g_LobbySession holds while the other machine runs.
struct CSessionCopy {
  int hostSlot = -1;
  int ownSlot = -1;
  bool isHost = false;
  int gameType = -1;
  int cardRarity = -1;
  int8_t stage = 0;
  CSteamID lobbyId;
  CSteamID hostId;
  std::wstring lobbyName;
  std::wstring lobbyPassword;
  CPlayerSlot slots[SESSION_SLOTS]{};
  int64_t lastSteamCheck = 0;
  std::vector<CQMR_ChatMessage> messages;
  std::vector<CSteamID> peers;
  std::wstring chatName;
  std::wstring typed;
  bool typing = false;
  int caret = 0;
  int scroll = 0;
};

inline void SwapSession(CSessionCopy& c) {
  CLobbySession& s = g_LobbySession;
  std::swap(c.hostSlot, s.hostSlot);
  std::swap(c.ownSlot, s.ownSlot);
  std::swap(c.isHost, s.isHost);
  std::swap(c.gameType, s.gameType);
  std::swap(c.cardRarity, s.cardRarity);
  std::swap(c.stage, s.stage);
  std::swap(c.lobbyId, s.lobbyId);
  std::swap(c.hostId, s.hostId);
  std::swap(c.lobbyName, s.lobbyName);
  std::swap(c.lobbyPassword, s.lobbyPassword);
  std::swap(c.slots, s.slots);
  std::swap(c.lastSteamCheck, s.lastSteamCheck);
  CQMR_P2PChat& chat = s.chat;
  std::swap(c.messages, chat.GetMessages());
  const std::vector<CSteamID> peers = chat.GetPeers();
  chat.SetPeers(c.peers);
  c.peers = peers;
  const std::wstring name = chat.GetName();
  chat.SetName(c.chatName);
  c.chatName = name;
  CQMR_ChatInputMessage& input = chat.GetInput();
  const std::wstring typed = input.GetText();
  const bool typing = input.IsActive();
  const int caret = input.GetCaret();
  input.SetText(c.typed);
  input.SetActive(c.typing);
  input.SetCaret(c.caret);
  c.typed = typed;
  c.typing = typing;
  c.caret = caret;
  const int scroll = chat.GetScroll();
  chat.SetScroll(c.scroll);
  c.scroll = scroll;
}

struct CMachine {
  int user = 0;
  CQMRSteamNetwork* network = nullptr;
  CKeyBuffer keys;
  CMultiplayerState multiplayer;
  CPartySelectState partySelect;
  std::vector<CCard> cards;
  CSessionCopy session;
};

inline CActionStates g_RoomPartyKeys{};
inline void RoomPartyInput(CActionStates* states) {
  *states = g_RoomPartyKeys;
}

// A party of three members of the built-in table.
inline CBattleParty RoomParty(std::vector<std::pair<const wchar_t*, int>> members) {
  CBattleParty p{};
  p.cardCount = static_cast<int>(members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    std::wcsncpy(p.characterIds[i], members[i].first, BATTLE_ID_CHARS - 1);
    p.levels[i] = members[i].second;
    p.cardKeys[i] = static_cast<int>(i) + 1;
  }
  return p;
}

class RoomTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    g_StoryInput = RoomPartyInput;
    g_RoomPartyKeys = CActionStates{};
    g_SteamQueries = &queries;
    g_PlayingSounds.clear();
    g_Bgm.requestedPath.clear();
    lobby = AliceCreates();
    hub.Use(BOB);
    bobNetwork = std::make_unique<CQMRSteamNetwork>();
    hub.Use(ALICE);
    alice.user = ALICE;
    alice.network = g_Network;
    bob.user = BOB;
    bob.network = bobNetwork.get();
    On(bob, [&] {
      g_Network->JoinLobby(lobby);
      SteamAPI_RunCallbacks();
    });
    RunAll();
    // Both collections field three different characters under any rule.
    alice.cards = {CollectionCard(L"CHR_ZUBBI", 12, 1), CollectionCard(L"CHR_WIBBO", 3, 2),
                   CollectionCard(L"CHR_UDRIK", 25, 3), CollectionCard(L"CHR_HAZZELIND", 8, 4)};
    bob.cards = {CollectionCard(L"CHR_UDRIK", 7, 1), CollectionCard(L"CHR_HAZZELIND", 30, 2),
                 CollectionCard(L"CHR_WIBBO", 2, 3)};
    SeatBoth();
  }
  void TearDown() override {
    // Each machine's party selection closes while its own session is in place.
    for (CMachine* m : {&alice, &bob})
      On(*m, [] {
        if (g_PartySelect.open) FinishPartySelect();
      });
    g_Multiplayer = CMultiplayerState{};
    g_PartySelect = CPartySelectState{};
    g_SaveData.cards.clear();
    g_KeyBuffer = nullptr;
    g_StoryInput = ReadStoryInput;
    g_SteamQueries = nullptr;
    hub.Use(ALICE);
    g_Network = alice.network;
    bob.network->GetLobby()->SetMemberCountHandler(nullptr);
    alice.network->GetLobby()->SetMemberCountHandler(nullptr);
    OnlineTest::TearDown();
    bobNetwork.reset();
  }

  // Runs fn as that machine: its user, network object, key buffer and globals.
  void On(CMachine& m, const std::function<void()>& fn) {
    Swap(m);
    fn();
    Swap(m);
    hub.Use(ALICE);
  }
  void Swap(CMachine& m) {
    hub.Use(m.user);
    std::swap(g_Network, m.network);
    g_KeyBuffer = &m.keys;
    std::swap(g_Multiplayer, m.multiplayer);
    std::swap(g_PartySelect, m.partySelect);
    std::swap(g_SaveData.cards, m.cards);
    SwapSession(m.session);
  }

  // Both sessions as the join left them: Alice in slot 0, ready as the host always is, Bob in
  // slot 1, not ready; the room's menu on both machines.
  void SeatBoth() {
    for (CMachine* m : {&alice, &bob}) {
      const bool host = m == &alice;
      On(*m, [&] {
        CLobbySession& s = g_LobbySession;
        s.isHost = host;
        s.hostSlot = 0;
        s.ownSlot = host ? 0 : 1;
        s.hostId = Id(ALICE);
        s.lobbyId = lobby;
        s.gameType = GAME_TYPE_LV5;
        s.cardRarity = CARD_RARITY_ANY;
        s.lobbyName = L"Den";
        s.lobbyPassword = L"moss";
        s.slots[0] = MakePlayerSlot(Id(ALICE), 0, STATUS_READY, L"Alice", CARD_A, 3, 10, 4);
        s.slots[1] = MakePlayerSlot(Id(BOB), 1, STATUS_NOT_READY, L"Bob", CARD_B, 1, 0, 0);
        SetupLobbyChat();
        s.chat.SetName(host ? L"Alice" : L"Bob");
        s.chat.SetPollInterval(0);
        s.chat.AddPeer(Id(host ? BOB : ALICE));
        g_Multiplayer.lobbyNameEdit = L"Den";
        g_Multiplayer.lobbyPasswordEdit = L"moss";
        RebuildPasswordMask(L"moss", g_Multiplayer.passwordMask);
        g_Multiplayer.subState = MP_SUBSTATE_ROOM;
        g_Multiplayer.stateTimer = 1;  // the first update is not a 100th
        g_Network->GetLobby()->SetMemberCountHandler(OnLobbyMemberCountChanged);
      });
    }
  }

  // One frame of the multiplayer scene in the room: Steam's callbacks (between two updates), the
  // room, the timer, the overlays.
  void Step(CMachine& m, const CActionStates& in = CActionStates{},
            const CActionStates& partyKeys = CActionStates{}) {
    On(m, [&] {
      SteamAPI_RunCallbacks();
      g_Multiplayer.actions = in;
      UpdateLobbyRoom();
      ++g_Multiplayer.frameCounter;
      ++g_Multiplayer.stateTimer;
      g_RoomPartyKeys = partyKeys;
      UpdatePartySelect();
      g_RoomPartyKeys = CActionStates{};
    });
  }
  void Press(CMachine& m, int32_t CActionStates::*key) {
    CActionStates in{};
    in.*key = AS_PRESSED;
    Step(m, in);
  }
  void Steps(CMachine& m, int n) {
    for (int i = 0; i < n; ++i) Step(m);
  }
  // Reads something of a machine's state.
  template <typename T>
  T Get(CMachine& m, const std::function<T()>& fn) {
    T value{};
    On(m, [&] { value = fn(); });
    return value;
  }
  int SubState(CMachine& m) {
    return Get<int>(m, [] { return g_Multiplayer.subState; });
  }
  CPlayerSlot Slot(CMachine& m, int i) {
    return Get<CPlayerSlot>(m, [i] { return g_LobbySession.slots[i]; });
  }
  std::wstring LastChatLine(CMachine& m) {
    return Get<std::wstring>(m, [] {
      auto& lines = g_LobbySession.chat.GetMessages();
      return lines.empty() ? std::wstring() : lines.back().GetText();
    });
  }
  // The party the player confirms in the open selection.
  void Choose(CMachine& m, const CBattleParty& party) {
    On(m, [&] {
      ASSERT_TRUE(g_PartySelect.open);
      for (int i = 0; i < 3; ++i) {
        std::wcscpy(g_PartySelect.slots[i].characterId, party.characterIds[i]);
        g_PartySelect.slots[i].level = party.levels[i];
        g_PartySelect.slots[i].cardKey = party.cardKeys[i];
      }
      FinishPartySelect();
    });
  }
  // Steam's callbacks of both machines, each with its own state in place, and of the others.
  void Pump() {
    for (CMachine* m : {&alice, &bob}) On(*m, [] { SteamAPI_RunCallbacks(); });
    for (int user : {CAROL, DAVE}) Run(user);
  }
  bool Joinable() {
    Pump();
    for (const auto& l : hub.Service().Lobbies())
      if (l.id == lobby.ConvertToUint64()) return l.joinable;
    return false;
  }
  // A lobby datum as a member reads it.
  std::string LobbyData(const char* key, int reader = BOB) {
    Pump();
    hub.Use(reader);
    const std::string value = SteamMatchmaking()->GetLobbyData(lobby, key);
    hub.Use(ALICE);
    return value;
  }
  bool SoundPlayed(const wchar_t* path) {
    for (const CSoundEntry& e : g_PlayingSounds)
      if (std::wcscmp(e.name, path) == 0) return true;
    return false;
  }
  // Both players ready, the host presses Start: both machines in the party selection.
  void StartBoth() {
    On(bob, [] { g_LobbySession.slots[1].readyStatus = STATUS_READY; });
    On(alice, [] { g_LobbySession.slots[1].readyStatus = STATUS_READY; });
    Press(alice, &CActionStates::decide);
    ASSERT_EQ(SubState(alice), MP_SUBSTATE_ROOM_PARTY);
    Step(bob);
    ASSERT_EQ(SubState(bob), MP_SUBSTATE_ROOM_PARTY);
  }

  CSteamQueries queries;
  CSteamID lobby;
  std::unique_ptr<CQMRSteamNetwork> bobNetwork;
  CMachine alice;
  CMachine bob;
};

inline const wchar_t* const ROOM_CONFIRM_SOUND = L".\\sound\\システム用\\決定＿小決定（固い）2.wav";
inline const wchar_t* const ROOM_FAILURE_SOUND = L".\\sound\\システム用\\A5_04140（合成失敗）.wav";
inline const wchar_t* const ROOM_EXIT_SOUND = L".\\sound\\システム用\\fm009（セーブ／確認用）.wav";
inline const wchar_t* const ROOM_LOBBY_BGM = L".\\bgm\\システム用\\BGM097（ショップ）.wav";
