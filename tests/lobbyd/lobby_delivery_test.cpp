// The delivery model with the service's own rules and a simulated kernel: each connection has
// a send buffer that takes partial writes and a reader of its own speed. Seeded schedules of
// bursts, data writes, departures and returns, with the model's invariants held after every
// step, and one directed case for each way the old output policy broke.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/steam/steam_types.h"
#include "platform/wire/lobby_protocol.h"
#include "platform/wire/steam_id.h"
#include "server/lobby_delivery.h"
#include "server/lobby_schema.h"
#include "server/lobby_service.h"
#include "server/lobby_store.h"
#include "server/write_pacer.h"

namespace {

using namespace lobby;

// What a client of the game knows of its lobby, kept as the game's client keeps it.
struct View {
  uint64_t lobby = 0;
  uint64_t owner = 0;
  std::map<std::string, std::string> data;
  std::map<uint64_t, std::map<std::string, std::string>> members;  // member -> its data
  bool operator==(const View& o) const {
    return lobby == o.lobby && owner == o.owner && data == o.data && members == o.members;
  }
};

std::string Describe(const View& v) {
  std::string s = "owner " + std::to_string(v.owner) + " data{";
  for (const auto& [k, x] : v.data) s += k + "=" + x + " ";
  s += "} members{";
  for (const auto& [m, d] : v.members) {
    s += std::to_string(m) + "(";
    for (const auto& [k, x] : d) s += k + "=" + x + " ";
    s += ") ";
  }
  return s + "}";
}

struct Client {
  ConnId conn = 0;
  uint64_t user = 0;
  size_t sendBuffer = 0;     // what the kernel holds for it at most
  bool wakeAtThird = false;  // the socket is written only once a third of its buffer is free
  size_t inKernel = 0;       // of it, written and not read
  double speed = 0;          // bytes it reads a millisecond; 0: never
  double credit = 0;
  uint64_t lastTake = 0;
  bool dropped = false;
  FrameDecoder decoder;
  View view;
  std::map<uint64_t, uint32_t> nextSeq;   // to user -> the next number it sends
  std::map<uint64_t, uint32_t> lastSeen;  // from user -> the last number it had, +1
  std::map<uint64_t, std::set<uint32_t>> got;
  std::map<uint64_t, int> failsFor;  // user -> connect failures told about messages to it
  int pongs = 0;
};

std::vector<uint8_t> Payload(uint64_t from, uint32_t seq, size_t size) {
  std::vector<uint8_t> p(std::max<size_t>(size, 12));
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(seq >> (8 * i));
  for (int i = 0; i < 8; ++i) p[4 + i] = static_cast<uint8_t>(from >> (8 * i));
  for (size_t i = 12; i < p.size(); ++i) p[i] = static_cast<uint8_t>(from * 31 + seq * 7 + i);
  return p;
}

// The service, the delivery between it and the clients, and the clients' kernels.
class Sim : public IServiceOutput {
 public:
  Sim(const DeliveryLimits& limits, uint32_t writeIntervalMs = 250, uint32_t dataReads = 20)
      : delivery(limits, nullptr) {
    store = MakeMemoryStore(GameSchema());
    ServiceConfig config;
    config.dataWriteIntervalMs = writeIntervalMs;
    config.dataReadsPerInterval = dataReads;
    config.listIntervalMs = 0;
    config.idleTimeoutMs = 100000000;
    service = std::make_unique<CLobbyService>(*store, *this, config, nullptr);
    delivery.SetSource(service.get());
    delivery.SetNow(now);
  }

  // IServiceOutput: as the daemon does, without sockets.
  void Send(ConnId conn, const std::vector<uint8_t>& frame) override {
    if (capture && conn == captureConn) {
      FrameDecoder d;
      d.Feed(frame.data(), frame.size());
      std::vector<uint8_t> body;
      while (d.Next(body)) capture->bodies.push_back(body);
      return;
    }
    if (!delivery.Own(conn, frame)) {
      Write(conn);
      if (!delivery.Own(conn, frame)) Gone(conn, "own answers not read");
    }
  }
  bool SendFrom(ConnId conn, ConnId from, const std::vector<uint8_t>& frame) override {
    if (from == 0 || from == conn) {
      Send(conn, frame);
      return true;
    }
    return delivery.Message(conn, from, frame);
  }
  bool SendState(ConnId conn, ConnId from, const StateItem& change) override {
    delivery.State(conn, from, change);
    return true;
  }
  void Close(ConnId conn) override { closedByService.insert(conn); }

  Client& Add(size_t sendBuffer, double speed) {
    auto c = std::make_unique<Client>();
    c->conn = clients.size() + 10;
    c->user = MakeUserSteamID(5000 + static_cast<uint32_t>(clients.size())).ConvertToUint64();
    c->sendBuffer = sendBuffer;
    c->speed = speed;
    c->lastTake = now;
    delivery.Open(c->conn, "192.0.2." + std::to_string(clients.size() % 200));
    service->OnConnect(c->conn, now);
    HelloMsg hello;
    hello.appId = k_VellamorAppId;
    hello.user = c->user;
    hello.secret = std::string(64, 'a');
    hello.persona = "P" + std::to_string(clients.size());
    clients.push_back(std::move(c));
    Feed(*clients.back(), EncodeHello(hello));
    return *clients.back();
  }

  void Feed(Client& c, const std::vector<uint8_t>& frame) {
    if (c.dropped) return;
    FrameDecoder d;
    d.Feed(frame.data(), frame.size());
    std::vector<uint8_t> body;
    while (d.Next(body)) service->OnFrame(c.conn, body.data(), body.size(), now);
    CarryOut();
  }
  void Create(Client& c) {
    Writer w(C_CREATE_LOBBY);
    w.U64(1);
    w.U8(k_ELobbyTypePublic);
    w.I32(kMaxLobbyMembers);
    Feed(c, w.Frame());
  }
  void Join(Client& c, uint64_t lobbyId) {
    Writer w(C_JOIN_LOBBY);
    w.U64(2);
    w.U64(lobbyId);
    Feed(c, w.Frame());
    AcceptAll(c);
  }
  void AcceptAll(Client& c) {
    for (auto& o : clients) {
      if (o.get() == &c) continue;
      Writer a(C_P2P_ACCEPT);
      a.U64(o->user);
      Feed(c, a.Frame());
    }
  }
  void Leave(Client& c) {
    Writer w(C_LEAVE_LOBBY);
    w.U64(c.view.lobby ? c.view.lobby : LobbyOf(c));
    Feed(c, w.Frame());
  }
  void Message(Client& from, Client& to, size_t size) {
    const uint32_t seq = from.nextSeq[to.user]++;
    Writer w(C_P2P_SEND);
    w.U64(to.user);
    w.I32(3);
    w.U8(2);
    std::vector<uint8_t> p = Payload(from.user, seq, size);
    w.Blob(p.data(), p.size());
    Feed(from, w.Frame());
  }
  void SetData(Client& c, bool member, const std::string& key, const std::string& value) {
    Writer w(member ? C_SET_MEMBER_DATA : C_SET_LOBBY_DATA);
    w.U64(LobbyOf(c));
    w.Str(key);
    w.Str(value);
    Feed(c, w.Frame());
  }
  void Ping(Client& c) {
    Writer w(C_PING);
    w.U64(7);
    Feed(c, w.Frame());
  }
  uint64_t LobbyOf(const Client& c) const {
    for (const auto& l : service->Lobbies())
      if (std::find(l.members.begin(), l.members.end(), c.user) != l.members.end()) return l.id;
    return 0;
  }

  // The kernel takes what fits in each send buffer, then each reader reads at its speed.
  void Step(uint64_t ms) {
    now += ms;
    delivery.SetNow(now);
    service->Tick(now);
    CarryOut();
    for (auto& c : clients) {
      if (c->dropped) continue;
      Write(c->conn);
      c->credit = std::min(c->credit + c->speed * static_cast<double>(ms), 4.0 * 1024 * 1024);
      const size_t take = std::min(c->inKernel, static_cast<size_t>(c->credit));
      if (take > 0) {
        c->credit -= static_cast<double>(take);
        Read(*c, take);
      }
      Write(c->conn);
      delivery.Unsent(c->conn, c->inKernel);
    }
    delivery.Tick();
    CarryOut();
  }

  // Writes from the model into the client's kernel buffer, as much as it has room for.
  void Write(ConnId conn) {
    Client* c = ClientOf(conn);
    if (!c || c->dropped) return;
    CDelivery::Span spans[8];
    if (c->wakeAtThird && c->sendBuffer - c->inKernel < c->sendBuffer / 3) return;
    while (c->inKernel < c->sendBuffer) {
      const size_t n = delivery.Gather(conn, spans, 8);
      if (n == 0) break;
      size_t room = c->sendBuffer - c->inKernel, took = 0;
      for (size_t i = 0; i < n && room > 0; ++i) {
        const size_t t = std::min(room, spans[i].size);
        pending[conn].insert(pending[conn].end(), spans[i].data, spans[i].data + t);
        room -= t;
        took += t;
      }
      c->inKernel += took;
      delivery.Written(conn, took);
    }
  }

  void Read(Client& c, size_t bytes) {
    std::vector<uint8_t>& bytesIn = pending[c.conn];
    c.decoder.Feed(bytesIn.data(), bytes);
    bytesIn.erase(bytesIn.begin(), bytesIn.begin() + static_cast<std::ptrdiff_t>(bytes));
    c.inKernel -= bytes;
    c.lastTake = now;
    std::vector<uint8_t> body;
    while (c.decoder.Next(body)) Apply(c, body);
    ASSERT_FALSE(c.decoder.Broken()) << "a frame came broken";
  }

  // What the game's client does with each frame of its lobby, and the checks on messages.
  void Apply(Client& c, const std::vector<uint8_t>& body) {
    Reader r(body.data(), body.size());
    switch (r.Type()) {
      case S_PONG:
        ++c.pongs;
        break;
      case S_LOBBY_STATE: {
        LobbySnapshot s;
        ASSERT_TRUE(ReadSnapshot(r, s));
        c.view = View();
        c.view.lobby = s.id;
        c.view.owner = s.owner;
        for (const KeyValue& kv : s.data) c.view.data[kv.key] = kv.value;
        for (const LobbyMemberInfo& m : s.members) {
          auto& d = c.view.members[m.id];
          for (const KeyValue& kv : m.data) d[kv.key] = kv.value;
        }
        break;
      }
      case S_LOBBY_MEMBER: {
        const uint64_t lobbyId = r.U64(), user = r.U64();
        r.Str(kMaxPersonaBytes);
        const uint32_t change = r.U32();
        if (lobbyId != c.view.lobby) break;
        if (change & MEMBER_ENTERED)
          c.view.members[user];
        else
          c.view.members.erase(user);
        break;
      }
      case S_LOBBY_DATA: {
        const uint64_t lobbyId = r.U64(), about = r.U64();
        const std::string key = r.Str(kMaxLobbyKeyBytes), value = r.Str(kMaxLobbyValueBytes);
        if (lobbyId != c.view.lobby) break;
        std::map<std::string, std::string>* d = nullptr;
        if (about == lobbyId)
          d = &c.view.data;
        else if (c.view.members.count(about))
          d = &c.view.members[about];
        if (!d) {
          ++dataForStrangers;
          break;
        }
        if (value.empty())
          d->erase(key);
        else
          (*d)[key] = value;
        break;
      }
      case S_LOBBY_OWNER: {
        const uint64_t lobbyId = r.U64(), owner = r.U64();
        if (lobbyId == c.view.lobby) c.view.owner = owner;
        break;
      }
      case S_LOBBY_LEFT:
        c.view = View();
        break;
      case S_P2P_MESSAGE: {
        const uint64_t from = r.U64();
        r.I32();
        const std::vector<uint8_t> data = r.Blob(kMaxP2PPayload);
        ASSERT_GE(data.size(), 12u);
        uint32_t seq = 0;
        uint64_t sender = 0;
        for (int i = 0; i < 4; ++i) seq |= static_cast<uint32_t>(data[i]) << (8 * i);
        for (int i = 0; i < 8; ++i) sender |= static_cast<uint64_t>(data[4 + i]) << (8 * i);
        EXPECT_EQ(sender, from) << "a message came from another sender than it names";
        EXPECT_EQ(data, Payload(from, seq, data.size())) << "a message came broken";
        auto last = c.lastSeen.find(from);
        EXPECT_TRUE(last == c.lastSeen.end() || seq >= last->second)
            << "a message came twice or out of order";
        c.lastSeen[from] = seq + 1;
        c.got[from].insert(seq);
        break;
      }
      case S_P2P_SESSION_REQUEST: {
        const uint64_t from = r.U64();
        Writer a(C_P2P_ACCEPT);
        a.U64(from);
        Feed(c, a.Frame());
        break;
      }
      case S_P2P_CONNECT_FAIL:
        ++c.failsFor[r.U64()];
        break;
      default:
        break;
    }
  }

  void Gone(ConnId conn, const std::string& why) {
    Client* c = ClientOf(conn);
    if (!c || c->dropped) return;
    c->dropped = true;
    dropWhy[conn] = why;
    dropIdle[conn] = now - c->lastTake;
    delivery.Drop(conn);
    service->OnDisconnect(conn, now);
    delivery.Remove(conn);
  }

  void CarryOut() {
    for (;;) {
      std::vector<DeliveryEvent> events = delivery.TakeEvents();
      if (events.empty()) return;
      for (const DeliveryEvent& e : events) {
        if (e.kind == DeliveryEvent::DROP || e.kind == DeliveryEvent::SHED) Gone(e.conn, e.why);
        if (e.kind == DeliveryEvent::SHED) ++sheds;
        if (e.kind == DeliveryEvent::SESSION_FAILED) service->OnMessagesDropped(e.other, e.conn);
      }
    }
  }

  Client* ClientOf(ConnId conn) {
    for (auto& c : clients)
      if (c->conn == conn) return c.get();
    return nullptr;
  }

  // The lobby as it is: a snapshot answered to a member asking to join it again.
  View Truth(Client& member) {
    View v;
    uint64_t lobbyId = LobbyOf(member);
    Writer w(C_JOIN_LOBBY);
    w.U64(3);
    w.U64(lobbyId);
    CaptureOwn capture(*this, member.conn);
    Feed(member, w.Frame());
    for (const std::vector<uint8_t>& body : capture.bodies) {
      Reader r(body.data(), body.size());
      if (r.Type() != S_LOBBY_STATE) continue;
      LobbySnapshot s;
      if (!ReadSnapshot(r, s)) continue;
      v.lobby = s.id;
      v.owner = s.owner;
      for (const KeyValue& kv : s.data) v.data[kv.key] = kv.value;
      for (const LobbyMemberInfo& m : s.members) {
        auto& d = v.members[m.id];
        for (const KeyValue& kv : m.data) d[kv.key] = kv.value;
      }
    }
    return v;
  }
  // Own answers to one connection taken aside while it lives, rather than queued.
  struct CaptureOwn {
    CaptureOwn(Sim& sim, ConnId conn) : sim(sim) { sim.capture = this, sim.captureConn = conn; }
    ~CaptureOwn() { sim.capture = nullptr; }
    Sim& sim;
    std::vector<std::vector<uint8_t>> bodies;
  };

  // Every reader reads fast until nothing is held anywhere.
  void Drain() {
    for (auto& c : clients) c->speed = 1e9;
    for (int i = 0; i < 2000; ++i) {
      Step(10);
      bool busy = false;
      for (auto& c : clients) busy = busy || (!c->dropped && (delivery.Holds(c->conn) || c->inKernel > 0));
      if (!busy) return;
    }
    ADD_FAILURE() << "output still held after draining";
  }

  void Check() {
    std::string fault;
    ASSERT_TRUE(delivery.CheckCounts(fault)) << fault;
  }

  uint64_t now = 1000;
  std::unique_ptr<ILobbyStore> store;
  std::unique_ptr<CLobbyService> service;
  CDelivery delivery;
  std::vector<std::unique_ptr<Client>> clients;
  std::map<ConnId, std::vector<uint8_t>> pending;  // bytes in each kernel buffer, in order
  std::set<ConnId> closedByService;
  std::map<ConnId, std::string> dropWhy;
  std::map<ConnId, uint64_t> dropIdle;
  int sheds = 0;
  int dataForStrangers = 0;
  CaptureOwn* capture = nullptr;
  ConnId captureConn = 0;
};

DeliveryLimits SmallLimits() {
  DeliveryLimits l;
  l.maxOwnBytes = 96 * 1024;
  l.maxTotal = 600 * 1024;
  l.share = 24 * 1024;
  l.unreadMs = 2000;
  return l;
}

// Every member of the lobby that was not dropped ends with the lobby as it is, and each one's
// messages that did not come were told to their sender.
void ExpectTrueEnd(Sim& sim, Client& anyMember) {
  sim.Drain();
  // Session requests still unanswered expire, their senders told.
  for (int i = 0; i < 11; ++i) sim.Step(1000);
  sim.Drain();
  const View truth = sim.Truth(anyMember);
  sim.Drain();
  for (auto& c : sim.clients) {
    if (c->dropped || sim.LobbyOf(*c) != truth.lobby) continue;
    EXPECT_EQ(c->view, truth) << "member " << c->user << " ends with " << Describe(c->view)
                              << "\n but the lobby is " << Describe(truth);
  }
  for (auto& from : sim.clients)
    for (auto& to : sim.clients) {
      // A dropped member hears nothing, of its own messages either.
      if (from == to || to->dropped || from->dropped) continue;
      const uint32_t sent = from->nextSeq.count(to->user) ? from->nextSeq[to->user] : 0;
      const size_t got = to->got.count(from->user) ? to->got[from->user].size() : 0;
      if (got < sent) {
        EXPECT_GT(from->failsFor[to->user], 0)
            << sent - got << " of " << sent << " messages from " << from->user << " to " << to->user
            << " were lost and the sender was not told";
      }
    }
}

TEST(LobbyDelivery, SeededSchedulesHoldEveryInvariant) {
  constexpr int kSeeds = 500;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(static_cast<uint32_t>(seed));
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    Sim sim(SmallLimits(), pick(2) ? 250 : 0);
    const int members = 3 + pick(4);
    // Readers of every speed: stalled, slow but steady, game-paced, fast.
    const double speeds[] = {0, 0.05, 2, 20, 200, 1e6};
    for (int i = 0; i < members; ++i)
      sim.Add(static_cast<size_t>(2048 + pick(64) * 1024), i == 0 ? 200 : speeds[pick(6)]);
    Client& host = *sim.clients[0];
    sim.Create(host);
    const uint64_t lobbyId = sim.LobbyOf(host);
    for (int i = 1; i < members; ++i) sim.Join(*sim.clients[static_cast<size_t>(i)], lobbyId);
    sim.AcceptAll(host);
    const int steps = 150 + pick(100);
    for (int step = 0; step < steps; ++step) {
      Client& c = *sim.clients[static_cast<size_t>(pick(members))];
      Client& other = *sim.clients[static_cast<size_t>(pick(members))];
      if (!c.dropped) switch (pick(10)) {
          case 0:
          case 1:
          case 2: {
            const int burst = pick(3) == 0 ? 20 + pick(60) : 1 + pick(4);
            for (int k = 0; k < burst && &c != &other; ++k)
              sim.Message(c, other, static_cast<size_t>(pick(6000)));
            break;
          }
          case 3:
            sim.SetData(c, false, "k" + std::to_string(pick(5)),
                        pick(4) ? std::string(1 + pick(90), 'a' + pick(26)) : "");
            break;
          case 4:
            sim.SetData(c, true, "m" + std::to_string(pick(4)),
                        pick(4) ? std::string(1 + pick(40), 'a' + pick(26)) : "");
            break;
          case 5: {
            // A key never seen before, set and removed.
            const std::string key = "new" + std::to_string(step);
            sim.SetData(c, true, key, "x");
            sim.SetData(c, true, key, "");
            break;
          }
          case 6:
            if (pick(3) == 0 && sim.LobbyOf(c) != 0) {
              sim.Leave(c);
              sim.Step(static_cast<uint64_t>(pick(50)));
              if (!c.dropped) sim.Join(c, lobbyId);
            }
            break;
          case 7:
            sim.Ping(c);
            break;
          default:
            break;
        }
      sim.Step(static_cast<uint64_t>(1 + pick(40)));
      sim.Check();
      if (::testing::Test::HasFatalFailure()) return;
      // Over the cap, everything held belongs to receivers that took output a moment ago.
      if (sim.delivery.Total() > sim.delivery.Limits().maxTotal) {
        for (auto& k : sim.clients) {
          if (!k->dropped && sim.delivery.Holds(k->conn)) {
            ASSERT_LT(sim.now - k->lastTake, CDelivery::kRecentTakeMs + 100)
                << "over the cap with a non-reader kept";
          }
        }
      }
    }
    // Only readers that took nothing were dropped, and never a steady one.
    for (auto& c : sim.clients)
      if (c->dropped) {
        EXPECT_EQ(c->speed, 0) << "a reader at " << c->speed
                               << " bytes/ms was dropped: " << sim.dropWhy[c->conn];
        EXPECT_GE(sim.dropIdle[c->conn],
                  std::min<uint64_t>(CDelivery::kRecentTakeMs, SmallLimits().unreadMs));
      }
    Client* alive = nullptr;
    for (auto& c : sim.clients)
      if (!c->dropped && sim.LobbyOf(*c) == lobbyId) alive = c.get();
    if (alive) ExpectTrueEnd(sim, *alive);
    if (::testing::Test::HasFailure()) return;
  }
}

// The service's own answers count alone: a pong behind a partly written frame of another
// member's is one small answer, not a queue over its cap. The old policy subtracted the shared
// bytes from a count that had already lost the written part of them and wrapped, dropping the
// receiver as one that does not read.
TEST(LobbyDelivery, APongBehindAPartlyWrittenMessageIsAnswered) {
  Sim sim(SmallLimits());
  Client& host = sim.Add(16 * 1024, 0);
  Client& flooder = sim.Add(1 << 20, 1e6);
  sim.Create(host);
  sim.Join(flooder, sim.LobbyOf(host));
  sim.AcceptAll(host);
  sim.Step(1);
  for (int i = 0; i < 3; ++i) sim.Message(flooder, host, 20000);
  sim.Step(1);  // the kernel took part of the first message
  host.speed = 1;
  for (int i = 0; i < 200; ++i) {
    sim.Ping(host);
    sim.Step(5);
    sim.Check();
  }
  EXPECT_FALSE(host.dropped) << sim.dropWhy[host.conn];
  sim.Drain();
  EXPECT_EQ(host.pongs, 200);
}

// A reader that takes 200 KB a second keeps reading after a 12 MB burst: it is never judged
// idle while the kernel's queue to it drains, though with a large send buffer the service's
// own writes wait seconds at a time (the socket is writable again only once a third of it is
// free). The old policy counted only its own successful writes, and dropped it.
TEST(LobbyDelivery, ASteadySlowReaderOutlastsABurst) {
  DeliveryLimits limits;  // the daemon's defaults, with a share as large as the socket's buffer
  limits.share = 4 * 1024 * 1024;
  limits.maxOwnBytes = 8 * 1024 * 1024;
  Sim sim(limits);
  Client& host = sim.Add(4 * 1024 * 1024, 200);  // 200 bytes a millisecond
  host.wakeAtThird = true;
  Client& flooder = sim.Add(1 << 20, 1e6);
  sim.Create(host);
  sim.Join(flooder, sim.LobbyOf(host));
  sim.AcceptAll(host);
  for (int i = 0; i < 400; ++i) sim.Message(flooder, host, 30000);
  for (int t = 0; t < 30000 && !host.dropped; t += 91) {
    sim.Step(91);
    if (t % 910 == 0) sim.Check();
  }
  EXPECT_FALSE(host.dropped) << sim.dropWhy[host.conn];
  ExpectTrueEnd(sim, host);
}

// A member whose share at a receiver is full leaves; the receiver still hears of the new owner
// and of the departure, and ends owning the lobby. The old policy dropped them with the
// member's messages.
TEST(LobbyDelivery, AnOwnerLeavingWithAFullShareIsStillTold) {
  DeliveryLimits limits = SmallLimits();
  limits.share = 128 * 1024;  // past the queue's room, so the changes wait as marks
  limits.maxOwnBytes = 256 * 1024;
  Sim sim(limits);
  Client& owner = sim.Add(1 << 20, 1e6);
  Client& receiver = sim.Add(8 * 1024, 0);
  sim.Create(owner);
  sim.Join(receiver, sim.LobbyOf(owner));
  sim.AcceptAll(owner);
  sim.Step(1);
  for (int i = 0; i < 80; ++i) sim.Message(owner, receiver, 4000);  // past its share and waiting
  sim.Step(1);
  EXPECT_GT(owner.failsFor[receiver.user], 0);
  sim.SetData(owner, false, "mode", "duel");
  sim.SetData(owner, true, "deck", "red");
  sim.Leave(owner);
  sim.Step(10);
  receiver.speed = 50;
  ExpectTrueEnd(sim, receiver);
  EXPECT_EQ(receiver.view.owner, receiver.user);
  EXPECT_EQ(receiver.view.members.count(owner.user), 0u);
  EXPECT_EQ(receiver.view.data.at("mode"), "duel");
}

// At the cap the flooders' waiting messages go, not the honest host they flood, nor fillers
// that read; the old policy counted the flood against the host and shed it first.
TEST(LobbyDelivery, AtTheCapFloodersLoseTheirMessagesAndReadersStay) {
  DeliveryLimits limits = SmallLimits();
  limits.maxTotal = 400 * 1024;
  Sim sim(limits);
  Client& host = sim.Add(64 * 1024, 20);  // game-paced
  std::vector<Client*> flooders, fillers;
  for (int i = 0; i < 6; ++i) flooders.push_back(&sim.Add(1 << 20, 1e6));
  sim.Create(host);
  for (Client* f : flooders) sim.Join(*f, sim.LobbyOf(host));
  sim.AcceptAll(host);
  // Fillers in a lobby of their own, reading slowly, each fed by its lobby's owner.
  for (int i = 0; i < 8; ++i) fillers.push_back(&sim.Add(4 * 1024, 2));
  Client& feeder = sim.Add(1 << 20, 1e6);
  sim.Create(feeder);
  for (Client* f : fillers) sim.Join(*f, sim.LobbyOf(feeder));
  sim.AcceptAll(feeder);
  for (int round = 0; round < 200; ++round) {
    for (Client* f : flooders)
      for (int k = 0; k < 4; ++k) sim.Message(*f, host, 3000);
    for (Client* f : fillers) sim.Message(feeder, *f, 2000);
    sim.Step(20);
    sim.Check();
    ASSERT_FALSE(host.dropped) << "the honest host was dropped: " << sim.dropWhy[host.conn];
  }
  for (Client* f : fillers) EXPECT_FALSE(f->dropped) << "a filler that reads was shed";
  int told = 0;
  for (Client* f : flooders) told += f->failsFor[host.user];
  EXPECT_GT(told, 0) << "no flooder was told its messages were dropped";
  EXPECT_LE(sim.delivery.Total(), limits.maxTotal);
}

// Fillers that read slowly and keep asking for a big lobby's data hold answers of their own;
// asked for by them, these count against them: the socket loop reads no more of their requests
// while theirs pass their fair part of the cap, so the cap keeps room for the battle messages
// to an honest host. Unbounded, the answers filled the cap and every battle message was refused.
TEST(LobbyDelivery, FillersAskingForAnswersLeaveRoomForABattle) {
  DeliveryLimits limits;
  limits.maxOwnBytes = 512 * 1024;
  limits.maxTotal = 4 * 1024 * 1024;
  limits.share = 128 * 1024;
  limits.unreadMs = 2000;
  Sim sim(limits, 0, 1000000);
  Client& bait = sim.Add(1 << 20, 1e6);
  sim.Create(bait);
  for (char k : {'a', 'b', 'c'}) sim.SetData(bait, false, std::string("big_") + k, std::string(8000, k));
  Client& host = sim.Add(64 * 1024, 1000);
  Client& opponent = sim.Add(1 << 20, 1e6);
  sim.Create(host);
  sim.Join(opponent, sim.LobbyOf(host));
  sim.AcceptAll(host);
  std::vector<Client*> fillers;
  for (int i = 0; i < 15; ++i) fillers.push_back(&sim.Add(64 * 1024, 100));
  Writer request(C_REQUEST_LOBBY_DATA);
  request.U64(sim.LobbyOf(bait));
  const std::vector<uint8_t> ask = request.Frame();
  constexpr int kBattle = 150;
  size_t heldAtMost = 0;
  for (int round = 0; round < kBattle; ++round) {
    for (Client* f : fillers)
      // As the daemon reads them: while the delivery lets it, each keeps most of its own cap asked.
      while (!f->dropped && sim.delivery.MayRead(f->conn) &&
             sim.delivery.Queued(f->conn) + 64 * 1024 < limits.maxOwnBytes)
        sim.Feed(*f, ask);
    sim.Message(opponent, host, 872);
    sim.Step(20);
    sim.Check();
    heldAtMost = std::max(heldAtMost, sim.delivery.Total());
  }
  sim.Step(200);
  ASSERT_GT(heldAtMost, limits.maxTotal / 2) << "the fillers never held much of the cap";
  EXPECT_FALSE(host.dropped) << sim.dropWhy[host.conn];
  for (Client* f : fillers)
    EXPECT_FALSE(f->dropped) << "a filler that reads was dropped: " << sim.dropWhy[f->conn];
  EXPECT_EQ(opponent.failsFor[host.user], 0) << "battle messages were refused";
  EXPECT_EQ(host.got[opponent.user].size(), static_cast<size_t>(kBattle));
  EXPECT_LE(heldAtMost, limits.maxTotal);
}

// Tiny frames cost their bookkeeping: many empty messages to members that never read fill
// the cap by their entries, not by their bytes, and the cap holds. The overheads stand for
// records at least as large as the real ones.
TEST(LobbyDelivery, TinyFramesCountTheirBookkeepingAgainstTheCap) {
  EXPECT_GE(CDelivery::kEntryOverhead, CDelivery::EntryRecordSize());
  DeliveryLimits limits = SmallLimits();
  limits.maxTotal = 256 * 1024;
  limits.unreadMs = 1000000;
  Sim sim(limits);
  std::vector<Client*> senders, sinks;
  Client& owner = sim.Add(1 << 20, 1e6);
  sim.Create(owner);
  for (int i = 0; i < 10; ++i) senders.push_back(&sim.Add(1 << 20, 1e6));
  for (int i = 0; i < 10; ++i) sinks.push_back(&sim.Add(2048, 0));
  for (Client* c : senders) sim.Join(*c, sim.LobbyOf(owner));
  for (Client* c : sinks) sim.Join(*c, sim.LobbyOf(owner));
  for (Client* c : sinks) sim.AcceptAll(*c);
  size_t sent = 0;
  for (int round = 0; round < 40; ++round) {
    for (Client* s : senders)
      for (Client* k : sinks) {
        sim.Message(*s, *k, 0);
        ++sent;
      }
    sim.Step(300);
    sim.Check();
    EXPECT_LE(sim.delivery.Total(), limits.maxTotal + 64 * 1024);
  }
  // Each message is a 12-byte payload in a frame of 31 bytes: counted at its bytes alone, all
  // of them would fit the cap.
  EXPECT_LT(sent * 31, limits.maxTotal);
  int told = 0;
  for (Client* s : senders)
    for (Client* k : sinks) told += s->failsFor[k->user];
  EXPECT_GT(told, 0) << "the cap never acted on the tiny frames";
}

// Ever new keys cost a wake-up only the keys due at it: waiting keys are visited when their
// time comes, told ones forgotten once, in order, however many there are. The old pacing
// walked every key it remembered on every wake-up.
TEST(LobbyDelivery, ManyDistinctKeysDoNotSlowAWakeUp) {
  CWritePacer pacer(250);
  uint64_t now = 1000;
  constexpr int kKeys = 20000;
  for (int i = 0; i < kKeys; ++i) {
    const WriteKey k{1, 7, std::string(250, 'k') + std::to_string(i)};
    EXPECT_TRUE(pacer.Change(k, now));   // told at once
    EXPECT_FALSE(pacer.Change(k, now));  // a second change waits
  }
  EXPECT_EQ(pacer.Waiting(), static_cast<size_t>(kKeys));
  // Wake-ups before the interval passes find nothing due and look at no key.
  const uint64_t visits = pacer.Visits();
  for (uint64_t t = now + 1; t < now + 250; t += 7) EXPECT_TRUE(pacer.Due(t).empty());
  EXPECT_EQ(pacer.Visits(), visits);
  EXPECT_EQ(pacer.Waiting(), static_cast<size_t>(kKeys));
  const std::vector<WriteKey> due = pacer.Due(now + 250);
  ASSERT_EQ(due.size(), static_cast<size_t>(kKeys));
  EXPECT_EQ(due.front().key, std::string(250, 'k') + "0");
  EXPECT_EQ(pacer.Waiting(), 0u);
  // Told at now + 250, forgotten once their interval is over, each telling looked at once.
  EXPECT_TRUE(pacer.Due(now + 500).empty());
  EXPECT_EQ(pacer.Size(), 0u);
  EXPECT_LE(pacer.Visits(), 3u * kKeys);
}

}  // namespace
