// The service's limits where a clock of the test's own shows them: what an address counts as
// (IPv6 prefixes, which a loopback test cannot make), how often a user's stat changes count,
// when paced lobby-data requests are answered, and how repeated log lines are held back.
#include <gtest/gtest.h>

#include <map>

#include "platform/steam/steam_types.h"
#include "platform/wire/lobby_protocol.h"
#include "platform/wire/steam_id.h"
#include "server/address_key.h"
#include "server/lobby_service.h"
#include "server/lobby_store.h"

namespace {

using namespace lobby;

TEST(LobbydAddressKey, IPv6CountsByItsPrefixAndIPv4ByItself) {
  struct Case {
    const char* host;
    int prefix;
    const char* key;
  };
  const Case cases[] = {
      {"192.0.2.7", 64, "192.0.2.7"},
      {"::ffff:192.0.2.7", 64, "192.0.2.7"},  // an IPv4 peer on a dual-stack socket
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", 64, "2001:db8:1:2::/64"},
      {"2001:db8:1:2::1", 64, "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", 64, "2001:db8:1:3::/64"},
      {"2001:db8:1:2::1", 128, "2001:db8:1:2::1/128"},
      {"2001:db8:1:2::1", 48, "2001:db8:1::/48"},
      {"2001:db8:1:12::1", 60, "2001:db8:1:10::/60"},
      {"::1", 64, "::/64"},
      {"?", 64, "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressKey(c.host, c.prefix), c.key) << c.host << " /" << c.prefix;
  // The crowd of one /64: a hundred addresses, one key.
  for (int i = 1; i <= 100; ++i) {
    char host[64];
    std::snprintf(host, sizeof host, "2001:db8:77:1:%x:%x::%x", (i * 7919) & 0xFFFF, i, i);
    EXPECT_EQ(AddressKey(host, 64), "2001:db8:77:1::/64") << host;
  }
}

struct Frame {
  uint16_t type;
  std::vector<uint8_t> body;
};

class Output : public IServiceOutput {
 public:
  void Send(ConnId conn, const std::vector<uint8_t>& frame) override {
    FrameDecoder d;
    d.Feed(frame.data(), frame.size());
    std::vector<uint8_t> body;
    while (d.Next(body)) frames[conn].push_back(Frame{static_cast<uint16_t>(body[0] | (body[1] << 8)), body});
  }
  void Close(ConnId) override {}
  std::vector<Frame> Take(ConnId conn, uint16_t type) {
    std::vector<Frame> out, rest;
    for (Frame& f : frames[conn]) (f.type == type ? out : rest).push_back(std::move(f));
    frames[conn] = std::move(rest);
    return out;
  }
  std::map<ConnId, std::vector<Frame>> frames;
};

class LobbydLimits : public ::testing::Test {
 protected:
  void Start(const ServiceConfig& config) {
    store = MakeMemoryStore(GameSchema());
    service = std::make_unique<CLobbyService>(*store, out, config,
                                              [this](const std::string& l) { log.push_back(l); });
  }
  void Feed(ConnId conn, const std::vector<uint8_t>& frame) {
    FrameDecoder d;
    d.Feed(frame.data(), frame.size());
    std::vector<uint8_t> body;
    ASSERT_TRUE(d.Next(body));
    service->OnFrame(conn, body.data(), body.size(), now);
  }
  uint32_t LogOn(ConnId conn, uint32_t user, char secret = 'a') {
    service->OnConnect(conn, now, "192.0.2." + std::to_string(conn % 250));
    HelloMsg hello;
    hello.appId = k_VellamorAppId;
    hello.user = MakeUserSteamID(user).ConvertToUint64();
    hello.secret = std::string(64, secret);
    hello.persona = "P" + std::to_string(user);
    Feed(conn, EncodeHello(hello));
    std::vector<Frame> w = out.Take(conn, S_WELCOME);
    if (w.size() != 1) return 0xFFFFFFFFu;
    Reader r(w[0].body.data(), w[0].body.size());
    return r.U32();
  }
  uint32_t Store(ConnId conn, const char* stat, int32_t value) {
    Writer w(C_STORE_STATS);
    StatValue v;
    v.name = stat;
    v.ivalue = value;
    WriteStats(w, {v});
    w.U32(0);
    Feed(conn, w.Frame());
    std::vector<Frame> f = out.Take(conn, S_STATS_STORED);
    if (f.size() != 1) return 0xFFFFFFFFu;
    Reader r(f[0].body.data(), f[0].body.size());
    return r.U32();
  }
  int64_t Global() {
    std::map<std::string, int64_t> values;
    store->LoadGlobalStats(values);
    return values["GSTAT_ONLINE_GAMES_TOTAL"];
  }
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
  void RequestData(ConnId conn, uint64_t lobbyId) {
    Writer w(C_REQUEST_LOBBY_DATA);
    w.U64(lobbyId);
    Feed(conn, w.Frame());
  }
  // The lobby-data answers the connection has had since the last call: lobby id -> the value of
  // its "lobbyname" key.
  std::vector<std::pair<uint64_t, std::string>> DataAnswers(ConnId conn) {
    std::vector<std::pair<uint64_t, std::string>> got;
    for (const Frame& f : out.Take(conn, S_LOBBY_DATA_RESULT)) {
      Reader r(f.body.data(), f.body.size());
      r.Type();
      const uint64_t id = r.U64();
      LobbySnapshot s;
      std::string name;
      if (r.U8() == 1 && ReadSnapshot(r, s))
        for (const KeyValue& kv : s.data)
          if (kv.key == "lobbyname") name = kv.value;
      got.emplace_back(id, name);
    }
    return got;
  }
  size_t LinesWith(const std::string& text) const {
    size_t n = 0;
    for (const std::string& l : log) n += l.find(text) != std::string::npos;
    return n;
  }

  Output out;
  std::unique_ptr<ILobbyStore> store;
  std::unique_ptr<CLobbyService> service;
  std::vector<std::string> log;
  uint64_t now = 1000;
};

TEST_F(LobbydLimits, AUsersChangeOfOneStatCountsOnceAnInterval) {
  ServiceConfig config;
  config.statIntervalMs = 10000;
  Start(config);
  ASSERT_EQ(LogOn(1, 100), k_EResultOK);
  ASSERT_EQ(LogOn(2, 200), k_EResultOK);
  EXPECT_EQ(Store(1, "STAT_ONLINE_GAMES", 1), k_EResultOK);
  EXPECT_EQ(Global(), 1);
  // Within the interval: the change waits, each store checked against what is stored.
  now += 1;
  EXPECT_EQ(Store(1, "STAT_ONLINE_GAMES", 101), k_EResultOK);
  EXPECT_EQ(Store(1, "STAT_ONLINE_GAMES", 201), static_cast<uint32_t>(k_EResultInvalidParam));
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Store(1, "STAT_ONLINE_GAMES", 101), k_EResultOK);
  EXPECT_EQ(Global(), 1);
  EXPECT_EQ(Store(1, "STAT_GAMES", 5), k_EResultOK) << "another stat has an interval of its own";
  EXPECT_EQ(Store(2, "STAT_ONLINE_GAMES", 100), k_EResultOK) << "another user has an interval of his own";
  EXPECT_EQ(Global(), 101);
  // The user reads back what waits; it counts once the interval is over, the user gone or not.
  Writer ask(C_REQUEST_STATS);
  Feed(1, ask.Frame());
  std::vector<Frame> read = out.Take(1, S_STATS);
  ASSERT_EQ(read.size(), 1u);
  Reader r(read[0].body.data(), read[0].body.size());
  r.Type();
  ASSERT_EQ(r.U32(), k_EResultOK);
  std::vector<StatValue> values;
  ASSERT_TRUE(ReadStats(r, values));
  std::map<std::string, int32_t> byName;
  for (const StatValue& v : values) byName[v.name] = v.ivalue;
  EXPECT_EQ(byName["STAT_ONLINE_GAMES"], 101);
  EXPECT_EQ(byName["STAT_GAMES"], 5);
  service->OnDisconnect(1, now);
  now += 5000;
  service->Tick(now);
  EXPECT_EQ(Global(), 101);
  now += 5000;
  service->Tick(now);
  EXPECT_EQ(Global(), 201);
  std::map<std::string, StoredStat> stored;
  std::map<std::string, uint32_t> achievements;
  ASSERT_TRUE(store->LoadStats(MakeUserSteamID(100).ConvertToUint64(), stored, achievements));
  EXPECT_EQ(stored["STAT_ONLINE_GAMES"].ivalue, 101);
  // Logging on again does not start the interval again: the change just counted holds the next.
  ASSERT_EQ(LogOn(3, 100), k_EResultOK);
  EXPECT_EQ(Store(3, "STAT_ONLINE_GAMES", 201), k_EResultOK);
  EXPECT_EQ(Global(), 201);
  // A change still waiting when the service stops counts then.
  service.reset();
  std::map<std::string, int64_t> totals;
  store->LoadGlobalStats(totals);
  EXPECT_EQ(totals["GSTAT_ONLINE_GAMES_TOTAL"], 301);
}

TEST_F(LobbydLimits, LobbyDataAskedForTooSoonIsAnsweredWhenItsTurnComes) {
  ServiceConfig config;
  config.dataIntervalMs = 1000;
  config.dataReadsPerInterval = 2;
  Start(config);
  uint64_t lobbies[3];
  for (ConnId owner = 1; owner <= 3; ++owner) {
    ASSERT_EQ(LogOn(owner, static_cast<uint32_t>(owner)), k_EResultOK);
    lobbies[owner - 1] = Create(owner);
    ASSERT_NE(lobbies[owner - 1], 0u);
  }
  auto setName = [&](ConnId owner, const std::string& name) {
    Writer w(C_SET_LOBBY_DATA);
    w.U64(lobbies[owner - 1]);
    w.Str("lobbyname");
    w.Str(name);
    Feed(owner, w.Frame());
  };
  setName(1, "first");
  const ConnId reader = 10;
  ASSERT_EQ(LogOn(reader, 10), k_EResultOK);
  RequestData(reader, lobbies[0]);
  for (int i = 0; i < 50; ++i) RequestData(reader, lobbies[0]);  // too soon: one waits for them all
  RequestData(reader, lobbies[1]);                               // another lobby: at once
  RequestData(reader, lobbies[2]);                               // two answers a second: waits
  using Answers = std::vector<std::pair<uint64_t, std::string>>;
  EXPECT_EQ(DataAnswers(reader), (Answers{{lobbies[0], "first"}, {lobbies[1], ""}}));
  EXPECT_EQ(service->WaitingDataRequests(), 2u);
  now += 500;
  service->Tick(now);
  EXPECT_TRUE(DataAnswers(reader).empty());
  setName(1, "second");
  now += 500;
  service->Tick(now);
  // Each is answered with the data of the moment it is answered.
  EXPECT_EQ(DataAnswers(reader), (Answers{{lobbies[0], "second"}, {lobbies[2], ""}}));
  EXPECT_EQ(service->WaitingDataRequests(), 0u);
  // What waits goes with the connection.
  RequestData(reader, lobbies[0]);
  RequestData(reader, lobbies[1]);
  RequestData(reader, lobbies[2]);
  EXPECT_GT(service->WaitingDataRequests(), 0u);
  service->OnDisconnect(reader, now);
  EXPECT_EQ(service->WaitingDataRequests(), 0u);
}

TEST_F(LobbydLimits, RepeatedLinesAreHeldBackAndCounted) {
  ServiceConfig config;
  config.newAccountsPerAddress = 0;
  Start(config);
  ASSERT_EQ(LogOn(1, 500, 'a'), k_EResultOK);
  // A flood of logons with the wrong secret, all in one millisecond.
  for (ConnId c = 2; c < 202; ++c)
    EXPECT_EQ(LogOn(c, 500, 'b'), static_cast<uint32_t>(k_EResultAccessDenied));
  EXPECT_EQ(LinesWith("logon of user 500 refused"), config.refusalLinesPerSecond);
  // Events are written as they come.
  for (ConnId c = 300; c < 400; ++c) ASSERT_EQ(LogOn(c, static_cast<uint32_t>(c), 'c'), k_EResultOK);
  EXPECT_EQ(LinesWith(" online as "), 101u);
  // Once the second is over, what it held back is told.
  now += 1000;
  service->Tick(now);
  EXPECT_EQ(LinesWith("180 more lines like \"wrong secret\" not logged"), 1u);
  EXPECT_EQ(LogOn(500, 500, 'b'), static_cast<uint32_t>(k_EResultAccessDenied));
  EXPECT_EQ(LinesWith("logon of user 500 refused"), config.refusalLinesPerSecond + 1);
}

}  // namespace
