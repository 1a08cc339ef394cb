// The lobby room on both machines of a match: the menu's cursor, ready and the host's start, the
// settings the client follows, the name and password edits, the chat line, the start handshake
// to the battle, its cancels, the exit question, players leaving and the host's take-over, the
// refusals of a party that cannot be fielded or breaks the lobby's rules, and what a hostile
// peer or a third member may send.
#include "online/lobby_room.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "online/text_entry.h"
#include "room_fixture.h"
#include "shell/settings.h"
#include "support/bound_keys.h"

namespace {

std::vector<uint8_t> PartyBytes(const CBattleParty& party, int stage, int seed, bool cancel = false) {
  CPartyMessage m{};
  m.cancel = cancel;
  m.stage = static_cast<int8_t>(stage);
  m.seed = seed;
  m.party = party;
  std::vector<uint8_t> bytes(BATTLE_PACKET_SIZE);
  SerializePartyMessage(m, bytes.data());
  return bytes;
}

std::vector<uint8_t> ReadyBytes(int status) {
  std::vector<uint8_t> bytes(READY_PACKET_SIZE);
  SerializeReadyPacket(CReadyPacket{status}, bytes.data());
  return bytes;
}

std::vector<uint8_t> SettingsBytes(int kind, int seed, int gameType, int rarity, const wchar_t* name) {
  CLobbySettingsPacket p{};
  p.kind = static_cast<uint8_t>(kind);
  p.seed = seed;
  p.gameType = gameType;
  p.cardRarity = rarity;
  std::wcsncpy(p.lobbyName, name, LONG_TEXT_CHARS - 1);
  std::vector<uint8_t> bytes(LOBBY_SETTINGS_PACKET_SIZE);
  SerializeLobbySettingsPacket(p, bytes.data());
  return bytes;
}

const CBattleParty kAliceParty = RoomParty({{L"CHR_ZUBBI", 12}, {L"CHR_UDRIK", 25}, {L"CHR_WIBBO", 3}});
const CBattleParty kBobParty = RoomParty({{L"CHR_HAZZELIND", 30}, {L"CHR_UDRIK", 7}, {L"CHR_WIBBO", 2}});

bool SameParty(const CBattleParty& a, const CBattleParty& b) {
  if (a.cardCount != b.cardCount) return false;
  for (int i = 0; i < a.cardCount; ++i)
    if (std::wcscmp(a.characterIds[i], b.characterIds[i]) != 0 || a.levels[i] != b.levels[i]) return false;
  return true;
}

class LobbyRoom : public RoomTest {
 protected:
  int StartSeed(CMachine& m) {
    return Get<int>(m, [] { return g_Multiplayer.startSeed; });
  }
  void SetState(CMachine& m, int subState, int timer = 1) {
    On(m, [&] {
      g_Multiplayer.subState = subState;
      g_Multiplayer.stateTimer = timer;
    });
  }
  void SetCursor(CMachine& m, int item) {
    On(m, [&] { g_Multiplayer.menuCursor = item; });
  }
  // Both machines through the party exchange: each confirms its party and waits for the other's.
  // The parties exchanged, then 128 updates of Alice's and bobUpdates of Bob's.
  void ExchangePartiesAndWait(int bobUpdates) {
    ExchangeParties();
    Steps(alice, 128);
    Steps(bob, bobUpdates);
  }
  // afterStart: what happens once both selections are open.
  void ExchangeParties(const std::function<void()>& afterStart = [] {}) {
    StartBoth();
    afterStart();
    Choose(bob, kBobParty);
    Step(bob);
    Choose(alice, kAliceParty);
    Step(alice);
    Step(bob);
    Step(alice);
  }
};

TEST_F(LobbyRoom, TheCursorMovesByItsTable) {
  int32_t CActionStates::*const keys[4] = {&CActionStates::up, &CActionStates::down, &CActionStates::left,
                                           &CActionStates::right};
  // from item: where up, down, left and right lead
  const int moves[6][4] = {{2, 1, 3, 3}, {0, 2, 4, 4}, {1, 0, 5, 4},
                           {4, 4, 0, 5}, {3, 3, 1, 5}, {5, 5, 4, 2}};
  for (int from = 0; from < 6; ++from) {
    for (int d = 0; d < 4; ++d) {
      SCOPED_TRACE(testing::Message() << "from " << from << " direction " << d);
      On(alice, [&] {
        g_Multiplayer.menuCursor = from;
        g_Multiplayer.stateTimer = 50;
      });
      Press(alice, keys[d]);
      EXPECT_EQ(Get<int>(alice, [] { return g_Multiplayer.menuCursor; }), moves[from][d]);
      // The timer restarts even where the cursor stays, so the cursor shows at once.
      EXPECT_EQ(Get<int>(alice, [] { return g_Multiplayer.stateTimer; }), 1);
      EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM);
    }
  }
}

TEST_F(LobbyRoom, ReadyTogglesAndTheHostStartsOnlyWhenBothAreReady) {
  // Bob not ready: Start does nothing.
  Press(alice, &CActionStates::decide);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM);
  EXPECT_TRUE(Received(BOB, P2P_LOBBY_SETTINGS).empty());

  Press(bob, &CActionStates::decide);
  EXPECT_EQ(Slot(bob, 1).readyStatus, STATUS_READY);
  EXPECT_TRUE(SoundPlayed(ROOM_CONFIRM_SOUND));
  Step(alice);
  EXPECT_EQ(Slot(alice, 1).readyStatus, STATUS_READY);

  // A ready client's Cancel takes the readiness back; the next opens the exit question.
  g_PlayingSounds.clear();
  Press(bob, &CActionStates::cancel);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM);
  EXPECT_EQ(Slot(bob, 1).readyStatus, STATUS_NOT_READY);
  EXPECT_FALSE(SoundPlayed(ROOM_EXIT_SOUND));
  Step(alice);
  EXPECT_EQ(Slot(alice, 1).readyStatus, STATUS_NOT_READY);
  Press(bob, &CActionStates::pause);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM_EXIT);
  EXPECT_TRUE(SoundPlayed(ROOM_EXIT_SOUND));
  Press(bob, &CActionStates::cancel);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM);

  // Ready twice over is not ready; a third time ready, and the host starts.
  Press(bob, &CActionStates::decide);
  Press(bob, &CActionStates::decide);
  Press(bob, &CActionStates::decide);
  for (int i = 0; i < 3; ++i) Step(alice);
  EXPECT_EQ(Slot(alice, 1).readyStatus, STATUS_READY);
  EXPECT_TRUE(Joinable());
  Press(alice, &CActionStates::decide);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_PARTY);
  EXPECT_TRUE(Get<bool>(alice, [] { return g_PartySelect.open != 0; }));
  EXPECT_FALSE(Joinable());
  Step(bob);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM_PARTY);
  EXPECT_TRUE(Get<bool>(bob, [] { return g_PartySelect.open != 0; }));
  EXPECT_EQ(StartSeed(bob), StartSeed(alice));
}

TEST_F(LobbyRoom, TheClientFollowsTheHostsSettings) {
  struct Case {
    const char* what;
    int item;
    int gameType, rarity;        // before
    int newGameType, newRarity;  // after one Decide
  } cases[] = {
      {"the next game type", 1, GAME_TYPE_LV5, CARD_RARITY_ANY, GAME_TYPE_LV10, CARD_RARITY_ANY},
      {"after Free Tier comes Lv 1", 1, GAME_TYPE_FREE, CARD_RARITY_ANY, GAME_TYPE_LV1, CARD_RARITY_ANY},
      {"the next rarity rule", 2, GAME_TYPE_LV5, CARD_RARITY_UNCOMMON, GAME_TYPE_LV5, CARD_RARITY_RARE},
      {"after Any comes Common", 2, GAME_TYPE_LV5, CARD_RARITY_ANY, GAME_TYPE_LV5, CARD_RARITY_COMMON},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (CMachine* m : {&alice, &bob})
      On(*m, [&] {
        g_LobbySession.gameType = c.gameType;
        g_LobbySession.cardRarity = c.rarity;
        g_LobbySession.slots[1].readyStatus = STATUS_READY;
      });
    SetCursor(alice, c.item);
    Press(alice, &CActionStates::decide);
    EXPECT_EQ(Slot(alice, 1).readyStatus, STATUS_NOT_READY);
    Step(bob);
    EXPECT_EQ(Get<int>(bob, [] { return g_LobbySession.gameType; }), c.newGameType);
    EXPECT_EQ(Get<int>(bob, [] { return g_LobbySession.cardRarity; }), c.newRarity);
    EXPECT_EQ(Slot(bob, 1).readyStatus, STATUS_NOT_READY);
    EXPECT_EQ(LobbyData("gametype"), std::to_string(c.newGameType));
    EXPECT_EQ(LobbyData("cardrarity"), std::to_string(c.newRarity));
  }

  // On a client the host's items do nothing.
  for (int item = 1; item <= 4; ++item) {
    SetCursor(bob, item);
    Press(bob, &CActionStates::decide);
    EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM);
  }
  EXPECT_FALSE(IsSceneTextEntryOpen());
  EXPECT_TRUE(Received(ALICE, P2P_LOBBY_SETTINGS).empty());
}

TEST_F(LobbyRoom, TheLobbyNameAndPasswordEdits) {
  for (CMachine* m : {&alice, &bob}) On(*m, [] { g_LobbySession.slots[1].readyStatus = STATUS_READY; });
  struct Case {
    const char* what;
    int item;
    const wchar_t* title;
    const wchar_t* typed;
    bool saved;
    const wchar_t* name;      // the lobby's name after the edit
    const wchar_t* password;  // and its password
    const char* isPublic;
  } cases[] = {
      {"a new name", 3, L"Lobby name", L"Hall", true, L"Hall", L"moss", "0"},
      {"a cancelled name", 3, L"Lobby name", L"Cave", false, L"Hall", L"moss", "0"},
      {"a new password", 4, L"Lobby pass", L"fern", true, L"Hall", L"fern", "0"},
      {"an empty password opens the lobby", 4, L"Lobby pass", L"", true, L"Hall", L"", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCursor(alice, c.item);
    Press(alice, &CActionStates::decide);
    EXPECT_EQ(SubState(alice), c.item == 3 ? MP_SUBSTATE_ROOM_NAME : MP_SUBSTATE_ROOM_PASSWORD);
    ASSERT_TRUE(IsSceneTextEntryOpen());
    EXPECT_EQ(g_TextEntry.title, c.title);
    EXPECT_EQ(g_TextEntry.allowEmpty, c.item == 4 ? 1 : 0);
    // Waits while the entry is open.
    Step(alice);
    EXPECT_NE(SubState(alice), MP_SUBSTATE_ROOM);
    // The player's text, saved or not.
    std::fill(g_TextEntry.textOut, g_TextEntry.textOut + g_TextEntry.textCapacity, L'\0');
    std::wcscpy(g_TextEntry.textOut, c.typed);
    g_TextEntry.cancelled = c.saved ? 0 : 1;
    g_TextEntry.active = 0;
    Step(alice);
    EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM);
    EXPECT_EQ(Get<std::wstring>(alice, [] { return g_LobbySession.lobbyName; }), c.name);
    EXPECT_EQ(Get<std::wstring>(alice, [] { return g_LobbySession.lobbyPassword; }), c.password);
    EXPECT_EQ(LobbyData("ispublic"), c.isPublic);
    Step(bob);
    EXPECT_EQ(Get<std::wstring>(bob, [] { return g_LobbySession.lobbyName; }), c.name);
    EXPECT_EQ(Get<std::wstring>(bob, [] { return g_Multiplayer.lobbyNameEdit; }), c.name);
    EXPECT_EQ(Get<std::wstring>(bob, [] { return g_LobbySession.lobbyPassword; }), c.password);
    EXPECT_EQ(Get<std::wstring>(bob, [] { return std::wstring(g_Multiplayer.passwordMask); }),
              std::wstring(std::wcslen(c.password), L'*'));
    // A name or password change leaves everyone as ready as they were.
    EXPECT_EQ(Slot(bob, 1).readyStatus, STATUS_READY);
    EXPECT_EQ(Slot(alice, 1).readyStatus, STATUS_READY);
  }
  EXPECT_EQ(LobbyData("lobbyname"), "Hall");
  EXPECT_EQ(Get<std::wstring>(alice, [] { return g_Multiplayer.lastLobbyName; }), L"Hall");
  EXPECT_EQ(Get<std::wstring>(alice, [] { return g_Multiplayer.lastLobbyPassword; }), L"");
}

TEST_F(LobbyRoom, TypingAChatLine) {
  Press(bob, &CActionStates::enter);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM_CHAT);
  EXPECT_TRUE(bob.keys.enabled);
  for (wchar_t ch : std::wstring(L"helo")) bob.keys.OnChar(ch);
  Step(bob);
  Press(bob, &CActionStates::left);
  bob.keys.OnChar(L'l');
  Step(bob);
  for (wchar_t ch : std::wstring(L"!x\b")) bob.keys.OnChar(ch);
  Step(bob);
  EXPECT_EQ(Get<std::wstring>(bob, [] { return g_LobbySession.chat.GetInput().GetText(); }), L"hell!o");
  Press(bob, &CActionStates::scrollEnd);
  for (wchar_t ch : std::wstring(L"?\r")) bob.keys.OnChar(ch);
  Step(bob);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM);
  EXPECT_FALSE(bob.keys.enabled);
  EXPECT_EQ(LastChatLine(bob), L"hell!o?");
  Step(alice);
  EXPECT_EQ(LastChatLine(alice), L"hell!o?");
  EXPECT_EQ(Get<std::wstring>(alice, [] { return g_LobbySession.chat.GetMessages().back().GetSender(); }),
            L"Bob");

  // Escape drops the line and does not also ask about leaving.
  Press(bob, &CActionStates::enter);
  for (wchar_t ch : std::wstring(L"oops\x1b")) bob.keys.OnChar(ch);
  CActionStates escape{};
  escape.pause = AS_PRESSED;
  Step(bob, escape);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM);
  EXPECT_EQ(Get<int>(bob, [] { return g_Multiplayer.actions.pause; }), AS_HELD);
  EXPECT_EQ(Get<std::wstring>(bob, [] { return g_LobbySession.chat.GetInput().GetText(); }), L"");
  EXPECT_FALSE(Get<bool>(bob, [] { return g_LobbySession.chat.GetInput().IsActive(); }));
  CActionStates held{};
  held.pause = AS_HELD;
  Step(bob, held);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM);
  EXPECT_EQ(LastChatLine(bob), L"hell!o?");
}

// Every bound key pressed while a chat line is typed: a key that performs an action there (the
// caret keys, Delete, the scroll keys) types nothing; every other key types its character, Z
// and X among them. Each key is pressed once alone (what does its action do?) and once with the
// character it types, both from the same line: "hello" with the caret after "hel", among more
// lines than the panel shows, scrolled up one.
TEST_F(LobbyRoom, AKeyThatPerformsAnActionInTheChatLineTypesNothing) {
  const CGameConfig saved = g_GameConfig;
  On(bob, [] {
    for (int i = 0; i < 10; ++i) g_LobbySession.chat.AddSystemText(L"line " + std::to_wstring(i));
  });
  struct CLineLook {
    int subState;
    std::wstring text;
    int caret, scroll;
    bool operator==(const CLineLook&) const = default;
  };
  auto look = [&] {
    return Get<CLineLook>(bob, [] {
      CQMR_P2PChat& chat = g_LobbySession.chat;
      return CLineLook{g_Multiplayer.subState, chat.GetInput().GetText(), chat.GetInput().GetCaret(),
                       chat.GetScroll()};
    });
  };
  auto startLine = [&] {
    SetState(bob, MP_SUBSTATE_ROOM);
    Press(bob, &CActionStates::enter);
    ASSERT_EQ(SubState(bob), MP_SUBSTATE_ROOM_CHAT);
    On(bob, [] {
      CQMR_ChatInputMessage& input = g_LobbySession.chat.GetInput();
      input.SetText(L"hello");
      input.SetCaret(3);
      g_LobbySession.chat.SetScroll(1);
    });
  };
  // The key's character arrives with its press, before the update that reads the press.
  auto press = [&](int action, const test_support::CBoundKey& key, bool withItsCharacter) {
    if (withItsCharacter && key.typed)
      bob.keys.OnChar(static_cast<unsigned char>(key.typed[0]), CharMessageParam(key.code, false));
    CActionStates in{};
    in.*test_support::kActionFields[action] = AS_PRESSED;
    Step(bob, in);
    Step(bob);
  };
  for (const test_support::CBindingTable& table : test_support::kBindingTables) {
    test_support::BindKeys(g_GameConfig.keyBindings[0], table);
    int actions = 0;
    for (int a = 0; a < ACTION_COUNT; ++a) {
      const test_support::CBoundKey& key = table.keys[a];
      SCOPED_TRACE(std::string(table.what) + ", key " + key.name);
      startLine();
      const CLineLook before = look();
      press(a, key, false);
      const CLineLook alone = look();
      startLine();
      press(a, key, true);
      const CLineLook typed = look();
      if (alone != before) {
        ++actions;
        EXPECT_TRUE(typed == alone) << "the action's key typed its character";
      } else if (key.typed) {
        EXPECT_EQ(typed.text, L"hel" + std::wstring(1, static_cast<wchar_t>(key.typed[0])) + L"lo");
      }
    }
    EXPECT_EQ(actions, 7) << table.what << ": the caret keys, Delete and the four scroll keys";
  }
  g_GameConfig = saved;
}

// The player's report: the lobby's name edited and closed with Z on OK, then a chat line typed;
// the line goes out as it was typed, with no "z" of the Decide key before it.
TEST_F(LobbyRoom, TheKeyThatClosedTheNameEntryIsNotTypedIntoTheChat) {
  const CGameConfig saved = g_GameConfig;
  SetDefaultKeyBindings(g_GameConfig.keyBindings[0]);
  SetCursor(alice, 3);
  Press(alice, &CActionStates::decide);
  ASSERT_EQ(SubState(alice), MP_SUBSTATE_ROOM_NAME);
  On(alice, [] {
    for (int i = 0; i < 10; ++i) StepTextEntry();  // the entry takes no keys in its first updates
    g_TextEntry.menuCursor = TEXT_MENU_OK;
    g_KeyBuffer->OnChar('z', CharMessageParam(44, false));
    g_TextEntry.actions = CActionStates{};
    g_TextEntry.actions.decide = AS_PRESSED;
    StepTextEntry();
    ASSERT_FALSE(g_TextEntry.active);
  });
  Step(alice);
  ASSERT_EQ(SubState(alice), MP_SUBSTATE_ROOM);
  Press(alice, &CActionStates::enter);
  for (wchar_t ch : std::wstring(L"hi!\r")) alice.keys.OnChar(ch);
  Step(alice);
  EXPECT_EQ(LastChatLine(alice), L"hi!");
  g_GameConfig = saved;
}

TEST_F(LobbyRoom, ScrollingTheChat) {
  On(alice, [] {
    for (int i = 0; i < 10; ++i) g_LobbySession.chat.AddSystemText(L"line " + std::to_wstring(i));
  });
  auto scroll = [&] { return Get<int>(alice, [] { return g_LobbySession.chat.GetScroll(); }); };
  Press(alice, &CActionStates::scrollUp);
  EXPECT_EQ(scroll(), 1);
  CActionStates held{};
  held.scrollUp = AS_HELD;
  Step(alice, held);
  EXPECT_EQ(scroll(), 1);  // held, but not 100 ms yet
  Advance(101);
  Step(alice, held);
  EXPECT_EQ(scroll(), 2);
  Press(alice, &CActionStates::scrollTop);
  EXPECT_EQ(scroll(), 6);  // four lines stay shown
  Press(alice, &CActionStates::scrollUp);
  EXPECT_EQ(scroll(), 6);
  Press(alice, &CActionStates::scrollDown);
  EXPECT_EQ(scroll(), 5);
  Press(alice, &CActionStates::scrollEnd);
  EXPECT_EQ(scroll(), 0);
}

TEST_F(LobbyRoom, TheStartHandshakeEndsWithTheSamePartiesOnBothMachines) {
  StartBoth();
  // Bob chooses first: his party waits at Alice's while she still chooses.
  Choose(bob, kBobParty);
  Step(bob);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM_PARTY_SENT);
  Step(alice);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_PARTY);
  EXPECT_TRUE(SameParty(Slot(alice, 1).party, kBobParty));
  Choose(alice, kAliceParty);
  Step(alice);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_PARTY_SENT);
  Step(alice);  // the peer's party is already known: one update in 605
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_PARTIES_KNOWN);
  Step(bob);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM_PARTIES_KNOWN);
  EXPECT_EQ(Get<int>(bob, [] { return g_LobbySession.stage; }),
            Get<int>(alice, [] { return g_LobbySession.stage; }));

  // Once the parties are known, another party from the peer changes nothing.
  SendRaw(BOB, ALICE, PartyBytes(kAliceParty, 0, StartSeed(bob)), P2P_PARTY);
  Step(alice);
  EXPECT_TRUE(SameParty(Slot(alice, 1).party, kBobParty));

  // 128 updates of "Party data received!", then the go signal and its echo, then the VS screen.
  Steps(alice, 126);
  Steps(bob, 127);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_PARTIES_KNOWN);
  Step(alice);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_GO_WAIT);
  Steps(alice, 5);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_GO_WAIT);
  Step(bob);
  Step(bob);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM_VS);
  Step(alice);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_VS);
  Steps(alice, 256);
  Steps(bob, 256);
  for (CMachine* m : {&alice, &bob}) {
    EXPECT_EQ(SubState(*m), MP_SUBSTATE_LEAVING);
    EXPECT_EQ(Get<int>(*m, [] { return g_Multiplayer.leaveKind; }), MP_LEAVE_BATTLE);
    EXPECT_EQ(Get<float>(*m, [] { return g_Multiplayer.backgroundScale; }), 1.0f);
  }
  // Both hold both parties, capped to Lv 5 alike, and the host's stage.
  const CBattleParty cappedAlice = RoomParty({{L"CHR_ZUBBI", 5}, {L"CHR_UDRIK", 5}, {L"CHR_WIBBO", 3}});
  const CBattleParty cappedBob = RoomParty({{L"CHR_HAZZELIND", 5}, {L"CHR_UDRIK", 5}, {L"CHR_WIBBO", 2}});
  for (CMachine* m : {&alice, &bob}) {
    EXPECT_TRUE(SameParty(Slot(*m, 0).party, cappedAlice));
    EXPECT_TRUE(SameParty(Slot(*m, 1).party, cappedBob));
  }
  const int stage = Get<int>(alice, [] { return g_LobbySession.stage; });
  EXPECT_GE(stage, 0);
  EXPECT_LT(stage, 19);
  EXPECT_EQ(Get<int>(bob, [] { return g_LobbySession.stage; }), stage);
  // The room no longer answers member changes.
  On(bob, [] { g_Network->LeaveLobby(); });
  Pump();
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_LEAVING);
  EXPECT_EQ(Slot(alice, 1).steamId, Id(BOB));
}

TEST_F(LobbyRoom, CancellingTheStart) {
  // Bob's own cancel in 605 counts from the 100th update on.
  StartBoth();
  Choose(bob, kBobParty);
  Step(bob);
  ASSERT_EQ(SubState(bob), MP_SUBSTATE_ROOM_PARTY_SENT);
  Steps(bob, 98);
  Press(bob, &CActionStates::cancel);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM_PARTY_SENT);
  Press(bob, &CActionStates::decide);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM);
  EXPECT_EQ(Slot(bob, 1).readyStatus, STATUS_NOT_READY);
  Step(alice);  // Bob's party, then his cancel
  Step(alice);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM);
  EXPECT_FALSE(Get<bool>(alice, [] { return g_PartySelect.open != 0; }));
  EXPECT_EQ(Slot(alice, 1).readyStatus, STATUS_NOT_READY);
  EXPECT_TRUE(Joinable());

  // A later start ignores what was sent for the earlier one.
  const int oldSeed = StartSeed(alice);
  StartBoth();
  ASSERT_NE(StartSeed(alice), oldSeed);
  SendRaw(BOB, ALICE, PartyBytes(kBobParty, 0, oldSeed, true), P2P_PARTY);
  SendRaw(BOB, ALICE, PartyBytes(kBobParty, 0, oldSeed), P2P_PARTY);
  Step(alice);
  Step(alice);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_PARTY);
  EXPECT_EQ(Get<int>(alice, [] { return g_Multiplayer.peerDataReceived; }), 0);

  // Leaving the party selection with Cancel calls the start off on both machines.
  CActionStates cancel{};
  cancel.cancel = AS_PRESSED;
  Step(alice, CActionStates{}, cancel);
  Step(alice);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM);
  Step(bob);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM);
  EXPECT_FALSE(Get<bool>(bob, [] { return g_PartySelect.open != 0; }));

  // A cancel that comes once the parties are known brings the lobby music back.
  ExchangeParties();
  ASSERT_EQ(SubState(bob), MP_SUBSTATE_ROOM_PARTIES_KNOWN);
  g_Bgm.requestedPath.clear();
  SendRaw(ALICE, BOB, PartyBytes(CBattleParty{}, 0, StartSeed(bob), true), P2P_PARTY);
  Step(bob);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM);
  EXPECT_EQ(g_Bgm.requestedPath, ROOM_LOBBY_BGM);
}

TEST_F(LobbyRoom, TheGoWaitEndsWhenThePeerStaysSilentOrOnCancel) {
  // Bob stops once the parties are known: Alice's go signal gets no answer.
  ExchangePartiesAndWait(0);
  ASSERT_EQ(SubState(alice), MP_SUBSTATE_ROOM_GO_WAIT);
  Steps(alice, JOIN_TIMEOUT_UPDATES - 1);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_GO_WAIT);
  Steps(alice, 2);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM);
  EXPECT_EQ(LastChatLine(alice), PEER_TIMEOUT_TEXT);
  EXPECT_TRUE(SoundPlayed(ROOM_FAILURE_SOUND));
  EXPECT_TRUE(Joinable());
  // Bob, back, finds the start called off.
  Step(bob);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM);

  // Cancel leaves the wait at once, on the client with the host's go signal unread, and the
  // host waiting for its answer goes back too.
  ExchangePartiesAndWait(128);
  ASSERT_EQ(SubState(alice), MP_SUBSTATE_ROOM_GO_WAIT);
  ASSERT_EQ(SubState(bob), MP_SUBSTATE_ROOM_GO_WAIT);
  Press(bob, &CActionStates::cancel);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM);
  Step(alice);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM);

  // The next start runs its whole way: the unread signal of the last one is not its go.
  ExchangePartiesAndWait(130);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM_VS);
  Step(alice);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_VS);
}

// The go signal's echo crosses the host's Cancel: the client already shows the VS screen when
// the host gives the start up. The host's cancel brings it back to the room, and neither the
// echo that comes late nor a Cancel of the client's own can leave one machine in a battle alone.
TEST_F(LobbyRoom, AStartGivenUpAsTheEchoCrossesItEndsOnBothMachines) {
  const std::vector<uint8_t> signal = {0, 0, 0, 0};
  ExchangePartiesAndWait(130);
  ASSERT_EQ(SubState(alice), MP_SUBSTATE_ROOM_GO_WAIT);
  ASSERT_EQ(SubState(bob), MP_SUBSTATE_ROOM_VS);
  Press(alice, &CActionStates::cancel);  // Bob's echo waits unread
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM);
  SendRaw(BOB, ALICE, signal, P2P_START);  // an echo that comes later still
  g_PlayingSounds.clear();
  g_Bgm.requestedPath.clear();
  Step(bob);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM);
  EXPECT_EQ(LastChatLine(bob), PEER_TIMEOUT_TEXT);
  EXPECT_TRUE(SoundPlayed(ROOM_FAILURE_SOUND));
  EXPECT_EQ(g_Bgm.requestedPath, ROOM_LOBBY_BGM);
  EXPECT_EQ(Slot(bob, 1).readyStatus, STATUS_NOT_READY);
  Steps(bob, 300);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM) << "no battle follows";

  // The next start waits for its own answer: the late echo is not it.
  ExchangePartiesAndWait(0);
  ASSERT_EQ(SubState(alice), MP_SUBSTATE_ROOM_GO_WAIT);
  Steps(alice, 5);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_GO_WAIT);
  Steps(bob, 130);
  ASSERT_EQ(SubState(bob), MP_SUBSTATE_ROOM_VS);
  Press(alice, &CActionStates::cancel);
  Step(bob);
  ASSERT_EQ(SubState(bob), MP_SUBSTATE_ROOM);

  // An echo so late that it comes after the next start has begun moves Alice on at her go
  // signal, before Bob has had it; when Bob then gives the start up, Alice goes back too.
  ExchangeParties([&] { SendRaw(BOB, ALICE, signal, P2P_START); });
  Steps(alice, 130);
  ASSERT_EQ(SubState(alice), MP_SUBSTATE_ROOM_VS);
  Steps(bob, 128);
  ASSERT_EQ(SubState(bob), MP_SUBSTATE_ROOM_GO_WAIT);
  Press(bob, &CActionStates::cancel);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM);
  Step(alice);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM);
  EXPECT_EQ(LastChatLine(alice), PEER_TIMEOUT_TEXT);
}

TEST_F(LobbyRoom, TheExitQuestion) {
  struct Case {
    const char* what;
    std::vector<int32_t CActionStates::*> keys;
    int subState;
  } cases[] = {
      {"Yes", {&CActionStates::decide}, MP_SUBSTATE_RESET},
      {"No", {&CActionStates::right, &CActionStates::decide}, MP_SUBSTATE_ROOM},
      {"back to Yes",
       {&CActionStates::left, &CActionStates::right, &CActionStates::decide},
       MP_SUBSTATE_RESET},
      {"Cancel", {&CActionStates::cancel}, MP_SUBSTATE_ROOM},
      {"Pause", {&CActionStates::pause}, MP_SUBSTATE_ROOM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetState(alice, MP_SUBSTATE_ROOM);
    SetCursor(alice, 5);
    Press(alice, &CActionStates::decide);
    ASSERT_EQ(SubState(alice), MP_SUBSTATE_ROOM_EXIT);
    EXPECT_EQ(Get<int>(alice, [] { return g_Multiplayer.menuCursor; }), 0);
    for (auto key : c.keys) Press(alice, key);
    EXPECT_EQ(SubState(alice), c.subState);
    EXPECT_EQ(Get<int>(alice, [] { return g_Multiplayer.menuCursor; }), 0);
  }
  // A ready client choosing Exit is first made not ready.
  On(bob, [] { g_LobbySession.slots[1].readyStatus = STATUS_READY; });
  SetCursor(bob, 5);
  Press(bob, &CActionStates::decide);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM_EXIT);
  EXPECT_EQ(Slot(bob, 1).readyStatus, STATUS_NOT_READY);
  const auto sent = Received(ALICE, P2P_READY);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].second[0], STATUS_NOT_READY);
}

TEST_F(LobbyRoom, APlayerLeavingDuringTheStart) {
  struct Case {
    const char* what;
    int subState;
    bool music;
  } cases[] = {{"choosing", MP_SUBSTATE_ROOM_PARTY, false},
               {"waiting for the go signal", MP_SUBSTATE_ROOM_GO_WAIT, true},
               {"the exit question stays", MP_SUBSTATE_ROOM_EXIT, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SeatBoth();
    On(bob, [&] {
      if (!g_Network->GetLobbyId().IsValid()) g_Network->JoinLobby(lobby);
    });
    Pump();
    StartBoth();
    SetState(alice, c.subState, 40);
    g_Bgm.requestedPath.clear();
    On(bob, [] { g_Network->LeaveLobby(); });
    Pump();
    EXPECT_EQ(SubState(alice),
              c.subState == MP_SUBSTATE_ROOM_EXIT ? MP_SUBSTATE_ROOM_EXIT : MP_SUBSTATE_ROOM);
    if (c.subState == MP_SUBSTATE_ROOM_PARTY) {
      EXPECT_FALSE(Get<bool>(alice, [] { return g_PartySelect.open != 0; }));
    }
    EXPECT_EQ(g_Bgm.requestedPath, c.music ? ROOM_LOBBY_BGM : L"");
    EXPECT_LT(Slot(alice, 1).index, 0);
    EXPECT_EQ(LastChatLine(alice), L"Bob has left the lobby.");
    EXPECT_TRUE(Get<bool>(alice, [] { return g_LobbySession.chat.GetPeers().empty(); }));
    EXPECT_EQ(LobbyData("players", ALICE), "1");
    EXPECT_TRUE(Joinable());
    On(bob, [] {
      if (g_PartySelect.open) FinishPartySelect();
    });
  }
}

TEST_F(LobbyRoom, TheHostLeavingMakesTheClientHost) {
  Joins(CAROL, lobby);  // a third member waiting keeps the count at the slots' number
  Pump();
  On(alice, [] { g_Network->LeaveLobby(); });
  Pump();
  On(bob, [&] {
    const CLobbySession& s = g_LobbySession;
    EXPECT_TRUE(s.isHost);
    EXPECT_EQ(s.ownSlot, 0);
    EXPECT_EQ(s.hostId, Id(BOB));
    EXPECT_EQ(s.slots[0].steamId, Id(BOB));
    EXPECT_STREQ(s.slots[0].name, L"Bob");
    EXPECT_EQ(s.slots[0].readyStatus, STATUS_READY);
    EXPECT_LT(s.slots[1].index, 0);
    EXPECT_EQ(g_Multiplayer.lobbyNameEdit, L"Den");
    EXPECT_EQ(g_Multiplayer.lobbyPasswordEdit, L"moss");
    EXPECT_EQ(std::wstring(g_Multiplayer.passwordMask), L"****");
    EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_ROOM);
  });
  EXPECT_EQ(LastChatLine(bob), L"Alice has left the lobby.");
  EXPECT_EQ(LobbyData("players"), "1");
  EXPECT_EQ(LobbyData("hostid"), std::to_string(Id(BOB).ConvertToUint64()));

  // The new host's room: Start waits for a second player, Match changes the rules.
  Press(bob, &CActionStates::decide);
  EXPECT_EQ(SubState(bob), MP_SUBSTATE_ROOM);
  SetCursor(bob, 1);
  Press(bob, &CActionStates::decide);
  EXPECT_EQ(LobbyData("gametype"), "3");

  // With nobody left in a slot the room is left.
  On(bob, [] {
    ResetPlayerSlot(g_LobbySession.slots[0]);
    BecomeHostPlayer();
    EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_RESET);
  });
}

TEST_F(LobbyRoom, ReadyAndStartNeedAPartyTheLobbyAllows) {
  // Bob owns two different characters only.
  bob.cards = {CollectionCard(L"CHR_UDRIK", 7, 1), CollectionCard(L"CHR_UDRIK", 9, 2),
               CollectionCard(L"CHR_WIBBO", 2, 3)};
  Press(bob, &CActionStates::decide);
  EXPECT_EQ(Slot(bob, 1).readyStatus, STATUS_NOT_READY);
  EXPECT_EQ(LastChatLine(bob), PARTY_CANNOT_FIELD_TEXT);
  EXPECT_TRUE(SoundPlayed(ROOM_FAILURE_SOUND));
  EXPECT_TRUE(Received(ALICE, P2P_READY).empty());

  // Alice fields no three commons: under the Common rule her Start is refused.
  alice.cards = {CollectionCard(L"CHR_ZUBBI", 3, 1), CollectionCard(L"CHR_HAZZELIND", 5, 2),
                 CollectionCard(L"CHR_PINDRA_D", 5, 3)};
  for (CMachine* m : {&alice, &bob})
    On(*m, [] {
      g_LobbySession.cardRarity = CARD_RARITY_COMMON;
      g_LobbySession.slots[1].readyStatus = STATUS_READY;
    });
  Press(alice, &CActionStates::decide);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM);
  EXPECT_EQ(LastChatLine(alice), PARTY_CANNOT_FIELD_TEXT);
  EXPECT_TRUE(Received(BOB, P2P_LOBBY_SETTINGS).empty());
  EXPECT_TRUE(Joinable());
  // Under Any she can.
  On(alice, [] { g_LobbySession.cardRarity = CARD_RARITY_ANY; });
  Press(alice, &CActionStates::decide);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_PARTY);
}

TEST_F(LobbyRoom, APartyThatBreaksTheRulesIsRefusedAndNobodyWaits) {
  struct Case {
    const char* what;
    bool fromHost;  // Alice's party to Bob, else Bob's to Alice
    int rarity;
    CBattleParty party;
    int stage;  // the host's stage; -1: the one the room picks
  } cases[] = {
      {"the same character twice", false, CARD_RARITY_ANY,
       RoomParty({{L"CHR_UDRIK", 7}, {L"CHR_UDRIK", 9}, {L"CHR_WIBBO", 2}}), -1},
      {"a card the rarity rule bars", false, CARD_RARITY_COMMON,
       RoomParty({{L"CHR_UDRIK", 4}, {L"CHR_HAZZELIND", 9}, {L"CHR_WIBBO", 2}}), -1},
      {"an item card", true, CARD_RARITY_ANY,
       RoomParty({{L"CHR_UDRIK", 4}, {L"CHR_ODEK", 1}, {L"CHR_WIBBO", 2}}), -1},
      {"a stage no stage has", true, CARD_RARITY_ANY, kAliceParty, 19},
      {"a negative stage", true, CARD_RARITY_ANY, kAliceParty, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (CMachine* m : {&alice, &bob}) On(*m, [&] { g_LobbySession.cardRarity = c.rarity; });
    alice.cards.push_back(CollectionCard(L"CHR_ZUBBI", 2, 9));  // commons enough for every rule
    StartBoth();
    CMachine& sender = c.fromHost ? alice : bob;
    CMachine& receiver = c.fromHost ? bob : alice;
    // The receiver has sent its own party and waits.
    Choose(receiver, c.fromHost ? kBobParty : kAliceParty);
    Step(receiver);
    ASSERT_EQ(SubState(receiver), MP_SUBSTATE_ROOM_PARTY_SENT);
    if (c.stage != -1) {
      // A host whose stage no stage is: its party message is made by hand.
      On(sender, [] { FinishPartySelect(); });
      SendRaw(sender.user, receiver.user, PartyBytes(c.party, c.stage, StartSeed(sender)), P2P_PARTY);
      SetState(sender, MP_SUBSTATE_ROOM_PARTY_SENT);
    } else {
      Choose(sender, c.party);
      Step(sender);
    }
    g_PlayingSounds.clear();
    Step(receiver);
    EXPECT_EQ(SubState(receiver), MP_SUBSTATE_ROOM);
    EXPECT_EQ(LastChatLine(receiver), PARTY_REFUSED_TEXT);
    EXPECT_TRUE(SoundPlayed(ROOM_FAILURE_SOUND));
    // The sender may take the receiver's party first; the cancel comes next.
    Step(sender);
    Step(sender);
    EXPECT_EQ(SubState(sender), MP_SUBSTATE_ROOM);
    EXPECT_TRUE(Joinable());
  }
}

TEST_F(LobbyRoom, WhatAThirdMemberOrABrokenPeerSendsChangesNothing) {
  Joins(CAROL, lobby);
  Pump();
  Accept(ALICE, CAROL);
  Accept(BOB, CAROL);
  // A flood from Carol on every channel the host reads, Bob's ready behind it.
  for (int i = 0; i < 300; ++i) {
    SendRaw(CAROL, ALICE, ReadyBytes(STATUS_NOT_READY), P2P_READY);
    SendRaw(CAROL, ALICE, Bytes(PLAYER_INFO_PACKET_SIZE).I32(788, 99).b, P2P_STATS);
  }
  SendRaw(BOB, ALICE, ReadyBytes(STATUS_READY), P2P_READY);
  Step(alice);
  EXPECT_EQ(Slot(alice, 1).readyStatus, STATUS_READY);

  // Broken messages from Bob: a status no player has, short and long messages.
  const std::vector<std::pair<std::vector<uint8_t>, int>> broken = {
      {ReadyBytes(7), P2P_READY},
      {std::vector<uint8_t>(1, STATUS_NOT_READY + 0x10), P2P_READY},
      {std::vector<uint8_t>(5000, 0xFF), P2P_READY},
      {std::vector<uint8_t>(9000, 0x41), P2P_STATS},
      {std::vector<uint8_t>(9000, 0x41), P2P_PARTY},
  };
  for (const auto& [bytes, channel] : broken) SendRaw(BOB, ALICE, bytes, channel);
  Steps(alice, 10);
  EXPECT_EQ(Slot(alice, 1).readyStatus, STATUS_READY);
  EXPECT_EQ(Slot(alice, 1).level, 1);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM);

  // The client: settings from Carol, or broken ones from the host, are dropped.
  SendRaw(CAROL, BOB, SettingsBytes(LOBBY_SETTINGS_UPDATE, 0, GAME_TYPE_FREE, CARD_RARITY_RARE, L"Carol's"),
          P2P_LOBBY_SETTINGS);
  SendRaw(CAROL, BOB, SettingsBytes(LOBBY_SETTINGS_START, 77, -1, -1, L""), P2P_LOBBY_SETTINGS);
  SendRaw(ALICE, BOB, SettingsBytes(LOBBY_SETTINGS_UPDATE, 0, 77, CARD_RARITY_RARE, L"Bad"),
          P2P_LOBBY_SETTINGS);
  SendRaw(ALICE, BOB, SettingsBytes(9, 0, 1, 1, L"Bad"), P2P_LOBBY_SETTINGS);
  SendRaw(ALICE, BOB, std::vector<uint8_t>(10, 0), P2P_LOBBY_SETTINGS);
  Steps(bob, 6);
  On(bob, [] {
    EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_ROOM);
    EXPECT_EQ(g_LobbySession.gameType, GAME_TYPE_LV5);
    EXPECT_EQ(g_LobbySession.lobbyName, L"Den");
  });

  // During the start Carol's party and cancel do not count, however right her seed.
  StartBoth();
  const int seed = StartSeed(alice);
  Choose(alice, kAliceParty);
  Step(alice);
  SendRaw(CAROL, ALICE, PartyBytes(kBobParty, 0, seed), P2P_PARTY);
  SendRaw(CAROL, ALICE, PartyBytes(CBattleParty{}, 0, seed, true), P2P_PARTY);
  for (int i = 0; i < 500; ++i) SendRaw(BOB, ALICE, std::vector<uint8_t>(40, 0x07), P2P_PARTY);
  Steps(alice, 3);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_PARTY_SENT);
  EXPECT_EQ(Get<int>(alice, [] { return g_Multiplayer.peerDataReceived; }), 0);
  // Bob's real party, behind his junk, goes through.
  Choose(bob, kBobParty);
  Step(bob);
  Step(alice);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_PARTIES_KNOWN);
  // Carol's start signal is no go.
  SetState(alice, MP_SUBSTATE_ROOM_GO_WAIT);
  On(alice, [] { g_Multiplayer.peerDataReceived = 0; });
  SendRaw(CAROL, ALICE, std::vector<uint8_t>(4, 0), P2P_START);
  Steps(alice, 3);
  EXPECT_EQ(SubState(alice), MP_SUBSTATE_ROOM_GO_WAIT);
}

TEST_F(LobbyRoom, TheHostAnswersJoinsOnACounterOfItsOwn) {
  std::vector<uint8_t> request(PLAYER_INFO_PACKET_SIZE);
  CPlayerInfoPacket p{};
  p.version = LOBBY_PROTOCOL_VERSION;
  std::wcscpy(p.player.name, L"Carol");
  SerializePlayerInfoPacket(p, request.data());
  Joins(CAROL, lobby);
  Pump();
  Accept(CAROL, ALICE);
  ResetJoinRequestCounter();
  SendRaw(CAROL, ALICE, request, P2P_JOIN_REQUEST);
  // The first look comes at once, whatever the room's timer says.
  SetState(alice, MP_SUBSTATE_ROOM, 37);
  Step(alice);
  EXPECT_EQ(Received(CAROL, P2P_JOIN_REPLY).size(), 1u);
  // The cursor's moves restart the room's timer at every press; the looks keep their pace.
  SendRaw(CAROL, ALICE, request, P2P_JOIN_REQUEST);
  for (int i = 1; i < JOIN_REQUEST_INTERVAL; ++i)
    Press(alice, i % 2 ? &CActionStates::left : &CActionStates::right);
  EXPECT_TRUE(Received(CAROL, P2P_JOIN_REPLY).empty());
  Step(alice);
  EXPECT_EQ(Received(CAROL, P2P_JOIN_REPLY).size(), 1u);
}

TEST_F(LobbyRoom, LosingSteamStopsTheRoom) {
  for (CMachine* m : {&alice, &bob}) On(*m, [] { g_LobbySession.slots[1].readyStatus = STATUS_READY; });
  // A check time in the future counts as long past.
  On(alice, [] { g_LobbySession.lastSteamCheck = 1'000'000'000; });
  Press(alice, &CActionStates::decide);
  EXPECT_TRUE(SoundPlayed(ROOM_FAILURE_SOUND));
  EXPECT_NE(SubState(alice), MP_SUBSTATE_ROOM_PARTY);
  EXPECT_TRUE(Received(BOB, P2P_LOBBY_SETTINGS).empty());
}

}  // namespace
