// The lobby service's rules, spoken to in raw frames: what a modified client could send.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/steam/steam_types.h"
#include "platform/wire/lobby_protocol.h"
#include "platform/wire/steam_id.h"
#include "server/lobby_service.h"
#include "server/lobby_store.h"

namespace {

using namespace lobby;

// Drives CLobbyService directly, without sockets or a real clock: the tests hand it message bytes
// and choose the time it sees. Feed unwraps a frame and passes its body to OnFrame; the service
// answers through IServiceOutput, where RecordingOutput decodes the frames and files them by
// connection. Take removes the frames of one type, so a later Take sees only what came since. A
// connection needs OnConnect and then a hello before other messages, which LogOn does; Create and
// Join build on that. Connection ids such as 10 and user numbers such as 5 are separate
// numberings.
const std::string kSecretA(64, 'a');
// Valid in form like kSecretA, so a logon refused with it is refused for the mismatch alone.
const std::string kSecretB(64, 'b');

// The body keeps the two type bytes at its front, so a Reader can be built on it directly; type
// repeats them for filtering.
struct Frame {
  uint16_t type;
  std::vector<uint8_t> body;
};

// Closing a connection only notes its id here. Frames sent to it afterwards are still recorded,
// and nothing is reported back to the service.
class RecordingOutput : public IServiceOutput {
 public:
  void Send(ConnId conn, const std::vector<uint8_t>& frame) override {
    FrameDecoder d;
    d.Feed(frame.data(), frame.size());
    std::vector<uint8_t> body;
    while (d.Next(body)) frames[conn].push_back(Frame{static_cast<uint16_t>(body[0] | (body[1] << 8)), body});
    // The service's own frames must have valid lengths too; a bad one fails the test that caused
    // it.
    EXPECT_FALSE(d.Broken());
  }
  void Close(ConnId conn) override { closed.insert(conn); }
  // Frames of one type sent to the connection since the last call, removed from the record.
  std::vector<Frame> Take(ConnId conn, uint16_t type) {
    std::vector<Frame> out, rest;
    // Both lists keep the order of arrival, and frames of other types stay for a later Take.
    for (Frame& f : frames[conn]) (f.type == type ? out : rest).push_back(std::move(f));
    frames[conn] = std::move(rest);
    return out;
  }
  std::map<ConnId, std::vector<Frame>> frames;
  std::set<ConnId> closed;
};

class LobbyServiceTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, so out and store have to stay declared
  // before the service that is given them.
  LobbyServiceTest() : store(MakeMemoryStore(GameSchema())), service(*store, out, ServiceConfig(), nullptr) {}

  static uint64_t User(uint32_t n) { return MakeUserSteamID(n).ConvertToUint64(); }

  // Passes on the first frame in the bytes. The ASSERT leaves only this helper, so the calling
  // test goes on after a failure.
  void Feed(ConnId conn, const std::vector<uint8_t>& frame) {
    FrameDecoder d;
    d.Feed(frame.data(), frame.size());
    std::vector<uint8_t> body;
    ASSERT_TRUE(d.Next(body));
    service.OnFrame(conn, body.data(), body.size(), now);
  }
  // Connects and logs on; the welcome's result.
  uint32_t LogOn(ConnId conn, uint32_t user, const std::string& secret) {
    service.OnConnect(conn, now);
    HelloMsg hello;
    hello.appId = k_VellamorAppId;
    hello.user = User(user);
    hello.secret = secret;
    hello.persona = "P" + std::to_string(user);
    Feed(conn, EncodeHello(hello));
    std::vector<Frame> w = out.Take(conn, S_WELCOME);
    // 0 means there was not exactly one welcome. It cannot be taken for success, since k_EResultOK
    // is 1.
    if (w.size() != 1) return 0;
    Reader r(w[0].body.data(), w[0].body.size());
    return r.U32();
  }
  // Creates a public lobby for four and gives its id, the third field of the answer. The two
  // fields before it are skipped unchecked, so a caller learns of a failure from an id of 0.
  uint64_t Create(ConnId conn) {
    Writer w(C_CREATE_LOBBY);
    w.U64(1);
    w.U8(k_ELobbyTypePublic);
    w.I32(4);
    Feed(conn, w.Frame());
    std::vector<Frame> f = out.Take(conn, S_LOBBY_CREATED);
    if (f.size() != 1) return 0;
    Reader r(f[0].body.data(), f[0].body.size());
    r.U64();
    r.U32();
    return r.U64();
  }
  // Gives the enter response, which follows two 64-bit fields in the answer, or 0 when there was
  // not exactly one answer. Success is 1, so the two stay apart.
  uint32_t Join(ConnId conn, uint64_t lobbyId) {
    Writer w(C_JOIN_LOBBY);
    w.U64(2);
    w.U64(lobbyId);
    Feed(conn, w.Frame());
    std::vector<Frame> f = out.Take(conn, S_LOBBY_ENTER);
    if (f.size() != 1) return 0;
    Reader r(f[0].body.data(), f[0].body.size());
    r.U64();
    r.U64();
    return r.U32();
  }
  std::vector<uint8_t> SetData(uint64_t lobbyId, const std::string& key, const std::string& value) {
    Writer w(C_SET_LOBBY_DATA);
    w.U64(lobbyId);
    w.Str(key);
    w.Str(value);
    return w.Frame();
  }
  // The message names the recipient but not the sender; the service has to know that from the
  // connection.
  std::vector<uint8_t> P2P(uint32_t to, int channel, const std::string& text) {
    Writer w(C_P2P_SEND);
    w.U64(User(to));
    w.I32(channel);
    w.U8(k_EP2PSendReliable);
    w.Blob(text.data(), text.size());
    return w.Frame();
  }
  // The closed set is asked first, because the recorder does not stop a closed connection from
  // being fed. After that, exactly one pong must answer the ping.
  bool Alive(ConnId conn) {
    if (out.closed.count(conn)) return false;
    Writer w(C_PING);
    w.U64(77);
    Feed(conn, w.Frame());
    return out.Take(conn, S_PONG).size() == 1;
  }

  // In milliseconds, like the timeouts of ServiceConfig; it moves only when a test adds to it.
  uint64_t now = 1000;
  RecordingOutput out;
  std::unique_ptr<ILobbyStore> store;
  CLobbyService service;
};

TEST_F(LobbyServiceTest, AUserIdIsBoundToTheSecretOfItsFirstLogon) {
  EXPECT_EQ(LogOn(10, 5, kSecretA), static_cast<uint32_t>(k_EResultOK));
  // Someone else claims user 5.
  EXPECT_EQ(LogOn(11, 5, kSecretB), static_cast<uint32_t>(k_EResultAccessDenied));
  EXPECT_TRUE(out.closed.count(11));
  EXPECT_TRUE(Alive(10));
  // The refused logon neither counts as a user nor pushes out the first connection.
  EXPECT_EQ(service.OnlineUsers(), 1u);
  // The owner of the secret logs on again elsewhere: the old connection gives way.
  EXPECT_EQ(LogOn(12, 5, kSecretA), static_cast<uint32_t>(k_EResultOK));
  EXPECT_TRUE(out.closed.count(10));
  EXPECT_TRUE(Alive(12));
  // Other users bind their own ids.
  EXPECT_EQ(LogOn(13, 6, kSecretB), static_cast<uint32_t>(k_EResultOK));
}

TEST_F(LobbyServiceTest, BadInputClosesThatConnectionOnly) {
  ASSERT_EQ(LogOn(10, 5, kSecretA), static_cast<uint32_t>(k_EResultOK));
  const uint64_t lobbyId = Create(10);
  ASSERT_NE(lobbyId, 0u);

  struct Case {
    const char* what;
    bool logOnFirst;
    std::vector<uint8_t> frame;
  };
  Writer unknown(999);
  // A create message needs a lobby type and a size after this first field.
  Writer truncated(C_CREATE_LOBBY);
  truncated.U64(1);
  // A complete ping plus one byte: a body has to be used up exactly.
  Writer trailing(C_PING);
  trailing.U64(1);
  trailing.U8(0);
  Writer oversizedKey(C_SET_LOBBY_DATA);
  oversizedKey.U64(lobbyId);
  oversizedKey.Str(std::string(300, 'k'));
  oversizedKey.Str("v");
  Writer countTooLarge(C_STORE_STATS);
  countTooLarge.U32(100000);
  HelloMsg badSecret;
  badSecret.appId = k_VellamorAppId;
  badSecret.user = User(7);
  badSecret.secret = "not hex";
  badSecret.persona = "x";
  // The secret is made valid again, which leaves the app id as the only wrong field.
  HelloMsg wrongApp = badSecret;
  wrongApp.secret = kSecretA;
  wrongApp.appId = 1;
  const Case cases[] = {
      {"message before logon", false, P2P(5, 0, "x")},
      {"unknown type", true, unknown.Frame()},
      {"truncated", true, truncated.Frame()},
      {"trailing bytes", true, trailing.Frame()},
      {"key over its cap", true, oversizedKey.Frame()},
      {"row count over its cap", true, countTooLarge.Frame()},
      {"secret not hex", false, EncodeHello(badSecret)},
      {"other game", false, EncodeHello(wrongApp)},
  };
  // Each case gets a fresh connection, and a fresh user if it logs on: logging on a user again
  // would close that user's earlier connection and blur the result.
  ConnId conn = 100;
  uint32_t user = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++conn;
    if (c.logOnFirst) {
      ASSERT_EQ(LogOn(conn, ++user, kSecretA), static_cast<uint32_t>(k_EResultOK));
    } else {
      service.OnConnect(conn, now);
    }
    Feed(conn, c.frame);
    EXPECT_TRUE(out.closed.count(conn));
    // Connection 10 owns a lobby throughout and must still answer after each bad frame.
    EXPECT_TRUE(Alive(10));
  }
  // Closing the bad connections must leave the lobby of user 5 in place and the service's own
  // records in agreement.
  EXPECT_EQ(service.Lobbies().size(), 1u);
  std::string fault;
  EXPECT_TRUE(service.CheckConsistency(fault)) << fault;
}

TEST_F(LobbyServiceTest, OnlyTheOwnerChangesALobby) {
  ASSERT_EQ(LogOn(10, 5, kSecretA), static_cast<uint32_t>(k_EResultOK));
  ASSERT_EQ(LogOn(11, 6, kSecretA), static_cast<uint32_t>(k_EResultOK));
  const uint64_t lobbyId = Create(10);
  ASSERT_EQ(Join(11, lobbyId), static_cast<uint32_t>(k_EChatRoomEnterResponseSuccess));

  // User 6 is a member but not the owner. Connection 10 is in the lobby too, so an accepted change
  // would be announced there.
  Feed(11, SetData(lobbyId, "lobbyname", "taken over"));
  Writer joinable(C_SET_JOINABLE);
  joinable.U64(lobbyId);
  joinable.U8(0);
  Feed(11, joinable.Frame());
  Writer owner(C_SET_OWNER);
  owner.U64(lobbyId);
  owner.U64(User(6));
  Feed(11, owner.Frame());
  EXPECT_TRUE(out.Take(10, S_LOBBY_DATA).empty());
  EXPECT_TRUE(out.Take(10, S_LOBBY_JOINABLE).empty());
  EXPECT_TRUE(out.Take(10, S_LOBBY_OWNER).empty());
  // The state is read as well, since a missing announcement alone would not prove that nothing
  // changed.
  EXPECT_EQ(service.Lobbies()[0].owner, User(5));
  EXPECT_TRUE(service.Lobbies()[0].joinable);
  EXPECT_TRUE(Alive(11));  // refused, not thrown out

  // The owner's writes reach every member; bad values and too much data are refused.
  Feed(10, SetData(lobbyId, "lobbyname", "mine"));
  EXPECT_EQ(out.Take(11, S_LOBBY_DATA).size(), 1u);
  // The explicit length keeps the nul inside the value; a plain literal would end at "a".
  Feed(10, SetData(lobbyId, "bad", std::string("a\0b", 3)));
  EXPECT_TRUE(out.Take(11, S_LOBBY_DATA).empty());
  // Four values make 32000 bytes, which with their short keys and the lobby name stays below
  // 32768; a fifth would make 40000.
  for (int i = 0; i < 5; ++i) Feed(10, SetData(lobbyId, "big" + std::to_string(i), std::string(8000, 'x')));
  EXPECT_EQ(out.Take(11, S_LOBBY_DATA).size(), 4u);  // the fifth would pass 32 KiB
}

TEST_F(LobbyServiceTest, RelayedMessagesCarryTheConnectionsUser) {
  ASSERT_EQ(LogOn(10, 5, kSecretA), static_cast<uint32_t>(k_EResultOK));
  ASSERT_EQ(LogOn(11, 6, kSecretA), static_cast<uint32_t>(k_EResultOK));
  ASSERT_EQ(LogOn(12, 7, kSecretA), static_cast<uint32_t>(k_EResultOK));
  const uint64_t lobbyId = Create(10);
  ASSERT_EQ(Join(11, lobbyId), static_cast<uint32_t>(k_EChatRoomEnterResponseSuccess));
  // The accept has to come first. Without it the message would be held and user 5 would get a
  // session request instead.
  Writer accept(C_P2P_ACCEPT);
  accept.U64(User(6));
  Feed(10, accept.Frame());

  Feed(11, P2P(5, 106, "hi"));
  std::vector<Frame> got = out.Take(10, S_P2P_MESSAGE);
  ASSERT_EQ(got.size(), 1u);
  Reader r(got[0].body.data(), got[0].body.size());
  // The sender sent only a recipient, a channel and the text, so this id was filled in from the
  // logon of connection 11.
  EXPECT_EQ(r.U64(), User(6));
  EXPECT_EQ(r.I32(), 106);

  struct Case {
    const char* what;
    uint32_t to;
    int failCode;
  };
  // User 7 is online but was never in a lobby with user 6; user 8 never logs on. The sender is
  // told which of the two it was.
  const Case cases[] = {
      {"user in no shared lobby", 7, k_EP2PSessionErrorNoRightsToApp},
      {"user not online", 8, k_EP2PSessionErrorDestinationNotLoggedIn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Feed(11, P2P(c.to, 0, "x"));
    // Connection 12 belongs to user 7, who must see neither the message nor a request to accept
    // one.
    EXPECT_TRUE(out.Take(12, S_P2P_MESSAGE).empty());
    EXPECT_TRUE(out.Take(12, S_P2P_SESSION_REQUEST).empty());
    std::vector<Frame> fail = out.Take(11, S_P2P_CONNECT_FAIL);
    ASSERT_EQ(fail.size(), 1u);
    Reader f(fail[0].body.data(), fail[0].body.size());
    EXPECT_EQ(f.U64(), User(c.to));
    EXPECT_EQ(f.U8(), c.failCode);
  }
}

TEST_F(LobbyServiceTest, WhatWaitsForAnAnswerIsBounded) {
  ASSERT_EQ(LogOn(10, 5, kSecretA), static_cast<uint32_t>(k_EResultOK));
  ASSERT_EQ(LogOn(11, 6, kSecretA), static_cast<uint32_t>(k_EResultOK));
  const uint64_t lobbyId = Create(10);
  ASSERT_EQ(Join(11, lobbyId), static_cast<uint32_t>(k_EChatRoomEnterResponseSuccess));
  // More messages than the service holds for an unaccepted session. If maxHeldMessages is raised
  // above 300, this count has to grow with it.
  for (int i = 0; i < 300; ++i) Feed(11, P2P(5, 0, "m" + std::to_string(i)));
  // One request stands for the whole session, not one for each message.
  EXPECT_EQ(out.Take(10, S_P2P_SESSION_REQUEST).size(), 1u);
  Writer accept(C_P2P_ACCEPT);
  accept.U64(User(6));
  Feed(10, accept.Frame());
  // Accepting releases what was held; the messages beyond the limit are gone and do not follow
  // later.
  EXPECT_EQ(out.Take(10, S_P2P_MESSAGE).size(), ServiceConfig().maxHeldMessages);
}

TEST_F(LobbyServiceTest, SilentAndUnfinishedConnectionsAreDropped) {
  ASSERT_EQ(LogOn(10, 5, kSecretA), static_cast<uint32_t>(k_EResultOK));
  // This connection never sends a hello.
  service.OnConnect(11, now);
  // Time moves by exactly the timeout, so a connection is dropped on reaching the limit, not only
  // after passing it.
  now += ServiceConfig().helloTimeoutMs;
  service.Tick(now);
  EXPECT_TRUE(out.closed.count(11));
  // Logged on, so the hello limit no longer applies. This also relies on the hello timeout being
  // shorter than the idle one, as connection 10 has been silent just as long.
  EXPECT_FALSE(out.closed.count(10));
  now += ServiceConfig().idleTimeoutMs;
  service.Tick(now);
  EXPECT_TRUE(out.closed.count(10));
  // Dropping the connection also takes its user offline.
  EXPECT_EQ(service.OnlineUsers(), 0u);
}

}  // namespace
