// The lobby and peer-to-peer network object on the hub: lobby creation and entry with their
// states and texts, an answer that comes after its screen gave up, the session accept rule,
// the member-count handler, joinable, reads and the connect-fail handler.
#include <gtest/gtest.h>

#include "online_fixture.h"
#include "server/lobby_service.h"

namespace {

using NetworkTest = OnlineTest;

TEST_F(NetworkTest, CreatingALobby) {
  const CSteamID lobby = AliceCreates();
  ASSERT_TRUE(lobby.IsValid());
  EXPECT_EQ(g_Network->GetLobby()->GetLobbyId(), lobby);
  EXPECT_EQ(g_Network->GetErrorText(), L"");
  EXPECT_EQ(SteamMatchmaking()->GetLobbyMemberLimit(lobby), 8);
  Run(ALICE);
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "name"), "Alice's lobby");
  // Public: another user finds it.
  ASSERT_EQ(Joins(BOB, lobby), static_cast<uint32_t>(k_EChatRoomEnterResponseSuccess));

  struct Case {
    EResult result;
    const wchar_t* text;
  } failures[] = {
      {k_EResultFail, L"The lobby service had an internal error."},
      {k_EResultNoConnection, L"No connection to the lobby service."},
      {k_EResultAccessDenied, L"No rights to create lobby."},
      {k_EResultTimeout, L"No response from the lobby service."},
      {k_EResultLimitExceeded, L"Too many created lobbies."},
      {k_EResultInvalidPassword, L"Unknown lobby service error."},
      {k_EResultNone, L"Unknown lobby service error."},
  };
  for (const Case& c : failures) {
    g_Network->ResetLobbyState();
    LobbyCreated_t answer{c.result, 0};
    g_Network->OnLobbyCreated(&answer, false);
    EXPECT_EQ(g_Network->GetCreateState(), LOBBY_CREATE_FAILED) << c.result;
    EXPECT_EQ(g_Network->GetErrorText(), c.text) << c.result;
    EXPECT_FALSE(g_Network->GetLobbyId().IsValid());
  }
  // A new creation clears the old text at once.
  g_Network->CreateLobby();
  EXPECT_EQ(g_Network->GetErrorText(), L"");
}

TEST_F(NetworkTest, ACreationTheServiceCannotAnswer) {
  g_Network->ResetLobbyState();
  g_Network->CreateLobby();
  hub.SetServiceUp(false);
  Run(ALICE);
  EXPECT_EQ(g_Network->GetCreateState(), LOBBY_CREATE_FAILED);
  EXPECT_EQ(g_Network->GetErrorText(), L"No connection to the lobby service.");
  // Without Steam, leaving still resets the states.
  g_Network->JoinLobby(Id(BOB));
  g_Network->LeaveLobby();
  EXPECT_EQ(g_Network->GetCreateState(), LOBBY_CREATE_IDLE);
  EXPECT_EQ(g_Network->GetJoinState(), LOBBY_JOIN_IDLE);
  EXPECT_FALSE(g_Network->GetLobbyId().IsValid());
}

TEST_F(NetworkTest, JoiningALobby) {
  const CSteamID bobs = Creates(BOB);
  const CSteamID full = Creates(CAROL, 1);
  struct Case {
    const char* what;
    CSteamID lobby;
    int state;
    int error;
  } cases[] = {
      {"a full lobby", full, LOBBY_JOIN_FAILED, k_EChatRoomEnterResponseFull},
      {"a lobby that is gone", MakeLobbySteamID(424242), LOBBY_JOIN_FAILED,
       k_EChatRoomEnterResponseDoesntExist},
      {"an open lobby", bobs, LOBBY_JOIN_ENTERED, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_Network->JoinLobby(c.lobby);
    EXPECT_EQ(g_Network->GetJoinState(), LOBBY_JOIN_PENDING);
    Run(ALICE);
    EXPECT_EQ(g_Network->GetJoinState(), c.state);
    if (c.state == LOBBY_JOIN_FAILED) {
      EXPECT_EQ(g_Network->GetJoinError(), c.error);
      EXPECT_FALSE(g_Network->GetLobbyId().IsValid());
    } else {
      EXPECT_EQ(g_Network->GetLobbyId(), c.lobby);
      EXPECT_EQ(g_Network->GetLobby()->GetLobbyId(), c.lobby);
    }
  }
  // Only the owner switches joinable and writes the lobby's data.
  EXPECT_FALSE(g_Network->GetLobby()->SetLobbyData(bobs, "lobbyname", "taken over"));
  EXPECT_FALSE(g_Network->SetLobbyJoinable(bobs, false));
  EXPECT_FALSE(g_Network->SetLobbyJoinable(CSteamID(), true));
  hub.Use(BOB);
  CQMRSteamNetwork bobsNetwork;
  EXPECT_TRUE(bobsNetwork.SetLobbyJoinable(bobs, false));
  EXPECT_TRUE(bobsNetwork.GetLobby()->SetLobbyData(bobs, "lobbyname", "Bob's"));
  hub.Use(ALICE);
  Run(BOB);
  Run(ALICE);
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(bobs, "lobbyname"), "Bob's");
}

TEST_F(NetworkTest, AnAnswerAfterTheScreenGaveUpLeavesThatLobby) {
  g_Network->ResetLobbyState();
  g_Network->CreateLobby();
  g_Network->AbandonLobbyRequest();
  Run(ALICE);
  EXPECT_EQ(g_Network->GetCreateState(), LOBBY_CREATE_IDLE);
  EXPECT_FALSE(g_Network->GetLobbyId().IsValid());
  EXPECT_TRUE(hub.Service().Lobbies().empty());  // left, so gone

  const CSteamID bobs = Creates(BOB);
  hub.Use(BOB);
  Recorder<LobbyChatUpdate_t> bobUpdates;  // registered as Bob
  hub.Use(ALICE);
  g_Network->JoinLobby(bobs);
  g_Network->AbandonLobbyRequest();
  Run(ALICE);
  EXPECT_FALSE(g_Network->GetLobbyId().IsValid());
  Run(BOB);
  hub.Use(BOB);
  EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(bobs), 1);
  ASSERT_EQ(bobUpdates.got.size(), 2u);  // in, and out again
  EXPECT_EQ(bobUpdates.got[1].m_rgfChatMemberStateChange,
            static_cast<uint32_t>(k_EChatMemberStateChangeLeft));
  hub.Use(ALICE);

  // Giving up with nothing under way changes nothing later on.
  g_Network->AbandonLobbyRequest();
  g_Network->JoinLobby(bobs);
  Run(ALICE);
  EXPECT_EQ(g_Network->GetJoinState(), LOBBY_JOIN_ENTERED);
}

// Sessions are accepted from members of the current lobby only, never from oneself.
TEST_F(NetworkTest, TheAcceptRule) {
  const CSteamID lobby = AliceCreates();
  ASSERT_EQ(Joins(BOB, lobby), static_cast<uint32_t>(k_EChatRoomEnterResponseSuccess));
  Creates(DAVE);
  Run(ALICE);

  struct Case {
    const char* what;
    CSteamID requester;
    bool accepted;
  } cases[] = {
      {"a member", Id(BOB), true},
      {"a stranger", Id(CAROL), false},
      {"a user in another lobby", Id(DAVE), false},
      {"oneself", Id(ALICE), false},
      {"nobody", CSteamID(), false},
  };
  for (const Case& c : cases) {
    const uint64_t before = hub.FramesReceived();
    P2PSessionRequest_t request{c.requester};
    g_Network->OnP2PSessionRequest(&request);
    EXPECT_EQ(hub.FramesReceived() - before, c.accepted ? 1u : 0u) << c.what;  // the accept goes out
  }

  // Played out: a member's first message is let through, a stranger who was refused stays
  // refused until they are a member.
  SendRaw(BOB, ALICE, {1, 2, 3}, 5);
  Run(ALICE);
  EXPECT_EQ(Received(ALICE, 5).size(), 1u);
  Recorder<P2PSessionRequest_t> aliceRequests;
  ASSERT_EQ(Joins(CAROL, lobby), static_cast<uint32_t>(k_EChatRoomEnterResponseSuccess));
  Run(ALICE);
  SendRaw(CAROL, ALICE, {4}, 5);
  Run(ALICE);
  ASSERT_EQ(aliceRequests.got.size(), 1u);  // Carol had not been accepted before
  EXPECT_EQ(aliceRequests.got[0].m_steamIDRemote, Id(CAROL));
  Run(ALICE);
  EXPECT_EQ(Received(ALICE, 5).size(), 1u);  // now a member: accepted
}

TEST_F(NetworkTest, NoSessionIsAcceptedWithoutACurrentLobby) {
  const CSteamID bobs = Creates(BOB);
  ASSERT_EQ(Joins(ALICE, bobs),
            static_cast<uint32_t>(k_EChatRoomEnterResponseSuccess));  // not through g_Network
  Run(BOB);
  SendRaw(BOB, ALICE, {9}, 3);
  Run(ALICE);
  EXPECT_TRUE(Received(ALICE, 3).empty());
}

TEST_F(NetworkTest, TheMemberCountHandlerHearsEveryChangeOfTheWatchedLobby) {
  static std::vector<int> counts;
  counts.clear();
  const CSteamID lobby = AliceCreates();
  g_Network->GetLobby()->SetMemberCountHandler([](int n) { counts.push_back(n); });  // set after the entry
  Joins(BOB, lobby);
  Joins(CAROL, lobby);
  Run(ALICE);
  EXPECT_EQ(counts, (std::vector<int>{2, 3}));
  hub.Use(BOB);
  SteamMatchmaking()->LeaveLobby(lobby);
  Run(ALICE);
  EXPECT_EQ(counts, (std::vector<int>{2, 3, 2}));
  EXPECT_EQ(g_Network->GetLobby()->GetMemberCount(), 2);
  // An update of another lobby is not this one's.
  LobbyChatUpdate_t other{MakeLobbySteamID(77).ConvertToUint64(), Id(BOB).ConvertToUint64(), 0, 1};
  g_Network->GetLobby()->OnLobbyChatUpdate(&other);
  EXPECT_EQ(counts.size(), 3u);
  g_Network->GetLobby()->SetMemberCountHandler(nullptr);
  Joins(DAVE, lobby);
  Run(ALICE);
  EXPECT_EQ(counts.size(), 3u);
}

TEST_F(NetworkTest, ReadsAndConnectFailures) {
  uint8_t buffer[8];
  std::fill(buffer, buffer + 8, uint8_t{0xEE});
  uint32_t size = 99;
  CSteamID sender = Id(BOB);
  EXPECT_FALSE(g_Network->ReadPacket(buffer, sizeof buffer, size, sender, 106));
  EXPECT_EQ(buffer[0] | buffer[1] | buffer[2] | buffer[3], 0);
  EXPECT_EQ(buffer[4], 0xEE);
  EXPECT_FALSE(sender.IsValid());

  static std::vector<std::pair<CSteamID, uint8_t>> failures;
  failures.clear();
  g_Network->SetConnectFailHandler(
      [](CSteamID remote, uint8_t error) { failures.emplace_back(remote, error); });
  const CSteamID lobby = AliceCreates();
  Joins(BOB, lobby);
  Run(ALICE);
  const uint8_t hello[3] = {1, 2, 3};
  EXPECT_TRUE(g_Network->SendPacket(Id(BOB), hello, 3, k_EP2PSendReliable, 104));
  Advance(11000);  // Bob never answers the request
  Run(ALICE);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, Id(BOB));
  EXPECT_EQ(failures[0].second, k_EP2PSessionErrorTimeout);
  g_Network->SetConnectFailHandler(nullptr);

  // A longer message is cut to the buffer; the sender and the size read come with it.
  Accept(BOB, ALICE);
  SendRaw(BOB, ALICE, std::vector<uint8_t>(12, 7), 104);
  Run(ALICE);
  Run(ALICE);
  uint32_t waiting = 0;
  ASSERT_TRUE(g_Network->IsPacketAvailable(waiting, 104));
  EXPECT_EQ(waiting, 12u);
  ASSERT_TRUE(g_Network->ReadPacket(buffer, sizeof buffer, size, sender, 104));
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(sender, Id(BOB));
  EXPECT_FALSE(g_Network->IsPacketAvailable(waiting, 104));
}

}  // namespace
