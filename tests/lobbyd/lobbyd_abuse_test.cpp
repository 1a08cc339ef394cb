// The real vellamor-lobbyd under the attacks of a hostile client: floods of list and lobby-data
// requests, many connections from one address or a crowd of addresses, frames that never end,
// clients that never read, free accounts, guessed lobby ids, other forms of a user's id, forged
// and hurried stats. Bare protocol clients play the attackers; each connects from a loopback
// address of its own where the test needs one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "bench/lobbyd_client.h"
#include "lobbyd_harness.h"

namespace {

using lobbyd_bench::NowUs;
using lobbyd_bench::RawClient;

uint32_t Address(uint32_t subnet, uint32_t host) {
  return (127u << 24) | (subnet << 16) | host;
}

class LobbydAbuse : public ::testing::Test {
 protected:
  void SetUp() override {
    lobbyd_bench::RaiseFileLimit();
    dir_ = lobbyd_test::MakeTempDir("abuse");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    for (auto& c : clients_) c->Close();
    service_.Stop();
    if (HasFailure()) {
      const std::string log = ReadText(dir_ + "/lobbyd.log");
      std::fprintf(stderr, "--- lobbyd log (last part) ---\n%s\n",
                   log.substr(log.size() > 4000 ? log.size() - 4000 : 0).c_str());
    }
    std::filesystem::remove_all(dir_);
  }
  void StartService(const std::vector<std::string>& options = {}) {
    ASSERT_TRUE(service_.Start(dir_ + "/lobbyd.db", dir_ + "/lobbyd.log", options));
  }
  RawClient& Connect(uint32_t from) {
    clients_.push_back(std::make_unique<RawClient>());
    RawClient& c = *clients_.back();
    EXPECT_TRUE(c.Connect(service_.Port(), from));
    return c;
  }
  // Logs on with a hello of its own making; the welcome's result.
  static uint32_t Hello(RawClient& c, uint64_t user, const std::vector<uint64_t>& friends = {}) {
    lobby::HelloMsg hello;
    hello.appId = k_VellamorAppId;
    hello.user = c.user = user;
    char secret[65];
    std::snprintf(secret, sizeof secret, "%064llx",
                  static_cast<unsigned long long>(CSteamID(user).GetAccountID()));
    hello.secret = secret;
    hello.persona = "P" + std::to_string(CSteamID(user).GetAccountID());
    hello.friends = friends;
    c.Send(lobby::EncodeHello(hello));
    std::vector<uint8_t> body;
    bool welcomed = c.WaitFor(lobby::S_WELCOME, body);
    // A refusal closes the connection: its welcome may have come with the end of the stream.
    while (!welcomed && c.decoder.Next(body))
      welcomed = body.size() >= 2 && (body[0] | (body[1] << 8)) == lobby::S_WELCOME;
    if (!welcomed) return 0xFFFFFFFFu;
    lobby::Reader r(body.data(), body.size());
    return r.U32();
  }
  static uint64_t User(uint32_t account) { return MakeUserSteamID(account).ConvertToUint64(); }
  static uint64_t CreateLobby(RawClient& c, uint8_t type, int32_t members = 4) {
    lobby::Writer w(lobby::C_CREATE_LOBBY);
    w.U64(1);
    w.U8(type);
    w.I32(members);
    c.Send(w.Frame());
    std::vector<uint8_t> body;
    if (!c.WaitFor(lobby::S_LOBBY_CREATED, body)) return 0;
    lobby::Reader r(body.data(), body.size());
    r.U64();
    if (r.U32() != k_EResultOK) return 0;
    return r.U64();
  }
  static void SetData(RawClient& c, uint64_t lobbyId, const std::string& key, const std::string& value) {
    lobby::Writer w(lobby::C_SET_LOBBY_DATA);
    w.U64(lobbyId);
    w.Str(key);
    w.Str(value);
    c.Send(w.Frame());
  }
  // True when the service closes the connection within ms.
  static bool ClosedWithin(RawClient& c, int ms) {
    const uint64_t deadline = NowUs() + static_cast<uint64_t>(ms) * 1000;
    while (NowUs() < deadline) {
      pollfd p{c.fd, POLLIN, 0};
      poll(&p, 1, 20);
      c.Flush();
      if (c.broken || !c.Read()) return true;
      std::vector<uint8_t> body;
      while (c.decoder.Next(body)) {
      }
    }
    return false;
  }
  static bool Pings(RawClient& c) {
    lobby::Writer w(lobby::C_PING);
    w.U64(77);
    c.Send(w.Frame());
    std::vector<uint8_t> body;
    return c.WaitFor(lobby::S_PONG, body, 10000);
  }
  // Stores one integer stat; the result.
  static uint32_t StoreStat(RawClient& c, const char* name, int32_t value) {
    lobby::Writer w(lobby::C_STORE_STATS);
    lobby::StatValue v;
    v.name = name;
    v.ivalue = value;
    lobby::WriteStats(w, {v});
    w.U32(0);
    c.Send(w.Frame());
    std::vector<uint8_t> body;
    if (!c.WaitFor(lobby::S_STATS_STORED, body)) return 0xFFFFFFFFu;
    lobby::Reader r(body.data(), body.size());
    return r.U32();
  }
  // The global count of online games; -1 when it did not come.
  static int64_t GlobalOnlineGames(RawClient& c) {
    lobby::Writer w(lobby::C_REQUEST_GLOBAL_STATS);
    w.U64(5);
    w.I32(0);
    c.Send(w.Frame());
    std::vector<uint8_t> body;
    if (!c.WaitFor(lobby::S_GLOBAL_STATS, body)) return -1;
    lobby::Reader r(body.data(), body.size());
    r.U64();
    r.U32();
    const uint32_t n = r.U32();
    for (uint32_t i = 0; i < n; ++i) {
      const std::string name = r.Str(lobby::kMaxStatNameBytes);
      const int64_t v = r.I64();
      if (name == "GSTAT_ONLINE_GAMES_TOTAL") return v;
    }
    return -1;
  }
  static bool Join(RawClient& c, uint64_t lobbyId) {
    lobby::Writer join(lobby::C_JOIN_LOBBY);
    join.U64(2);
    join.U64(lobbyId);
    c.Send(join.Frame());
    std::vector<uint8_t> body;
    if (!c.WaitFor(lobby::S_LOBBY_ENTER, body)) return false;
    lobby::Reader r(body.data(), body.size());
    r.U64();
    r.U64();
    return r.U32() == k_EChatRoomEnterResponseSuccess;
  }
  // Frames of a type that come before the answer to a ping sent now: what the service answered
  // to everything sent before it.
  static int CountUntilPong(RawClient& c, uint16_t type, size_t* bytes = nullptr) {
    lobby::Writer w(lobby::C_PING);
    w.U64(78);
    c.Send(w.Frame());
    int n = 0;
    std::vector<uint8_t> body;
    for (const uint64_t deadline = NowUs() + 20'000'000; NowUs() < deadline;) {
      while (c.decoder.Next(body)) {
        const uint16_t t = static_cast<uint16_t>(body[0] | (body[1] << 8));
        if (t == lobby::S_PONG) return n;
        if (t == type) ++n;
        if (t == type && bytes) *bytes += body.size();
      }
      pollfd p{c.fd, POLLIN, 0};
      poll(&p, 1, 20);
      if (!c.Read()) return -1;
    }
    return -1;
  }
  std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // Waits until the file holds the text.
  bool FileHolds(const std::string& path, const std::string& text) {
    for (const uint64_t deadline = NowUs() + 20'000'000; NowUs() < deadline;) {
      if (ReadText(path).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string dir_;
  lobbyd_test::Lobbyd service_;
  std::deque<std::unique_ptr<RawClient>> clients_;
};

struct CListReply {
  uint64_t call = 0;
  std::vector<lobby::LobbySnapshot> rows;
  size_t bytes = 0;
};

bool ReadListReply(RawClient& c, CListReply& reply, int timeoutMs) {
  std::vector<uint8_t> body;
  if (!c.WaitFor(lobby::S_LOBBY_LIST, body, timeoutMs)) return false;
  lobby::Reader r(body.data(), body.size());
  reply.call = r.U64();
  reply.rows.assign(r.Count(lobby::kMaxLobbyListResults), {});
  for (lobby::LobbySnapshot& s : reply.rows) lobby::ReadSnapshot(r, s);
  reply.bytes = body.size();
  return r.Done();
}

void RequestList(RawClient& c, uint64_t call) {
  lobby::LobbyListRequest q;
  q.call = call;
  q.maxResults = lobby::kMaxLobbyListResults;
  c.Send(lobby::EncodeLobbyListRequest(q));
}

TEST_F(LobbydAbuse, ALobbyListIsSmallAndOneAConnectionASecond) {
  StartService();
  // 120 public lobbies, each with the browser's keys and a large key the browser never reads.
  const std::string junk(8000, 'j');
  for (uint32_t i = 0; i < 120; ++i) {
    RawClient& owner = Connect(Address(5, i + 1));
    ASSERT_EQ(Hello(owner, User(1000 + i)), k_EResultOK);
    const uint64_t id = CreateLobby(owner, k_ELobbyTypePublic);
    ASSERT_NE(id, 0u);
    SetData(owner, id, "lobbyname", "Room " + std::to_string(i));
    SetData(owner, id, "players", "1");
    SetData(owner, id, "junk", junk);
  }
  for (auto& c : clients_) ASSERT_TRUE(Pings(*c));  // every write has been handled
  RawClient& reader = Connect(Address(5, 200));
  ASSERT_EQ(Hello(reader, User(2000)), k_EResultOK);
  RequestList(reader, 1);
  CListReply first;
  ASSERT_TRUE(ReadListReply(reader, first, 10000));
  EXPECT_EQ(first.rows.size(), 100u) << "at most 100 entries";
  EXPECT_LT(first.bytes, 100u * 512u);
  for (const lobby::LobbySnapshot& s : first.rows) {
    bool named = false;
    for (const lobby::KeyValue& kv : s.data) {
      EXPECT_NE(kv.key, "junk") << "a key the browser does not read is listed";
      named = named || kv.key == "lobbyname";
    }
    EXPECT_TRUE(named);
  }
  // The full data is still there for a data request.
  lobby::Writer data(lobby::C_REQUEST_LOBBY_DATA);
  data.U64(first.rows[0].id);
  reader.Send(data.Frame());
  std::vector<uint8_t> body;
  ASSERT_TRUE(reader.WaitFor(lobby::S_LOBBY_DATA_RESULT, body));
  EXPECT_GT(body.size(), junk.size());

  // A flood of requests: none gets a full answer before the interval has passed; those that
  // a later request replaces are answered empty, the last one in full.
  for (uint64_t call = 10; call < 60; ++call) RequestList(reader, call);
  size_t fullAnswers = 0;
  CListReply reply;
  while (ReadListReply(reader, reply, 10000)) {
    if (!reply.rows.empty()) ++fullAnswers;
    if (reply.call == 59) break;
  }
  EXPECT_EQ(reply.call, 59u);
  EXPECT_EQ(reply.rows.size(), 100u);
  EXPECT_EQ(fullAnswers, 1u);
}

TEST_F(LobbydAbuse, OneAddressCannotTakeEveryConnection) {
  StartService({"--max-per-address", "8"});
  for (int i = 0; i < 12; ++i) Connect(Address(6, 1));
  int closed = 0;
  for (auto& c : clients_) closed += ClosedWithin(*c, 300) ? 1 : 0;
  EXPECT_EQ(closed, 4);
  RawClient& other = Connect(Address(6, 2));
  EXPECT_EQ(Hello(other, User(3001)), k_EResultOK) << "another address is still served";
}

TEST_F(LobbydAbuse, ALargeFrameBeforeLogonClosesAtOnce) {
  StartService();
  RawClient& c = Connect(Address(7, 1));
  const uint32_t size = 100000;  // well under the frame limit after logon
  c.Send({uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24), 1, 0});
  EXPECT_TRUE(ClosedWithin(c, 3000)) << "held until the logon deadline";
}

TEST_F(LobbydAbuse, UnfinishedFramesAreHeldWithinOneLimitForAll) {
  StartService({"--max-pending", "1000000"});
  const uint32_t size = lobby::kMaxFrameBody - 1;
  std::vector<uint8_t> part = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
  part.resize(200000, 0);  // the length and 199,996 bytes of body
  for (uint32_t i = 0; i < 8; ++i) {
    RawClient& c = Connect(Address(8, i + 1));
    ASSERT_EQ(Hello(c, User(4000 + i)), k_EResultOK);
    c.Send(part);
  }
  int closed = 0;
  for (auto& c : clients_) closed += ClosedWithin(*c, 500) ? 1 : 0;
  // 200,000 bytes held for each: five fit under the limit, the rest are closed.
  EXPECT_EQ(closed, 3);
  RawClient& fresh = Connect(Address(8, 100));
  EXPECT_EQ(Hello(fresh, User(4100)), k_EResultOK);
}

TEST_F(LobbydAbuse, AFrameBegunMustBeFinishedSoon) {
  StartService({"--frame-deadline-ms", "1000"});
  RawClient& c = Connect(Address(9, 1));
  ASSERT_EQ(Hello(c, User(5001)), k_EResultOK);
  lobby::Writer ping(lobby::C_PING);
  ping.U64(1);
  const std::vector<uint8_t> frame = ping.Frame();
  c.Send(std::vector<uint8_t>(frame.begin(), frame.begin() + 5));
  EXPECT_TRUE(ClosedWithin(c, 8000)) << "only the one-minute silence closes it";
}

TEST_F(LobbydAbuse, NewAccountsFromOneAddressAreRationed) {
  StartService({"--accounts-per-address", "3"});
  for (uint32_t i = 0; i < 3; ++i) {
    RawClient& c = Connect(Address(10, 1));
    EXPECT_EQ(Hello(c, User(6000 + i)), k_EResultOK);
    c.Close();
  }
  RawClient& fourth = Connect(Address(10, 1));
  EXPECT_EQ(Hello(fourth, User(6003)), static_cast<uint32_t>(k_EResultLimitExceeded));
  RawClient& known = Connect(Address(10, 1));
  EXPECT_EQ(Hello(known, User(6000)), k_EResultOK) << "an account made before still logs on";
  RawClient& elsewhere = Connect(Address(10, 2));
  EXPECT_EQ(Hello(elsewhere, User(6004)), k_EResultOK);
}

TEST_F(LobbydAbuse, AClientThatDoesNotReadIsDroppedPastItsOutputLimit) {
  StartService({"--max-output", "262144", "--data-interval-ms", "0"});
  RawClient& owner = Connect(Address(14, 1));
  ASSERT_EQ(Hello(owner, User(9501)), k_EResultOK);
  const uint64_t id = CreateLobby(owner, k_ELobbyTypePublic);
  ASSERT_NE(id, 0u);
  for (char k : {'a', 'b', 'c'}) SetData(owner, id, std::string("big_") + k, std::string(8000, k));
  ASSERT_TRUE(Pings(owner));
  // 2,000 requests for the lobby's 24 KB of data, about 48 MB of answers, none of them read. They
  // go a few at a time, so the answers pile up behind ones already waiting for the reader.
  RawClient& reader = Connect(Address(14, 2));
  ASSERT_EQ(Hello(reader, User(9502)), k_EResultOK);
  constexpr int kRequests = 2000;
  lobby::Writer request(lobby::C_REQUEST_LOBBY_DATA);
  request.U64(id);
  const std::vector<uint8_t> frame = request.Frame();
  for (int i = 0; i < kRequests && !reader.broken; i += 4) {
    for (int k = 0; k < 4; ++k) reader.Queue(frame);
    reader.Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // A bystander is answered at once, the service still whole.
  RawClient& bystander = Connect(Address(14, 3));
  ASSERT_EQ(Hello(bystander, User(9503)), k_EResultOK);
  EXPECT_TRUE(Pings(bystander));
  // Read now, the stream holds what was sent before the limit was passed, then ends.
  int answers = 0;
  bool ended = false;
  for (const uint64_t deadline = NowUs() + 10'000'000; !ended && NowUs() < deadline;) {
    pollfd p{reader.fd, POLLIN, 0};
    poll(&p, 1, 20);
    ended = !reader.Read();
    std::vector<uint8_t> body;
    while (reader.decoder.Next(body)) answers += (body[0] | (body[1] << 8)) == lobby::S_LOBBY_DATA_RESULT;
  }
  EXPECT_TRUE(ended) << "the connection is still open after " << answers << " answers";
  EXPECT_LT(answers, kRequests);
}

TEST_F(LobbydAbuse, EachLobbyTypeDecidesWhoReadsAndJoins) {
  StartService();
  const uint64_t owner = User(7001), friendOf = User(7002), stranger = User(7003);
  struct Case {
    const char* what;
    uint8_t type;
    bool friendReads, friendJoins, strangerReads, strangerJoins;
  };
  const Case cases[] = {
      {"public", k_ELobbyTypePublic, true, true, true, true},
      {"friends only", k_ELobbyTypeFriendsOnly, true, true, false, false},
      {"invisible", k_ELobbyTypeInvisible, true, true, false, false},
      {"private", k_ELobbyTypePrivate, false, false, false, false},
  };
  uint32_t host = 1;
  std::vector<uint64_t> ids;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RawClient& o = Connect(Address(11, host++));
    ASSERT_EQ(Hello(o, owner, {friendOf}), k_EResultOK);
    const uint64_t id = CreateLobby(o, k.type);
    ASSERT_NE(id, 0u);
    ids.push_back(id);
    struct Visitor {
      uint64_t user;
      std::vector<uint64_t> friends;
      bool reads, joins;
    };
    const Visitor visitors[] = {{friendOf, {owner}, k.friendReads, k.friendJoins},
                                {stranger, {owner}, k.strangerReads, k.strangerJoins}};
    for (const Visitor& v : visitors) {
      RawClient& c = Connect(Address(11, host++));
      ASSERT_EQ(Hello(c, v.user, v.friends), k_EResultOK);
      lobby::Writer data(lobby::C_REQUEST_LOBBY_DATA);
      data.U64(id);
      c.Send(data.Frame());
      std::vector<uint8_t> body;
      ASSERT_TRUE(c.WaitFor(lobby::S_LOBBY_DATA_RESULT, body));
      lobby::Reader r(body.data(), body.size());
      r.U64();
      EXPECT_EQ(r.U8() == 1, v.reads) << (v.user == stranger ? "stranger" : "friend") << " reads";
      lobby::Writer join(lobby::C_JOIN_LOBBY);
      join.U64(2);
      join.U64(id);
      c.Send(join.Frame());
      ASSERT_TRUE(c.WaitFor(lobby::S_LOBBY_ENTER, body));
      lobby::Reader e(body.data(), body.size());
      e.U64();
      e.U64();
      EXPECT_EQ(e.U32() == k_EChatRoomEnterResponseSuccess, v.joins)
          << (v.user == stranger ? "stranger" : "friend") << " joins";
      c.Close();
    }
    o.Close();
  }
  // Ids made one after the other are not neighbours.
  for (size_t i = 1; i < ids.size(); ++i) {
    const uint64_t a = ids[i - 1] & 0xFFFFFFFFu, b = ids[i] & 0xFFFFFFFFu;
    EXPECT_GT(a > b ? a - b : b - a, 1u);
  }
}

TEST_F(LobbydAbuse, AUsersIdHasOneFormOnly) {
  StartService();
  const uint64_t plain = User(8001);
  const uint64_t forms[] = {
      CSteamID::Pack(8001, 2, k_EUniversePublic, k_EAccountTypeIndividual),
      CSteamID::Pack(8001, 0, k_EUniversePublic, k_EAccountTypeIndividual),
      CSteamID::Pack(8001, 0xFFFFF, k_EUniversePublic, k_EAccountTypeIndividual),
      CSteamID::Pack(8001, 1, static_cast<EUniverse>(2), k_EAccountTypeIndividual),
  };
  for (uint64_t id : forms) {
    SCOPED_TRACE(id);
    RawClient& c = Connect(Address(12, 1));
    EXPECT_EQ(Hello(c, id), static_cast<uint32_t>(k_EResultInvalidParam));
  }
  RawClient& c = Connect(Address(12, 1));
  EXPECT_EQ(Hello(c, plain), k_EResultOK);
}

TEST_F(LobbydAbuse, StatsOutsideTheSchemaAreRefused) {
  StartService({"--stat-interval-ms", "0"});
  RawClient& c = Connect(Address(13, 1));
  ASSERT_EQ(Hello(c, User(9001)), k_EResultOK);
  struct Case {
    const char* stat;
    int32_t value;
    bool stored;
  };
  const Case cases[] = {
      {"STAT_ONLINE_GAMES", 1000000000, false},  // a jump no store makes
      {"STAT_ONLINE_GAMES", 101, false},
      {"STAT_LEVEL", 1000, false},  // out of range
      {"STAT_ONLINE_GAMES", 1, true},
      {"STAT_ONLINE_GAMES", 101, true},  // 100 more than the stored 1
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.stat) + " " + std::to_string(k.value));
    EXPECT_EQ(StoreStat(c, k.stat, k.value) == k_EResultOK, k.stored);
  }
  EXPECT_EQ(GlobalOnlineGames(c), 101);
}

TEST_F(LobbydAbuse, ACrowdOfAddressesKeepsNeitherNewcomersNorUsersOut) {
  StartService({"--max-connections", "100", "--max-per-address", "8"});
  std::vector<RawClient*> users;
  for (uint32_t i = 0; i < 4; ++i) {
    users.push_back(&Connect(Address(20, i + 1)));
    ASSERT_EQ(Hello(*users.back(), User(11000 + i)), k_EResultOK);
  }
  // 13 addresses, each under its cap, open more idle connections than the table holds.
  for (uint32_t a = 0; a < 13; ++a)
    for (int k = 0; k < 8; ++k) Connect(Address(21, a + 1));
  for (uint32_t i = 0; i < 10; ++i) {
    RawClient& newcomer = Connect(Address(22, i + 1));
    EXPECT_EQ(Hello(newcomer, User(11100 + i)), k_EResultOK) << "newcomer " << i;
  }
  for (RawClient* u : users) EXPECT_TRUE(Pings(*u)) << "a user who had logged on was pushed out";
}

TEST_F(LobbydAbuse, NewAccountsAreRationedForAllAddressesTogether) {
  StartService({"--accounts-total", "4"});
  for (uint32_t i = 0; i < 4; ++i) {
    RawClient& c = Connect(Address(23, i + 1));
    EXPECT_EQ(Hello(c, User(12000 + i)), k_EResultOK);
    c.Close();
  }
  RawClient& fifth = Connect(Address(23, 10));
  EXPECT_EQ(Hello(fifth, User(12004)), static_cast<uint32_t>(k_EResultLimitExceeded));
  RawClient& known = Connect(Address(23, 11));
  EXPECT_EQ(Hello(known, User(12001)), k_EResultOK) << "an account made before still logs on";
}

TEST_F(LobbydAbuse, AUsersStatChangesCountOnceAnInterval) {
  StartService({"--stat-interval-ms", "600000"});
  RawClient& c = Connect(Address(24, 1));
  ASSERT_EQ(Hello(c, User(13001)), k_EResultOK);
  ASSERT_EQ(StoreStat(c, "STAT_ONLINE_GAMES", 1), k_EResultOK);
  // Each store as large a step as a store may be, as fast as the service answers.
  for (int32_t i = 1; i <= 200; ++i) ASSERT_NE(StoreStat(c, "STAT_ONLINE_GAMES", 1 + 100 * i), 0xFFFFFFFFu);
  EXPECT_EQ(GlobalOnlineGames(c), 1);
}

TEST_F(LobbydAbuse, LobbyDataRequestsArePaced) {
  StartService({"--data-interval-ms", "600000", "--data-reads", "3"});
  std::vector<uint64_t> lobbies;
  for (uint32_t i = 0; i < 4; ++i) {
    RawClient& owner = Connect(Address(25, i + 1));
    ASSERT_EQ(Hello(owner, User(14000 + i)), k_EResultOK);
    lobbies.push_back(CreateLobby(owner, k_ELobbyTypePublic));
    ASSERT_NE(lobbies.back(), 0u);
    for (char k : {'a', 'b', 'c'})
      SetData(owner, lobbies.back(), std::string("big_") + k, std::string(8000, k));
    ASSERT_TRUE(Pings(owner));
  }
  RawClient& reader = Connect(Address(25, 100));
  ASSERT_EQ(Hello(reader, User(14100)), k_EResultOK);
  lobby::Writer request(lobby::C_REQUEST_LOBBY_DATA);
  request.U64(lobbies[0]);
  for (int i = 0; i < 200; ++i) reader.Queue(request.Frame());
  reader.Flush();
  size_t bytes = 0;
  EXPECT_EQ(CountUntilPong(reader, lobby::S_LOBBY_DATA_RESULT, &bytes), 1) << "one lobby, asked 200 times";
  EXPECT_LT(bytes, 30000u);
  // Other lobbies are answered, up to the answers an interval has.
  for (size_t i = 1; i < 4; ++i) {
    lobby::Writer other(lobby::C_REQUEST_LOBBY_DATA);
    other.U64(lobbies[i]);
    reader.Queue(other.Frame());
  }
  reader.Flush();
  EXPECT_EQ(CountUntilPong(reader, lobby::S_LOBBY_DATA_RESULT), 2);
}

TEST_F(LobbydAbuse, OutputForAllConnectionsTogetherIsCapped) {
  // Each connection may queue far more than all together: only the cap for all can act.
  StartService({"--max-output", "268435456", "--max-output-total", "4194304"});
  RawClient& owner = Connect(Address(26, 1));
  ASSERT_EQ(Hello(owner, User(15001)), k_EResultOK);
  const uint64_t id = CreateLobby(owner, k_ELobbyTypePublic, 8);
  ASSERT_NE(id, 0u);
  RawClient& reader = Connect(Address(26, 2));
  ASSERT_EQ(Hello(reader, User(15002)), k_EResultOK);
  ASSERT_TRUE(Join(reader, id));
  std::vector<RawClient*> silent;
  for (uint32_t i = 0; i < 3; ++i) {
    silent.push_back(&Connect(Address(26, 10 + i)));
    ASSERT_EQ(Hello(*silent.back(), User(15010 + i)), k_EResultOK);
    ASSERT_TRUE(Join(*silent.back(), id));
  }
  RawClient& bystander = Connect(Address(26, 3));
  ASSERT_EQ(Hello(bystander, User(15003)), k_EResultOK);
  // The owner rewrites its lobby's data, which goes to every member: 16 MB for each, which the
  // silent three never read.
  std::vector<uint8_t> body;
  for (int i = 0; i < 2000 && !owner.broken; ++i) {
    lobby::Writer w(lobby::C_SET_LOBBY_DATA);
    w.U64(id);
    w.Str("deck");
    w.Str(std::string(8000, static_cast<char>('a' + i % 26)));
    owner.Queue(w.Frame());
    if (i % 16 != 15) continue;
    owner.Flush();
    for (RawClient* c : {&owner, &reader}) {
      pollfd p{c->fd, POLLIN, 0};
      poll(&p, 1, 1);
      c->Read();
      while (c->decoder.Next(body)) {
      }
    }
  }
  ASSERT_EQ(CountUntilPong(owner, lobby::S_PONG) >= 0, true) << "the owner was dropped";
  for (RawClient* c : silent)
    EXPECT_TRUE(ClosedWithin(*c, 20000)) << "a member that never reads is still there";
  EXPECT_TRUE(Pings(reader));
  EXPECT_TRUE(Pings(bystander));
  EXPECT_NE(ReadText(dir_ + "/lobbyd.log").find("for all connections"), std::string::npos);
}

// A member who sends faster than another reads fills only its own share of what waits for the
// reader, and is read no more until the reader has read: the reader stays connected, nothing is
// lost, and another member's messages, sent behind the flood, all arrive in order.
TEST_F(LobbydAbuse, AFloodingMemberCannotGetTheReaderDroppedNorCrowdOutAnother) {
  StartService({});
  RawClient& reader = Connect(Address(28, 1));
  RawClient& flooder = Connect(Address(28, 2));
  RawClient& friendly = Connect(Address(28, 3));
  ASSERT_EQ(Hello(reader, User(17001)), k_EResultOK);
  ASSERT_EQ(Hello(flooder, User(17002)), k_EResultOK);
  ASSERT_EQ(Hello(friendly, User(17003)), k_EResultOK);
  const uint64_t id = CreateLobby(reader, k_ELobbyTypePublic, 8);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(Join(flooder, id));
  ASSERT_TRUE(Join(friendly, id));
  for (RawClient* from : {&flooder, &friendly}) {
    lobby::Writer accept(lobby::C_P2P_ACCEPT);
    accept.U64(from->user);
    reader.Send(accept.Frame());
  }
  ASSERT_TRUE(Pings(reader));
  const auto message = [&](const RawClient& to, int32_t channel, const std::vector<uint8_t>& data) {
    lobby::Writer w(lobby::C_P2P_SEND);
    w.U64(to.user);
    w.I32(channel);
    w.U8(k_EP2PSendReliable);
    w.Blob(data.data(), data.size());
    return w.Frame();
  };

  // About 25 MB, far past what the sockets between hold and the reader's 4 MiB, never read.
  constexpr int kFlood = 800;
  const std::vector<uint8_t> flood = message(reader, 77, std::vector<uint8_t>(32000, 0x5A));
  for (int i = 0; i < kFlood && !flooder.broken; ++i) {
    flooder.Queue(flood);
    if (i % 16 != 15) continue;
    flooder.Flush();
    pollfd p{flooder.fd, POLLIN, 0};
    poll(&p, 1, 1);
    flooder.Read();
    std::vector<uint8_t> body;
    while (flooder.decoder.Next(body)) {
    }
  }
  flooder.Flush();
  // The flooder is held now, the friend is not: its messages and its ping are taken at once.
  constexpr int kFriendly = 5;
  for (int i = 0; i < kFriendly; ++i) friendly.Send(message(reader, 0, {static_cast<uint8_t>('0' + i)}));
  ASSERT_TRUE(Pings(friendly));

  // Read now, the flooder sending the rest of its flood meanwhile: everything arrives, and the
  // friend's messages come behind no more of the flood than the flooder's share.
  int flooded = 0, floodedBeforeFriend = -1;
  std::string friendlyText;
  std::vector<uint8_t> body;
  for (const uint64_t deadline = NowUs() + 60'000'000;
       (flooded < kFlood || friendlyText.size() < kFriendly) && NowUs() < deadline;) {
    while (reader.decoder.Next(body)) {
      if ((body[0] | (body[1] << 8)) != lobby::S_P2P_MESSAGE) continue;
      lobby::Reader r(body.data(), body.size());
      const uint64_t from = r.U64();
      r.I32();
      const std::vector<uint8_t> data = r.Blob(lobby::kMaxP2PPayload);
      if (from == flooder.user) ++flooded;
      if (from == friendly.user) friendlyText.append(data.begin(), data.end());
      if (friendlyText.size() == kFriendly && floodedBeforeFriend < 0) floodedBeforeFriend = flooded;
    }
    flooder.Flush();
    pollfd p{reader.fd, POLLIN, 0};
    poll(&p, 1, 5);
    ASSERT_TRUE(reader.Read()) << "the reader was dropped after " << flooded << " flooded messages";
    flooder.Read();
    while (flooder.decoder.Next(body)) {
    }
  }
  EXPECT_EQ(friendlyText, "01234");
  EXPECT_EQ(flooded, kFlood) << "relayed messages stay reliable";
  EXPECT_GE(floodedBeforeFriend, 0);
  EXPECT_LT(floodedBeforeFriend, kFlood / 2) << "the friend's messages waited behind the whole flood";
  EXPECT_NE(ReadText(dir_ + "/lobbyd.log").find("reads; it is read again"), std::string::npos);
}

TEST_F(LobbydAbuse, TheLogHoldsEventsButNotRelaysAndIsOpenedAgainOnHangUp) {
  const std::string log = dir_ + "/service.log";
  StartService({"--log", log});
  RawClient& a = Connect(Address(27, 1));
  RawClient& b = Connect(Address(27, 2));
  ASSERT_EQ(Hello(a, User(16001)), k_EResultOK);
  ASSERT_EQ(Hello(b, User(16002)), k_EResultOK);
  const uint64_t id = CreateLobby(a, k_ELobbyTypePublic);
  ASSERT_TRUE(Join(b, id));
  lobby::Writer accept(lobby::C_P2P_ACCEPT);
  accept.U64(a.user);
  b.Send(accept.Frame());
  ASSERT_TRUE(Pings(b));
  lobby::Writer message(lobby::C_P2P_SEND);
  message.U64(b.user);
  message.I32(106);
  message.U8(k_EP2PSendReliable);
  message.Blob(reinterpret_cast<const uint8_t*>("hello"), 5);
  a.Send(message.Frame());
  std::vector<uint8_t> body;
  ASSERT_TRUE(b.WaitFor(lobby::S_P2P_MESSAGE, body));
  ASSERT_TRUE(FileHolds(log, "user 16002 joined lobby"));
  EXPECT_EQ(ReadText(log).find("relay from="), std::string::npos);
  // logrotate moves the file away and signals; the next lines go to a new file of the name.
  std::filesystem::rename(log, log + ".1");
  service_.Signal(SIGHUP);
  ASSERT_TRUE(FileHolds(log, "log opened again on SIGHUP"));
  RawClient& c = Connect(Address(27, 3));
  ASSERT_EQ(Hello(c, User(16003)), k_EResultOK);
  EXPECT_TRUE(FileHolds(log, "user 16003 online"));
  EXPECT_EQ(ReadText(log + ".1").find("16003"), std::string::npos);
  EXPECT_TRUE(Pings(a)) << "the hang-up stopped the service";
}

}  // namespace
