// Joining a lobby on the hub, from both ends: the host's answers to requests (the password before
// the version, the slots, the sender the service names, a refusal that keeps the password, a
// flood of requests, the counter of its own), and the joining machine's steps with their texts,
// retries, time-outs and connection failures.
#include "online/lobby_join.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "data/network_profile.h"
#include "online/lobby_room.h"
#include "online/services/steam_queries.h"
#include "online_fixture.h"

namespace {

// Plays both ends of a lobby join with Alice as the machine under test and Bob and Carol as peers
// that send hand-built packets. On the host side a request goes through HandleJoinRequests or
// PollJoinRequests, and the reply is read back at the sender; on the joining side UpdateLobbyJoin
// moves g_JoinScreen from entering to waiting and on to the room or an error. Packets and lobby
// events reach a user when Run is called for that user, so the order is send, Run, handler, then
// check. The screen, the session and the request counter are globals shared by the tests, which is
// why the fixtures fill them anew.
std::vector<uint8_t> Request(int version, const wchar_t* password, uint64_t claimedId, const wchar_t* name) {
  CPlayerInfoPacket p{};
  p.version = version;
  std::wcsncpy(p.password, password, NAME_CHARS - 1);
  p.player.steamId = claimedId;
  p.player.index = -1;
  std::wcsncpy(p.player.name, name, NAME_CHARS - 1);
  p.player.level = 4;
  std::vector<uint8_t> bytes(PLAYER_INFO_PACKET_SIZE);
  SerializePlayerInfoPacket(p, bytes.data());
  return bytes;
}

// Builds the host's answer with the host ready in slot 0. A guest of 0 gives slot 1 the index -1,
// which marks it free, and that is how the refusals below are made.
std::vector<uint8_t> Reply(int result, const wchar_t* name, const wchar_t* password, uint64_t host,
                           uint64_t guest) {
  CJoinReplyPacket r{};
  r.result = static_cast<int8_t>(result);
  r.hostSlot = 0;
  r.gameType = GAME_TYPE_LV10;
  r.cardRarity = CARD_RARITY_RARE;
  r.slots[0].steamId = host;
  r.slots[0].index = 0;
  r.slots[0].readyStatus = STATUS_READY;
  std::wcscpy(r.slots[0].name, L"Bob");
  r.slots[1].steamId = guest;
  r.slots[1].index = guest ? 1 : -1;
  r.slots[1].readyStatus = guest ? STATUS_NOT_READY : 0;
  std::wcscpy(r.slots[1].name, L"Alice");
  // Copying at most one character less than the field holds keeps the last one zero from the
  // initialiser, so a long name still ends.
  std::wcsncpy(r.lobbyName, name, LONG_TEXT_CHARS - 1);
  std::wcsncpy(r.lobbyPassword, password, LONG_TEXT_CHARS - 1);
  std::vector<uint8_t> bytes(JOIN_REPLY_PACKET_SIZE);
  SerializeJoinReplyPacket(r, bytes.data());
  return bytes;
}

// Global because RecordEntry has no test object to write into; SetUp clears it so that calls
// counts one test's openings.
struct OpenedEntry {
  int calls = 0;
  std::wstring* text = nullptr;
  int maxGlyphs = 0;
  int room = 0;
  std::wstring title;
} g_Opened;

// Takes the place of the password entry: it notes what it was given and leaves the text alone, so
// a test sees the request to open without any typing.
void RecordEntry(std::wstring* text, int32_t*, int maxGlyphs, int room, const wchar_t* title) {
  ++g_Opened.calls;
  g_Opened.text = text;
  g_Opened.maxGlyphs = maxGlyphs;
  g_Opened.room = room;
  g_Opened.title = title;
}

class JoinTest : public OnlineTest {
 protected:
  // The base logs on first, and the join state is laid over it. Resetting the counter makes the
  // first PollJoinRequests of a test look at the queue at once instead of continuing an earlier
  // test's count.
  void SetUp() override {
    OnlineTest::SetUp();
    g_SteamQueries = &queries;
    g_JoinScreen = CLobbyJoinScreen{};
    ResetJoinRequestCounter();
    std::wcscpy(g_NetworkProfile.playerName, L"Alice");
    std::wcscpy(g_NetworkProfile.avatarCardId, CARD_A);
    g_Opened = OpenedEntry{};
    SetJoinPasswordEntryOpener(RecordEntry);
  }
  // Both globals are cleared before the fixture goes away, since g_SteamQueries points at its
  // member and would be left dangling.
  void TearDown() override {
    SetJoinPasswordEntryOpener(nullptr);
    g_SteamQueries = nullptr;
    OnlineTest::TearDown();
  }
  // Holds one action down for a single update and then clears them all, so a later UpdateLobbyJoin
  // does not see the same press again.
  void Press(int32_t CActionStates::*key) {
    g_JoinScreen.actions = CActionStates{};
    g_JoinScreen.actions.*key = AS_PRESSED;
    UpdateLobbyJoin();
    g_JoinScreen.actions = CActionStates{};
  }
  // The replies the host sent to a user, read.
  std::vector<CJoinReplyPacket> RepliesTo(int user) {
    std::vector<CJoinReplyPacket> out;
    for (auto& [from, bytes] : Received(user, P2P_JOIN_REPLY)) {
      EXPECT_EQ(from, Id(ALICE));
      // Gives the parser a buffer of full size whatever length arrived; missing bytes become zero.
      bytes.resize(JOIN_REPLY_PACKET_SIZE);
      CJoinReplyPacket r;
      EXPECT_TRUE(ParseJoinReplyPacket(bytes.data(), &r));
      out.push_back(r);
    }
    return out;
  }
  // Delivers everything pending, then counts as Bob, who stays in his lobby while Alice comes and
  // goes. Alice is made the current user again because the calls that follow act for her.
  int Members(CSteamID lobby) {
    RunAll();
    hub.Use(BOB);
    const int n = SteamMatchmaking()->GetNumLobbyMembers(lobby);
    hub.Use(ALICE);
    return n;
  }

  CSteamQueries queries;
};

// ---- the host ----

class HostTest : public JoinTest {
 protected:
  // Bob and Carol enter and accept Alice's connection beforehand, so her replies can reach them.
  // Being in the Steam lobby gives them no player slot; that takes a granted request.
  void SetUp() override {
    JoinTest::SetUp();
    lobby = AliceCreates();
    for (int user : {BOB, CAROL}) {
      Joins(user, lobby);
      Accept(user, ALICE);
    }
    Run(ALICE);
    AliceHosts(lobby, -1);
    g_JoinScreen.lobbyNameEdit = L"Den";
    // A grant carries this edited password, not the session's: the public case below empties the
    // session's password and still expects "moss" in the reply.
    g_JoinScreen.lobbyPasswordEdit = L"moss";
    g_LobbySession.lobbyName = L"Den";
  }
  CSteamID lobby;
};

// The host is at version 1105, so 1104 is older and 1106 newer. The first case is wrong in both
// password and version, and its answer shows which check comes first.
TEST_F(HostTest, EachRequestGetsItsAnswer) {
  struct Case {
    const char* what;
    const wchar_t* lobbyPassword;
    const wchar_t* password;
    int version;
    int slotOneHolder;  // -1 free
    int result;
  } cases[] = {
      {"the password is checked before the version", L"moss", L"mist", 1104, -1, JOIN_WRONG_PASSWORD},
      {"an older requester", L"moss", L"moss", 1104, -1, JOIN_REQUESTER_OLDER},
      {"a newer requester", L"moss", L"moss", 1106, -1, JOIN_REQUESTER_NEWER},
      {"already in the lobby", L"moss", L"moss", 1105, BOB, JOIN_ALREADY_IN_LOBBY},
      {"both slots taken", L"moss", L"moss", 1105, CAROL, JOIN_LOBBY_FULL},
      {"a public lobby takes any password", L"", L"anything", 1105, -1, 1},
      {"the right password", L"moss", L"moss", 1105, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with slot 1 free and no peers. Otherwise the grant in the public case would
    // leave Bob in the slot, and the last case would be answered with already in the lobby.
    RemovePlayerSlot(1);
    g_LobbySession.chat.ClearPeers();
    if (c.slotOneHolder >= 0) {
      // With Carol here the answer must be full, although the request claims her id. A host that
      // believed the claim would answer already in the lobby, and would also miss Bob in the case
      // before.
      g_LobbySession.slots[1] =
          MakePlayerSlot(Id(c.slotOneHolder), 1, STATUS_READY, L"Them", CARD_B, 1, 0, 0);
    }
    g_LobbySession.lobbyPassword = c.lobbyPassword;
    // The record claims to be Carol's: the slot takes the sender the service names.
    SendRaw(BOB, ALICE, Request(c.version, c.password, Id(CAROL).ConvertToUint64(), L"Tavi"),
            P2P_JOIN_REQUEST);
    Run(ALICE);
    HandleJoinRequests();
    const std::vector<CJoinReplyPacket> replies = RepliesTo(BOB);
    ASSERT_EQ(replies.size(), 1u);
    const CJoinReplyPacket& r = replies[0];
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.gameType, GAME_TYPE_LV5);
    EXPECT_EQ(r.cardRarity, 4);
    EXPECT_STREQ(r.lobbyName, L"Den");
    const bool granted = c.result == 1;
    // A refusal never tells the password.
    EXPECT_STREQ(r.lobbyPassword, granted ? L"moss" : L"");
    if (granted) {
      const CPlayerSlot& slot = g_LobbySession.slots[1];
      EXPECT_EQ(slot.steamId, Id(BOB));
      EXPECT_EQ(slot.index, 1);
      EXPECT_EQ(slot.readyStatus, STATUS_NOT_READY);
      EXPECT_STREQ(slot.name, L"Tavi");
      EXPECT_EQ(r.slots[1].steamId, Id(BOB).ConvertToUint64());
      EXPECT_EQ(g_LobbySession.chat.GetPeers(), std::vector<CSteamID>{Id(BOB)});
      EXPECT_EQ(g_LobbySession.chat.GetMessages().back().GetText(), L"Tavi has joined the lobby!");
      // The player count is published as lobby data, so it is read after everybody's callbacks
      // have run.
      RunAll();
      EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "players"), "2");
    } else if (c.slotOneHolder < 0) {
      // Cases where the test itself filled slot 1 are left out, since there the slot is rightly
      // taken after a refusal.
      EXPECT_LT(g_LobbySession.slots[1].index, 0);
      EXPECT_TRUE(g_LobbySession.chat.GetPeers().empty());
    }
  }
}

// A record that fails to parse is dropped without even a refusal, and slot 1 stays free. The
// claimed id of 0 is not the cause: the flood test sends the same id and is granted.
TEST_F(HostTest, AnUnreadableRequestGetsNoReply) {
  std::vector<uint8_t> bad = Request(1105, L"moss", 0, L"Tavi");
  bad[520 + 9] = 9;  // a ready status no record has
  SendRaw(BOB, ALICE, bad, P2P_JOIN_REQUEST);
  Run(ALICE);
  HandleJoinRequests();
  EXPECT_TRUE(RepliesTo(BOB).empty());
  EXPECT_LT(g_LobbySession.slots[1].index, 0);
}

// Bob's request lies behind 300 of Carol's and before 300 more, 601 in all. One look has to read
// past the first 300 to find him, yet send Carol one reply and not 600.
TEST_F(HostTest, AFloodOfRequestsDoesNotStarveAJoiner) {
  g_LobbySession.lobbyPassword = L"moss";
  for (int i = 0; i < 300; ++i) SendRaw(CAROL, ALICE, Request(1105, L"guess", 0, L"Carol"), P2P_JOIN_REQUEST);
  SendRaw(BOB, ALICE, Request(1105, L"moss", 0, L"Tavi"), P2P_JOIN_REQUEST);
  for (int i = 0; i < 300; ++i) SendRaw(CAROL, ALICE, Request(1105, L"guess", 0, L"Carol"), P2P_JOIN_REQUEST);
  Run(ALICE);
  // One look answers every sender once, the flooder with one refusal.
  PollJoinRequests();
  const std::vector<CJoinReplyPacket> bob = RepliesTo(BOB);
  ASSERT_EQ(bob.size(), 1u);
  EXPECT_EQ(bob[0].result, 1);
  const std::vector<CJoinReplyPacket> carol = RepliesTo(CAROL);
  ASSERT_EQ(carol.size(), 1u);
  EXPECT_EQ(carol[0].result, JOIN_WRONG_PASSWORD);

  // The next look comes 100 calls later, whatever else the room does meanwhile.
  SendRaw(CAROL, ALICE, Request(1105, L"moss", 0, L"Carol"), P2P_JOIN_REQUEST);
  // The request is delivered before the silent polls, so the lack of a reply comes from the
  // counter and not from the delivery.
  Run(ALICE);
  // Runs JOIN_REQUEST_INTERVAL - 1 calls, 99 for an interval of 100; the call after the check is
  // the hundredth and looks again. Carol has the right password this time, so the refusal shows
  // that Bob kept the slot.
  for (int i = 1; i < JOIN_REQUEST_INTERVAL; ++i) PollJoinRequests();
  EXPECT_TRUE(RepliesTo(CAROL).empty());
  PollJoinRequests();
  const std::vector<CJoinReplyPacket> full = RepliesTo(CAROL);
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0].result, JOIN_LOBBY_FULL);
}

// ---- the joining machine ----

class JoinerTest : public JoinTest {
 protected:
  // Bob owns the lobby but runs no host code, so each answer Alice gets is one the test sends. The
  // session is filled as if she had picked his lobby and typed "mist"; statLevel is the level her
  // request will carry.
  void SetUp() override {
    JoinTest::SetUp();
    lobby = Creates(BOB);
    g_LobbySession.lobbyId = lobby;
    g_LobbySession.hostId = Id(BOB);
    g_LobbySession.lobbyName = L"Den";
    g_LobbySession.lobbyPassword = L"mist";
    g_JoinScreen.statLevel = 6;
  }
  // Alice asks to enter the lobby and her request goes out: sub-state 504. What Bob received.
  std::vector<std::pair<CSteamID, std::vector<uint8_t>>> EnterAndRequest() {
    std::vector<std::pair<CSteamID, std::vector<uint8_t>>> got;
    EnterSteps();
    got = Received(BOB, P2P_JOIN_REQUEST);
    return got;
  }
  // Kept apart from EnterAndRequest because ASSERT macros need a function that returns void. The
  // first update finds the entry unanswered and stays; after Run has delivered it, the second
  // sends the request and starts the wait at 0. Bob accepts before that update so the request can
  // reach him.
  void EnterSteps() {
    g_Network->JoinLobby(lobby);
    g_JoinScreen.subState = JOIN_SUBSTATE_ENTERING;
    g_JoinScreen.stateTimer = 0;
    UpdateLobbyJoin();
    EXPECT_EQ(g_JoinScreen.subState, JOIN_SUBSTATE_ENTERING);
    Run(ALICE);
    Accept(BOB, ALICE);
    UpdateLobbyJoin();
    ASSERT_EQ(g_JoinScreen.subState, JOIN_SUBSTATE_WAITING);
    ASSERT_EQ(g_JoinScreen.stateTimer, 0);
  }
  // Brings the packet as far as Alice's queue. The screen does not change until the next
  // UpdateLobbyJoin reads it, so a test can do something in between. Another sender can be named
  // to play an impostor.
  void BobSends(const std::vector<uint8_t>& bytes, int from = BOB) {
    Accept(from, ALICE);
    SendRaw(from, ALICE, bytes, P2P_JOIN_REPLY);
    Run(ALICE);
  }
  void ExpectError(const wchar_t* text, bool retry, bool password) {
    EXPECT_EQ(g_JoinScreen.subState, JOIN_SUBSTATE_ERROR);
    EXPECT_EQ(g_JoinScreen.errorText, text);
    EXPECT_EQ(g_JoinScreen.joinRetryOffered, retry);
    EXPECT_EQ(g_JoinScreen.joinRetryPassword, password);
    EXPECT_EQ(g_JoinScreen.menuCursor, 0);
  }
  CSteamID lobby;
};

// After the grant Alice sits in slot 1. When Bob leaves she moves to slot 0, becomes host and
// leaves slot 1 free, while her screen stays in the room.
TEST_F(JoinerTest, AGrantedJoinerHearsOfTheHostLeavingAndTakesTheHostSlot) {
  // The scene connects the room's handler; the join installs it as the room opens.
  SetRoomMemberCountHandler(OnLobbyMemberCountChanged);
  EnterAndRequest();
  BobSends(Reply(1, L"Den", L"mist", Id(BOB).ConvertToUint64(), Id(ALICE).ConvertToUint64()));
  UpdateLobbyJoin();
  ASSERT_EQ(g_JoinScreen.subState, JOIN_SUBSTATE_ROOM);
  hub.Use(BOB);
  SteamMatchmaking()->LeaveLobby(lobby);
  RunAll();
  // The handler is global and would otherwise still be called in later tests.
  SetRoomMemberCountHandler(nullptr);
  CLobbySession& s = g_LobbySession;
  EXPECT_EQ(s.chat.GetMessages().back().GetText(), L"Bob has left the lobby.");
  EXPECT_TRUE(s.isHost);
  EXPECT_EQ(s.ownSlot, 0);
  EXPECT_EQ(s.slots[0].steamId, Id(ALICE));
  EXPECT_LT(s.slots[1].index, 0);
  EXPECT_EQ(g_JoinScreen.subState, JOIN_SUBSTATE_ROOM);
}

TEST_F(JoinerTest, TheRequestAndAGrant) {
  auto sent = EnterAndRequest();
  ASSERT_EQ(sent.size(), 1u);
  CPlayerInfoPacket request;
  sent[0].second.resize(PLAYER_INFO_PACKET_SIZE);
  ASSERT_TRUE(ParsePlayerInfoPacket(sent[0].second.data(), &request));
  EXPECT_EQ(request.version, 1105);
  EXPECT_STREQ(request.password, L"mist");
  EXPECT_EQ(request.player.steamId, Id(ALICE).ConvertToUint64());
  EXPECT_EQ(request.player.index, -1);
  EXPECT_STREQ(request.player.name, L"Alice");
  EXPECT_EQ(request.player.level, 6);

  // A grant from anyone but the host is not the host's answer.
  Joins(CAROL, lobby);
  // Carol is a member too, so membership alone does not make a sender the host. Her packet must
  // leave the wait intact, as the real grant right after it still has to work.
  BobSends(Reply(1, L"Fake", L"", Id(CAROL).ConvertToUint64(), Id(ALICE).ConvertToUint64()), CAROL);
  UpdateLobbyJoin();
  EXPECT_EQ(g_JoinScreen.subState, JOIN_SUBSTATE_WAITING);

  BobSends(Reply(1, L"Den", L"mist", Id(BOB).ConvertToUint64(), Id(ALICE).ConvertToUint64()));
  UpdateLobbyJoin();
  EXPECT_EQ(g_JoinScreen.subState, JOIN_SUBSTATE_ROOM);
  EXPECT_EQ(g_JoinScreen.stateTimer, 0);
  const CLobbySession& s = g_LobbySession;
  EXPECT_EQ(s.ownSlot, 1);
  EXPECT_FALSE(s.isHost);
  EXPECT_EQ(s.gameType, GAME_TYPE_LV10);
  EXPECT_EQ(s.cardRarity, CARD_RARITY_RARE);
  EXPECT_EQ(s.lobbyName, L"Den");
  EXPECT_EQ(g_JoinScreen.lobbyPasswordEdit, L"mist");
  // One star for each character, four for "mist", while the edit field keeps the plain text.
  EXPECT_EQ(std::wstring(g_JoinScreen.passwordMask), L"****");
  EXPECT_EQ(s.slots[0].steamId, Id(BOB));
  EXPECT_EQ(s.slots[1].steamId, Id(ALICE));
  CQMR_P2PChat& chat = g_LobbySession.chat;
  ASSERT_EQ(chat.GetMessageCount(), 2);
  EXPECT_EQ(chat.GetMessages()[0].GetText(), L"Joined lobby Den!");
  EXPECT_EQ(chat.GetMessages()[1].GetText(), L"Press Enter to write messages in chat.");
  EXPECT_EQ(chat.GetPeers(), std::vector<CSteamID>{Id(BOB)});
  EXPECT_EQ(Members(lobby), 3);  // Bob, Carol and Alice
}

// Every round enters the lobby afresh: the count is 2 with Alice in it and must fall back to 1
// after the refusal, or the next round would start with her still inside.
TEST_F(JoinerTest, RefusalsShowTheirTextsAndLeaveTheLobby) {
  struct Case {
    int result;
    const wchar_t* text;
    bool retry;
    bool password;
  } cases[] = {{JOIN_ALREADY_IN_LOBBY, L"Your player id is already in this lobby.", true, false},
               {JOIN_REQUESTER_OLDER, L"Lobby is using newer game version.", false, false},
               {JOIN_REQUESTER_NEWER, L"Lobby is using older game version.", false, false},
               {JOIN_LOBBY_FULL, L"Lobby is full.", false, false},
               {JOIN_WRONG_PASSWORD, L"Wrong password.", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    EnterAndRequest();
    EXPECT_EQ(Members(lobby), 2);
    BobSends(Reply(c.result, L"Den", L"", Id(BOB).ConvertToUint64(), 0));
    UpdateLobbyJoin();
    ExpectError(c.text, c.retry, c.password);
    // Alice's departure has to travel through her callbacks and then Bob's before the count is
    // taken.
    Run(ALICE);
    Run(BOB);
    EXPECT_EQ(Members(lobby), 1);
  }
  // A code outside the table gives an empty text and a plain retry that does not ask for the
  // password.
  const CJoinRefusal other = JoinRefusalOf(-9);
  EXPECT_STREQ(other.text, L"");
  EXPECT_TRUE(other.retryOffered);
  EXPECT_FALSE(other.retryAsksPassword);
}

// Walks through the ways out of the dialog: retry with a new password, plain retry, and back to
// the list.
TEST_F(JoinerTest, TheErrorDialog) {
  // Wrong password: Retry asks for the password again.
  EnterAndRequest();
  BobSends(Reply(JOIN_WRONG_PASSWORD, L"Den", L"", Id(BOB).ConvertToUint64(), 0));
  UpdateLobbyJoin();
  Press(&CActionStates::right);
  EXPECT_EQ(g_JoinScreen.menuCursor, 1);
  Press(&CActionStates::left);
  EXPECT_EQ(g_JoinScreen.menuCursor, 0);
  Press(&CActionStates::decide);
  EXPECT_EQ(g_JoinScreen.subState, JOIN_SUBSTATE_PASSWORD);
  EXPECT_EQ(g_Opened.calls, 1);
  EXPECT_EQ(g_Opened.text, &g_JoinScreen.lobbyPasswordEdit);
  EXPECT_EQ(g_Opened.maxGlyphs, 10);
  EXPECT_EQ(g_Opened.room, 256);
  EXPECT_EQ(g_Opened.title, L"Lobby pass");

  // Any other retry enters the lobby again; then Retry sends a new request.
  g_JoinScreen.subState = JOIN_SUBSTATE_WAITING;
  // Setting the timer to the limit makes the very next update time out, with no need to count
  // through the wait.
  g_JoinScreen.stateTimer = JOIN_TIMEOUT_UPDATES;
  UpdateLobbyJoin();
  ExpectError(L"Timeout connecting to user.", true, false);
  Press(&CActionStates::decide);
  EXPECT_EQ(g_JoinScreen.subState, JOIN_SUBSTATE_ENTERING);
  EXPECT_EQ(g_Network->GetJoinState(), LOBBY_JOIN_PENDING);

  // Cancel, OK and the Cancel button all go back to the list with the lobby forgotten.
  struct Case {
    const char* what;
    bool retry;
    int cursor;
    int32_t CActionStates::*key;
  } cases[] = {{"Cancel pressed", true, 0, &CActionStates::cancel},
               {"the Cancel button", true, 1, &CActionStates::decide},
               {"OK", false, 0, &CActionStates::decide}};
  // Cursor 1 is the Cancel button. In the OK case the cursor is 0, as on Retry, but with no retry
  // offered the same decide key goes back to the list. The session and edit fields are refilled
  // each round because the round before wiped them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_LobbySession.lobbyId = lobby;
    g_LobbySession.lobbyPassword = L"mist";
    g_JoinScreen.lobbyPasswordEdit = L"mist";
    // A stray code is planted so that the check for -1 shows a real reset and not the values of a
    // fresh screen.
    g_JoinScreen.lobbyNameCodes[3] = 7;
    g_JoinScreen.subState = JOIN_SUBSTATE_ERROR;
    g_JoinScreen.joinRetryOffered = c.retry;
    g_JoinScreen.menuCursor = c.cursor;
    Press(c.key);
    EXPECT_EQ(g_JoinScreen.subState, JOIN_SUBSTATE_LIST);
    EXPECT_EQ(g_JoinScreen.stateTimer, 0);
    EXPECT_FALSE(g_LobbySession.lobbyId.IsValid());
    EXPECT_FALSE(g_LobbySession.hostId.IsValid());
    EXPECT_TRUE(g_LobbySession.lobbyPassword.empty());
    EXPECT_TRUE(g_JoinScreen.lobbyPasswordEdit.empty());
    for (int code : g_JoinScreen.lobbyNameCodes) EXPECT_EQ(code, -1);
    for (int code : g_JoinScreen.lobbyPasswordCodes) EXPECT_EQ(code, -1);
  }
}

// Alice times out and leaves, and then the grant for her first request lands in her queue. The
// retry has to drop it, or she would enter the room on an answer to a request already given up.
TEST_F(JoinerTest, AGrantAfterTheWaitEndedIsNotTakenForANewAttempt) {
  EnterAndRequest();
  g_JoinScreen.stateTimer = JOIN_TIMEOUT_UPDATES;
  UpdateLobbyJoin();
  ExpectError(L"Timeout connecting to user.", true, false);
  Run(ALICE);
  EXPECT_EQ(Members(lobby), 1);
  // The host's grant comes late; the retry's request must get its own answer.
  BobSends(Reply(1, L"Den", L"mist", Id(BOB).ConvertToUint64(), Id(ALICE).ConvertToUint64()));
  Press(&CActionStates::decide);
  Run(ALICE);
  UpdateLobbyJoin();
  ASSERT_EQ(g_JoinScreen.subState, JOIN_SUBSTATE_WAITING);
  // The update before this one sent the new request; this one would read a reply. Staying in the
  // wait shows that the old grant is gone from the queue.
  UpdateLobbyJoin();
  EXPECT_EQ(g_JoinScreen.subState, JOIN_SUBSTATE_WAITING);
}

TEST_F(JoinerTest, AnEntryThatComesAfterTheWaitIsLeft) {
  g_Network->JoinLobby(lobby);
  g_JoinScreen.subState = JOIN_SUBSTATE_ENTERING;
  // The updates see the timer at 0 up to JOIN_TIMEOUT_UPDATES, and the last of them gives up.
  // Alice's callbacks do not run in the loop, so the entry stays unanswered throughout.
  for (int i = 0; i <= JOIN_TIMEOUT_UPDATES; ++i) {
    UpdateLobbyJoin();
    ++g_JoinScreen.stateTimer;  // as the scene counts it
  }
  ExpectError(L"", false, false);
  // The entry succeeds after the screen has given up. Alice must leave again at once and send no
  // request, or she would stay a member of a lobby her screen no longer shows.
  Run(ALICE);  // Steam lets Alice in only now
  Run(BOB);
  EXPECT_EQ(Members(lobby), 1);
  EXPECT_TRUE(Received(BOB, P2P_JOIN_REQUEST).empty());

  // A failed entry shows the response's text.
  const struct {
    int response;
    const wchar_t* text;
  } texts[] = {{2, L"Lobby no longer exists."},
               {3, L"Lobby can't be joined right now."},
               {4, L"Lobby is full."},
               {5, L""}};
  for (const auto& t : texts) EXPECT_STREQ(LobbyEnterErrorText(t.response), t.text);
  g_JoinScreen.subState = JOIN_SUBSTATE_ENTERING;
  // No lobby on the hub was made with this id, so the entry fails and the dialog offers no retry.
  g_Network->JoinLobby(CSteamID(0x0180000100009999ull));
  Run(ALICE);
  UpdateLobbyJoin();
  EXPECT_EQ(g_JoinScreen.subState, JOIN_SUBSTATE_ERROR);
  EXPECT_FALSE(g_JoinScreen.joinRetryOffered);
}

// Once the request is out, a failed connection to the host ends the wait with a text chosen by the
// code; 1 stands here for a code without a text of its own.
TEST_F(JoinerTest, ConnectFailuresWhileWaiting) {
  // Before the request went out the handler changes nothing.
  g_JoinScreen.subState = JOIN_SUBSTATE_ENTERING;
  OnJoinConnectFail(Id(BOB), 4);
  EXPECT_EQ(g_JoinScreen.subState, JOIN_SUBSTATE_ENTERING);

  const struct {
    uint8_t code;
    const wchar_t* text;
  } cases[] = {{3, L"The lobby owner isn't connected to the lobby service."},
               {4, L"The lobby owner isn't responding."},
               {1, L"Unknown error."}};
  for (const auto& c : cases) {
    // Enters anew for each code, because the failure before it took Alice out of the lobby and put
    // the screen in the error state.
    EnterAndRequest();
    OnJoinConnectFail(Id(BOB), c.code);
    ExpectError(c.text, false, false);
    // A host that cannot be reached leaves nothing to stay for.
    Run(ALICE);
    Run(BOB);
    EXPECT_EQ(Members(lobby), 1);
  }
}

}  // namespace
