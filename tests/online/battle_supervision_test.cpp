// The watch over an online battle, with Alice's game in the battle and Bob as the other
// machine on the in-process hub: the exit dialog's online Yes and the quit handshake with its
// echo or its 5000-ms time-out, the answer to Bob's quit, Bob leaving the lobby mid-battle and
// the result's text, and the Steam check every 2000 ms.
#include <algorithm>
#include <cwchar>

#include "battle/battle_flow.h"
#include "battle/battle_records.h"
#include "battle/battle_scene.h"
#include "support/battle_support.h"
#include "battle/message_window.h"
#include "battle/online_supervision.h"
#include "online/lobby_messages.h"
#include "online/lobby_session.h"
#include "online/services/steam_manager.h"
#include "online_fixture.h"
#include "platform/kit/kit.h"
#include "shell/display.h"
#include "shell/input_actions.h"
#include "shell/app_state.h"

namespace {

const std::vector<uint8_t> kQuit = {0, 0, 0, 0};

int BattleClock() {
  return static_cast<int>(FakeMs());
}

class SupervisionTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    SetBattleClock(BattleClock);
    SetBattlePresentationOff(true);
    lobby = AliceCreates();
    ASSERT_EQ(Joins(BOB, lobby), static_cast<uint32_t>(k_EChatRoomEnterResponseSuccess));
    Run(ALICE);
    Accept(BOB, ALICE);
    AliceHosts(lobby, BOB);
    InstallBattleLink();
    std::wcscpy(g_OpponentName, L"Tavi");
    BeginBattleRules();
    g_Battle.mode = BATTLE_MODE_ONLINE;
    g_Battle.sides[0].kind = SIDE_KIND_LOCAL;
    g_Battle.sides[1].kind = SIDE_KIND_REMOTE;
    g_Battle.flow.state = BATTLE_STATE_COMMAND;
    g_Battle.flow.entered = 0;
    g_Battle.finished = 0;
    g_Battle.winner = -1;
    for (CActionStates& a : g_Battle.actions) a = CActionStates{};
  }
  void TearDown() override {
    WatchLobbyMembers(false);
    g_BattleLink = CBattleLink{nullptr, nullptr};
    g_BattleSupervisionLink = CBattleSupervisionLink{nullptr, nullptr, nullptr, nullptr, nullptr};
    SetBattlePresentationOff(false);
    SetBattleClock(nullptr);
    OnlineTest::TearDown();
  }

  static void Tap(int32_t CActionStates::*action) {
    for (CActionStates& a : g_Battle.actions) {
      a = CActionStates{};
      a.*action = AS_PRESSED;
    }
    UpdateExitDialog();
  }
  // Alice forfeits through the dialog: Pause, then Yes.
  static void AliceForfeits() {
    Tap(&CActionStates::pause);
    Tap(&CActionStates::decide);
  }
  // One supervision step of an update, with every key of both records pressed.
  void PollWithKeysDown() {
    for (CActionStates& a : g_Battle.actions)
      for (int32_t CActionStates::*k : {&CActionStates::decide, &CActionStates::cancel, &CActionStates::pause,
                                        &CActionStates::left, &CActionStates::up})
        a.*k = AS_PRESSED;
    Run(ALICE);
    PollQuitConfirmation();
  }

  CSteamID lobby;
};

TEST_F(SupervisionTest, YesSendsTheQuitAndTheEchoEndsTheBattle) {
  AliceForfeits();
  EXPECT_FALSE(g_Battle.exitDialogOpen);
  ASSERT_TRUE(g_Battle.quitPending);
  EXPECT_EQ(g_Battle.quitStartMs, static_cast<int64_t>(FakeMs()));
  for (const CActionStates& a : g_Battle.actions) EXPECT_EQ(a.decide, AS_HELD);  // Yes reaches neither side
  auto sent = Received(BOB, P2P_QUIT);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].second, kQuit);

  // Nothing reaches the battle while the quit waits; a stranger's message is no echo.
  SendRaw(CAROL, ALICE, kQuit, P2P_QUIT);
  PollWithKeysDown();
  for (const CActionStates& a : g_Battle.actions) {
    for (int32_t v : {a.decide, a.cancel, a.pause, a.left, a.up}) EXPECT_EQ(v, AS_UP);
  }
  EXPECT_FALSE(g_Battle.finished);
  EXPECT_EQ(g_Battle.quitNoticeFrames, 1);

  SendRaw(BOB, ALICE, sent[0].second, P2P_QUIT);
  Advance(100);
  PollWithKeysDown();
  EXPECT_TRUE(g_Battle.finished);
  EXPECT_EQ(g_Battle.exitReason, 1);
}

TEST_F(SupervisionTest, WithoutAnEchoTheQuitEndsAfter5000Ms) {
  AliceForfeits();
  Advance(4999);
  PollQuitConfirmation();
  EXPECT_FALSE(g_Battle.finished);
  Advance(1);
  PollQuitConfirmation();
  EXPECT_TRUE(g_Battle.finished);
  EXPECT_EQ(g_Battle.exitReason, 1);
}

TEST_F(SupervisionTest, TheNoticeDotsRiseAndFallEvery40Frames) {
  AliceForfeits();
  std::vector<std::wstring> shown;
  for (int frame = 0; frame <= 200; ++frame) {
    StepQuitNoticeDots();  // as drawn, after the update's frame count
    if (frame % 40 == 0) shown.push_back(QuitNoticeText());
    PollQuitConfirmation();
    if (g_Battle.finished) break;
  }
  const std::vector<std::wstring> expected = {L"Exiting game..", L"Exiting game...", L"Exiting game..",
                                              L"Exiting game.",  L"Exiting game..",  L"Exiting game..."};
  EXPECT_EQ(shown, expected);
  EXPECT_STREQ(QuitNoticeWidestText(), L"Exiting game...");
}

TEST_F(SupervisionTest, BobsQuitIsAnsweredEvery200MsAndOnlyOnce) {
  SendRaw(CAROL, ALICE, kQuit, P2P_QUIT);  // read and dropped: not the session's peer
  Run(ALICE);
  Advance(201);
  AnswerQuitRequest();
  EXPECT_FALSE(g_Battle.opponentForfeited);
  EXPECT_TRUE(Received(CAROL, P2P_QUIT).empty());

  SendRaw(BOB, ALICE, {7, 0, 0, 0}, P2P_QUIT);
  Run(ALICE);
  Advance(200);  // not more than 200 ms since the last poll: not read yet
  AnswerQuitRequest();
  EXPECT_FALSE(g_Battle.opponentForfeited);
  Advance(1);
  AnswerQuitRequest();
  EXPECT_TRUE(g_Battle.opponentForfeited);
  auto echo = Received(BOB, P2P_QUIT);
  ASSERT_EQ(echo.size(), 1u);
  EXPECT_EQ(echo[0].second, (std::vector<uint8_t>{7, 0, 0, 0}));  // the same bytes back
  EXPECT_FALSE(g_Battle.finished);                                // the battle goes on until Bob leaves

  SendRaw(BOB, ALICE, kQuit, P2P_QUIT);
  Run(ALICE);
  Advance(500);
  AnswerQuitRequest();
  EXPECT_TRUE(Received(BOB, P2P_QUIT).empty());  // answered once
}

// Bob gave the start up after its go signal and never came into the battle: his cancel of the
// start ends Alice's battle unplayed, but only while nothing of Bob's battle has come, and the
// game counts once something has; a cancel from anybody else, or of another start, is dropped.
TEST_F(SupervisionTest, ACancelOfTheStartEndsTheBattleOnlyBeforeBobsBattleShowsItself) {
  auto cancel = [](int seed) {
    CPartyMessage m{};
    m.cancel = true;
    m.seed = seed;
    std::vector<uint8_t> bytes(BATTLE_PACKET_SIZE);
    SerializePartyMessage(m, bytes.data());
    return bytes;
  };
  struct Case {
    const char* what;
    int firstFromBob;  // what Bob sends before his cancel: -1 nothing, else its channel
    bool endsTheBattle;
  } const cases[] = {{"a cancel alone", -1, true},
                     {"a cancel after Bob's lead card", P2P_BATTLE, false},
                     {"a cancel after Bob's quit", P2P_QUIT, false}};
  int seed = 4321;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++seed;  // a cancel left unread by a case belongs to another start in the next
    g_Battle.finished = 0;
    g_Battle.exitReason = 0;
    g_Battle.opponentForfeited = 0;
    g_Battle.onlineGameCounted = 0;
    WatchStartCancel(seed);
    SendRaw(CAROL, ALICE, cancel(seed), P2P_PARTY);
    SendRaw(BOB, ALICE, cancel(1234), P2P_PARTY);
    Run(ALICE);
    WatchBattleStart();
    EXPECT_FALSE(g_Battle.finished) << "a stranger's cancel, or one of another start";
    if (c.firstFromBob == P2P_BATTLE) {
      std::vector<uint8_t> lead(BATTLE_PACKET_SIZE);
      SerializeBattlePacket(MakeLeadCardPacket(0), lead.data());
      SendRaw(BOB, ALICE, lead, P2P_BATTLE);
      Run(ALICE);
      CBattlePacket packet;
      ASSERT_TRUE(ReceiveBattleMessage(BP_LEAD_CARD, &packet));
    } else if (c.firstFromBob == P2P_QUIT) {
      SendRaw(BOB, ALICE, kQuit, P2P_QUIT);
      Run(ALICE);
      Advance(300);
      AnswerQuitRequest();
      ASSERT_TRUE(g_Battle.opponentForfeited);
    }
    SendRaw(BOB, ALICE, cancel(seed), P2P_PARTY);
    Run(ALICE);
    WatchBattleStart();
    EXPECT_EQ(g_Battle.finished != 0, c.endsTheBattle);
    EXPECT_EQ(g_Battle.exitReason, c.endsTheBattle ? 3 : 0);
    EXPECT_EQ(g_Battle.onlineGameCounted != 0, !c.endsTheBattle)
        << "a game once Bob is in it, none called off";
    Received(BOB, P2P_QUIT);
  }
}

// Both players forfeit at once: Alice's own pending quit takes Bob's message as its echo, and
// nothing is echoed back while it waits.
TEST_F(SupervisionTest, APendingQuitLeavesTheChannelToItsOwnPoll) {
  AliceForfeits();
  Received(BOB, P2P_QUIT);
  SendRaw(BOB, ALICE, kQuit, P2P_QUIT);
  Run(ALICE);
  Advance(300);
  AnswerQuitRequest();
  EXPECT_FALSE(g_Battle.opponentForfeited);
  EXPECT_TRUE(Received(BOB, P2P_QUIT).empty());
  PollQuitConfirmation();
  EXPECT_TRUE(g_Battle.finished);
}

// Bob leaving the lobby mid-battle makes it Alice's win; the result names how he went.
struct Departure {
  bool forfeited;
  bool bystander;  // Carol waits in the lobby, so the member count stays at two
  const wchar_t* text;
};

class DepartureTest : public SupervisionTest, public ::testing::WithParamInterface<Departure> {};

TEST_P(DepartureTest, BobLeavingEndsTheBattleAsAWin) {
  const Departure& c = GetParam();
  if (c.bystander) {
    ASSERT_EQ(Joins(CAROL, lobby), static_cast<uint32_t>(k_EChatRoomEnterResponseSuccess));
  }
  Run(ALICE);
  WatchLobbyMembers(true);
  // A member change with everyone still there removes nobody.
  OnLobbyMembersChanged(2);
  EXPECT_EQ(g_Battle.flow.state, BATTLE_STATE_COMMAND);
  if (c.forfeited) {
    SendRaw(BOB, ALICE, kQuit, P2P_QUIT);
    Run(ALICE);
    Advance(201);
    AnswerQuitRequest();
    ASSERT_TRUE(g_Battle.opponentForfeited);
  }
  hub.Use(BOB);
  SteamMatchmaking()->LeaveLobby(lobby);
  Run(ALICE);
  EXPECT_EQ(g_Battle.flow.state, BATTLE_STATE_ONLINE_RESULT);
  EXPECT_TRUE(g_Battle.flow.entered);
  EXPECT_EQ(g_Battle.winner, 0);
  EXPECT_EQ(g_Battle.opponentLeft, 1);
  EXPECT_EQ(g_LobbySession.slots[1].index, -1);
  const auto peers = g_LobbySession.chat.GetPeers();
  EXPECT_EQ(std::count(peers.begin(), peers.end(), Id(BOB)), 0);
  ASSERT_FALSE(g_LobbySession.chat.GetMessages().empty());
  EXPECT_EQ(g_LobbySession.chat.GetMessages().back().GetText(), L"Tavi has left the game.");
  StepBattle();
  // The window types its texts out; let it finish.
  for (int i = 0; i < 200 && !g_BattleMessageWindow.queue.empty(); ++i) UpdateBattleMessageWindow();
  std::vector<std::wstring> texts(std::begin(g_BattleMessageWindow.lines),
                                  std::end(g_BattleMessageWindow.lines));
  EXPECT_NE(std::find(texts.begin(), texts.end(), c.text), texts.end()) << testing::PrintToString(texts);
}

INSTANTIATE_TEST_SUITE_P(Ways, DepartureTest,
                         ::testing::Values(Departure{true, false, L"Tavi has forfeited."},
                                           Departure{false, false, L"Tavi has disconnected."},
                                           Departure{false, true, L"Tavi has disconnected."}));

// Once the battle is over the lobby no longer reports to it.
TEST_F(SupervisionTest, EndBattleRemovesTheMemberHandler) {
  WatchLobbyMembers(true);
  test_support::ForgetBattleHandles();
  g_AppState.previousScene = SCENE_BATTLE_TEST;
  g_Battle.finished = 1;
  EndBattle();
  g_Battle.flow.state = BATTLE_STATE_COMMAND;
  hub.Use(BOB);
  SteamMatchmaking()->LeaveLobby(lobby);
  Run(ALICE);
  EXPECT_EQ(g_Battle.flow.state, BATTLE_STATE_COMMAND);
  EXPECT_EQ(g_Battle.opponentLeft, 0);
}

TEST_F(SupervisionTest, TheSteamCheckEvery2000Ms) {
  CSteamManager manager;
  g_SteamManager = &manager;
  ASSERT_TRUE(manager.Initialize());
  g_LobbySession.lastSteamCheck = static_cast<int64_t>(FakeMs());
  Advance(2000);
  hub.SetServiceUp(false);
  Run(ALICE);
  CheckSteamDuringBattle();  // not yet due
  EXPECT_FALSE(g_Battle.finished);
  Advance(1);
  CheckSteamDuringBattle();
  EXPECT_TRUE(g_Battle.finished);
  EXPECT_EQ(g_Battle.exitReason, 2);
  EXPECT_EQ(g_Battle.exitMessage, L"Can't reach the lobby service at 127.0.0.1:41105.");
  EXPECT_EQ(g_LobbySession.lastSteamCheck, static_cast<int64_t>(FakeMs()));  // shared with the lobby room
  g_SteamManager = nullptr;
}

TEST_F(SupervisionTest, SteamStatusTexts) {
  std::wstring message = L"unchanged";
  g_SteamManager = nullptr;
  EXPECT_FALSE(CheckSteamStatus(message));
  EXPECT_EQ(message, L"Couldn't log on to the lobby service.");
  {
    CSteamManager manager;
    g_SteamManager = &manager;
    message = L"unchanged";
    EXPECT_TRUE(CheckSteamStatus(message));  // started on the way
    EXPECT_TRUE(manager.IsInitialized());
    EXPECT_EQ(message, L"unchanged");
    hub.SetServiceUp(false);
    Run(ALICE);
    EXPECT_FALSE(CheckSteamStatus(message));
    EXPECT_EQ(message, L"Can't reach the lobby service at 127.0.0.1:41105.");
    g_SteamManager = nullptr;
  }
}

// The exit dialog takes its presses from both action records, the opening Pause too.
TEST_F(SupervisionTest, TheDialogConsumesItsPressesOnBothRecords) {
  Tap(&CActionStates::pause);
  ASSERT_TRUE(g_Battle.exitDialogOpen);
  for (const CActionStates& a : g_Battle.actions) EXPECT_EQ(a.pause, AS_HELD);
  Tap(&CActionStates::left);
  for (const CActionStates& a : g_Battle.actions) EXPECT_EQ(a.left, AS_HELD);
  Tap(&CActionStates::decide);  // No
  EXPECT_FALSE(g_Battle.exitDialogOpen);
  EXPECT_FALSE(g_Battle.quitPending);
  for (const CActionStates& a : g_Battle.actions) EXPECT_EQ(a.decide, AS_HELD);
  EXPECT_TRUE(Received(BOB, P2P_QUIT).empty());
}

// The scene's update in the order that matters: the Steam check waits while the own quit is
// pending, and only an online battle answers a quit.
class SceneUpdateTest : public SupervisionTest {
 protected:
  void SetUp() override {
    SupervisionTest::SetUp();
    SetKitBackend(KIT_BACKEND_HEADLESS);
    ASSERT_EQ(InitKit(), 0);
    SetKitInputScript({});
    InitPadTables();
    CreateRenderTarget();
    SelectDrawTarget(g_RenderTarget);
    for (int* h : {&g_Battle.backgroundImage, &g_Battle.cardBackImage, &g_Battle.sphereImage,
                   &g_Battle.barImage, &g_Battle.messageImage, &g_Battle.shadowModel, &g_Battle.smallFont,
                   &g_Battle.mediumFont, &g_Battle.largeFont})
      *h = -1;
    g_AppState.sceneInitPending = 0;
    g_Battle.flow.state = 9;   // runs no state handler
    g_SteamManager = nullptr;  // every Steam check fails
  }
  void TearDown() override {
    ReleaseRenderTarget();
    ShutdownKit();
    SupervisionTest::TearDown();
  }
};

TEST_F(SceneUpdateTest, APendingQuitHoldsTheSteamCheck) {
  g_Battle.quitPending = 1;
  g_Battle.quitStartMs = static_cast<int64_t>(FakeMs());
  g_LobbySession.lastSteamCheck = 0;
  UpdateBattleScene();
  EXPECT_FALSE(g_Battle.finished);
  g_Battle.quitPending = 0;
  g_Battle.finished = 0;
  UpdateBattleScene();
  EXPECT_EQ(g_Battle.exitReason, 2);
  EXPECT_EQ(g_Battle.exitMessage, L"Couldn't log on to the lobby service.");
}

TEST_F(SceneUpdateTest, OnlyAnOnlineBattleAnswersAQuit) {
  g_Battle.mode = BATTLE_MODE_STORY;
  SendRaw(BOB, ALICE, kQuit, P2P_QUIT);
  Run(ALICE);
  Advance(300);
  g_Battle.finished = 0;
  UpdateBattleScene();
  EXPECT_FALSE(g_Battle.opponentForfeited);
  EXPECT_TRUE(Received(BOB, P2P_QUIT).empty());
}

}  // namespace
