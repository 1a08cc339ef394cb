// The lobby session on the hub: routing, the sender check, the keep-alive on the test's clock,
// the lobby's metadata, the seed, resets, the shared message read, battle messages and a
// departure seen while a third user sits in the lobby.
#include "online/lobby_session.h"

#include <gtest/gtest.h>

#include <set>

#include "battle/battle_flow.h"

#include "online_fixture.h"

namespace {

class SessionTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    lobby = AliceCreates();
    Joins(BOB, lobby);
    Joins(CAROL, lobby);  // a bystander
    Run(ALICE);
    for (int user : {BOB, CAROL}) Accept(user, ALICE);
  }
  std::vector<uint8_t> Four(int32_t v) { return Bytes(4).I32(0, v).b; }
  CSteamID lobby;
};

TEST_F(SessionTest, RoutingAndTheSenderCheck) {
  const std::vector<uint8_t> ping = Four(0);
  // The host sends to the other occupied slot only.
  AliceHosts(lobby, BOB);
  EXPECT_TRUE(SendToPeers(ping.data(), 4, P2P_START));
  EXPECT_EQ(Received(BOB, P2P_START).size(), 1u);
  EXPECT_TRUE(Received(CAROL, P2P_START).empty());
  struct Case {
    CSteamID sender;
    bool peer;
  } asHost[] = {{Id(BOB), true}, {Id(CAROL), false}, {Id(ALICE), false}, {CSteamID(), false}};
  for (const Case& c : asHost) EXPECT_EQ(IsSessionPeer(c.sender), c.peer) << c.sender.GetAccountID();
  // A host whose other slot is free sends nothing.
  RemovePlayerSlot(1);
  EXPECT_FALSE(SendToPeers(ping.data(), 4, P2P_START));
  EXPECT_FALSE(IsSessionPeer(Id(BOB)));
  EXPECT_TRUE(Received(BOB, P2P_START).empty());

  // A client sends to the host only, whoever else holds a slot.
  AliceJoins(lobby, BOB);
  g_LobbySession.slots[0].steamId = Id(CAROL);  // a slot list that names someone else
  EXPECT_TRUE(SendToPeers(ping.data(), 4, P2P_READY));
  EXPECT_EQ(Received(BOB, P2P_READY).size(), 1u);
  EXPECT_TRUE(Received(CAROL, P2P_READY).empty());
  const Case asClient[] = {{Id(BOB), true}, {Id(CAROL), false}, {Id(ALICE), false}};
  for (const Case& c : asClient) EXPECT_EQ(IsSessionPeer(c.sender), c.peer) << c.sender.GetAccountID();
}

TEST_F(SessionTest, KeepAlivesEveryTwoSecondsAndOnlyFromThePeer) {
  AliceHosts(lobby, BOB);
  struct Step {
    uint64_t after;
    size_t sent;
  } steps[] = {{0, 0}, {2000, 0}, {1, 1}, {1999, 0}, {2, 1}};
  for (const Step& s : steps) {
    FakeMs() += s.after;
    UpdateKeepAlive();
    auto got = Received(BOB, P2P_KEEP_ALIVE);
    ASSERT_EQ(got.size(), s.sent) << s.after;
    if (s.sent) {
      EXPECT_EQ(got[0].second, Four(0));
    }
  }
  // An own tick in the future counts as long past.
  g_LobbySession.slots[0].keepAliveTick = static_cast<int64_t>(FakeMs() + 60000);
  UpdateKeepAlive();
  EXPECT_EQ(Received(BOB, P2P_KEEP_ALIVE).size(), 1u);

  // One from a bystander changes no slot; one from the peer stamps the peer's slot.
  const int64_t before = g_LobbySession.slots[1].keepAliveTick;
  SendRaw(CAROL, ALICE, Four(0), P2P_KEEP_ALIVE);
  Run(ALICE);
  Run(ALICE);
  FakeMs() += 10;
  UpdateKeepAlive();
  EXPECT_EQ(g_LobbySession.slots[1].keepAliveTick, before);
  SendRaw(BOB, ALICE, Four(0), P2P_KEEP_ALIVE);
  Run(ALICE);
  Run(ALICE);
  FakeMs() += 10;
  UpdateKeepAlive();
  EXPECT_EQ(g_LobbySession.slots[1].keepAliveTick, static_cast<int64_t>(FakeMs()));
}

TEST_F(SessionTest, TheLobbysMetadata) {
  AliceHosts(lobby, -1);
  g_LobbySession.lobbyName = L"R\u00f6\u00f6m";
  struct Case {
    const wchar_t* password;
    int guest;
    const char* isPublic;
    const char* players;
  } cases[] = {{L"", -1, "1", "1"}, {L"pw", BOB, "0", "2"}};
  for (const Case& c : cases) {
    g_LobbySession.lobbyPassword = c.password;
    if (c.guest >= 0)
      g_LobbySession.slots[1] = MakePlayerSlot(Id(c.guest), 1, STATUS_NOT_READY, L"Tavi", L"", 1, 0, 0);
    UpdateLobbyData();
    Run(BOB);
    hub.Use(BOB);
    EXPECT_EQ(std::string(SteamMatchmaking()->GetLobbyData(lobby, "hostid")),
              std::to_string(Id(ALICE).ConvertToUint64()));
    EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "lobbyname"), "R\xc3\xb6\xc3\xb6m");
    EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "ispublic"), c.isPublic);
    EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "players"), c.players);
    EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "gametype"), "2");
    EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "cardrarity"), "4");
    hub.Use(ALICE);
  }
}

TEST_F(SessionTest, ANewSeedIsAlwaysANewValue) {
  int seed = 42;
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int old = seed;
    ASSERT_TRUE(PickNewSeed(seed, 10000));
    ASSERT_NE(seed, old);
    ASSERT_GE(seed, 0);
    ASSERT_LT(seed, 10000);
    seen.insert(seed);
  }
  EXPECT_GT(seen.size(), 1000u);
  seed = 0;
  ASSERT_TRUE(PickNewSeed(seed, 2));
  EXPECT_EQ(seed, 1);
  for (int range : {1, 0, -5}) {
    seed = 0;
    EXPECT_FALSE(PickNewSeed(seed, range));
    EXPECT_EQ(seed, 0);
  }
}

TEST_F(SessionTest, ResetsAndSlots) {
  AliceHosts(lobby, BOB);
  g_LobbySession.stage = 7;
  g_LobbySession.lobbyPassword = L"pw";
  g_LobbySession.chat.AddSystemText(L"Lobby created!");
  ResetSession();
  const CLobbySession& s = g_LobbySession;
  EXPECT_FALSE(s.lobbyId.IsValid());
  EXPECT_FALSE(s.hostId.IsValid());
  EXPECT_EQ(s.ownSlot, -1);
  EXPECT_EQ(s.hostSlot, -1);
  EXPECT_EQ(s.gameType, -1);
  EXPECT_EQ(s.cardRarity, -1);
  EXPECT_FALSE(s.isHost);
  EXPECT_EQ(s.lobbyPassword, L"");
  EXPECT_EQ(s.stage, 7);  // stays
  for (const CPlayerSlot& slot : s.slots) {
    EXPECT_EQ(slot.index, -1);
    EXPECT_FALSE(slot.steamId.IsValid());
    EXPECT_EQ(slot.level, 1);
    EXPECT_STREQ(slot.name, L"");
  }
  EXPECT_EQ(g_LobbySession.chat.GetMessageCount(), 0);
  EXPECT_TRUE(g_LobbySession.chat.GetPeers().empty());
  EXPECT_FALSE(g_Network->GetLobbyId().IsValid());
  Run(ALICE);
  EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(lobby), 0);  // left
  // A second reset leaves nothing and closes nothing.
  const uint64_t frames = hub.FramesReceived();
  ResetSession();
  EXPECT_EQ(hub.FramesReceived(), frames);
  RemovePlayerSlot(2);
  RemovePlayerSlot(-1);

  // The public form of a slot and back.
  CPlayerSlot slot = MakePlayerSlot(Id(BOB), 1, STATUS_NOT_READY, L"Tavi", CARD_B, 4, 9, 2);
  EXPECT_EQ(slot.keepAliveTick, static_cast<int64_t>(FakeMs()));
  const CPlayerSlotRecord record = PlayerSlotToRecord(slot);
  EXPECT_EQ(record.steamId, Id(BOB).ConvertToUint64());
  EXPECT_STREQ(record.avatarId, CARD_B);
  FakeMs() += 5;
  const CPlayerSlot back = PlayerSlotFromRecord(record);
  EXPECT_EQ(back.steamId, Id(BOB));
  EXPECT_EQ(back.onlineWins, 2);
  EXPECT_STREQ(back.name, L"Tavi");
  EXPECT_EQ(back.keepAliveTick, static_cast<int64_t>(FakeMs()));
}

TEST_F(SessionTest, MessagesAreReadIntoTheirChannelsSize) {
  AliceHosts(lobby, BOB);
  SendRaw(BOB, ALICE, std::vector<uint8_t>(900, 0x11), P2P_STATS);
  SendRaw(BOB, ALICE, std::vector<uint8_t>(10, 0x22), P2P_STATS);
  Run(ALICE);
  Run(ALICE);
  std::vector<uint8_t> buffer(PLAYER_INFO_PACKET_SIZE, 0xEE);
  CSteamID sender;
  ASSERT_TRUE(ReadSessionMessage(P2P_STATS, buffer.data(), PLAYER_INFO_PACKET_SIZE, &sender));
  EXPECT_EQ(sender, Id(BOB));
  EXPECT_EQ(buffer, std::vector<uint8_t>(800, 0x11));  // the first 800 bytes; the rest is gone
  ASSERT_TRUE(ReadSessionMessage(P2P_STATS, buffer.data(), PLAYER_INFO_PACKET_SIZE, &sender));
  std::vector<uint8_t> padded(800, 0);
  std::fill(padded.begin(), padded.begin() + 10, uint8_t{0x22});
  EXPECT_EQ(buffer, padded);  // a short message reads as zeros past its end
  EXPECT_FALSE(ReadSessionMessage(P2P_STATS, buffer.data(), PLAYER_INFO_PACKET_SIZE, &sender));
}

TEST_F(SessionTest, BattleMessagesFromTheOpponentOnly) {
  AliceHosts(lobby, BOB);
  InstallBattleLink();
  auto wire = [](const CBattlePacket& p) {
    std::vector<uint8_t> b(BATTLE_PACKET_SIZE);
    SerializeBattlePacket(p, b.data());
    return b;
  };
  SendRaw(CAROL, ALICE, wire(MakeDieFacePacket(4)), P2P_BATTLE);
  SendRaw(BOB, ALICE, wire(MakeRandomCursorPacket(12)), P2P_BATTLE);
  SendRaw(BOB, ALICE, wire(MakeDieFacePacket(3)), P2P_BATTLE);
  Run(ALICE);
  Run(ALICE);
  // The order they came in: Carol's (not a peer), Bob's cursor (not the type waited for), Bob's
  // die face; the first two are consumed and lost.
  CBattlePacket got;
  EXPECT_FALSE(ReceiveBattleMessage(BP_DIE_FACE, &got));
  EXPECT_FALSE(ReceiveBattlePacket(BP_DIE_FACE, &got));
  ASSERT_TRUE(ReceiveBattlePacket(BP_DIE_FACE, &got));
  EXPECT_EQ(got.value, 3);
  EXPECT_FALSE(ReceiveBattlePacket(BP_DIE_FACE, &got));
  // The battle's own messages go to the opponent whole.
  SendBattleMessage(MakeLeadCardPacket(2));
  auto sent = Received(BOB, P2P_BATTLE);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].second, wire(MakeLeadCardPacket(2)));
  EXPECT_TRUE(Received(CAROL, P2P_BATTLE).empty());
  g_BattleLink = CBattleLink{nullptr, nullptr};
}

// The member change that matters can leave the count at the number of slots: a third user
// stays while the guest goes.
TEST_F(SessionTest, ADepartureIsSeenWithABystanderInTheLobby) {
  AliceHosts(lobby, BOB);
  static int departed;
  static int calls;
  departed = -2;
  calls = 0;
  g_Network->GetLobby()->SetMemberCountHandler([](int) {
    ++calls;
    departed = FindDepartedPlayerSlot();
  });
  EXPECT_EQ(FindDepartedPlayerSlot(), -1);
  hub.Use(BOB);
  SteamMatchmaking()->LeaveLobby(lobby);
  Run(ALICE);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(g_Network->GetLobby()->GetMemberCount(), 2);  // Alice and Carol: as many as the slots
  EXPECT_EQ(departed, 1);
  g_Network->GetLobby()->SetMemberCountHandler(nullptr);
  // Without Steam nobody is said to have left, though the slot still names Bob.
  hub.SetServiceUp(false);
  Run(ALICE);
  EXPECT_EQ(FindDepartedPlayerSlot(), -1);
}

}  // namespace
