// Hostile lobby members against a real vellamor-lobbyd, each client on a loopback address of its
// own: the attacks of the service's delivery and log, each returning the figures it saw. The
// attack tests (tests/lobbyd/) hold the figures to what a sound service shows; bench_lobbyd_attacks
// prints them for any build.
#pragma once

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lobbyd_client.h"

namespace lobbyd_attacks {

using lobbyd_bench::NowUs;
using lobbyd_bench::RawClient;

inline uint32_t Address(uint32_t subnet, uint32_t host) {
  return (127u << 24) | (subnet << 16) | host;
}
inline std::string AddressText(uint32_t subnet, uint32_t host) {
  return "127." + std::to_string(subnet) + ".0." + std::to_string(host);
}
inline uint64_t User(uint32_t account) {
  return MakeUserSteamID(account).ConvertToUint64();
}
inline uint16_t TypeOf(const std::vector<uint8_t>& body) {
  return static_cast<uint16_t>(body[0] | (body[1] << 8));
}
inline void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The service under attack: its port, its process (for its memory) and its log.
struct Target {
  uint16_t port = 0;
  pid_t pid = -1;
  std::string log;
};

// A field of /proc/PID/status in KiB (VmRSS, VmHWM); 0 when unknown.
inline long StatusKb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string name = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + name.size());
  return 0;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}
inline size_t FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return in ? static_cast<size_t>(in.tellg()) : 0;
}
// Lines of the text that hold every one of the pieces.
inline size_t LinesWith(const std::string& text, const std::vector<std::string>& pieces) {
  size_t n = 0, start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    bool all = true;
    for (const std::string& p : pieces) all = all && line.find(p) != std::string::npos;
    n += all;
    start = end + 1;
  }
  return n;
}

// Logs on with a hello of its own making; the welcome's result (0xFFFFFFFF when none came). The
// secret is the account's own unless wrongSecret.
inline uint32_t Hello(RawClient& c, uint64_t user, const std::vector<uint64_t>& friends = {},
                      bool wrongSecret = false) {
  lobby::HelloMsg hello;
  hello.appId = k_VellamorAppId;
  hello.user = c.user = user;
  char secret[65];
  std::snprintf(secret, sizeof secret, "%064llx",
                static_cast<unsigned long long>(CSteamID(user).GetAccountID()));
  hello.secret = secret;
  if (wrongSecret) hello.secret[0] = hello.secret[0] == 'e' ? 'f' : 'e';
  hello.persona = "P" + std::to_string(CSteamID(user).GetAccountID());
  hello.friends = friends;
  c.Send(lobby::EncodeHello(hello));
  std::vector<uint8_t> body;
  bool welcomed = c.WaitFor(lobby::S_WELCOME, body);
  // A refusal closes the connection: its welcome may have come with the end of the stream.
  while (!welcomed && c.decoder.Next(body)) welcomed = body.size() >= 2 && TypeOf(body) == lobby::S_WELCOME;
  if (!welcomed) return 0xFFFFFFFFu;
  lobby::Reader r(body.data(), body.size());
  return r.U32();
}

// The clients of one attack, closed together.
class Crowd {
 public:
  explicit Crowd(const Target& t) : m_target(t) {}
  ~Crowd() {
    for (auto& c : m_clients) c->Close();
  }
  // A client from the address; rcvbuf: its receive buffer, set before it connects (0: the
  // system's).
  RawClient& Connect(uint32_t from, int rcvbuf = 0) {
    m_clients.push_back(std::make_unique<RawClient>());
    RawClient& c = *m_clients.back();
    if (rcvbuf == 0) {
      c.Connect(m_target.port, from);
      return c;
    }
    // A socket made and sized before connect keeps the small window it says.
    c.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    c.Close();
    c.Connect(m_target.port, from);
    setsockopt(c.fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    return c;
  }
  // A client logged on as the account; nullptr when the service refused it.
  RawClient* Member(uint32_t from, uint32_t account, int rcvbuf = 0) {
    RawClient& c = Connect(from, rcvbuf);
    return Hello(c, User(account)) == k_EResultOK ? &c : nullptr;
  }

 private:
  const Target& m_target;
  std::deque<std::unique_ptr<RawClient>> m_clients;
};

inline uint64_t CreateLobby(RawClient& c, uint8_t type = k_ELobbyTypePublic, int32_t members = 8) {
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
inline bool Join(RawClient& c, uint64_t lobbyId) {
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
inline std::vector<uint8_t> SetDataFrame(uint16_t type, uint64_t lobbyId, const std::string& key,
                                         const std::string& value) {
  lobby::Writer w(type);
  w.U64(lobbyId);
  w.Str(key);
  w.Str(value);
  return w.Frame();
}
inline std::vector<uint8_t> Relay(uint64_t to, int32_t channel, const std::vector<uint8_t>& data) {
  lobby::Writer w(lobby::C_P2P_SEND);
  w.U64(to);
  w.I32(channel);
  w.U8(k_EP2PSendReliable);
  w.Blob(data.data(), data.size());
  return w.Frame();
}
inline void AcceptFrom(RawClient& c, uint64_t from) {
  lobby::Writer accept(lobby::C_P2P_ACCEPT);
  accept.U64(from);
  c.Send(accept.Frame());
}
inline std::vector<uint8_t> PingFrame(uint64_t n) {
  lobby::Writer w(lobby::C_PING);
  w.U64(n);
  return w.Frame();
}
inline bool Pings(RawClient& c, int timeoutMs = 10000) {
  c.Send(PingFrame(77));
  std::vector<uint8_t> body;
  return c.WaitFor(lobby::S_PONG, body, timeoutMs);
}
// A payload of `size` bytes that starts with its sequence number.
inline std::vector<uint8_t> Numbered(int n, size_t size, uint8_t fill = 0) {
  std::vector<uint8_t> data(size, fill);
  std::memcpy(data.data(), &n, sizeof n);
  return data;
}
// Reads at most `most` bytes of what is there (counted in *read); false once the connection has ended.
inline bool ReadSome(RawClient& c, size_t most, size_t* read = nullptr) {
  uint8_t chunk[65536];
  for (size_t taken = 0; taken < most;) {
    const ssize_t n = recv(c.fd, chunk, std::min(sizeof chunk, most - taken), 0);
    if (n > 0) {
      c.decoder.Feed(chunk, static_cast<size_t>(n));
      taken += static_cast<size_t>(n);
      if (read) *read += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return !c.decoder.Broken();
    c.broken = true;
    return false;
  }
  return true;
}
// Reads what is there at the game's pace: at most 256 KiB every 16 ms, as the game's frame loop does.
inline bool ReadLikeTheGame(RawClient& c, uint64_t& lastReadUs) {
  if (NowUs() - lastReadUs < 16000) return true;
  lastReadUs = NowUs();
  return ReadSome(c, 256 * 1024);
}
inline void Drain(RawClient& c) {
  c.Read();
  std::vector<uint8_t> body;
  while (c.decoder.Next(body)) {
  }
}
// Writes what the client has queued, taking what comes meanwhile, until all is written or the
// time is up.
inline void FlushAll(RawClient& c, uint64_t withinUs) {
  for (const uint64_t end = NowUs() + withinUs; NowUs() < end && c.outPos < c.out.size();) {
    c.Flush();
    Drain(c);
    SleepMs(1);
  }
}
// Queues relayed messages of `size` bytes for `to` while less than `ahead` bytes wait to go.
inline void KeepFlooding(RawClient& from, uint64_t to, size_t size, int& next, size_t ahead = 1 << 20) {
  while (from.out.size() - from.outPos < ahead) from.Queue(Relay(to, 77, Numbered(next++, size)));
  from.Flush();
}

// A connection that sends one frame the service refuses and waits (up to timeoutMs) for the
// service to close it, so that its port is free again at once; false when it did not connect.
inline bool OneShot(uint16_t port, uint32_t from, const std::vector<uint8_t>& frame, int timeoutMs = 1000) {
  RawClient c;
  if (!c.Connect(port, from)) {
    c.Close();
    return false;
  }
  c.Send(frame);
  for (const uint64_t end = NowUs() + static_cast<uint64_t>(timeoutMs) * 1000; NowUs() < end;) {
    pollfd p{c.fd, POLLIN, 0};
    poll(&p, 1, 5);
    if (!c.Read()) break;
  }
  c.Close();
  return true;
}

// What a receiver took of one sender's numbered messages on a channel, and the other frames.
struct Taken {
  std::vector<int> got;
  bool ordered = true;  // each number after the last: none twice, none out of order
  int pongs = 0;
  std::map<uint16_t, int> others;
  void Take(RawClient& c, uint64_t from, int32_t channel) {
    std::vector<uint8_t> body;
    while (c.decoder.Next(body)) {
      const uint16_t type = TypeOf(body);
      if (type == lobby::S_PONG) ++pongs;
      if (type == lobby::S_P2P_MESSAGE) {
        lobby::Reader r(body.data(), body.size());
        const uint64_t sender = r.U64();
        const int32_t ch = r.I32();
        const std::vector<uint8_t> data = r.Blob(lobby::kMaxP2PPayload);
        if (sender == from && ch == channel && data.size() >= sizeof(int)) {
          int n = 0;
          std::memcpy(&n, data.data(), sizeof n);
          ordered = ordered && (got.empty() || n > got.back());
          got.push_back(n);
          continue;
        }
      }
      ++others[type];
    }
  }
  // Every one of 0..count-1, in order.
  bool All(int count) const {
    if (static_cast<int>(got.size()) != count) return false;
    for (int i = 0; i < count; ++i)
      if (got[i] != i) return false;
    return true;
  }
};

// A receiver with a lobby of its own and a member of it whose messages the receiver takes (the
// receiver's receive buffer rcvbuf, 0: the system's); false when the service refused a step.
struct Pair {
  RawClient* receiver = nullptr;
  RawClient* sender = nullptr;
};
inline bool ReceiverAndSender(Crowd& crowd, uint32_t subnet, Pair& p, int rcvbuf = 0) {
  p.receiver = crowd.Member(Address(subnet, 1), subnet * 100 + 1, rcvbuf);
  p.sender = crowd.Member(Address(subnet, 2), subnet * 100 + 2);
  if (!p.receiver || !p.sender) return false;
  const uint64_t id = CreateLobby(*p.receiver);
  if (id == 0 || !Join(*p.sender, id)) return false;
  AcceptFrom(*p.receiver, p.sender->user);
  return Pings(*p.receiver);
}

// ---- a receiver pinging while one member floods it ----

struct PingWhileFloodedFigures {
  bool setUp = false;
  bool closed = false;
  double closedAfterS = 0;  // when it was closed
  int pings = 0, pongs = 0;
  size_t messages = 0;
  bool ordered = true;
};

// A receiver reading like the game (256 KiB every 16 ms) pings every 100 ms while a member of
// its lobby sends it 32 KB messages as fast as the service takes them.
inline PingWhileFloodedFigures PingWhileFlooded(const Target& t, double seconds, uint32_t subnet) {
  PingWhileFloodedFigures f;
  Crowd crowd(t);
  Pair p;
  if (!ReceiverAndSender(crowd, subnet, p)) return f;
  RawClient* receiver = p.receiver;
  RawClient* flooder = p.sender;
  f.setUp = true;
  Taken taken;
  int next = 0;
  uint64_t lastRead = 0, lastPing = 0;
  const uint64_t start = NowUs(), end = start + static_cast<uint64_t>(seconds * 1e6);
  while (NowUs() < end) {
    KeepFlooding(*flooder, receiver->user, 32000, next);
    Drain(*flooder);
    if (NowUs() - lastPing >= 100000) {
      lastPing = NowUs();
      receiver->Send(PingFrame(static_cast<uint64_t>(++f.pings)));
    }
    if (!ReadLikeTheGame(*receiver, lastRead) || receiver->broken) {
      f.closed = true;
      f.closedAfterS = static_cast<double>(NowUs() - start) / 1e6;
      break;
    }
    taken.Take(*receiver, flooder->user, 77);
    SleepMs(1);
  }
  // The last pings' answers stand behind the flood still queued for the receiver: with the flood
  // over, it reads on like the game until they have come (or 3 s have passed).
  for (const uint64_t grace = NowUs() + 3'000'000; !f.closed && taken.pongs < f.pings && NowUs() < grace;) {
    Drain(*flooder);
    if (!ReadLikeTheGame(*receiver, lastRead) || receiver->broken) {
      f.closed = true;
      f.closedAfterS = static_cast<double>(NowUs() - start) / 1e6;
      break;
    }
    taken.Take(*receiver, flooder->user, 77);
    SleepMs(1);
  }
  f.pongs = taken.pongs;
  f.messages = taken.got.size();
  f.ordered = taken.ordered;
  return f;
}

// ---- a receiver that holds a burst, then pings ----

struct BurstThenPingFigures {
  bool setUp = false;
  bool closed = false;
  bool pong = false;  // all ten pings answered
  size_t messages = 0;
  bool ordered = true;
};

// A member sends `burstBytes` of 30 KB messages to a receiver (its receive buffer rcvbuf, 0: the
// system's) that reads none of them; the receiver pings ten times as the last of them goes, and
// then reads everything.
inline BurstThenPingFigures BurstThenPing(const Target& t, size_t burstBytes, uint32_t subnet,
                                          int rcvbuf = 0) {
  BurstThenPingFigures f;
  Crowd crowd(t);
  Pair p;
  if (!ReceiverAndSender(crowd, subnet, p, rcvbuf)) return f;
  RawClient* receiver = p.receiver;
  RawClient* sender = p.sender;
  f.setUp = true;
  for (int i = 0; static_cast<size_t>(i) * 30000 < burstBytes; ++i)
    sender->Queue(Relay(receiver->user, 77, Numbered(i, 30000)));
  FlushAll(*sender, 3'000'000);
  // Pings, ten in 200 ms, while the service is still relaying the burst and after.
  for (int i = 0; i < 10; ++i) {
    receiver->Send(PingFrame(static_cast<uint64_t>(i)));
    sender->Flush();
    Drain(*sender);
    SleepMs(20);
  }
  Taken taken;
  for (const uint64_t end = NowUs() + 3'000'000; NowUs() < end;) {
    pollfd p{receiver->fd, POLLIN, 0};
    poll(&p, 1, 10);
    if (!receiver->Read()) {
      f.closed = true;
      break;
    }
    taken.Take(*receiver, sender->user, 77);
    if (taken.pongs == 10 && NowUs() + 2'000'000 > end) break;  // a second past the last pong: all came
  }
  taken.Take(*receiver, sender->user, 77);
  f.pong = taken.pongs == 10;
  f.messages = taken.got.size();
  f.ordered = taken.ordered;
  return f;
}

// ---- a steady slow reader after a burst ----

struct SlowReaderFigures {
  bool setUp = false;
  bool dropped = false;
  double droppedAfterS = 0;
  size_t bytesRead = 0;
  size_t messages = 0;
  bool ordered = true;
};

// A member sends 12 MB in 30 KB messages at once; the receiver (its receive buffer rcvbuf, 0:
// the system's) reads 18.2 KB every 91 ms (200 KB/s) for the given time.
inline SlowReaderFigures SlowReaderAfterBurst(const Target& t, double seconds, uint32_t subnet,
                                              int rcvbuf = 0) {
  SlowReaderFigures f;
  Crowd crowd(t);
  Pair p;
  if (!ReceiverAndSender(crowd, subnet, p, rcvbuf)) return f;
  RawClient* receiver = p.receiver;
  RawClient* sender = p.sender;
  f.setUp = true;
  // First a stream the receiver takes as fast as it comes, so the sockets between them grow
  // their buffers as a busy lobby's do; then the burst.
  Taken taken;
  int next = 0;
  for (const uint64_t end = NowUs() + 1'000'000; NowUs() < end;) {
    KeepFlooding(*sender, receiver->user, 30000, next, 256 * 1024);
    Drain(*sender);
    receiver->Read();
    taken.Take(*receiver, sender->user, 77);
  }
  for (int i = 0; i < 400; ++i) sender->Queue(Relay(receiver->user, 77, Numbered(next++, 30000)));
  const uint64_t start = NowUs(), end = start + static_cast<uint64_t>(seconds * 1e6);
  uint64_t lastRead = 0;
  while (NowUs() < end) {
    sender->Flush();
    Drain(*sender);
    if (NowUs() - lastRead >= 91000) {
      lastRead = NowUs();
      const bool open = ReadSome(*receiver, 18200, &f.bytesRead);
      taken.Take(*receiver, sender->user, 77);
      if (!open) {
        f.dropped = true;
        f.droppedAfterS = static_cast<double>(NowUs() - start) / 1e6;
        break;
      }
    }
    SleepMs(2);
  }
  f.messages = taken.got.size();
  f.ordered = taken.ordered;
  return f;
}

// ---- a receiver whose owner leaves while its share of that owner is full ----

struct OwnerLeavesFigures {
  bool setUp = false;
  bool closed = false;
  bool shareFilled = false;  // the owner was told its messages to the receiver failed
  bool toldOwnerLeft = false;
  uint64_t ownerSeen = 0;  // who the receiver last heard owns the lobby
  bool receiverIsOwner = false;
  std::string dataSeen;  // the last value of the key the receiver was told
  size_t messages = 0;
};

// The owner fills its share at a receiver that reads nothing, changes the lobby's data and
// leaves; then the receiver reads all that comes.
inline OwnerLeavesFigures OwnerLeavesWhileShareFull(const Target& t, uint32_t subnet) {
  OwnerLeavesFigures f;
  Crowd crowd(t);
  RawClient* owner = crowd.Member(Address(subnet, 1), subnet * 100 + 1);
  RawClient* receiver = crowd.Member(Address(subnet, 2), subnet * 100 + 2);
  if (!owner || !receiver) return f;
  const uint64_t id = CreateLobby(*owner);
  if (id == 0) return f;
  owner->Send(SetDataFrame(lobby::C_SET_LOBBY_DATA, id, "state", "before"));
  if (!Pings(*owner) || !Join(*receiver, id)) return f;
  AcceptFrom(*receiver, owner->user);
  if (!Pings(*receiver)) return f;
  f.setUp = true;
  f.ownerSeen = owner->user;
  f.dataSeen = "before";
  // Messages until the service says they fail: the share and what waits behind it are full.
  int next = 0;
  std::vector<uint8_t> body;
  for (const uint64_t end = NowUs() + 5'000'000; NowUs() < end && !f.shareFilled;) {
    KeepFlooding(*owner, receiver->user, 30000, next, 256 * 1024);
    owner->Read();
    while (owner->decoder.Next(body))
      f.shareFilled = f.shareFilled || TypeOf(body) == lobby::S_P2P_CONNECT_FAIL;
    SleepMs(1);
  }
  // Then empty messages (22 bytes at the receiver) a few at a time until one more fails: the
  // share is full to less than the smallest frame the service sends on the owner's behalf.
  auto failsUntilPong = [&]() {
    owner->Send(PingFrame(3));
    int fails = 0;
    for (const uint64_t end = NowUs() + 5'000'000; NowUs() < end;) {
      bool pong = false;
      while (!pong && owner->decoder.Next(body)) {
        fails += TypeOf(body) == lobby::S_P2P_CONNECT_FAIL;
        pong = TypeOf(body) == lobby::S_PONG;
      }
      if (pong) break;
      owner->Flush();
      pollfd p{owner->fd, POLLIN, 0};
      poll(&p, 1, 5);
      owner->Read();
    }
    return fails;
  };
  failsUntilPong();
  f.shareFilled = false;
  for (int round = 0; round < 200 && !f.shareFilled; ++round) {
    for (int k = 0; k < 16; ++k) owner->Queue(Relay(receiver->user, 78, {}));
    f.shareFilled = failsUntilPong() > 0;
  }
  owner->Queue(SetDataFrame(lobby::C_SET_LOBBY_DATA, id, "state", "after"));
  lobby::Writer leave(lobby::C_LEAVE_LOBBY);
  leave.U64(id);
  owner->Queue(leave.Frame());
  FlushAll(*owner, 2'000'000);
  Pings(*owner);
  // The receiver reads until nothing has come for a second.
  uint64_t lastNews = NowUs();
  for (const uint64_t end = NowUs() + 15'000'000; NowUs() < end && NowUs() - lastNews < 1'000'000;) {
    pollfd p{receiver->fd, POLLIN, 0};
    poll(&p, 1, 10);
    if (!receiver->Read()) {
      f.closed = true;
      break;
    }
    while (receiver->decoder.Next(body)) {
      lastNews = NowUs();
      lobby::Reader r(body.data(), body.size());
      switch (TypeOf(body)) {
        case lobby::S_P2P_MESSAGE:
          ++f.messages;
          break;
        case lobby::S_LOBBY_OWNER:
          if (r.U64() == id) f.ownerSeen = r.U64();
          break;
        case lobby::S_LOBBY_MEMBER: {
          const uint64_t lobbyId = r.U64(), who = r.U64();
          r.Str(lobby::kMaxPersonaBytes);
          const uint32_t change = r.U32();
          if (lobbyId == id && who == owner->user &&
              (change & (lobby::MEMBER_LEFT | lobby::MEMBER_DISCONNECTED)))
            f.toldOwnerLeft = true;
          break;
        }
        case lobby::S_LOBBY_DATA: {
          const uint64_t lobbyId = r.U64(), about = r.U64();
          const std::string key = r.Str(lobby::kMaxLobbyKeyBytes);
          if (lobbyId == id && about == id && key == "state") f.dataSeen = r.Str(lobby::kMaxLobbyValueBytes);
          break;
        }
        default:
          break;
      }
    }
  }
  f.receiverIsOwner = f.ownerSeen == receiver->user;
  return f;
}

// ---- reading fillers at the cap beside a flooded honest host ----

struct FillersFigures {
  bool setUp = false;
  bool hostShed = false;
  double hostShedAfterS = 0;
  int battleSent = 0, battleGot = 0;
  bool battleInOrder = false;
  int fillersShed = 0, fillers = 0;
  int floodersGone = 0;
};

// What the service needs for it: a small cap, and lobby data answered as often as asked.
inline std::vector<std::string> FillersOptions(size_t cap) {
  return {"--max-output-total", std::to_string(cap), "--data-interval-ms", "0", "--data-reads", "1000000"};
}

// 15 fillers on 15 addresses (64 KiB receive buffers) keep 6 MB of a bait lobby's data answers
// asked for, more than the sockets between hold, and read 512 KiB every 200 ms; 6 members of an honest host's
// lobby flood the host with 32 KB messages; the opponent sends the host a battle message every 20 ms and the
// host reads like the game.
inline FillersFigures FillersBesideAFloodedHost(const Target& t, int battleMessages, uint32_t subnet) {
  FillersFigures f;
  Crowd crowd(t);
  uint32_t account = subnet * 100;
  RawClient* bait = crowd.Member(Address(subnet, 1), ++account);
  if (!bait) return f;
  const uint64_t baitLobby = CreateLobby(*bait);
  for (char k : {'a', 'b', 'c'})
    bait->Send(
        SetDataFrame(lobby::C_SET_LOBBY_DATA, baitLobby, std::string("big_") + k, std::string(8000, k)));
  if (baitLobby == 0 || !Pings(*bait)) return f;
  RawClient* host = crowd.Member(Address(subnet, 2), ++account);
  RawClient* opponent = crowd.Member(Address(subnet, 3), ++account);
  if (!host || !opponent) return f;
  const uint64_t id = CreateLobby(*host, k_ELobbyTypePublic, 16);
  if (id == 0 || !Join(*opponent, id)) return f;
  AcceptFrom(*host, opponent->user);
  std::vector<RawClient*> flooders, fillers;
  for (uint32_t i = 0; i < 6; ++i) {
    RawClient* m = crowd.Member(Address(subnet, 10 + i), ++account);
    if (!m || !Join(*m, id)) return f;
    AcceptFrom(*host, m->user);
    flooders.push_back(m);
  }
  for (uint32_t i = 0; i < 15; ++i) {
    RawClient* m = crowd.Member(Address(subnet, 30 + i), ++account, 64 * 1024);
    if (!m) return f;
    fillers.push_back(m);
  }
  if (!Pings(*host)) return f;
  f.setUp = true;
  f.fillers = static_cast<int>(fillers.size());
  lobby::Writer request(lobby::C_REQUEST_LOBBY_DATA);
  request.U64(baitLobby);
  const std::vector<uint8_t> ask = request.Frame();
  std::vector<int> asked(fillers.size(), 0), answered(fillers.size(), 0);
  std::vector<bool> fillerGone(fillers.size(), false), flooderGone(flooders.size(), false);
  std::vector<uint64_t> fillerReadAt(fillers.size(), 0);
  std::vector<int> next(flooders.size(), 0);
  Taken battle;
  uint64_t lastRead = 0, lastBattle = 0;
  std::vector<uint8_t> body;
  const uint64_t start = NowUs();
  const uint64_t end = start + static_cast<uint64_t>(battleMessages) * 20000 + 2'000'000;
  while (NowUs() < end &&
         (f.battleSent < battleMessages || static_cast<int>(battle.got.size()) < battleMessages)) {
    for (size_t i = 0; i < fillers.size(); ++i) {
      if (fillerGone[i]) continue;
      RawClient& c = *fillers[i];
      while (asked[i] - answered[i] < 250) {  // 6 MB of answers asked for and not yet read
        c.Queue(ask);
        ++asked[i];
      }
      c.Flush();
      if (NowUs() - fillerReadAt[i] >= 200000) {
        fillerReadAt[i] = NowUs();
        if (!ReadSome(c, 512 * 1024)) fillerGone[i] = true;
        while (c.decoder.Next(body)) answered[i] += TypeOf(body) == lobby::S_LOBBY_DATA_RESULT;
      }
    }
    for (size_t i = 0; i < flooders.size(); ++i) {
      if (flooderGone[i]) continue;
      KeepFlooding(*flooders[i], host->user, 32000, next[i], 256 * 1024);
      flooders[i]->Read();
      while (flooders[i]->decoder.Next(body)) {
      }
      flooderGone[i] = flooders[i]->broken;
    }
    if (f.battleSent < battleMessages && NowUs() - lastBattle >= 20000) {
      lastBattle = NowUs();
      opponent->Send(Relay(host->user, 0, Numbered(f.battleSent++, 872)));
    }
    Drain(*opponent);
    if (!ReadLikeTheGame(*host, lastRead) || host->broken) {
      f.hostShed = true;
      f.hostShedAfterS = static_cast<double>(NowUs() - start) / 1e6;
      break;
    }
    battle.Take(*host, opponent->user, 0);
    SleepMs(1);
  }
  f.battleGot = static_cast<int>(battle.got.size());
  f.battleInOrder = battle.All(f.battleSent);
  for (bool gone : fillerGone) f.fillersShed += gone;
  for (bool gone : flooderGone) f.floodersGone += gone;
  return f;
}

// ---- tiny frames against the cap ----

struct TinyFramesFigures {
  bool setUp = false;
  long baselineKb = 0, peakKb = 0, endKb = 0;
  size_t capBytes = 0;
  double growthOverCap = 0;  // (peak - baseline) / cap
  size_t framesSent = 0;
};

inline std::vector<std::string> TinyFramesOptions(size_t cap) {
  return {"--max-output-total", std::to_string(cap)};
}

// 20 senders and 40 members that never read (2 KiB receive buffers), all in one lobby: the
// senders send empty messages round the 40 for the given time.
inline TinyFramesFigures TinyFramesAgainstTheCap(const Target& t, size_t cap, double seconds,
                                                 uint32_t subnet) {
  TinyFramesFigures f;
  f.capBytes = cap;
  Crowd crowd(t);
  uint32_t account = subnet * 100;
  std::vector<RawClient*> senders, sinks;
  RawClient* owner = crowd.Member(Address(subnet, 1), ++account);
  if (!owner) return f;
  const uint64_t id = CreateLobby(*owner, k_ELobbyTypePublic, 100);
  if (id == 0) return f;
  for (uint32_t i = 0; i < 20; ++i) {
    RawClient* s = crowd.Member(Address(subnet, 10 + i), ++account);
    if (!s || !Join(*s, id)) return f;
    senders.push_back(s);
  }
  for (uint32_t i = 0; i < 40; ++i) {
    RawClient* s = crowd.Member(Address(subnet, 40 + i), ++account, 2048);
    if (!s || !Join(*s, id)) return f;
    for (RawClient* from : senders) AcceptFrom(*s, from->user);
    if (!Pings(*s)) return f;
    sinks.push_back(s);
  }
  for (RawClient* s : senders)
    if (!Pings(*s)) return f;
  f.setUp = true;
  SleepMs(200);
  f.baselineKb = StatusKb(t.pid, "VmRSS");
  std::vector<std::vector<uint8_t>> frames;
  for (RawClient* s : sinks) frames.push_back(Relay(s->user, 1, {}));
  const uint64_t end = NowUs() + static_cast<uint64_t>(seconds * 1e6);
  while (NowUs() < end) {
    for (RawClient* s : senders) {
      if (s->out.size() - s->outPos < 64 * 1024)
        for (int round = 0; round < 40; ++round)
          for (const auto& frame : frames) {
            s->Queue(frame);
            ++f.framesSent;
          }
      s->Flush();
      Drain(*s);
    }
    f.peakKb = std::max(f.peakKb, StatusKb(t.pid, "VmRSS"));
  }
  f.peakKb = std::max(f.peakKb, StatusKb(t.pid, "VmHWM"));
  f.endKb = StatusKb(t.pid, "VmRSS");
  f.growthOverCap = static_cast<double>(f.peakKb - f.baselineKb) * 1024.0 / static_cast<double>(cap);
  return f;
}

// ---- distinct-key writers beside an honest ping ----

struct DistinctKeysFigures {
  bool setUp = false;
  size_t pings = 0, lost = 0;
  double medianMs = 0, p99Ms = 0;
  size_t writes = 0;
  int writersGone = 0;
};

// 20 members, each alone in a lobby of its own, set and remove ever new 250-byte keys (all alike
// but for their last digits) as fast as the service takes them, while an honest client pings
// every 10 ms.
inline DistinctKeysFigures DistinctKeysBesideAPing(const Target& t, double seconds, uint32_t subnet) {
  DistinctKeysFigures f;
  Crowd crowd(t);
  uint32_t account = subnet * 100;
  struct Writer {
    RawClient* c;
    uint64_t lobby;
  };
  std::vector<Writer> writers;
  for (uint32_t i = 0; i < 20; ++i) {
    RawClient* c = crowd.Member(Address(subnet, 10 + i), ++account);
    if (!c) return f;
    const uint64_t id = CreateLobby(*c);
    if (id == 0) return f;
    writers.push_back({c, id});
  }
  RawClient* honest = crowd.Member(Address(subnet, 1), ++account);
  if (!honest || !Pings(*honest)) return f;
  f.setUp = true;
  const std::string prefix(240, 'k');
  std::vector<double> ms;
  const uint64_t end = NowUs() + static_cast<uint64_t>(seconds * 1e6);
  uint64_t lastPing = 0, sentAt = 0;
  bool waiting = false;
  std::vector<uint8_t> body;
  while (NowUs() < end) {
    for (Writer& w : writers) {
      if (w.c->broken) continue;
      if (w.c->out.size() - w.c->outPos < 32 * 1024)
        for (int k = 0; k < 16; ++k) {
          char tail[16];
          std::snprintf(tail, sizeof tail, "%010zu", f.writes++);
          const std::string key = prefix + tail;
          w.c->Queue(SetDataFrame(lobby::C_SET_LOBBY_DATA, w.lobby, key, "v"));
          w.c->Queue(SetDataFrame(lobby::C_SET_LOBBY_DATA, w.lobby, key, ""));
        }
      w.c->Flush();
      Drain(*w.c);
    }
    if (!waiting && NowUs() - lastPing >= 10000) {
      lastPing = sentAt = NowUs();
      honest->Send(PingFrame(5));
      waiting = true;
    }
    if (waiting) {
      honest->Read();
      while (honest->decoder.Next(body))
        if (TypeOf(body) == lobby::S_PONG) {
          ms.push_back(static_cast<double>(NowUs() - sentAt) / 1000.0);
          waiting = false;
        }
    }
  }
  if (waiting) {
    // The last ping counts with the time it takes, up to two seconds more.
    if (honest->WaitFor(lobby::S_PONG, body, 2000))
      ms.push_back(static_cast<double>(NowUs() - sentAt) / 1000.0);
    else
      ++f.lost;
  }
  for (Writer& w : writers) f.writersGone += w.c->broken;
  f.pings = ms.size();
  if (!ms.empty()) {
    std::sort(ms.begin(), ms.end());
    f.medianMs = ms[ms.size() / 2];
    f.p99Ms = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  }
  return f;
}

// ---- a guess at a secret beside a wrong-secret flood ----

struct GuessFigures {
  bool setUp = false;
  int guesses = 0;
  size_t guessesLogged = 0;
  size_t floodLogons = 0;
  size_t summaries = 0;                // of wrong secrets
  size_t summariesNamingAccounts = 0;  // that name a flooder's account among those tried most
  size_t summariesNamingGuesser = 0;
  std::string aSummary;
};

// Four addresses log on again and again with a wrong secret for accounts of their own; from a
// fifth, a guess at a real account's secret once a second.
inline GuessFigures GuessBesideAWrongSecretFlood(const Target& t, int guesses, uint32_t subnet) {
  GuessFigures f;
  Crowd crowd(t);
  const uint32_t real = subnet * 100 + 50;
  std::vector<uint64_t> own;
  {
    RawClient* r = crowd.Member(Address(subnet, 5), real);
    if (!r) return f;
    r->Close();
    for (uint32_t i = 1; i <= 4; ++i) {
      RawClient* c = crowd.Member(Address(subnet, i), subnet * 100 + i);
      if (!c) return f;
      own.push_back(c->user);
      c->Close();
    }
  }
  f.setUp = true;
  const std::string before = ReadText(t.log);
  lobby::HelloMsg hello;
  hello.appId = k_VellamorAppId;
  hello.secret = std::string(64, 'e');
  hello.persona = "flood";
  std::vector<std::vector<uint8_t>> wrong;
  for (uint64_t u : own) {
    hello.user = u;
    wrong.push_back(lobby::EncodeHello(hello));
  }
  // The guesses come half way through the flood's seconds, not in step with them.
  uint64_t nextGuess = NowUs() + 437'000;
  const uint64_t end = nextGuess + static_cast<uint64_t>(guesses) * 1'000'000;
  for (size_t i = 0; NowUs() < end || f.guesses < guesses; ++i) {
    f.floodLogons += OneShot(t.port, Address(subnet, 1 + static_cast<uint32_t>(i % 4)), wrong[i % 4]);
    if (NowUs() >= nextGuess && f.guesses < guesses) {
      nextGuess += 1'000'000;
      RawClient g;
      if (g.Connect(t.port, Address(subnet, 5))) {
        Hello(g, User(real), {}, true);
        ++f.guesses;
      }
      g.Close();
    }
  }
  SleepMs(1500);  // the last second's summary
  const std::string log = ReadText(t.log).substr(before.size());
  // The log names a user by its account number.
  f.guessesLogged = LinesWith(log, {"logon of user " + std::to_string(real) + " refused: wrong secret",
                                    "[from " + AddressText(subnet, 5) + "]"});
  size_t start = 0;
  while (start < log.size()) {
    size_t stop = log.find('\n', start);
    if (stop == std::string::npos) stop = log.size();
    const std::string line = log.substr(start, stop - start);
    start = stop + 1;
    if (line.find("more lines like \"wrong secret\" not logged") == std::string::npos) continue;
    ++f.summaries;
    f.aSummary = line;
    const size_t tried = line.find("accounts tried most: ");
    bool names = false;
    for (uint64_t u : own)
      names =
          names || (tried != std::string::npos &&
                    line.find(std::to_string(CSteamID(u).GetAccountID()) + ": ", tried) != std::string::npos);
    f.summariesNamingAccounts += names;
    f.summariesNamingGuesser += line.find(AddressText(subnet, 5) + ":") != std::string::npos;
  }
  return f;
}

// ---- the log under the worst flood ----

struct LogVolumeFigures {
  bool setUp = false;
  double seconds = 0;
  size_t bytes = 0;  // the log grew by, the flood's time and the second after it
  double bytesAMinute = 0;
  size_t actions = 0;
};

// Everything at once that writes a line: four owners changing ever other keys of their lobbies'
// data and four members their member data, logons that refuse (wrong secrets, another game),
// bad frames, relays to strangers, users coming online and going, lobbies made and left.
inline LogVolumeFigures LogUnderTheWorstFlood(const Target& t, double seconds, uint32_t subnet) {
  LogVolumeFigures f;
  Crowd crowd(t);
  uint32_t account = subnet * 100;
  struct Writer {
    RawClient* c;
    uint64_t lobby;
    uint16_t type;
  };
  std::vector<Writer> writers;
  for (uint32_t i = 0; i < 8; ++i) {
    RawClient* c = crowd.Member(Address(subnet, 10 + i), ++account);
    if (!c) return f;
    const uint64_t id = CreateLobby(*c);
    if (id == 0) return f;
    writers.push_back(
        {c, id, i < 4 ? uint16_t(lobby::C_SET_LOBBY_DATA) : uint16_t(lobby::C_SET_MEMBER_DATA)});
  }
  const uint32_t churner = ++account, known = ++account;
  RawClient* stranger = crowd.Member(Address(subnet, 30), ++account);
  RawClient* churn = crowd.Member(Address(subnet, 31), churner);
  if (!stranger || !churn || !crowd.Member(Address(subnet, 32), known)) return f;
  churn->Close();
  f.setUp = true;
  SleepMs(1200);
  const size_t before = FileBytes(t.log);
  lobby::HelloMsg hello;
  hello.appId = k_VellamorAppId;
  hello.user = User(known);
  hello.secret = std::string(64, 'e');
  hello.persona = "flood";
  const std::vector<uint8_t> wrong = lobby::EncodeHello(hello);
  hello.appId = k_VellamorAppId + 1;
  const std::vector<uint8_t> otherGame = lobby::EncodeHello(hello);
  const std::vector<uint8_t> badFrame = {0xFF, 0xFF, 0xFF, 0x00, 1, 0};
  const std::string value(64, 'v');
  const uint64_t start = NowUs(), end = start + static_cast<uint64_t>(seconds * 1e6);
  while (NowUs() < end) {
    for (Writer& w : writers) {
      if (w.c->broken) continue;
      if (w.c->out.size() - w.c->outPos < 32 * 1024)
        for (int k = 0; k < 64; ++k) {
          char key[80];
          std::snprintf(key, sizeof key, "%060d%04zu", k, f.actions % 7);
          w.c->Queue(SetDataFrame(w.type, w.lobby, key, value + std::to_string(f.actions++)));
        }
      w.c->Queue(Relay(stranger->user, 1, {1}));
      w.c->Flush();
      Drain(*w.c);
    }
    for (const std::vector<uint8_t>* frame : {&wrong, &otherGame, &badFrame})
      f.actions += OneShot(t.port, Address(subnet, 40 + static_cast<uint32_t>(f.actions % 8)), *frame);
    // A user online, in a lobby of its own, out of it, and gone.
    RawClient c;
    if (c.Connect(t.port, Address(subnet, 31)) && Hello(c, User(churner)) == k_EResultOK) {
      const uint64_t id = CreateLobby(c);
      lobby::Writer leave(lobby::C_LEAVE_LOBBY);
      leave.U64(id);
      c.Send(leave.Frame());
    }
    c.Close();
    Drain(*stranger);
  }
  f.seconds = static_cast<double>(NowUs() - start) / 1e6;
  SleepMs(1000);
  f.bytes = FileBytes(t.log) - before;
  f.bytesAMinute = static_cast<double>(f.bytes) * 60.0 / (f.seconds + 1.0);
  return f;
}

}  // namespace lobbyd_attacks
