// The real vellamor-lobbyd under the attacks of a hostile client: floods of list and lobby-data
// requests, many connections from one address or a crowd of addresses, frames that never end,
// clients that never read, free accounts, guessed lobby ids, other forms of a user's id, forged
// and hurried stats. Bare protocol clients play the attackers; each connects from a loopback
// address of its own where the test needs one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "bench/lobbyd_attacks.h"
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
    return lobbyd_attacks::Hello(c, user, friends);
  }
  static uint64_t User(uint32_t account) { return MakeUserSteamID(account).ConvertToUint64(); }
  static uint64_t CreateLobby(RawClient& c, uint8_t type, int32_t members = 4) {
    return lobbyd_attacks::CreateLobby(c, type, members);
  }
  static void SetData(RawClient& c, uint64_t lobbyId, const std::string& key, const std::string& value) {
    c.Send(lobbyd_attacks::SetDataFrame(lobby::C_SET_LOBBY_DATA, lobbyId, key, value));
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
  // A relayed message for `to` on a channel.
  static std::vector<uint8_t> Relay(const RawClient& to, int32_t channel, const std::vector<uint8_t>& data) {
    return lobbyd_attacks::Relay(to.user, channel, data);
  }
  // c takes messages from `from`.
  static void AcceptFrom(RawClient& c, const RawClient& from) { lobbyd_attacks::AcceptFrom(c, from.user); }
  static void SetMemberData(RawClient& c, uint64_t lobbyId, const std::string& key,
                            const std::string& value) {
    c.Send(lobbyd_attacks::SetDataFrame(lobby::C_SET_MEMBER_DATA, lobbyId, key, value));
  }
  static bool Join(RawClient& c, uint64_t lobbyId) { return lobbyd_attacks::Join(c, lobbyId); }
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
      c.Flush();  // what the socket did not take at once, the ping among it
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

// Lines of the log that hold both texts.
size_t LinesWith(const std::string& log, const std::string& a, const std::string& b) {
  size_t n = 0, start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    n += line.find(a) != std::string::npos && line.find(b) != std::string::npos;
    start = end + 1;
  }
  return n;
}

TEST_F(LobbydAbuse, OutputForAllConnectionsTogetherIsCapped) {
  // Each connection, and each member's share at it, may queue far more than all together: only
  // the cap for all can act.
  StartService({"--max-output", "268435456", "--max-output-total", "4194304", "--share", "268435456",
                "--unread-share-ms", "3600000", "--data-write-interval-ms", "0"});
  RawClient& owner = Connect(Address(26, 1));
  ASSERT_EQ(Hello(owner, User(15001)), k_EResultOK);
  const uint64_t id = CreateLobby(owner, k_ELobbyTypePublic, 8);
  ASSERT_NE(id, 0u);
  RawClient& reader = Connect(Address(26, 2));
  ASSERT_EQ(Hello(reader, User(15002)), k_EResultOK);
  ASSERT_TRUE(Join(reader, id));
  std::vector<RawClient*> silent;
  const int small = 2048;
  for (uint32_t i = 0; i < 3; ++i) {
    clients_.push_back(std::make_unique<RawClient>());
    RawClient& f = *clients_.back();
    f.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    f.Close();
    ASSERT_TRUE(f.Connect(service_.Port(), Address(26, 10 + i)));
    setsockopt(f.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    silent.push_back(&f);
    ASSERT_EQ(Hello(*silent.back(), User(15010 + i)), k_EResultOK);
    ASSERT_TRUE(Join(*silent.back(), id));
    AcceptFrom(*silent.back(), owner);
  }
  AcceptFrom(reader, owner);
  RawClient& bystander = Connect(Address(26, 3));
  ASSERT_EQ(Hello(bystander, User(15003)), k_EResultOK);
  // The owner sends every member 8 KB messages, for seconds, which the silent three never read.
  std::vector<uint8_t> body;
  const std::string logPath = dir_ + "/lobbyd.log";
  const uint64_t end = NowUs() + 8'000'000;
  for (int i = 0; NowUs() < end && !owner.broken; ++i) {
    if (i % 64 == 0 && ReadText(logPath).find("for all connections") != std::string::npos) break;
    for (RawClient* to : {&reader, silent[0], silent[1], silent[2]})
      owner.Queue(Relay(*to, 1, std::vector<uint8_t>(8000, static_cast<uint8_t>(i))));
    if (i % 4 != 3) continue;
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
  // Past the cap a member that never reads is shed, once it has taken nothing for a second (the
  // others' messages wait behind its news of that departure, and are dropped at the cap in its
  // place); the reader and the bystander stay.
  const std::string log = ReadText(logPath);
  EXPECT_NE(log.find("for all connections"), std::string::npos);
  for (const char* host : {"(127.26.0.1:", "(127.26.0.2:", "(127.26.0.3:"})
    EXPECT_EQ(LinesWith(log, host, "closed"), 0u) << host << " was closed";
  size_t shed = 0;
  for (const char* host : {"(127.26.0.10:", "(127.26.0.11:", "(127.26.0.12:"})
    shed += LinesWith(log, host, "over the cap; closed");
  EXPECT_GE(shed, 1u) << "no member that never reads was shed";
  EXPECT_TRUE(Pings(reader));
  EXPECT_TRUE(Pings(bystander));
}

// A member who sends faster than another reads fills only its own share of what waits for the
// reader: past it, its further messages to that reader are dropped and it is told, while the
// service goes on reading it, so its messages to everyone else and its own requests go on. The
// reader stays connected, what it gets of the flood comes in order and once, and another
// member's messages, sent behind the flood, come behind no more than the flooder's share.
TEST_F(LobbydAbuse, AFloodingMemberFillsOnlyItsOwnShareAndIsStillRead) {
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
  for (RawClient* from : {&flooder, &friendly}) AcceptFrom(reader, *from);
  AcceptFrom(friendly, flooder);
  ASSERT_TRUE(Pings(reader));
  ASSERT_TRUE(Pings(friendly));

  // About 25 MB, far past what the sockets between hold, the reader's share and its 4 MiB, none
  // of it read meanwhile; one message to the friend after every 16.
  constexpr int kFlood = 800;
  int toFriend = 0, friendGot = 0;
  std::vector<uint8_t> body;
  for (int i = 0; i < kFlood && !flooder.broken; ++i) {
    std::vector<uint8_t> data(32000, 0x5A);
    std::memcpy(data.data(), &i, sizeof i);
    flooder.Queue(Relay(reader, 77, data));
    if (i % 16 != 15) continue;
    flooder.Queue(Relay(friendly, 5, {static_cast<uint8_t>(toFriend++)}));
    flooder.Flush();
    for (RawClient* c : {&flooder, &friendly}) {
      pollfd p{c->fd, POLLIN, 0};
      poll(&p, 1, 1);
      c->Read();
    }
    while (friendly.decoder.Next(body)) friendGot += (body[0] | (body[1] << 8)) == lobby::S_P2P_MESSAGE;
  }
  // The flooder is still read: its ping is answered before the reader has read anything, and it
  // was told that its messages to the reader fail.
  const int failures = CountUntilPong(flooder, lobby::S_P2P_CONNECT_FAIL);
  ASSERT_GE(failures, 0) << "the service stopped reading the flooder";
  EXPECT_GT(failures, 0);
  EXPECT_NE(ReadText(dir_ + "/lobbyd.log").find("sends faster than connection"), std::string::npos);
  // Its messages to the friend, who reads, all came.
  for (const uint64_t deadline = NowUs() + 10'000'000; friendGot < toFriend && NowUs() < deadline;) {
    pollfd p{friendly.fd, POLLIN, 0};
    poll(&p, 1, 5);
    friendly.Read();
    while (friendly.decoder.Next(body)) friendGot += (body[0] | (body[1] << 8)) == lobby::S_P2P_MESSAGE;
  }
  EXPECT_EQ(friendGot, toFriend) << "the flood at one reader held up the flooder's other messages";

  constexpr int kFriendly = 5;
  for (int i = 0; i < kFriendly; ++i) friendly.Send(Relay(reader, 0, {static_cast<uint8_t>('0' + i)}));
  ASSERT_TRUE(Pings(friendly));

  // Read now: the reader is still there; the flood comes in order, each message once, and the
  // friend's messages behind no more of it than the flooder's share and its waiting frames.
  int flooded = 0, last = -1, floodedBeforeFriend = -1;
  bool ordered = true;
  std::string friendlyText;
  for (const uint64_t deadline = NowUs() + 20'000'000;
       friendlyText.size() < kFriendly && NowUs() < deadline;) {
    while (reader.decoder.Next(body)) {
      if ((body[0] | (body[1] << 8)) != lobby::S_P2P_MESSAGE) continue;
      lobby::Reader r(body.data(), body.size());
      const uint64_t from = r.U64();
      r.I32();
      const std::vector<uint8_t> data = r.Blob(lobby::kMaxP2PPayload);
      if (from == flooder.user) {
        int n = -1;
        std::memcpy(&n, data.data(), sizeof n);
        ordered = ordered && n > last;
        last = n;
        ++flooded;
      }
      if (from == friendly.user) friendlyText.append(data.begin(), data.end());
      if (friendlyText.size() == kFriendly && floodedBeforeFriend < 0) floodedBeforeFriend = flooded;
    }
    pollfd p{reader.fd, POLLIN, 0};
    poll(&p, 1, 5);
    ASSERT_TRUE(reader.Read()) << "the reader was dropped after " << flooded << " flooded messages";
  }
  EXPECT_EQ(friendlyText, "01234");
  EXPECT_TRUE(ordered) << "the flood came out of order or twice";
  EXPECT_GT(flooded, 0);
  EXPECT_LT(flooded, kFlood / 2) << "more of the flood than its share waited for the reader";
  EXPECT_GE(floodedBeforeFriend, 0);
  EXPECT_TRUE(Pings(reader));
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

using lobbyd_attacks::Numbered;
using lobbyd_attacks::ReadLikeTheGame;

// The next battle message of the 872 bytes the game sends, every 20 ms until `count` are sent.
bool BattleMessageDue(int& sent, int count, uint64_t& lastUs, std::vector<uint8_t>& packet) {
  if (sent >= count || NowUs() - lastUs < 20000) return false;
  lastUs = NowUs();
  packet = Numbered(sent++, 872);
  return true;
}

// The sequence numbers of the battle messages from `from` in what the decoder holds; other
// frames are counted by type.
void TakeBattleMessages(RawClient& c, uint64_t from, std::vector<int>& got,
                        std::map<uint16_t, int>* others = nullptr) {
  std::vector<uint8_t> body;
  while (c.decoder.Next(body)) {
    const uint16_t type = static_cast<uint16_t>(body[0] | (body[1] << 8));
    if (type == lobby::S_P2P_MESSAGE) {
      lobby::Reader r(body.data(), body.size());
      const uint64_t sender = r.U64();
      const int32_t channel = r.I32();
      const std::vector<uint8_t> data = r.Blob(lobby::kMaxP2PPayload);
      if (sender == from && channel == 0 && data.size() >= sizeof(int)) {
        int n = 0;
        std::memcpy(&n, data.data(), sizeof n);
        got.push_back(n);
        continue;
      }
    }
    if (others) ++(*others)[type];
  }
}

bool InOrder(const std::vector<int>& got, int count) {
  if (static_cast<int>(got.size()) != count) return false;
  for (int i = 0; i < count; ++i)
    if (got[i] != i) return false;
  return true;
}

// Six members of a host's public lobby write their member data as fast as they can while the
// opponent sends the host a battle message every 20 ms and the host reads at the game's pace:
// the host stays, every battle message comes in order, and each writer's data reaches the host
// paced, its last value among what came.
TEST_F(LobbydAbuse, AMemberDataFloodLeavesAGamePacedHostAndItsBattleMessagesWhole) {
  StartService({});
  RawClient& host = Connect(Address(30, 1));
  RawClient& opponent = Connect(Address(30, 2));
  ASSERT_EQ(Hello(host, User(18001)), k_EResultOK);
  ASSERT_EQ(Hello(opponent, User(18002)), k_EResultOK);
  const uint64_t id = CreateLobby(host, k_ELobbyTypePublic, 8);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(Join(opponent, id));
  std::vector<RawClient*> writers;
  for (uint32_t i = 0; i < 6; ++i) {
    writers.push_back(&Connect(Address(30, 10 + i)));
    ASSERT_EQ(Hello(*writers.back(), User(18010 + i)), k_EResultOK);
    ASSERT_TRUE(Join(*writers.back(), id));
  }
  AcceptFrom(host, opponent);
  ASSERT_TRUE(Pings(host));

  constexpr int kBattle = 150;
  std::vector<int> got;
  std::map<uint16_t, int> others;
  uint64_t lastRead = 0, lastBattle = 0;
  int sent = 0, writes = 0;
  std::vector<uint8_t> body;
  const uint64_t end = NowUs() + 6'000'000;
  while (NowUs() < end && (sent < kBattle || static_cast<int>(got.size()) < kBattle)) {
    for (RawClient* w : writers) {
      for (int k = 0; k < 32; ++k) {
        char value[241];
        std::snprintf(value, sizeof value, "%0240d", writes++);
        lobby::Writer m(lobby::C_SET_MEMBER_DATA);
        m.U64(id);
        m.Str("name");
        m.Str(value);
        w->Queue(m.Frame());
      }
      w->Flush();
      w->Read();
      while (w->decoder.Next(body)) {
      }
    }
    std::vector<uint8_t> packet;
    if (BattleMessageDue(sent, kBattle, lastBattle, packet)) opponent.Send(Relay(host, 0, packet));
    opponent.Read();
    while (opponent.decoder.Next(body)) {
    }
    ASSERT_TRUE(ReadLikeTheGame(host, lastRead))
        << "the host was dropped after " << got.size() << " messages";
    TakeBattleMessages(host, opponent.user, got, &others);
  }
  EXPECT_TRUE(InOrder(got, kBattle)) << got.size() << " of " << kBattle << " battle messages came";
  // Six writers' one key, once a quarter second each over about three seconds: a few dozen
  // changes, not the thousands written.
  EXPECT_GT(others[lobby::S_LOBBY_DATA], 6);
  EXPECT_LT(others[lobby::S_LOBBY_DATA], writes / 10) << writes << " writes";
  EXPECT_TRUE(Pings(host));
}

// A third member that never reads (its receive buffer 2 KiB) keeps asking the host for join
// replies, and the host answers every one: the host's battle messages to its opponent go on, the
// host is not closed, and the member that does not read is dropped, named in the log.
TEST_F(LobbydAbuse, AMemberThatNeverReadsIsDroppedAndHoldsNobodyUp) {
  StartService({"--share", "65536", "--unread-share-ms", "1500"});
  RawClient& host = Connect(Address(31, 1));
  RawClient& opponent = Connect(Address(31, 2));
  ASSERT_EQ(Hello(host, User(19001)), k_EResultOK);
  ASSERT_EQ(Hello(opponent, User(19002)), k_EResultOK);
  clients_.push_back(std::make_unique<RawClient>());
  RawClient& sink = *clients_.back();
  sink.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int small = 2048;
  setsockopt(sink.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sink.Close();
  ASSERT_TRUE(sink.Connect(service_.Port(), Address(31, 3)));
  setsockopt(sink.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  ASSERT_EQ(Hello(sink, User(19003)), k_EResultOK);
  const uint64_t id = CreateLobby(host, k_ELobbyTypePublic, 8);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(Join(opponent, id));
  ASSERT_TRUE(Join(sink, id));
  AcceptFrom(host, opponent);
  AcceptFrom(host, sink);
  AcceptFrom(opponent, host);
  AcceptFrom(sink, host);
  ASSERT_TRUE(Pings(host));
  ASSERT_TRUE(Pings(opponent));

  constexpr int kBattle = 120;
  std::vector<int> got;
  std::vector<uint8_t> body;
  uint64_t lastBattle = 0, lastAsk = 0;
  int sent = 0;
  bool sinkClosed = false;
  const uint64_t end = NowUs() + 8'000'000;
  while (NowUs() < end && (sent < kBattle || static_cast<int>(got.size()) < kBattle || !sinkClosed)) {
    // The sink asks; it never reads, so it finds its end only by writing into a closed socket.
    if (!sinkClosed && NowUs() - lastAsk >= 5000) {
      lastAsk = NowUs();
      sink.Send(Relay(host, 100, std::vector<uint8_t>(16, 1)));
      sinkClosed = sink.broken;
    }
    // The host answers every request it reads with a reply, and plays its battle.
    host.Read();
    while (host.decoder.Next(body)) {
      if ((body[0] | (body[1] << 8)) != lobby::S_P2P_MESSAGE) continue;
      lobby::Reader r(body.data(), body.size());
      if (r.U64() == sink.user && r.I32() == 100) host.Queue(Relay(sink, 101, std::vector<uint8_t>(8000, 2)));
    }
    std::vector<uint8_t> packet;
    if (BattleMessageDue(sent, kBattle, lastBattle, packet)) host.Queue(Relay(opponent, 0, packet));
    host.Flush();
    ASSERT_FALSE(host.broken) << "the host was closed";
    pollfd p{opponent.fd, POLLIN, 0};
    poll(&p, 1, 2);
    ASSERT_TRUE(opponent.Read());
    TakeBattleMessages(opponent, host.user, got);
  }
  EXPECT_TRUE(InOrder(got, kBattle)) << got.size() << " of " << kBattle << " battle messages came";
  EXPECT_TRUE(sinkClosed || ClosedWithin(sink, 3000)) << "the member that never reads is still there";
  EXPECT_TRUE(Pings(host));
  const std::string log = ReadText(dir_ + "/lobbyd.log");
  EXPECT_NE(log.find("(127.31.0.3:"), std::string::npos) << "the log does not name the member dropped";
  EXPECT_NE(log.find("unread for 1500 ms; closed"), std::string::npos);
  EXPECT_EQ(LinesWith(log, "(127.31.0.1:", "closed"), 0u) << "the host was closed";
}

// With the cap for all connections full of output for fillers who never read (one of them shed
// already), a burst of 1.1 MB into an honest lobby: the members of the honest lobby, who read,
// stay and get the whole burst.
TEST_F(LobbydAbuse, PastTheCapForAllTheFillersGoNotTheReadersOfABurst) {
  StartService({"--max-output-total", "16777216", "--share", "268435456", "--unread-share-ms", "3600000",
                "--data-interval-ms", "0", "--data-reads", "1000000", "--max-per-address", "64"});
  RawClient& bait = Connect(Address(32, 1));
  ASSERT_EQ(Hello(bait, User(20001)), k_EResultOK);
  const uint64_t baitLobby = CreateLobby(bait, k_ELobbyTypePublic);
  ASSERT_NE(baitLobby, 0u);
  for (char k : {'a', 'b', 'c'}) SetData(bait, baitLobby, std::string("big_") + k, std::string(8000, k));
  ASSERT_TRUE(Pings(bait));
  // 28 fillers, each from an address of its own, asking for answers they never read, a round at a
  // time: 40 rounds ask for 27 MB, more than the cap. Their answers count against them, so once
  // they hold their part of the cap their requests are no longer read: together they hold as much
  // of it as they may.
  lobby::Writer request(lobby::C_REQUEST_LOBBY_DATA);
  request.U64(baitLobby);
  const std::vector<uint8_t> ask = request.Frame();
  std::vector<RawClient*> fillers;
  const int small = 2048;
  for (uint32_t i = 0; i < 28; ++i) {
    clients_.push_back(std::make_unique<RawClient>());
    RawClient& f = *clients_.back();
    f.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    f.Close();
    ASSERT_TRUE(f.Connect(service_.Port(), Address(33, 1 + i)));
    setsockopt(f.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_EQ(Hello(f, User(20100 + i)), k_EResultOK);
    fillers.push_back(&f);
  }
  const std::string logPath = dir_ + "/lobbyd.log";
  for (int round = 0; round < 40; ++round) {
    for (RawClient* f : fillers) f->Send(ask);
    ASSERT_TRUE(Pings(bait));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  // The honest lobby: an owner and two members who read.
  RawClient& owner = Connect(Address(34, 1));
  RawClient& a = Connect(Address(34, 2));
  RawClient& b = Connect(Address(34, 3));
  ASSERT_EQ(Hello(owner, User(20201)), k_EResultOK);
  ASSERT_EQ(Hello(a, User(20202)), k_EResultOK);
  ASSERT_EQ(Hello(b, User(20203)), k_EResultOK);
  const uint64_t id = CreateLobby(owner, k_ELobbyTypePublic, 8);
  ASSERT_TRUE(Join(a, id));
  ASSERT_TRUE(Join(b, id));
  AcceptFrom(a, owner);
  AcceptFrom(b, owner);
  ASSERT_TRUE(Pings(a));
  ASSERT_TRUE(Pings(b));
  // The burst: 36 messages of 30 KB to one reader in one write, more than any filler holds.
  constexpr int kBurst = 36;
  for (int i = 0; i < kBurst; ++i) owner.Queue(Relay(a, 0, Numbered(i, 30000, 3)));
  owner.Queue(Relay(b, 0, std::vector<uint8_t>(4, 0)));
  owner.Flush();
  std::vector<int> gotA, gotB;
  std::vector<uint8_t> body;
  for (const uint64_t deadline = NowUs() + 15'000'000;
       (static_cast<int>(gotA.size()) < kBurst || gotB.empty()) && NowUs() < deadline;) {
    owner.Flush();
    for (RawClient* c : {&a, &b}) {
      pollfd p{c->fd, POLLIN, 0};
      poll(&p, 1, 2);
      ASSERT_TRUE(c->Read()) << "a reader of the burst was shed";
    }
    TakeBattleMessages(a, owner.user, gotA);
    TakeBattleMessages(b, owner.user, gotB);
    owner.Read();
    while (owner.decoder.Next(body)) {
    }
  }
  EXPECT_TRUE(InOrder(gotA, kBurst)) << gotA.size();
  EXPECT_TRUE(InOrder(gotB, 1)) << gotB.size();
  for (RawClient* c : {&owner, &a, &b, &bait}) EXPECT_TRUE(Pings(*c));
  // Whether the burst passes the cap again or the readers' sockets take it as it is queued, no
  // member of the honest lobby goes for it.
  const std::string log = ReadText(logPath);
  for (uint32_t host : {1u, 2u, 3u})
    EXPECT_EQ(log.find("(127.34.0." + std::to_string(host) + ":"), std::string::npos)
        << "a member of the honest lobby was shed";
}

// Wrong secrets for an existing account are logged with the peer's address and the account, even
// under a flood of malformed logons from another address; the summary of what the flood hid
// names its address.
TEST_F(LobbydAbuse, AGuessAtASecretIsLoggedWithItsAddressUnderALogonFlood) {
  StartService({"--max-per-address", "1000"});
  RawClient& real = Connect(Address(35, 1));
  ASSERT_EQ(Hello(real, User(21001)), k_EResultOK);
  real.Close();
  lobby::HelloMsg bad;
  bad.appId = k_VellamorAppId + 1;  // not this game: refused
  bad.user = User(21002);
  bad.secret = std::string(64, 'f');
  bad.persona = "flood";
  const std::vector<uint8_t> badHello = lobby::EncodeHello(bad);
  constexpr int kGuesses = 12;
  int guesses = 0;
  for (int i = 0; i < 3000; ++i) {
    RawClient f;
    if (!f.Connect(service_.Port(), Address(36, 1))) continue;
    f.Send(badHello);
    f.Close();
    if (i % 250 == 100 && guesses < kGuesses) {
      RawClient g;
      ASSERT_TRUE(g.Connect(service_.Port(), Address(37, 1)));
      lobby::HelloMsg guess;
      guess.appId = k_VellamorAppId;
      guess.user = User(21001);
      guess.secret = std::string(64, 'e');
      guess.persona = "guess";
      g.Send(lobby::EncodeHello(guess));
      std::vector<uint8_t> body;
      g.WaitFor(lobby::S_WELCOME, body, 2000);
      g.Close();
      ++guesses;
    }
  }
  ASSERT_EQ(guesses, kGuesses);
  ASSERT_TRUE(FileHolds(dir_ + "/lobbyd.log", "not logged (most from 127.36.0.1: "));
  const std::string log = ReadText(dir_ + "/lobbyd.log");
  size_t lines = 0;
  for (size_t at = log.find("logon of user 21001 refused: wrong secret [from 127.37.0.1]");
       at != std::string::npos;
       at = log.find("logon of user 21001 refused: wrong secret [from 127.37.0.1]", at + 1))
    ++lines;
  EXPECT_EQ(lines, static_cast<size_t>(kGuesses));
  EXPECT_NE(log.find("refused (result 8) [from 127.36.0.1]"), std::string::npos)
      << "a refusal line does not name its address";
}

// Writing the value a key already holds is answered to the writer as done, but told to nobody
// and not logged; changes that come faster than the interval are told paced, the last one among
// them.
TEST_F(LobbydAbuse, AnUnchangedWriteIsAnsweredButNotToldAndChangesArePaced) {
  StartService({});
  RawClient& owner = Connect(Address(38, 1));
  RawClient& member = Connect(Address(38, 2));
  ASSERT_EQ(Hello(owner, User(22001)), k_EResultOK);
  ASSERT_EQ(Hello(member, User(22002)), k_EResultOK);
  const uint64_t id = CreateLobby(owner, k_ELobbyTypePublic);
  ASSERT_TRUE(Join(member, id));
  ASSERT_TRUE(Pings(member));
  constexpr int kWrites = 100;
  for (int i = 0; i < kWrites; ++i) {
    SetData(owner, id, "players", "1");
    SetMemberData(owner, id, "name", "Tamsin");
  }
  EXPECT_EQ(CountUntilPong(owner, lobby::S_LOBBY_DATA), 2 * kWrites) << "every write is answered";
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(CountUntilPong(member, lobby::S_LOBBY_DATA), 2) << "only the first write of each key changed it";
  const std::string log = ReadText(dir_ + "/lobbyd.log");
  EXPECT_NE(log.find("key=players"), std::string::npos);
  EXPECT_EQ(log.find("key=players"), log.rfind("key=players")) << "an unchanged write was logged";
  EXPECT_EQ(log.find("key=name"), log.rfind("key=name"));

  // A hundred changes in a moment: the first told at once, the last once the interval is over.
  for (int i = 1; i <= kWrites; ++i) SetData(owner, id, "players", "v" + std::to_string(i));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  std::vector<std::string> told;
  lobby::Writer ping(lobby::C_PING);
  ping.U64(9);
  member.Send(ping.Frame());
  std::vector<uint8_t> body;
  bool pong = false;
  for (const uint64_t deadline = NowUs() + 10'000'000; !pong && NowUs() < deadline;) {
    while (!pong && member.decoder.Next(body)) {
      const uint16_t t = static_cast<uint16_t>(body[0] | (body[1] << 8));
      if (t == lobby::S_PONG) pong = true;
      if (t != lobby::S_LOBBY_DATA) continue;
      lobby::Reader r(body.data(), body.size());
      r.U64();
      r.U64();
      r.Str(lobby::kMaxLobbyKeyBytes);
      told.push_back(r.Str(lobby::kMaxLobbyValueBytes));
    }
    pollfd p{member.fd, POLLIN, 0};
    poll(&p, 1, 10);
    if (!member.Read()) break;
  }
  EXPECT_TRUE(pong);
  ASSERT_GE(told.size(), 1u);
  EXPECT_LE(told.size(), 3u);
  EXPECT_EQ(told.front(), "v1");
  EXPECT_EQ(told.back(), "v" + std::to_string(kWrites));
}

}  // namespace
