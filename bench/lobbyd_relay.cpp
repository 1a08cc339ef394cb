// Relay figures of vellamor-lobbyd on loopback: the round trip of one message and its echo
// (median and 99th percentile), through bare protocol clients and through the game's own
// Steam client (alone, and with the lobby's chat lines and keep-alives going both ways), and the
// messages per second one service relays between two users.
//
//   bench_lobbyd_relay [--log-relay] [--service-log FILE] [--lobbyd PATH] [benchmark options]
//
// --log-relay has the service log every relayed message; --service-log keeps its log in FILE
// (else it goes nowhere) and prints its size at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "lobbyd_client.h"
#include "platform/steam/steam_client.h"

using namespace lobbyd_bench;

namespace {

Service g_Service;
std::string g_Dir;

// Two bare clients in one lobby, each accepting the other.
struct Pair {
  RawClient a, b;
  bool ok = false;
  Pair(uint32_t first) {
    if (!a.Connect(g_Service.Port(), RawClient::PlayerAddress(first)) ||
        !b.Connect(g_Service.Port(), RawClient::PlayerAddress(first + 1)))
      return;
    if (!a.LogOn(first, "BenchA") || !b.LogOn(first + 1, "BenchB")) return;
    lobby::Writer create(lobby::C_CREATE_LOBBY);
    create.U64(1);
    create.U8(k_ELobbyTypePublic);
    create.I32(2);
    a.Send(create.Frame());
    std::vector<uint8_t> body;
    if (!a.WaitFor(lobby::S_LOBBY_CREATED, body)) return;
    lobby::Reader r(body.data(), body.size());
    r.U64();
    r.U32();
    uint64_t lobbyId = r.U64();
    lobby::Writer join(lobby::C_JOIN_LOBBY);
    join.U64(2);
    join.U64(lobbyId);
    b.Send(join.Frame());
    if (!b.WaitFor(lobby::S_LOBBY_ENTER, body)) return;
    for (RawClient* c : {&a, &b}) {
      lobby::Writer accept(lobby::C_P2P_ACCEPT);
      accept.U64(c == &a ? b.user : a.user);
      c->Send(accept.Frame());
    }
    ok = a.WaitFor(lobby::S_LOBBY_MEMBER, body);
  }
};

std::vector<uint8_t> Message(uint64_t to, int channel, size_t size) {
  std::vector<uint8_t> payload(size, 0x5A);
  lobby::Writer w(lobby::C_P2P_SEND);
  w.U64(to);
  w.I32(channel);
  w.U8(k_EP2PSendReliable);
  w.Blob(payload.data(), payload.size());
  return w.Frame();
}

void ReportPercentiles(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// A sends an 872-byte battle message; B answers with the same bytes; A has the echo.
void BM_RelayRoundTrip(benchmark::State& state) {
  Pair p(300001);
  if (!p.ok) {
    state.SkipWithError("no lobby for the pair");
    return;
  }
  const std::vector<uint8_t> ping = Message(p.b.user, 0, 872);
  const std::vector<uint8_t> pong = Message(p.a.user, 0, 872);
  std::vector<uint8_t> body;
  std::vector<double> samples;
  samples.reserve(100000);
  for (auto _ : state) {
    uint64_t t = NowUs();
    p.a.Send(ping);
    if (!p.b.WaitFor(lobby::S_P2P_MESSAGE, body)) {
      state.SkipWithError("message lost");
      return;
    }
    p.b.Send(pong);
    if (!p.a.WaitFor(lobby::S_P2P_MESSAGE, body)) {
      state.SkipWithError("echo lost");
      return;
    }
    samples.push_back(static_cast<double>(NowUs() - t));
  }
  ReportPercentiles(state, samples);
}
BENCHMARK(BM_RelayRoundTrip)->UseRealTime();

// The same round trip as the game makes it: two Steam clients, their callbacks pumped. With
// chat, each side also sends a 640-byte chat line every 100 ms (the most the chat reads) and a
// keep-alive every 2000 ms, and reads what the other sent, as the lobby room does.
void GameClientRoundTrip(benchmark::State& state, uint32_t firstUser, bool withChat) {
  CSteamIdentity ia, ib;
  ia.accountId = firstUser;
  ib.accountId = firstUser + 1;
  ia.secret = std::string(64, 'a');
  ib.secret = std::string(64, 'b');
  ia.personaName = "GameA";
  ib.personaName = "GameB";
  CSteamClient a(ia, MakeSocketTransport("127.0.0.1", g_Service.Port()));
  CSteamClient b(ib, MakeSocketTransport("127.0.0.1", g_Service.Port()));
  if (!a.Init() || !b.Init()) {
    state.SkipWithError("no logon");
    return;
  }
  auto pumpUntil = [](CSteamClient& c, auto done) {
    SteamClient_SetCurrent(&c);
    for (uint64_t end = NowUs() + 5000000; NowUs() < end;) {
      c.Pump();
      if (done()) return true;
    }
    return false;
  };
  struct Created {
    CCallResult<Created, LobbyCreated_t> slot;
    uint64_t id = 0;
    void On(LobbyCreated_t* p, bool) { id = p->m_ulSteamIDLobby; }
  } created;
  SteamClient_SetCurrent(&a);
  created.slot.Set(a.m_matchmaking.CreateLobby(k_ELobbyTypePublic, 2), &created, &Created::On);
  pumpUntil(a, [&] { return created.id != 0; });
  const CSteamID lobbyId(created.id);
  SteamClient_SetCurrent(&b);
  b.m_matchmaking.JoinLobby(lobbyId);
  pumpUntil(b, [&] { return b.m_matchmaking.GetNumLobbyMembers(lobbyId) == 2; });
  pumpUntil(a, [&] { return a.m_matchmaking.GetNumLobbyMembers(lobbyId) == 2; });
  a.m_networking.AcceptP2PSessionWithUser(b.GetSteamID());
  SteamClient_SetCurrent(&b);
  b.m_networking.AcceptP2PSessionWithUser(a.GetSteamID());
  std::vector<uint8_t> packet(872, 0x11), buffer(872);
  const std::vector<uint8_t> chatLine(640, 0x41), keepAlive(4, 0);
  std::vector<uint8_t> side(640);
  uint64_t lastChat = 0, lastKeepAlive = 0;
  std::vector<double> samples;
  samples.reserve(100000);
  uint32_t size = 0, read = 0;
  CSteamID from;
  // The other traffic of the room, both ways, and what of it has come in.
  auto roomTraffic = [&] {
    const uint64_t now = NowUs();
    const bool chat = now - lastChat >= 100000, alive = now - lastKeepAlive >= 2000000;
    for (CSteamClient* c : {&a, &b}) {
      SteamClient_SetCurrent(c);
      const CSteamID to = c == &a ? b.GetSteamID() : a.GetSteamID();
      if (chat) c->m_networking.SendP2PPacket(to, chatLine.data(), 640, k_EP2PSendReliable, 106);
      if (alive) c->m_networking.SendP2PPacket(to, keepAlive.data(), 4, k_EP2PSendReliable, 108);
      for (int channel : {106, 108})
        while (c->m_networking.IsP2PPacketAvailable(&size, channel))
          c->m_networking.ReadP2PPacket(side.data(), 640, &read, &from, channel);
    }
    if (chat) lastChat = now;
    if (alive) lastKeepAlive = now;
  };
  for (auto _ : state) {
    if (withChat) roomTraffic();
    uint64_t t = NowUs();
    SteamClient_SetCurrent(&a);
    a.m_networking.SendP2PPacket(b.GetSteamID(), packet.data(), 872, k_EP2PSendReliable, 0);
    if (!pumpUntil(b, [&] { return b.m_networking.IsP2PPacketAvailable(&size, 0); })) {
      state.SkipWithError("message lost");
      break;
    }
    b.m_networking.ReadP2PPacket(buffer.data(), 872, &read, &from, 0);
    b.m_networking.SendP2PPacket(a.GetSteamID(), buffer.data(), read, k_EP2PSendReliable, 0);
    if (!pumpUntil(a, [&] { return a.m_networking.IsP2PPacketAvailable(&size, 0); })) {
      state.SkipWithError("echo lost");
      break;
    }
    a.m_networking.ReadP2PPacket(buffer.data(), 872, &read, &from, 0);
    samples.push_back(static_cast<double>(NowUs() - t));
  }
  SteamClient_SetCurrent(nullptr);
  ReportPercentiles(state, samples);
}

void BM_RelayRoundTripGameClient(benchmark::State& state) {
  GameClientRoundTrip(state, 300101, false);
}
BENCHMARK(BM_RelayRoundTripGameClient)->UseRealTime();

void BM_RelayRoundTripGameClientWithChat(benchmark::State& state) {
  GameClientRoundTrip(state, 300111, true);
}
BENCHMARK(BM_RelayRoundTripGameClientWithChat)->UseRealTime();

// A streams messages of the given size to B as fast as the service takes them.
void BM_RelayThroughput(benchmark::State& state) {
  Pair p(300201 + static_cast<uint32_t>(state.range(0)) * 2);
  if (!p.ok) {
    state.SkipWithError("no lobby for the pair");
    return;
  }
  const size_t size = static_cast<size_t>(state.range(0));
  const std::vector<uint8_t> frame = Message(p.b.user, 106, size);
  constexpr int kBatch = 2000;
  std::vector<uint8_t> body;
  int64_t relayed = 0;
  for (auto _ : state) {
    int sent = 0, received = 0;
    while (received < kBatch) {
      while (sent < kBatch && p.a.out.size() - p.a.outPos < 256 * 1024) {
        p.a.Queue(frame);
        ++sent;
      }
      p.a.Flush();
      pollfd fds[2] = {{p.b.fd, POLLIN, 0}, {p.a.fd, POLLOUT, 0}};
      poll(fds, p.a.out.empty() ? 1 : 2, 100);
      if (!p.b.Read()) {
        state.SkipWithError("connection lost");
        return;
      }
      while (p.b.decoder.Next(body)) ++received;
    }
    relayed += received;
  }
  state.SetItemsProcessed(relayed);
  state.counters["msgs_per_s"] =
      benchmark::Counter(static_cast<double>(relayed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RelayThroughput)->Arg(64)->Arg(872)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  RaiseFileLimit();
  std::vector<std::string> options;
  std::string log = "/dev/null";
  std::string exe = std::string(VELLAMOR_GAME_DIR) + "/vellamor-lobbyd";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--log-relay")
      options.push_back(a);
    else if (a == "--service-log" && i + 1 < argc)
      log = argv[++i];
    else if (a == "--lobbyd" && i + 1 < argc)
      exe = argv[++i];
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  g_Dir = (std::filesystem::temp_directory_path() / ("vellamor-relay-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(g_Dir);
  if (!g_Service.Start(exe, g_Dir + "/relay.db", log, options)) {
    std::fprintf(stderr, "bench_lobbyd_relay: cannot start %s\n", exe.c_str());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_Service.Stop();
  std::filesystem::remove_all(g_Dir);
  if (log != "/dev/null") {
    std::error_code error;
    const uintmax_t bytes = std::filesystem::file_size(log, error);
    if (!error) std::printf("service log: %ju bytes\n", bytes);
  }
  return 0;
}
