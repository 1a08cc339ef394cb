// The meaning of the Steam calls, played out between the hub's users.
#include <gtest/gtest.h>

#include "hub_fixture.h"
#include "server/lobby_service.h"

namespace {

// Each user has an own copy of the lobby state, and it moves only in that user's callback step.
// The test follows one lobby through that rule: first the answer to a call, then the member list,
// then a peer message, each checked before and after the step that delivers it.
TEST_F(HubTest, NothingArrivesOutsideRunCallbacks) {
  hub.Use(ALICE);
  Result<LobbyCreated_t> created;
  created.Wait(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 8));
  // The service has answered, but the answer waits for Alice's own callback step.
  hub.Use(BOB);
  SteamAPI_RunCallbacks();
  EXPECT_FALSE(created.got.has_value());
  hub.Use(ALICE);
  // The service already lists the lobby while Alice's count for it is still 0, so the two views
  // are checked apart. This is an ASSERT because the next line reads element 0.
  ASSERT_EQ(hub.Service().Lobbies().size(), 1u);
  EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(CSteamID(hub.Service().Lobbies()[0].id)), 0);
  Run(ALICE);
  ASSERT_TRUE(created.got.has_value());
  const CSteamID lobby(created.got->m_ulSteamIDLobby);
  EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(lobby), 1);

  // A recorder hears the callbacks of the user who is current when it is built, so each one
  // follows its own Use call. Alice's must exist before Bob joins, or the entry notice checked
  // below would have nowhere to go.
  Recorder<LobbyChatUpdate_t> aliceUpdates;
  hub.Use(BOB);
  Recorder<P2PSessionRequest_t> bobRequests;
  ASSERT_EQ(Join(BOB, lobby), k_EChatRoomEnterResponseSuccess);
  hub.Use(ALICE);
  // Bob is in, but Alice's copy changes only when her callbacks run.
  EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(lobby), 1);
  EXPECT_TRUE(aliceUpdates.got.empty());
  EXPECT_FALSE(Send(ALICE, BOB, "too early", 0));  // Alice does not know yet that Bob is there

  Run(ALICE);
  EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(lobby), 2);
  ASSERT_EQ(aliceUpdates.got.size(), 1u);
  EXPECT_EQ(aliceUpdates.got[0].m_ulSteamIDUserChanged, Id(BOB).ConvertToUint64());
  EXPECT_EQ(aliceUpdates.got[0].m_rgfChatMemberStateChange,
            static_cast<uint32_t>(k_EChatMemberStateChangeEntered));
  // The same send that was refused above succeeds now, because Alice's copy has grown from one
  // member to two.
  ASSERT_TRUE(Send(ALICE, BOB, "hello", 0));
  hub.Use(BOB);
  // Bob accepts before his client has delivered any request from Alice. Nothing is readable yet,
  // but one callback step then brings both the request notice and the readable packet, so an early
  // acceptance still counts.
  SteamNetworking()->AcceptP2PSessionWithUser(Id(ALICE));
  uint32_t size = 0;
  EXPECT_FALSE(SteamNetworking()->IsP2PPacketAvailable(&size, 0));
  EXPECT_TRUE(bobRequests.got.empty());
  Run(BOB);
  EXPECT_EQ(bobRequests.got.size(), 1u);
  EXPECT_TRUE(SteamNetworking()->IsP2PPacketAvailable(&size, 0));
}

// A slot follows the last call bound to it. Of the four list requests made here only the second
// reaches the handler: the first is displaced, the third cancelled and the fourth loses its slot,
// so the count ends at 1.
TEST_F(HubTest, ACallResultSlotHoldsOneCallAndRebindingCancels) {
  hub.Use(ALICE);
  const SteamAPICall_t first = SteamMatchmaking()->RequestLobbyList();
  const SteamAPICall_t second = SteamMatchmaking()->RequestLobbyList();
  ASSERT_NE(first, k_uAPICallInvalid);
  ASSERT_NE(first, second);
  int delivered = 0;
  // The counter lives outside the object, so it can still be read after an instance has been
  // destroyed. Were a destroyed slot still served, the shared count would show it.
  struct Counting {
    explicit Counting(int* c) : count(c) {}
    int* count;
    CCallResult<Counting, LobbyMatchList_t> slot;
    void On(LobbyMatchList_t*, bool) { ++*count; }
  } counting(&delivered);
  counting.slot.Set(first, &counting, &Counting::On);
  counting.slot.Set(second, &counting, &Counting::On);  // the first result is never delivered
  EXPECT_TRUE(counting.slot.IsActive());
  Run(ALICE);
  EXPECT_EQ(delivered, 1);
  EXPECT_FALSE(counting.slot.IsActive());
  // A cancelled slot gets nothing; a slot destroyed before its result is simply forgotten.
  counting.slot.Set(SteamMatchmaking()->RequestLobbyList(), &counting, &Counting::On);
  counting.slot.Cancel();
  {
    // This instance dies at the closing brace, before the callbacks run. Its slot must have let go
    // of the call by then, or delivery would go through a pointer to a dead object.
    Counting gone(&delivered);
    gone.slot.Set(SteamMatchmaking()->RequestLobbyList(), &gone, &Counting::On);
  }
  Run(ALICE);
  EXPECT_EQ(delivered, 1);
}

TEST_F(HubTest, LobbyDataIsWrittenByTheOwnerOnly) {
  const CSteamID lobby = CreateLobby(ALICE);
  ASSERT_EQ(Join(BOB, lobby), k_EChatRoomEnterResponseSuccess);
  hub.Use(BOB);
  // Set up after the join, so the exact count of one below covers only updates delivered from here
  // on.
  Recorder<LobbyDataUpdate_t> bobData;
  hub.Use(ALICE);
  // True means that the write was accepted for sending, not that it has taken effect. The value
  // can be read back only after the writer's own callback step.
  EXPECT_TRUE(SteamMatchmaking()->SetLobbyData(lobby, "lobbyname", "Alice's room"));
  // Not visible to the writer either until the service's answer is delivered.
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "lobbyname"), "");
  hub.Use(BOB);
  // Bob is a member but not the owner, so all three owner calls fail at once, without waiting for
  // an answer from the service.
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(lobby, "lobbyname", "Bob's now"));
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyJoinable(lobby, false));
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyOwner(lobby, Id(BOB)));
  Run(ALICE);
  Run(BOB);
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "lobbyname"), "Alice's room");
  ASSERT_EQ(bobData.got.size(), 1u);
  // When the member field repeats the lobby's id, the update concerns the lobby's own data and not
  // the data of one member.
  EXPECT_EQ(bobData.got[0].m_ulSteamIDMember, lobby.ConvertToUint64());
  hub.Use(ALICE);
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "lobbyname"), "Alice's room");
  // The value it holds, or the removal of a key it does not hold, is done without a word to the
  // service; a new value is written.
  const uint64_t frames = hub.FramesReceived();
  EXPECT_TRUE(SteamMatchmaking()->SetLobbyData(lobby, "lobbyname", "Alice's room"));
  EXPECT_TRUE(SteamMatchmaking()->SetLobbyData(lobby, "players", ""));
  EXPECT_EQ(hub.FramesReceived(), frames);
  EXPECT_TRUE(SteamMatchmaking()->SetLobbyData(lobby, "lobbyname", "Alice's den"));
  EXPECT_EQ(hub.FramesReceived(), frames + 1);

  // Keys and values beyond their caps are refused before they leave.
  const std::string longKey(256, 'k'), longValue(8193, 'v');
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(lobby, longKey.c_str(), "x"));
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(lobby, "key", longValue.c_str()));
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(lobby, "", "x"));
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(CSteamID(), "key", "x"));
}

// Each case prepares a lobby that Bob must not enter, then checks both the response code and that
// his client holds no members for it. A refused join must leave no trace on his side.
TEST_F(HubTest, JoinRefusals) {
  struct Case {
    const char* what;
    uint32_t response;
  };
  // A lobby closed to joins and a private one give the same response, while a full lobby and a
  // vanished one each have their own.
  const Case cases[] = {
      {"gone", k_EChatRoomEnterResponseDoesntExist},
      {"not joinable", k_EChatRoomEnterResponseNotAllowed},
      {"full", k_EChatRoomEnterResponseFull},
      {"private", k_EChatRoomEnterResponseNotAllowed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSteamID lobby;
    if (std::string(c.what) == "gone") {
      lobby = CreateLobby(ALICE);
      hub.Use(ALICE);
      // Alice is the only member, so her leaving empties the lobby and the service drops it. Bob
      // then asks for an id that no longer stands for anything.
      SteamMatchmaking()->LeaveLobby(lobby);
      Run(ALICE);
    } else if (std::string(c.what) == "not joinable") {
      lobby = CreateLobby(ALICE);
      hub.Use(ALICE);
      ASSERT_TRUE(SteamMatchmaking()->SetLobbyJoinable(lobby, false));
    } else if (std::string(c.what) == "full") {
      // The limit counts the owner too: Alice and Carol fill the two places, and Bob would be the
      // third.
      lobby = CreateLobby(ALICE, 2);
      ASSERT_EQ(Join(CAROL, lobby), k_EChatRoomEnterResponseSuccess);
    } else {
      lobby = CreateLobby(ALICE, 8, k_ELobbyTypePrivate);
    }
    EXPECT_EQ(Join(BOB, lobby), c.response);
    hub.Use(BOB);
    EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(lobby), 0);
    // Clears the lobby before the next case. The call is made for both users whatever the case
    // was, so it also has to be harmless for someone who is not a member, such as Carol in all
    // cases but the full one.
    for (int u : {ALICE, CAROL}) {
      hub.Use(u);
      SteamMatchmaking()->LeaveLobby(lobby);
      Run(u);
    }
  }
  // An id that was never valid is answered like a lobby that has gone, so callers need to handle
  // only one response.
  EXPECT_EQ(Join(BOB, CSteamID()), static_cast<uint32_t>(k_EChatRoomEnterResponseDoesntExist));
}

// The join order Alice, Bob, Carol matters here, since succession goes by length of stay. Swapping
// the two joins would change the expected owner.
TEST_F(HubTest, OwnershipPassesOnAndEmptyLobbiesVanish) {
  const CSteamID lobby = CreateLobby(ALICE);
  ASSERT_EQ(Join(BOB, lobby), k_EChatRoomEnterResponseSuccess);
  ASSERT_EQ(Join(CAROL, lobby), k_EChatRoomEnterResponseSuccess);
  // Delivers the entry notices before the recorders exist, so that Carol's recorder counts
  // departures alone.
  hub.RunAll();
  hub.Use(BOB);
  Recorder<LobbyChatUpdate_t> bobUpdates;
  hub.Use(CAROL);
  Recorder<LobbyChatUpdate_t> carolUpdates;

  // The owner leaves: the longest-standing member owns it now.
  hub.Use(ALICE);
  SteamMatchmaking()->LeaveLobby(lobby);
  hub.RunAll();
  for (int u : {BOB, CAROL}) {
    hub.Use(u);
    EXPECT_EQ(SteamMatchmaking()->GetLobbyOwner(lobby), Id(BOB));
    EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(lobby), 2);
  }
  ASSERT_EQ(carolUpdates.got.size(), 1u);
  EXPECT_EQ(carolUpdates.got[0].m_ulSteamIDUserChanged, Id(ALICE).ConvertToUint64());
  EXPECT_EQ(carolUpdates.got[0].m_rgfChatMemberStateChange,
            static_cast<uint32_t>(k_EChatMemberStateChangeLeft));
  hub.Use(ALICE);
  EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(lobby), 0);
  hub.Use(CAROL);
  // The right to write moves with ownership: Carol stays an ordinary member and is refused, while
  // Bob, who could not have written before, now can.
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(lobby, "k", "v"));
  hub.Use(BOB);
  EXPECT_TRUE(SteamMatchmaking()->SetLobbyData(lobby, "k", "v"));

  // The new owner's connection drops: the lobby passes to Carol, who sees the disconnection.
  hub.Client(BOB).Shutdown();
  Run(CAROL);
  EXPECT_EQ(SteamMatchmaking()->GetLobbyOwner(lobby), Id(CAROL));
  ASSERT_EQ(carolUpdates.got.size(), 2u);
  EXPECT_EQ(carolUpdates.got[1].m_rgfChatMemberStateChange,
            static_cast<uint32_t>(k_EChatMemberStateChangeDisconnected));
  EXPECT_EQ(SteamMatchmaking()->GetLobbyMemberByIndex(lobby, 0), Id(CAROL));
  // An index past the last member gives an empty id, which also shows that Bob's entry is gone and
  // not merely marked.
  EXPECT_EQ(SteamMatchmaking()->GetLobbyMemberByIndex(lobby, 1), CSteamID());

  // Handing the lobby over explicitly goes to members only.
  ASSERT_EQ(Join(DAVE, lobby), k_EChatRoomEnterResponseSuccess);
  // Carol's copy must list Dave before she can hand the lobby to him, because the membership check
  // uses her own view.
  Run(CAROL);
  // Alice was a member once but has left, so she no longer qualifies as an owner.
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyOwner(lobby, Id(ALICE)));
  EXPECT_TRUE(SteamMatchmaking()->SetLobbyOwner(lobby, Id(DAVE)));
  hub.RunAll();
  hub.Use(CAROL);
  EXPECT_EQ(SteamMatchmaking()->GetLobbyOwner(lobby), Id(DAVE));

  for (int u : {CAROL, DAVE}) {
    hub.Use(u);
    // The lobby vanishes when its last member leaves, and its id does not come back to life: the
    // later join finds nothing.
    SteamMatchmaking()->LeaveLobby(lobby);
  }
  hub.RunAll();
  EXPECT_TRUE(hub.Service().Lobbies().empty());
  EXPECT_EQ(Join(ALICE, lobby), static_cast<uint32_t>(k_EChatRoomEnterResponseDoesntExist));
}

// The member who takes a lobby over learns of it no later than of the owner's departure: its
// departure handler may already rewrite the lobby's data and open it again.
TEST_F(HubTest, TheNewOwnerMayWriteTheLobbyInsideTheDepartureCallback) {
  // With two places and joins closed, Carol can enter at the end only if Alice's place was freed
  // and Bob's reopening really reached the service.
  const CSteamID lobby = CreateLobby(ALICE, 2);
  ASSERT_EQ(Join(BOB, lobby), k_EChatRoomEnterResponseSuccess);
  hub.Use(ALICE);
  ASSERT_TRUE(SteamMatchmaking()->SetLobbyJoinable(lobby, false));
  hub.RunAll();

  struct TakeOver {
    CSteamID lobby, me;
    int calls = 0, members = -1;
    bool owner = false, opened = false, wrote = false;
    // Declared last, so the other members are initialised before the object registers itself. The
    // ids are filled in after construction, which works because no callbacks run in between.
    CCallback<TakeOver, LobbyChatUpdate_t> callback{this, &TakeOver::On};
    void On(LobbyChatUpdate_t* u) {
      if (u->m_ulSteamIDLobby != lobby.ConvertToUint64()) return;
      ++calls;
      // The values are noted at the moment of the callback and checked later in the test body.
      // Starting members at -1 keeps a handler that never ran apart from one that saw an empty
      // lobby.
      members = SteamMatchmaking()->GetNumLobbyMembers(lobby);
      owner = SteamMatchmaking()->GetLobbyOwner(lobby) == me;
      opened = SteamMatchmaking()->SetLobbyJoinable(lobby, true);
      wrote = SteamMatchmaking()->SetLobbyData(lobby, "players", "1");
    }
  };
  hub.Use(BOB);
  TakeOver bob;
  bob.lobby = lobby;
  bob.me = Id(BOB);

  hub.Use(ALICE);
  SteamMatchmaking()->LeaveLobby(lobby);
  hub.RunAll();
  ASSERT_EQ(bob.calls, 1);
  // Alice is already out of Bob's copy when his handler runs, so the departure is applied before
  // it is announced.
  EXPECT_EQ(bob.members, 1);
  EXPECT_TRUE(bob.owner);
  EXPECT_TRUE(bob.opened);
  EXPECT_TRUE(bob.wrote);
  // The writes made inside the handler need another round to the service and back before Bob can
  // read them.
  hub.RunAll();
  hub.Use(BOB);
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "players"), "1");
  // Opened again, the lobby takes the next player.
  EXPECT_EQ(Join(CAROL, lobby), static_cast<uint32_t>(k_EChatRoomEnterResponseSuccess));
}

// Two senders are interleaved, and one of them uses two channels. Order is promised for one sender
// on one channel, so the test sorts the texts by sender and channel before comparing and expects
// nothing about how the senders mix.
TEST_F(HubTest, MessagesKeepTheirOrderPerChannelAndTheTrueSender) {
  LobbyWithAcceptedMembers(BOB, {ALICE, CAROL});

  for (int i = 0; i < 40; ++i) {
    // Odd numbers go to channel 106 and even ones to channel 0, which splits Alice's 40 messages
    // into 20 and 20. Carol's 40 all share channel 0 with Alice's even ones.
    ASSERT_TRUE(Send(ALICE, BOB, "a" + std::to_string(i), i % 2 ? 106 : 0));
    ASSERT_TRUE(Send(CAROL, BOB, "c" + std::to_string(i), 0));
  }
  Run(BOB);
  std::vector<std::string> fromAlice0, fromAlice106, fromCarol;
  for (auto& [from, text] : Drain(BOB, 0)) {
    if (from == Id(ALICE))
      fromAlice0.push_back(text);
    else if (from == Id(CAROL))
      fromCarol.push_back(text);
    else
      ADD_FAILURE() << "unexpected sender";
    // The first letter was written by the sender itself, so it must agree with the id that Steam
    // reports for the packet.
    EXPECT_EQ(text[0], from == Id(ALICE) ? 'a' : 'c');
  }
  for (auto& [from, text] : Drain(BOB, 106)) {
    EXPECT_EQ(from, Id(ALICE));
    fromAlice106.push_back(text);
  }
  // The sizes are asserted first because the loops below index the vectors without checking.
  ASSERT_EQ(fromAlice0.size(), 20u);
  ASSERT_EQ(fromAlice106.size(), 20u);
  ASSERT_EQ(fromCarol.size(), 40u);
  for (int i = 0; i < 20; ++i) {
    // Position i on channel 0 holds message 2i, and on channel 106 message 2i + 1: for i = 3 these
    // are a6 and a7.
    EXPECT_EQ(fromAlice0[i], "a" + std::to_string(2 * i));
    EXPECT_EQ(fromAlice106[i], "a" + std::to_string(2 * i + 1));
  }
  for (int i = 0; i < 40; ++i) EXPECT_EQ(fromCarol[i], "c" + std::to_string(i));

  // A reader's buffer bounds the copy; the rest of a longer message is lost.
  ASSERT_TRUE(Send(ALICE, BOB, std::string(900, 'x'), 107));
  Run(BOB);
  uint32_t size = 0;
  ASSERT_TRUE(SteamNetworking()->IsP2PPacketAvailable(&size, 107));
  EXPECT_EQ(size, 900u);
  std::vector<char> buffer(800, 0);
  uint32_t read = 0;
  CSteamID from;
  // The read succeeds although 100 of the 900 bytes do not fit. It still uses up the whole
  // message, so the remainder is not offered as a second packet and the next read fails.
  ASSERT_TRUE(SteamNetworking()->ReadP2PPacket(buffer.data(), 800, &read, &from, 107));
  EXPECT_EQ(read, 800u);
  EXPECT_FALSE(SteamNetworking()->IsP2PPacketAvailable(&size, 107));
  EXPECT_FALSE(SteamNetworking()->ReadP2PPacket(buffer.data(), 800, &read, &from, 107));
}

// A first message opens a session that the receiver has to answer. Each case sends the same two
// messages and varies only Bob's reaction, then checks what he can read and what failure Alice is
// told of.
TEST_F(HubTest, SessionRequestsAreHeldAcceptedOrExpire) {
  enum Answer { ACCEPT, NO_ANSWER, RECEIVER_LEAVES, RECEIVER_SENDS };
  struct Case {
    const char* what;
    Answer answer;
    bool delivered;
    int failCode;  // -1: no connect failure
  };
  const Case cases[] = {
      {"accepted", ACCEPT, true, -1},
      {"never answered", NO_ANSWER, false, k_EP2PSessionErrorTimeout},
      {"receiver goes offline", RECEIVER_LEAVES, false, k_EP2PSessionErrorDestinationNotLoggedIn},
      {"receiver writes back", RECEIVER_SENDS, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a hub of its own, because moving the clock or shutting Bob down would
    // otherwise carry over into the next one.
    CSteamHub local(2);
    ASSERT_TRUE(local.LogOnAll());
    local.Use(ALICE);
    Recorder<P2PSessionConnectFail_t> aliceFails;
    local.Use(BOB);
    Recorder<P2PSessionRequest_t> bobRequests;
    local.Use(ALICE);
    Result<LobbyCreated_t> created;
    created.Wait(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 4));
    SteamAPI_RunCallbacks();
    ASSERT_TRUE(created.got.has_value());
    const CSteamID lobby(created.got->m_ulSteamIDLobby);
    local.Use(BOB);
    SteamMatchmaking()->JoinLobby(lobby);
    // Brings Bob's entry into Alice's copy. Without it her sends below would be refused, as he
    // would not yet be a member in her eyes.
    local.RunAll();

    local.Use(ALICE);
    // Both sends report success while Bob has accepted nothing. The result says only that the
    // message was taken on, and a later failure arrives as a callback.
    ASSERT_TRUE(SteamNetworking()->SendP2PPacket(local.UserId(BOB), "one", 3, k_EP2PSendReliable, 100));
    ASSERT_TRUE(SteamNetworking()->SendP2PPacket(local.UserId(BOB), "two", 3, k_EP2PSendReliable, 100));
    local.Use(BOB);
    SteamAPI_RunCallbacks();
    ASSERT_EQ(bobRequests.got.size(), 1u);  // one request for the whole waiting batch
    EXPECT_EQ(bobRequests.got[0].m_steamIDRemote, local.UserId(ALICE));
    uint32_t size = 0;
    EXPECT_FALSE(SteamNetworking()->IsP2PPacketAvailable(&size, 100));  // held until accepted

    switch (c.answer) {
      case ACCEPT:
        SteamNetworking()->AcceptP2PSessionWithUser(local.UserId(ALICE));
        break;
      case NO_ANSWER:
        local.AdvanceTime(10000);
        break;
      case RECEIVER_LEAVES:
        local.Client(BOB).Shutdown();
        break;
      case RECEIVER_SENDS:
        // In this step Bob writes to Alice instead of calling the accept function. The case
        // expects her two messages to come through and no connect failure.
        ASSERT_TRUE(SteamNetworking()->SendP2PPacket(local.UserId(ALICE), "hi", 2, k_EP2PSendReliable, 101));
        break;
    }
    local.RunAll();
    local.Use(BOB);
    std::vector<std::string> got;
    // After Shutdown Bob has no logged-on client to read with, so this part is skipped and got
    // stays empty, as the case expects.
    if (local.Client(BOB).IsLoggedOn()) {
      // An answer after the expiry brings nothing back.
      SteamNetworking()->AcceptP2PSessionWithUser(local.UserId(ALICE));
      local.RunAll();
      local.Use(BOB);
      char buffer[16];
      uint32_t read = 0;
      CSteamID from;
      while (SteamNetworking()->ReadP2PPacket(buffer, sizeof buffer, &read, &from, 100)) {
        EXPECT_EQ(from, local.UserId(ALICE));
        // The messages are sent without a terminating zero, so the text has to be built from the
        // length that was read.
        got.emplace_back(buffer, read);
      }
    }
    if (c.delivered)
      EXPECT_EQ(got, (std::vector<std::string>{"one", "two"}));
    else
      EXPECT_TRUE(got.empty());
    if (c.failCode < 0) {
      EXPECT_TRUE(aliceFails.got.empty());
    } else {
      // Two messages were lost, but Alice gets a single failure, because it is reported for the
      // session and not for each packet.
      ASSERT_EQ(aliceFails.got.size(), 1u);
      EXPECT_EQ(aliceFails.got[0].m_steamIDRemote, local.UserId(BOB));
      EXPECT_EQ(aliceFails.got[0].m_eP2PSessionError, c.failCode);
    }
  }
}

// Sending needs a lobby that both users are in. Carol is given a lobby of her own, so her refusal
// shows that being in some lobby is not enough.
TEST_F(HubTest, MessagesGoOnlyBetweenMembersOfTheSameLobby) {
  const CSteamID first = CreateLobby(ALICE);
  const CSteamID second = CreateLobby(CAROL);
  ASSERT_EQ(Join(BOB, first), k_EChatRoomEnterResponseSuccess);
  hub.RunAll();
  EXPECT_TRUE(Send(ALICE, BOB, "in", 0));
  EXPECT_FALSE(Send(ALICE, CAROL, "out", 0));  // Carol is in another lobby
  EXPECT_FALSE(Send(ALICE, DAVE, "out", 0));   // Dave is in none
  EXPECT_FALSE(Send(ALICE, ALICE, "self", 0));
  hub.Use(ALICE);
  // Bob is a valid receiver here, so it is the channel that gets these refused: one is negative,
  // the other larger than 16 bits can hold.
  EXPECT_FALSE(SteamNetworking()->SendP2PPacket(Id(BOB), "x", 1, k_EP2PSendReliable, -1));
  EXPECT_FALSE(SteamNetworking()->SendP2PPacket(Id(BOB), "x", 1, k_EP2PSendReliable, 70000));
  EXPECT_FALSE(SteamNetworking()->SendP2PPacket(first, "x", 1, k_EP2PSendReliable, 0));  // a lobby is no user
  hub.RunAll();
  // Checks the receiving end too: the sends that returned false must not have reached anyone.
  EXPECT_TRUE(Drain(CAROL, 0).empty());
  EXPECT_TRUE(Drain(DAVE, 0).empty());
  (void)second;
}

TEST_F(HubTest, ListingShowsPublicJoinableLobbiesThroughTheFilters) {
  // Only this lobby is both public and joinable. The second drops out by its joinable flag and the
  // third by its type, so each rule has one lobby that depends on it.
  const CSteamID open = CreateLobby(ALICE);
  const CSteamID closed = CreateLobby(BOB);
  const CSteamID hidden = CreateLobby(CAROL, 8, k_ELobbyTypeFriendsOnly);
  hub.Use(ALICE);
  SteamMatchmaking()->SetLobbyData(open, "gametype", "3");
  hub.Use(BOB);
  SteamMatchmaking()->SetLobbyJoinable(closed, false);
  hub.RunAll();

  struct Case {
    const char* what;
    int gametype;  // numerical filter on "gametype", 0: none
    std::vector<CSteamID> expected;
  };
  const Case cases[] = {
      {"no filter", 0, {open}},
      {"matching filter", 3, {open}},
      {"other game type", 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hub.Use(DAVE);
    // Filters count for the next list request only, so every pass has to add them again before it
    // asks.
    SteamMatchmaking()->AddRequestLobbyListDistanceFilter(k_ELobbyDistanceFilterWorldwide);
    SteamMatchmaking()->AddRequestLobbyListResultCountFilter(100);
    if (c.gametype)
      SteamMatchmaking()->AddRequestLobbyListNumericalFilter("gametype", c.gametype, k_ELobbyComparisonEqual);
    Result<LobbyMatchList_t> list;
    list.Wait(SteamMatchmaking()->RequestLobbyList());
    Run(DAVE);
    ASSERT_TRUE(list.got.has_value());
    // The match count is asserted first, since the indexes below rely on it. One index further
    // must give an empty id.
    ASSERT_EQ(list.got->m_nLobbiesMatching, c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(SteamMatchmaking()->GetLobbyByIndex(static_cast<int>(i)), c.expected[i]);
    EXPECT_EQ(SteamMatchmaking()->GetLobbyByIndex(static_cast<int>(c.expected.size())), CSteamID());
  }
  // A listed lobby's data is readable by whoever listed it; a friends-only one's only by its
  // members' friends, which Dave is not.
  hub.Use(DAVE);
  // The last pass of the loop matched nothing, so Dave asks once more without filters to have the
  // open lobby in his list before reading its data.
  Result<LobbyMatchList_t> again;
  again.Wait(SteamMatchmaking()->RequestLobbyList());
  Run(DAVE);
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(open, "gametype"), "3");
  EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(open), 0);  // members are for members
  Recorder<LobbyDataUpdate_t> daveData;
  // True means that the question was sent. The refusal comes later as a data update with
  // m_bSuccess 0, and the lobby Dave may not see is answered in the same way as an id that belongs
  // to no lobby.
  EXPECT_TRUE(SteamMatchmaking()->RequestLobbyData(hidden));
  EXPECT_TRUE(SteamMatchmaking()->RequestLobbyData(
      CSteamID(CSteamID::Pack(999, 0, k_EUniversePublic, k_EAccountTypeChat))));
  Run(DAVE);
  ASSERT_EQ(daveData.got.size(), 2u);
  EXPECT_EQ(daveData.got[0].m_ulSteamIDLobby, hidden.ConvertToUint64());
  EXPECT_EQ(daveData.got[0].m_bSuccess, 0);
  EXPECT_EQ(daveData.got[1].m_bSuccess, 0);
}

TEST_F(HubTest, FriendsSeeEachOthersLobbyWhenBothNameEachOther) {
  CSteamHub local(3);
  local.MakeFriends(ALICE, BOB);
  ASSERT_TRUE(local.LogOnAll());
  local.Use(BOB);
  Result<LobbyCreated_t> created;
  created.Wait(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 4));
  local.RunAll();
  ASSERT_TRUE(created.got.has_value());
  // A second round, because news caused by Bob's step in the first round can miss Alice if her
  // turn came before his.
  local.RunAll();
  local.Use(ALICE);
  ASSERT_EQ(SteamFriends()->GetFriendCount(k_EFriendFlagImmediate), 1);
  EXPECT_EQ(SteamFriends()->GetFriendByIndex(0, k_EFriendFlagImmediate), local.UserId(BOB));
  FriendGameInfo_t info{};
  ASSERT_TRUE(SteamFriends()->GetFriendGamePlayed(local.UserId(BOB), &info));
  EXPECT_EQ(info.m_gameID.AppID(), SteamUtils()->GetAppID());
  EXPECT_EQ(info.m_steamIDLobby.ConvertToUint64(), created.got->m_ulSteamIDLobby);
  EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(local.UserId(BOB)), "Bob");
  // The lobby is public and Carol is logged on, yet without the friendship she gets no game
  // information about Bob.
  local.Use(CAROL);
  EXPECT_EQ(SteamFriends()->GetFriendCount(k_EFriendFlagImmediate), 0);
  EXPECT_FALSE(SteamFriends()->GetFriendGamePlayed(local.UserId(BOB), &info));
}

// Two calls are left waiting when the service goes away. Both must still be answered, as failures,
// so that code waiting for a result is not left hanging.
TEST_F(HubTest, AVanishingServiceEndsCallsAndStopsSteam) {
  hub.Use(ALICE);
  Result<LobbyCreated_t> created;
  created.Wait(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 8));
  Result<LobbyMatchList_t> list;
  list.Wait(SteamMatchmaking()->RequestLobbyList());
  hub.SetServiceUp(false);
  Run(ALICE);
  ASSERT_TRUE(created.got.has_value());
  EXPECT_TRUE(created.ioFailure);
  EXPECT_EQ(created.got->m_eResult, k_EResultNoConnection);
  ASSERT_TRUE(list.got.has_value());
  EXPECT_TRUE(list.ioFailure);
  EXPECT_FALSE(SteamAPI_IsSteamRunning());
  EXPECT_FALSE(SteamUser()->BLoggedOn());
  // Once the loss is known, a new call gets no handle at all instead of a result that fails later.
  EXPECT_EQ(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 8), k_uAPICallInvalid);
  EXPECT_FALSE(SteamNetworking()->SendP2PPacket(Id(BOB), "x", 1, k_EP2PSendReliable, 0));

  // When the service is back, the client logs on again by itself.
  hub.SetServiceUp(true);
  // Passing time is enough for the client to log on again, with no new SteamAPI_Init. The
  // logged-on state is checked after Alice's callback step.
  hub.AdvanceTime(2000);
  EXPECT_TRUE(SteamAPI_IsSteamRunning());
  Run(ALICE);
  EXPECT_TRUE(SteamUser()->BLoggedOn());
}

}  // namespace
