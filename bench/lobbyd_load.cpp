// Load test of vellamor-lobbyd, on loopback only, stopping by itself:
//
//   bench_lobbyd_load [--seconds N] [--clients N] [--lobbies N] [--lobbyd PATH] [--log FILE]
//                     [--log-relay]
//
// Connects the clients at once, makes the lobbies, then for N seconds lets every client join,
// talk to its lobby's members on the game's channels and leave at random. At the end it waits
// for the traffic to settle and checks that the service is alive, that every message arrived
// once and in order (or was answered with a connect failure), that every client's view of its
// lobby agrees with the others' and with the service's list, and that the service's memory
// stayed flat. Prints its figures (with --log FILE the service logs there, and the log's size is
// one of them; --log-relay has it log every relayed message too); exits 0 when every check held.
#include <sys/epoll.h>

#include <algorithm>
#include <cinttypes>
#include <filesystem>
#include <map>
#include <sstream>
#include <random>
#include <set>
#include <unordered_map>

#include "lobbyd_client.h"

using namespace lobbyd_bench;

namespace {

// Act picks one of these channels at random for each message. Sequence numbers run separately for
// each pair of player and channel, so order is checked within a channel and not across channels.
const int kChannels[] = {0, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
constexpr int kLobbySize = 4;
constexpr size_t kListedAtMost = 100;  // entries of one lobby list, as the service sends them

struct Options {
  int seconds = 60;
  int clients = 1000;
  int lobbies = 500;
  std::string lobbyd = std::string(VELLAMOR_GAME_DIR) + "/vellamor-lobbyd";
  std::string log = "/dev/null";
  bool logRelay = false;
};

// One simulated player. A lobby value of 0 means it is in none; the snapshot in S_LOBBY_STATE sets
// it, and S_LOBBY_LEFT for the same lobby clears it.
struct Client {
  RawClient net;
  int index = 0;
  uint64_t lobby = 0;
  std::vector<uint64_t> members;  // this client's view of its lobby
  bool busy = false;              // a create, join or leave is under way
  uint64_t nextActionUs = 0;
  // Both maps outlive a leave, so two players who meet again in another lobby carry on counting
  // where they stopped.
  std::map<std::pair<uint64_t, int>, uint32_t> sentSeq;  // (receiver, channel) -> last sent
  std::map<std::pair<uint64_t, int>, uint32_t> seenSeq;  // (sender, channel) -> last received
};

// At the end sent must equal delivered plus refused, while disorder and foreign must be zero. The
// remaining counts are only printed.
struct Totals {
  uint64_t sent = 0, delivered = 0, refused = 0, disorder = 0, foreign = 0;
  uint64_t joins = 0, joinRefusals = 0, creates = 0, leaves = 0;
};

// Runs all clients on one thread. Act and Create put requests into a client's buffer, Flush writes
// them, and Poll reads the answers and passes each frame to Handle, which updates the client and
// the shared totals. No locking is needed, but nothing moves unless Run or Settle keeps pumping.
class CLoad {
 public:
  // The fixed seed gives the same series of draws in each run, though which client gets which draw
  // still depends on timing.
  CLoad(const Options& o) : m_options(o), m_random(1105) {}

  int Run() {
    // Each client holds a socket of its own, so the limit has to go up before the connects below.
    RaiseFileLimit();
    std::string dir =
        (std::filesystem::temp_directory_path() / ("vellamor-load-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    // The destructor runs on every return from Run, so the database directory also goes when a
    // phase fails early.
    struct Cleanup {
      std::string d;
      ~Cleanup() { std::filesystem::remove_all(d); }
    } cleanup{dir};
    // Every client is a new player, all at once: more new accounts than the service makes in
    // a minute by default.
    std::vector<std::string> serviceOptions = {"--accounts-total", std::to_string(m_options.clients)};
    if (m_options.logRelay) serviceOptions.push_back("--log-relay");
    if (!m_service.Start(m_options.lobbyd, dir + "/load.db", m_options.log, serviceOptions))
      return Fail("the service did not start");
    m_epoll = epoll_create1(EPOLL_CLOEXEC);

    // 1. Every client connects and logs on at once.
    uint64_t t0 = NowUs();
    m_clients.resize(static_cast<size_t>(m_options.clients));
    for (int i = 0; i < m_options.clients; ++i) {
      Client& c = m_clients[static_cast<size_t>(i)];
      c.index = i;
      if (!c.net.Connect(m_service.Port(), RawClient::PlayerAddress(static_cast<uint32_t>(i))))
        return Fail("connect failed");
      lobby::HelloMsg hello;
      hello.appId = k_VellamorAppId;
      // Client i gets account 200001 + i, and the secret is that same number padded with zeros to
      // 64 hex digits; the 65th byte of the buffer is the terminator.
      hello.user = c.net.user = MakeUserSteamID(200001 + static_cast<uint32_t>(i)).ConvertToUint64();
      char secret[65];
      std::snprintf(secret, sizeof secret, "%064x", 200001 + i);
      hello.secret = secret;
      hello.persona = "Load" + std::to_string(i);
      c.net.Send(lobby::EncodeHello(hello));
      epoll_event ev{};
      ev.events = EPOLLIN;
      // The event carries the client's index, which Poll uses to find it in m_clients.
      ev.data.u32 = static_cast<uint32_t>(i);
      epoll_ctl(m_epoll, EPOLL_CTL_ADD, c.net.fd, &ev);
      m_byUser[c.net.user] = i;
    }
    if (!Settle([&] { return m_welcomed == m_options.clients; }, 20000))
      return Fail("not every client was welcomed");
    std::printf("connected and logged on %d clients in %.1f ms\n", m_options.clients,
                (NowUs() - t0) / 1000.0);

    // 2. The lobbies.
    for (int i = 0; i < m_options.lobbies && i < m_options.clients; ++i)
      Create(m_clients[static_cast<size_t>(i)]);
    // Any answer to a create clears busy, so this waits until each request is answered. The count
    // printed next holds only those that succeeded.
    if (!Settle(
            [&] {
              return std::none_of(m_clients.begin(), m_clients.end(), [](const Client& c) { return c.busy; });
            },
            20000))
      return Fail("lobbies were not made");
    std::printf("made %zu lobbies\n", m_known.size());

    // 3. Random joins, messages and leaves.
    const uint64_t start = NowUs();
    const uint64_t end = start + static_cast<uint64_t>(m_options.seconds) * 1000000;
    // Warm-up is the first fifth of the run: 200000 us per second of length, so 12 s of a 60 s
    // run.
    const uint64_t warm = start + static_cast<uint64_t>(m_options.seconds) * 200000;
    long rssWarm = 0, rssPeak = 0;
    uint64_t nextSample = start;
    std::ostringstream rssSeries;  // every tenth second's sample
    // Spreads the first actions over 200 ms so that the clients don't all act in the same pass.
    for (Client& c : m_clients) c.nextActionUs = start + m_random() % 200000;
    while (NowUs() < end) {
      Poll(1);
      uint64_t now = NowUs();
      for (Client& c : m_clients)
        if (!c.busy && now >= c.nextActionUs) Act(c, now);
      // Act only queues its frames; this is where they go out, together with whatever a full
      // socket buffer held back earlier.
      for (Client& c : m_clients) c.net.Flush();
      if (now >= nextSample) {
        long rss = m_service.RssKb();
        // The baseline is the first sample taken after warm-up, and it is set once. Samples are a
        // second apart.
        if (now >= warm && rssWarm == 0) rssWarm = rss;
        rssPeak = std::max(rssPeak, rss);
        // The counter is raised before the separator is chosen: the first sample sees 1 and gets
        // no space, the eleventh sees 11 and gets one.
        if (m_samples++ % 10 == 0) rssSeries << (m_samples > 1 ? " " : "") << rss;
        nextSample = now + 1000000;
        if (!m_service.Running()) return Fail("the service died");
      }
    }
    const double seconds = (NowUs() - start) / 1e6;

    // 4. Let the traffic settle: nothing under way, nothing arriving for a while.
    Settle([&] { return false; }, 1500, true);
    // The quiet wait above can end while a slow answer is still due, so up to 20 further waits
    // follow as long as a client is busy. Act is not called any more, so no new requests start.
    for (int round = 0; round < 20 && std::any_of(m_clients.begin(), m_clients.end(),
                                                  [](const Client& c) { return c.busy; });
         ++round)
      Settle([&] { return false; }, 500, true);
    long rssEnd = m_service.RssKb();

    std::printf("ran %.1f s: %" PRIu64 " creates, %" PRIu64 " joins (%" PRIu64 " refused), %" PRIu64
                " leaves\n",
                seconds, m_totals.creates, m_totals.joins, m_totals.joinRefusals, m_totals.leaves);
    std::printf("messages: %" PRIu64 " sent, %" PRIu64 " delivered, %" PRIu64
                " answered with a connect failure; %.0f/s\n",
                m_totals.sent, m_totals.delivered, m_totals.refused, m_totals.delivered / seconds);
    std::printf("service memory: %ld KiB after warm-up, %ld KiB peak, %ld KiB at the end\n", rssWarm, rssPeak,
                rssEnd);
    std::printf("service memory every 10 s (KiB): %s\n", rssSeries.str().c_str());

    int failures = 0;
    if (!m_service.Running()) failures += Fail("the service died");
    if (m_totals.disorder)
      failures += Fail("messages out of order or twice: " + std::to_string(m_totals.disorder));
    if (m_totals.foreign)
      failures += Fail("messages with a wrong sender or receiver: " + std::to_string(m_totals.foreign));
    // Gaps in a sequence are caught here, since Handle only counts numbers that fail to rise. A
    // duplicate that makes up for a loss in this sum still shows up as disorder.
    if (m_totals.sent != m_totals.delivered + m_totals.refused)
      failures += Fail("messages lost: sent " + std::to_string(m_totals.sent) + ", accounted " +
                       std::to_string(m_totals.delivered + m_totals.refused));
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed memory aside, so resident memory says nothing here; its leak
    // check at the service's exit does the work instead.
    (void)rssEnd;
#else
    // Allows half as much again plus 16 MiB: from 20000 KiB the limit is 30000 + 16384 = 46384
    // KiB. Without a sample after warm-up, as in a one-second run, the check is skipped.
    if (rssWarm > 0 && rssEnd > rssWarm * 3 / 2 + 16 * 1024) failures += Fail("service memory grew");
#endif
    // Has to come before Stop, because it asks the running service for its list.
    failures += CheckMembership();
    int status = m_service.Stop();
    if (status != 0) failures += Fail("the service did not stop cleanly: " + std::to_string(status));
    if (m_options.log != "/dev/null") {
      std::error_code error;
      const uintmax_t bytes = std::filesystem::file_size(m_options.log, error);
      // The whole log is divided by the length of the random phase alone, so lines from logging on
      // and settling raise the rate a little.
      if (!error) std::printf("service log: %ju bytes (%.0f a second)\n", bytes, bytes / seconds);
    }
    for (Client& c : m_clients) c.net.Close();
    std::printf(failures ? "LOAD TEST FAILED\n" : "load test passed\n");
    return failures ? 1 : 0;
  }

 private:
  // Returns 1 so that callers can use it both as Run's exit code and as an amount to add to their
  // failure count.
  int Fail(const std::string& why) {
    std::printf("FAILED: %s\n", why.c_str());
    std::fflush(stdout);
    return 1;
  }

  // The leading 1 can be the same for every request: Handle doesn't match answers by number, and
  // busy keeps a client to one lobby request at a time.
  void Create(Client& c) {
    lobby::Writer w(lobby::C_CREATE_LOBBY);
    w.U64(1);
    w.U8(k_ELobbyTypePublic);
    w.I32(kLobbySize);
    c.net.Send(w.Frame());
    c.busy = true;
    ++m_totals.creates;
  }

  void Act(Client& c, uint64_t now) {
    // The next turn comes 50 to 350 ms later, 200 ms on average, so 1000 clients take at most
    // about 5000 turns a second.
    c.nextActionUs = now + 50000 + m_random() % 300000;
    if (c.lobby == 0) {
      // While fewer lobbies are known than asked for, a client without one creates with a chance
      // of one in three and otherwise tries to join.
      bool create = m_known.size() < static_cast<size_t>(m_options.lobbies) || m_known.empty();
      if (create && m_random() % 3 == 0) {
        Create(c);
        return;
      }
      if (m_known.empty()) return;
      auto it = m_known.begin();
      // The chosen lobby may be full or already gone, since m_known is only this program's belief.
      // The service then refuses, and Handle counts it.
      std::advance(it, static_cast<long>(m_random() % m_known.size()));
      lobby::Writer w(lobby::C_JOIN_LOBBY);
      w.U64(2);
      w.U64(*it);
      c.net.Queue(w.Frame());
      c.busy = true;
      ++m_totals.joins;
      return;
    }
    unsigned roll = m_random() % 100;
    // A member leaves on 8 of 100 rolls and otherwise sends one message, or does nothing when it
    // is alone.
    if (roll < 8) {
      lobby::Writer w(lobby::C_LEAVE_LOBBY);
      w.U64(c.lobby);
      c.net.Queue(w.Frame());
      c.busy = true;
      ++m_totals.leaves;
      return;
    }
    std::vector<uint64_t> others;
    for (uint64_t m : c.members)
      if (m != c.net.user) others.push_back(m);
    if (others.empty()) return;
    const uint64_t to = others[m_random() % others.size()];
    const int channel = kChannels[m_random() % (sizeof kChannels / sizeof kChannels[0])];
    // Counting starts at 1, because the receiver's last number starts at 0 and a first message
    // numbered 0 would count as out of order.
    uint32_t seq = ++c.sentSeq[{to, channel}];
    // 24 to 223 bytes. The first 24 hold the sender at 0, the receiver at 8, the channel at 16 and
    // the sequence number at 20, in host byte order since the same process reads them back; the
    // rest stays zero.
    std::vector<uint8_t> payload(24 + m_random() % 200, 0);
    uint64_t from = c.net.user;
    std::memcpy(payload.data(), &from, 8);
    std::memcpy(payload.data() + 8, &to, 8);
    std::memcpy(payload.data() + 16, &channel, 4);
    std::memcpy(payload.data() + 20, &seq, 4);
    lobby::Writer w(lobby::C_P2P_SEND);
    w.U64(to);
    w.I32(channel);
    w.U8(k_EP2PSendReliable);
    w.Blob(payload.data(), payload.size());
    c.net.Queue(w.Frame());
    ++m_totals.sent;
  }

  void Handle(Client& c, const std::vector<uint8_t>& body) {
    lobby::Reader r(body.data(), body.size());
    switch (r.Type()) {
      // A refused logon is not counted, so Run's wait for all clients then ends by timeout.
      case lobby::S_WELCOME:
        if (r.U32() == k_EResultOK) ++m_welcomed;
        break;
      case lobby::S_LOBBY_CREATED: {
        r.U64();
        uint32_t result = r.U32();
        uint64_t id = r.U64();
        c.busy = false;
        // Only makes the lobby known to all clients. The creator's own lobby and members come from
        // S_LOBBY_STATE.
        if (result == k_EResultOK) m_known.insert(id);
        break;
      }
      case lobby::S_LOBBY_ENTER: {
        r.U64();
        uint64_t id = r.U64();
        uint32_t response = r.U32();
        c.busy = false;
        if (response != k_EChatRoomEnterResponseSuccess) {
          ++m_totals.joinRefusals;
          // Other refusals leave the lobby in m_known, as a full one may have room later.
          if (response == k_EChatRoomEnterResponseDoesntExist) m_known.erase(id);
        }
        break;
      }
      // The snapshot replaces the whole view; the S_LOBBY_MEMBER changes that follow are applied
      // on top of it.
      case lobby::S_LOBBY_STATE: {
        lobby::LobbySnapshot s;
        if (!lobby::ReadSnapshot(r, s)) break;
        c.lobby = s.id;
        c.members.clear();
        for (const lobby::LobbyMemberInfo& m : s.members) c.members.push_back(m.id);
        break;
      }
      case lobby::S_LOBBY_MEMBER: {
        uint64_t id = r.U64();
        uint64_t user = r.U64();
        // Read only to move past the name to the change flags behind it.
        r.Str(lobby::kMaxPersonaBytes);
        uint32_t change = r.U32();
        // A change for a lobby this client is not in, such as one it has just left, must not touch
        // its current view.
        if (id != c.lobby) break;
        if (change & lobby::MEMBER_ENTERED)
          c.members.push_back(user);
        else
          c.members.erase(std::remove(c.members.begin(), c.members.end(), user), c.members.end());
        break;
      }
      case lobby::S_LOBBY_LEFT: {
        uint64_t id = r.U64();
        if (id == c.lobby) {
          // The view still includes the client itself here, so a size of 1 means nobody else was
          // left.
          if (c.members.size() <= 1) m_known.erase(id);  // it was the last one: the lobby is gone
          c.lobby = 0;
          c.members.clear();
        }
        c.busy = false;
        break;
      }
      case lobby::S_P2P_SESSION_REQUEST: {
        uint64_t remote = r.U64();
        lobby::Writer w(lobby::C_P2P_ACCEPT);
        w.U64(remote);
        // Only queued; the next Flush in Run or Settle sends it.
        c.net.Queue(w.Frame());
        break;
      }
      case lobby::S_P2P_MESSAGE: {
        uint64_t from = r.U64();
        int32_t channel = r.I32();
        std::vector<uint8_t> data = r.Blob(lobby::kMaxP2PPayload);
        // Neither this nor the mismatch below counts as delivered, so such a message also leaves
        // the final sum short.
        if (data.size() < 24) {
          ++m_totals.foreign;
          break;
        }
        uint64_t sender, receiver;
        int32_t ch;
        uint32_t seq;
        std::memcpy(&sender, data.data(), 8);
        std::memcpy(&receiver, data.data() + 8, 8);
        std::memcpy(&ch, data.data() + 16, 4);
        std::memcpy(&seq, data.data() + 20, 4);
        // Compares what the sender wrote into the payload with what the service says about the
        // message and with who received it.
        if (sender != from || receiver != c.net.user || ch != channel) {
          ++m_totals.foreign;
          break;
        }
        // A pair not seen before starts at 0. Receiving 1, 2, 2 counts one disorder; 1, 2, 4
        // counts none here, and the missing 3 shows in the totals.
        uint32_t& last = c.seenSeq[{from, channel}];
        if (seq <= last) ++m_totals.disorder;
        last = seq;
        ++m_totals.delivered;
        break;
      }
      case lobby::S_P2P_CONNECT_FAIL:
        // The totals balance only if each refused message brings exactly one of these answers.
        ++m_totals.refused;
        break;
      case lobby::S_LOBBY_LIST: {
        r.U64();
        uint32_t n = r.Count(lobby::kMaxLobbyListResults);
        m_listed.clear();
        // Stops at the first entry that can't be read, so a short frame doesn't fill the list up
        // to the announced count.
        for (uint32_t i = 0; i < n && r.Ok(); ++i) {
          lobby::LobbySnapshot s;
          lobby::ReadSnapshot(r, s);
          m_listed[s.id] = s.memberCount;
        }
        m_listArrived = true;
        break;
      }
      default:
        break;
    }
  }

  // Handles at most 256 ready sockets per call. Epoll is level-triggered here, so the others are
  // reported by the next call.
  void Poll(int timeoutMs) {
    epoll_event events[256];
    int n = epoll_wait(m_epoll, events, 256, timeoutMs);
    std::vector<uint8_t> body;
    for (int i = 0; i < n; ++i) {
      Client& c = m_clients[events[i].data.u32];
      if (!c.net.Read()) {
        ++m_brokenClients;
        // A closed socket stays readable and would wake every later call. Removing it also means a
        // client is counted as broken only once; frames decoded before the end are still handled
        // below.
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, c.net.fd, nullptr);
      }
      while (c.net.decoder.Next(body)) {
        Handle(c, body);
        m_lastFrameUs = NowUs();
      }
    }
  }

  // Pumps until done() or, with quiet, until nothing has arrived for quietMs.
  template <class F>
  bool Settle(F done, int ms, bool quiet = false) {
    // With quiet, ms is the length of the silence to wait for and 30 s is the overall limit;
    // without it, ms is the limit itself.
    uint64_t limit = NowUs() + (quiet ? 30000000ull : static_cast<uint64_t>(ms) * 1000);
    // Starts the silence now, so quiet time before the call doesn't count.
    m_lastFrameUs = NowUs();
    while (NowUs() < limit) {
      for (Client& c : m_clients) c.net.Flush();
      Poll(5);
      if (done()) return true;
      if (quiet && NowUs() - m_lastFrameUs >= static_cast<uint64_t>(ms) * 1000) return true;
    }
    return false;
  }

  // Needs settled traffic, since a join or leave still on its way would make the views differ.
  // Returns the number of failed checks.
  int CheckMembership() {
    int failures = 0;
    if (m_brokenClients) failures += Fail(std::to_string(m_brokenClients) + " clients lost their connection");
    // Who is in each lobby according to the clients' own lobby fields. If A and B both claim a
    // lobby but B's view holds only B, the loop below reports B.
    std::map<uint64_t, std::set<uint64_t>> claims;
    for (const Client& c : m_clients)
      if (c.lobby) claims[c.lobby].insert(c.net.user);
    size_t inLobbies = 0;
    for (const Client& c : m_clients) {
      if (!c.lobby) continue;
      ++inLobbies;
      std::set<uint64_t> view(c.members.begin(), c.members.end());
      // The set hides repeats, so the sizes are compared as well: a view of A, B, B equals the
      // claim A, B but has three entries against two.
      if (view != claims[c.lobby] || view.size() != c.members.size()) {
        failures += Fail("client " + std::to_string(c.index) + " sees another membership than the others");
        break;
      }
    }
    for (const auto& [id, users] : claims)
      if (users.size() > static_cast<size_t>(kLobbySize))
        failures += Fail("a lobby holds more than its limit");
    // The service's list: every public lobby with its member count.
    m_listArrived = false;
    lobby::LobbyListRequest q;
    q.call = 9;
    q.maxResults = lobby::kMaxLobbyListResults;
    m_clients[0].net.Send(lobby::EncodeLobbyListRequest(q));
    Settle([&] { return m_listArrived; }, 5000);
    if (!m_listArrived) {
      failures += Fail("no lobby list");
    } else {
      // The list holds as many lobbies as a list may (the service's cap of 100) and each with
      // the members its members see.
      for (const auto& [id, count] : m_listed) {
        auto it = claims.find(id);
        if (it == claims.end()) {
          failures += Fail("the service lists lobbies nobody is in");
          break;
        }
        if (static_cast<int>(it->second.size()) != count) {
          failures += Fail("the service's list disagrees with the members about lobby " +
                           std::to_string(id & 0xFFFFFFFF));
          break;
        }
      }
      // With 640 lobbies in use the list must hold 100, with 40 it must hold 40.
      if (m_listed.size() != std::min<size_t>(claims.size(), kListedAtMost))
        failures += Fail("the list holds " + std::to_string(m_listed.size()) + " lobbies of " +
                         std::to_string(claims.size()));
    }
    std::printf("at the end: %zu lobbies, %zu of %d clients in one\n", claims.size(), inLobbies,
                m_options.clients);
    return failures;
  }

  Options m_options;
  std::mt19937 m_random;
  Service m_service;
  int m_epoll = -1;
  std::vector<Client> m_clients;
  std::unordered_map<uint64_t, int> m_byUser;
  // Lobbies believed to exist, shared by all clients. Created ones are added; one goes when its
  // last member leaves or a join is told it doesn't exist.
  std::set<uint64_t> m_known;
  int m_welcomed = 0;
  int m_brokenClients = 0;
  int m_samples = 0;
  uint64_t m_lastFrameUs = 0;
  Totals m_totals;
  bool m_listArrived = false;
  std::map<uint64_t, int> m_listed;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Tested before the check for a following argument because this option takes no value.
    if (a == "--log-relay") {
      o.logRelay = true;
      continue;
    }
    // An option at the very end without its value ends the parsing and keeps its default. Unknown
    // words are passed over.
    if (i + 1 >= argc) break;
    if (a == "--log")
      o.log = argv[++i];
    else if (a == "--seconds")
      o.seconds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--clients")
      o.clients = std::max(2, std::atoi(argv[++i]));
    else if (a == "--lobbies")
      o.lobbies = std::max(1, std::atoi(argv[++i]));
    else if (a == "--lobbyd")
      o.lobbyd = argv[++i];
  }
  // However it goes, it ends: a hard limit well past the run's own length.
  alarm(static_cast<unsigned>(o.seconds + 120));
  // Writing to a closed pipe or socket then returns an error instead of ending the process.
  signal(SIGPIPE, SIG_IGN);
  // Line buffering lets figures appear as they are printed even into a pipe or file, and keeps
  // those already printed if the alarm ends the process.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  CLoad load(o);
  return load.Run();
}
