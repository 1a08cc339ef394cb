// The incoming peer-to-peer queues against a member who sends too much: on a channel the game
// never reads, beyond its share, on the match's channels, and without an accepted session.
#include <memory>
#include <string>
#include <vector>

#include "hub_fixture.h"
#include "platform/steam/steam_client.h"
#include "platform/steam/steam_identity.h"
#include "platform/wire/lobby_protocol.h"

namespace {

class P2PQueueTest : public HubTest {
 protected:
  // Bob hosts, Alice and Carol are members whose sessions Bob accepted.
  void SetUp() override {
    HubTest::SetUp();
    LobbyWithAcceptedMembers(BOB, {ALICE, CAROL});
  }

  std::vector<std::string> TextsFrom(int user, int channel, int sender) {
    std::vector<std::string> texts;
    for (auto& [from, text] : Drain(user, channel))
      if (from == Id(sender)) texts.push_back(text);
    return texts;
  }
};

TEST_F(P2PQueueTest, AFloodingMemberFillsOnlyItsOwnShareAndUnreadChannelsTakeNothing) {
  const int read[] = {0, 100};
  hub.Use(BOB);
  SteamNetworking()->SetP2PReadChannels(read, 2);
  // Carol sends far more than her share: 4 MiB on a channel nothing reads and 3000 messages of
  // 1000 bytes on each channel the game reads; Alice's messages come after all of it.
  const std::string big(1000, 'c');
  for (int i = 0; i < 4096; ++i) ASSERT_TRUE(Send(CAROL, BOB, big, 77));
  for (int channel : read)
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(Send(CAROL, BOB, big, channel));
  for (int channel : read)
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Send(ALICE, BOB, "a" + std::to_string(i), channel));
  Run(BOB);

  uint32_t size = 0;
  EXPECT_FALSE(SteamNetworking()->IsP2PPacketAvailable(&size, 77));
  for (int channel : read) {
    // The reads take the senders in turn: Alice's first message is among the first two.
    char buffer[1000];
    uint32_t got = 0;
    CSteamID first, second;
    ASSERT_TRUE(SteamNetworking()->ReadP2PPacket(buffer, sizeof buffer, &got, &first, channel));
    ASSERT_TRUE(SteamNetworking()->ReadP2PPacket(buffer, sizeof buffer, &got, &second, channel));
    EXPECT_TRUE(first == Id(ALICE) || second == Id(ALICE)) << "channel " << channel;
  }
  // Alice's messages all came, in order; Carol kept a bounded share of each channel.
  for (int channel : read) {
    Run(BOB);
    hub.Use(BOB);
    std::vector<std::pair<CSteamID, std::string>> rest = Drain(BOB, channel);
    std::vector<std::string> fromAlice;
    size_t fromCarol = 0;
    for (auto& [from, text] : rest) {
      if (from == Id(ALICE)) fromAlice.push_back(text);
      if (from == Id(CAROL)) ++fromCarol;
    }
    ASSERT_EQ(fromAlice.size(), 9u) << "channel " << channel;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(fromAlice[i], "a" + std::to_string(i + 1));
    EXPECT_LT(fromCarol, 3000u) << "channel " << channel;
    EXPECT_GT(fromCarol, 0u) << "channel " << channel;
  }
  // Once read, Carol's share is free again.
  ASSERT_TRUE(Send(CAROL, BOB, "again", 0));
  Run(BOB);
  EXPECT_EQ(TextsFrom(BOB, 0, CAROL), std::vector<std::string>{"again"});
}

TEST_F(P2PQueueTest, TheMatchsChannelsTakeOnlyTheOpponentUntilTheRuleIsLifted) {
  ASSERT_TRUE(Send(CAROL, BOB, "early", 0));
  Run(BOB);
  const int match[] = {0};
  SteamNetworking()->SetP2PChannelPeer(Id(ALICE), match, 1);
  // What waited from Carol on the match's channel is gone; her other channels still count.
  ASSERT_TRUE(Send(CAROL, BOB, "c0", 0));
  ASSERT_TRUE(Send(CAROL, BOB, "join", 100));
  ASSERT_TRUE(Send(ALICE, BOB, "a0", 0));
  ASSERT_TRUE(Send(ALICE, BOB, "a1", 0));
  Run(BOB);
  EXPECT_EQ(TextsFrom(BOB, 100, CAROL), std::vector<std::string>{"join"});
  const std::vector<std::pair<CSteamID, std::string>> match0 = Drain(BOB, 0);
  ASSERT_EQ(match0.size(), 2u);
  for (const auto& [from, text] : match0) EXPECT_EQ(from, Id(ALICE)) << text;
  EXPECT_EQ(match0[0].second, "a0");
  EXPECT_EQ(match0[1].second, "a1");

  SteamNetworking()->SetP2PChannelPeer(CSteamID(), nullptr, 0);
  ASSERT_TRUE(Send(CAROL, BOB, "c1", 0));
  Run(BOB);
  EXPECT_EQ(TextsFrom(BOB, 0, CAROL), std::vector<std::string>{"c1"});
}

// A service that is only a script: the welcome, then the frames the test queues.
class CScriptedTransport : public ISteamTransport {
 public:
  std::vector<uint8_t> pending;
  int Probe(uint32_t) override { return 1; }
  int Connect(uint32_t) override { return connected = true, 1; }
  bool Send(const uint8_t*, size_t) override { return connected; }
  bool Flush() override { return connected; }
  bool Receive(std::vector<uint8_t>& into, size_t, uint32_t) override {
    into.insert(into.end(), pending.begin(), pending.end());
    pending.clear();
    return connected;
  }
  void Close() override { connected = false; }
  bool IsConnected() const override { return connected; }
  bool NeedsKeepAlive() const override { return false; }
  void Queue(const lobby::Writer& w) {
    const std::vector<uint8_t> frame = w.Frame();
    pending.insert(pending.end(), frame.begin(), frame.end());
  }
  bool connected = false;
};

lobby::Writer Message(CSteamID from, int channel, const std::string& text) {
  lobby::Writer w(lobby::S_P2P_MESSAGE);
  w.U64(from.ConvertToUint64());
  w.I32(channel);
  w.Blob(text.data(), text.size());
  return w;
}

TEST(P2PSessionRule, MessagesOfSessionsThisUserNeverOpenedOrClosedAreDropped) {
  CSteamIdentity identity;
  identity.accountId = 501;
  identity.secret = std::string(64, 'e');
  identity.personaName = "Erin";
  auto owned = std::make_unique<CScriptedTransport>();
  CScriptedTransport* service = owned.get();
  lobby::Writer welcome(lobby::S_WELCOME);
  welcome.U32(k_EResultOK);
  welcome.U64(MakeUserSteamID(501).ConvertToUint64());
  service->Queue(welcome);
  CSteamClient client(identity, std::move(owned));
  ASSERT_TRUE(client.Init());
  SteamClient_SetCurrent(&client);

  const CSteamID stranger = MakeUserSteamID(502), peer = MakeUserSteamID(503);
  SteamNetworking()->AcceptP2PSessionWithUser(peer);
  service->Queue(Message(stranger, 0, "never accepted"));
  service->Queue(Message(peer, 0, "accepted"));
  SteamAPI_RunCallbacks();
  uint32_t size = 0, got = 0;
  char buffer[32];
  CSteamID from;
  ASSERT_TRUE(SteamNetworking()->ReadP2PPacket(buffer, sizeof buffer, &got, &from, 0));
  EXPECT_EQ(from, peer);
  EXPECT_FALSE(SteamNetworking()->IsP2PPacketAvailable(&size, 0));

  // A closed session takes nothing more until it is accepted again.
  SteamNetworking()->CloseP2PSessionWithUser(peer);
  service->Queue(Message(peer, 0, "after the close"));
  SteamAPI_RunCallbacks();
  EXPECT_FALSE(SteamNetworking()->IsP2PPacketAvailable(&size, 0));
  SteamNetworking()->AcceptP2PSessionWithUser(peer);
  service->Queue(Message(peer, 0, "accepted again"));
  SteamAPI_RunCallbacks();
  EXPECT_TRUE(SteamNetworking()->IsP2PPacketAvailable(&size, 0));
  SteamClient_SetCurrent(nullptr);
}

}  // namespace
