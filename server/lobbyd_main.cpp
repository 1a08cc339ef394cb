// vellamor-lobbyd: the lobby, relay and stats service of online play. One thread, one epoll
// loop over non-blocking TCP connections; the rules live in CLobbyService.
//
//   vellamor-lobbyd [--listen ADDR] [--port N] [--db FILE] [--log FILE] [--log-relay] [limits]
//
// Listens on 127.0.0.1 and the default port unless told otherwise (--port 0 picks a free port);
// prints "listening on ADDR:PORT" on standard output once it accepts connections, logs to
// standard error or the --log file (opened again on SIGHUP, for log rotation), and stops
// cleanly on SIGTERM or SIGINT.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <linux/sockios.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <ctime>
#include <deque>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/os/os.h"
#include "platform/wire/lobby_protocol.h"
#include "server/address_key.h"
#include "server/lobby_delivery.h"
#include "server/lobby_service.h"

namespace {

constexpr lobby::ConnId kListenTag = 0;
constexpr lobby::ConnId kSignalTag = 1;
constexpr size_t kReadBudget = 1024 * 1024;  // per connection and wake-up, so no one starves the rest
constexpr uint64_t kClosingGraceMs = 5000;

uint64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint64_t NowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

void LogLine(const std::string& line) {
  time_t t = time(nullptr);
  tm local;
  localtime_r(&t, &local);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::fprintf(stderr, "%s vellamor-lobbyd: %s\n", stamp, line.c_str());
}

// The --log file, opened (again) in place of standard error: after SIGHUP the lines go to a
// new file of that name, while logrotate keeps the old one.
bool OpenLog(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
  if (fd < 0) {
    LogLine("cannot open the log " + path + ": " + std::strerror(errno));
    return false;
  }
  std::fflush(stderr);
  dup2(fd, STDERR_FILENO);
  close(fd);
  return true;
}

// What one peer may hold of the service. Each is an option of the command line.
struct Limits {
  size_t maxConnections = 16000;
  size_t maxPerAddress = 32;
  int ipv6Prefix = 64;                        // IPv6 peers are counted by this prefix
  size_t maxOutputBytes = 4 * 1024 * 1024;    // of the service's own answers, queued for one connection
  size_t maxOutputTotal = 256 * 1024 * 1024;  // queued for all connections together
  size_t share = 512 * 1024;      // of one member's messages queued for one connection, and again waiting
  uint64_t unreadShareMs = 5000;  // output held this long with none taken drops the reader
  uint32_t logonFrameBytes = 8 * 1024;        // largest frame before logon
  size_t maxPendingBytes = 64 * 1024 * 1024;  // of unfinished frames, all connections together
  uint64_t partialFrameMs = 10000;            // to finish a frame once it has begun
};

// Output of this many bytes is written at once rather than at the end of the wake-up, so one
// wake-up's burst of others' messages does not pile up in front of a reader that keeps up.
constexpr size_t kEagerWriteBytes = 64 * 1024;
// Entries of output (frames queued, state marked) one connection's frames may make in one
// wake-up: past it the connection is read again at the next, so that one member's writes to a
// crowded lobby take no more than its share of the service's time.
constexpr uint64_t kWorkBudget = 20000;
// Time one connection's frames may take in one wake-up, in microseconds: past it the rest wait
// for the next, so a member sending a stream of cheap writes takes no more than its turn and an
// honest ping is answered within a wake-up or two however many write.
constexpr uint64_t kHandleBudgetUs = 500;

// The socket side of a connection; what waits to be written to it is the delivery's.
struct Connection {
  int fd = -1;
  std::string host;           // what the peer's address counts as (its IPv6 prefix)
  size_t pending = 0;         // bytes of an unfinished frame held for it
  uint64_t partialSince = 0;  // when that frame began; 0: none
  lobby::FrameDecoder decoder;
  size_t eagerWriteAt = kEagerWriteBytes;  // queued bytes at which output is written at once
  bool closing = false;                    // the service is done with it: flush, then close
  bool overflow = false;                   // drop it at the next flush, for the reason below
  uint64_t servedWake = 0;                 // the last wake-up in which its frames were handled
  bool paused = false;   // not read while its own answers queued pass its fair part of the cap
  bool failed = false;   // a write to it failed: it is gone
  bool writing = false;  // EPOLLOUT armed
  uint64_t closingSince = 0;
  std::string peer;
  std::string overflowWhy;
};

class CDaemon : public lobby::IServiceOutput {
 public:
  CDaemon(lobby::ILobbyStore& store, const lobby::ServiceConfig& config, const Limits& limits,
          const std::string& logPath)
      : m_delivery(DeliveryLimitsOf(limits), nullptr),
        m_service(store, *this, config, LogLine),
        m_limits(limits),
        m_logPath(logPath) {
    m_delivery.SetSource(&m_service);
  }

  bool Listen(const std::string& address, uint16_t port, std::string& shown) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    std::string portText = std::to_string(port);
    if (getaddrinfo(address.c_str(), portText.c_str(), &hints, &list) != 0 || !list) {
      LogLine("cannot resolve the listening address " + address);
      return false;
    }
    m_listen = socket(list->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    if (m_listen >= 0) setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    bool ok =
        m_listen >= 0 && bind(m_listen, list->ai_addr, list->ai_addrlen) == 0 && listen(m_listen, 1024) == 0;
    freeaddrinfo(list);
    if (!ok) {
      LogLine("cannot listen on " + address + ":" + portText + ": " + std::strerror(errno));
      return false;
    }
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&bound), &len);
    shown = Describe(bound);
    return true;
  }

  bool Setup() {
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0) return false;
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGHUP);
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    m_signals = signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_signals < 0) return false;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kListenTag;
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listen, &ev) != 0) return false;
    ev.data.u64 = kSignalTag;
    return epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_signals, &ev) == 0;
  }

  void Run() {
    std::vector<epoll_event> events(512);
    while (!m_stop) {
      // Connections with frames left over from the last wake-up are served without waiting.
      int n =
          epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), m_readAgain.empty() ? 50 : 0);
      if (n < 0 && errno != EINTR) {
        LogLine(std::string("epoll_wait: ") + std::strerror(errno));
        break;
      }
      uint64_t now = NowMs();
      ++m_wake;
      m_now = now;
      m_delivery.SetNow(now);
      for (int i = 0; i < n; ++i) {
        lobby::ConnId id = events[i].data.u64;
        if (id == kListenTag)
          Accept(now);
        else if (id == kSignalTag)
          ReadSignals();
        else
          OnEvent(id, events[i].events, now);
      }
      // Those left over and not served yet in this wake-up, each with a turn of its own.
      std::vector<lobby::ConnId> again(m_readAgain.begin(), m_readAgain.end());
      for (lobby::ConnId id : again) {
        auto c = m_conns.find(id);
        if (m_readAgain.count(id) && c != m_conns.end() && c->second.servedWake != m_wake) ReadFrom(id, now);
      }
      FlushAll(now);
      m_service.Tick(now);
      ExpireUnfinishedFrames(now);
      if (now - m_lastShareSweep >= 100) {
        m_lastShareSweep = now;
        TakeKernelQueues();
        m_delivery.Tick();
        CarryOut();
      }
      FlushAll(now);
      ResumeDrained();
      m_service.LogLimiter().Sweep(now, LogLine);
      std::fflush(stderr);
    }
    LogLine("stopping: " + std::to_string(m_conns.size()) + " connections closed");
    for (auto& [id, c] : m_conns) close(c.fd);
    m_conns.clear();
    std::fflush(stderr);
  }

  // IServiceOutput
  void Send(lobby::ConnId id, const std::vector<uint8_t>& frame) override {
    auto it = m_conns.find(id);
    if (it == m_conns.end() || it->second.overflow || it->second.failed) return;
    Connection& c = it->second;
    const size_t before = m_delivery.Queued(id);
    if (!m_delivery.Own(id, frame)) {
      WriteOut(id, c);
      if (c.failed || !m_delivery.Own(id, frame)) {
        MarkOverflow(id, c, "does not read what it is sent");
        return;
      }
    }
    Queued(id, c, before);
  }

  bool SendFrom(lobby::ConnId id, lobby::ConnId from, const std::vector<uint8_t>& frame) override {
    if (from == 0 || from == id) {
      Send(id, frame);
      return true;
    }
    auto it = m_conns.find(id);
    // One that is going is no longer a reader to share: its departure is told.
    if (it == m_conns.end() || it->second.overflow || it->second.failed) return true;
    const size_t before = m_delivery.Queued(id);
    const bool sent = m_delivery.Message(id, from, frame);
    Queued(id, it->second, before);
    return sent;
  }

  bool SendState(lobby::ConnId id, lobby::ConnId from, const lobby::StateItem& change) override {
    auto it = m_conns.find(id);
    if (it == m_conns.end() || it->second.overflow || it->second.failed) return true;
    const size_t before = m_delivery.Queued(id);
    m_delivery.State(id, from, change);
    Queued(id, it->second, before);
    return true;
  }

  void Close(lobby::ConnId id) override {
    auto it = m_conns.find(id);
    if (it == m_conns.end() || it->second.closing) return;
    it->second.closing = true;
    it->second.closingSince = NowMs();
    m_dirty.push_back(id);
  }

 private:
  static lobby::DeliveryLimits DeliveryLimitsOf(const Limits& limits) {
    lobby::DeliveryLimits d;
    d.maxOwnBytes = limits.maxOutputBytes;
    d.maxTotal = limits.maxOutputTotal;
    d.share = limits.share;
    d.unreadMs = limits.unreadShareMs;
    return d;
  }

  // Output was queued for the connection: it is flushed at the end of the wake-up, or at once
  // when much has come.
  void Queued(lobby::ConnId id, Connection& c, size_t before) {
    const size_t queued = m_delivery.Queued(id);
    if (before == 0 && queued > 0 && !c.writing) m_dirty.push_back(id);
    if (queued >= c.eagerWriteAt) {
      WriteOut(id, c);
      c.eagerWriteAt = m_delivery.Queued(id) + kEagerWriteBytes;
    }
    if (!m_carrying) CarryOut();
  }

  // Writes what the socket takes now, and tells the delivery what the kernel still holds
  // unsent, by which it judges whether the peer reads. A failed write marks the connection;
  // the next flush lets it go.
  void WriteOut(lobby::ConnId id, Connection& c) {
    constexpr size_t kSpans = 1024;  // IOV_MAX: a queue of small frames goes out in few calls
    lobby::CDelivery::Span spans[kSpans];
    iovec iov[kSpans];
    bool blocked = false;
    for (;;) {
      const size_t n = m_delivery.Gather(id, spans, kSpans);
      if (n == 0) break;
      for (size_t i = 0; i < n; ++i) {
        iov[i].iov_base = const_cast<uint8_t*>(spans[i].data);
        iov[i].iov_len = spans[i].size;
      }
      msghdr msg{};
      msg.msg_iov = iov;
      msg.msg_iovlen = n;
      ssize_t sent = sendmsg(c.fd, &msg, MSG_NOSIGNAL);
      if (sent > 0) {
        m_delivery.Written(id, static_cast<size_t>(sent));
        continue;
      }
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        blocked = true;
        break;
      }
      if (!c.failed) {
        c.failed = true;
        m_dirty.push_back(id);
      }
      return;
    }
    if (m_delivery.Queued(id) == 0) c.eagerWriteAt = kEagerWriteBytes;
    if (blocked || m_delivery.Holds(id)) TakeKernelQueue(id, c);
  }

  void TakeKernelQueue(lobby::ConnId id, const Connection& c) {
    int unsent = 0;
    if (ioctl(c.fd, SIOCOUTQ, &unsent) == 0 && unsent >= 0)
      m_delivery.Unsent(id, static_cast<size_t>(unsent));
  }

  // Every connection with output waiting: what its peer has taken since it was last asked.
  void TakeKernelQueues() {
    for (const auto& [id, c] : m_conns)
      if (c.writing && !c.overflow && !c.failed) TakeKernelQueue(id, c);
  }

  // What the delivery decided: receivers dropped or shed, senders told their messages were
  // lost, and the log lines of it.
  void CarryOut() {
    m_carrying = true;
    for (;;) {
      std::vector<lobby::DeliveryEvent> events = m_delivery.TakeEvents();
      if (events.empty()) break;
      for (const lobby::DeliveryEvent& e : events) {
        auto it = m_conns.find(e.conn);
        if (it == m_conns.end()) continue;
        Connection& c = it->second;
        switch (e.kind) {
          case lobby::DeliveryEvent::DROP:
            MarkOverflow(e.conn, c, e.why);
            break;
          case lobby::DeliveryEvent::SHED:
            LogRefusal("output shed",
                       "connection " + std::to_string(e.conn) + " (" + c.peer +
                           ") dropped: " + std::to_string(e.held) + " bytes held for it, nothing taken for " +
                           std::to_string(e.idleMs) + " ms, " + std::to_string(e.hostBytes) +
                           " for its address, " + std::to_string(e.total) + " for all connections",
                       c.host);
            MarkOverflow(e.conn, c, e.why);
            break;
          case lobby::DeliveryEvent::SESSION_FAILED:
            m_service.OnMessagesDropped(e.other, e.conn);
            break;
          case lobby::DeliveryEvent::SHARE_FULL: {
            auto sender = m_conns.find(e.other);
            LogRefusal("share full",
                       "connection " + std::to_string(e.other) + " (" +
                           (sender == m_conns.end() ? std::string("gone") : sender->second.peer) +
                           ") sends faster than connection " + std::to_string(e.conn) + " (" + c.peer +
                           ") reads: its further messages to that one are dropped until it has read",
                       c.host);
            break;
          }
        }
      }
    }
    m_carrying = false;
  }

  static std::string HostOf(const sockaddr_storage& a) {
    char host[INET6_ADDRSTRLEN] = "?";
    if (a.ss_family == AF_INET)
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&a)->sin_addr, host, sizeof host);
    else
      inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&a)->sin6_addr, host, sizeof host);
    return host;
  }

  static std::string Describe(const sockaddr_storage& a) {
    char host[INET6_ADDRSTRLEN] = "?";
    uint16_t port = 0;
    if (a.ss_family == AF_INET) {
      const sockaddr_in* v4 = reinterpret_cast<const sockaddr_in*>(&a);
      inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
      port = ntohs(v4->sin_port);
      return std::string(host) + ":" + std::to_string(port);
    }
    const sockaddr_in6* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
    inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
    port = ntohs(v6->sin6_port);
    return "[" + std::string(host) + "]:" + std::to_string(port);
  }

  // The connection is dropped at the next flush, which visits it even when its output was
  // already waiting for the peer (and so not marked for a flush); what it had queued is let go.
  void MarkOverflow(lobby::ConnId id, Connection& c, const std::string& why) {
    if (c.overflow) return;
    c.overflow = true;
    c.overflowWhy = why;
    m_delivery.Drop(id);
    m_dirty.push_back(id);
  }

  // The table is full: the connection that has waited longest without logging on goes, so
  // that a crowd of idle connections can neither keep newcomers out nor push out users who
  // have logged on. False when every connection has logged on.
  bool MakeRoom(uint64_t now) {
    if (m_preLogon.empty()) return false;
    const lobby::ConnId oldest = *m_preLogon.begin();
    auto it = m_conns.find(oldest);
    if (it != m_conns.end())
      LogRefusal("not logged on",
                 "connection " + std::to_string(oldest) + " (" + it->second.peer +
                     ") closed: not logged on and the table is full",
                 it->second.host);
    if (it != m_conns.end() && !it->second.closing) m_service.OnDisconnect(oldest, now);
    Destroy(oldest);
    return true;
  }

  void Accept(uint64_t now) {
    for (;;) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      int fd = accept4(m_listen, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
          LogRefusal("accept failed", std::string("accept: ") + std::strerror(errno), std::string());
        return;
      }
      const std::string host = lobby::AddressKey(HostOf(addr), m_limits.ipv6Prefix);
      auto counted = m_perHost.find(host);
      const size_t fromHost = counted == m_perHost.end() ? 0 : counted->second;
      if (fromHost >= m_limits.maxPerAddress) {
        close(fd);
        LogRefusal("address refused",
                   "connection from " + host + " refused: " + std::to_string(fromHost) + " already open",
                   host);
        continue;
      }
      if (m_conns.size() >= m_limits.maxConnections && !MakeRoom(now)) {
        close(fd);
        LogRefusal("table full", "connection from " + host + " refused: too many connections", host);
        continue;
      }
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      lobby::ConnId id = m_nextId++;
      epoll_event ev{};
      ev.events = EPOLLIN | EPOLLRDHUP;
      ev.data.u64 = id;
      if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev) != 0) {
        close(fd);
        continue;
      }
      ++m_perHost[host];
      m_preLogon.insert(id);
      Connection& c = m_conns[id];
      c.fd = fd;
      c.host = host;
      c.peer = Describe(addr);
      c.decoder.SetMaxBody(m_limits.logonFrameBytes);
      m_delivery.Open(id, host);
      m_service.OnConnect(id, now, host);
    }
  }

  void ReadSignals() {
    signalfd_siginfo info;
    while (read(m_signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      if (info.ssi_signo == SIGHUP) {
        if (!m_logPath.empty() && OpenLog(m_logPath)) LogLine("log opened again on SIGHUP");
        continue;
      }
      LogLine(std::string("signal ") + (info.ssi_signo == SIGTERM ? "TERM" : "INT") + " received");
      m_stop = true;
    }
  }

  void OnEvent(lobby::ConnId id, uint32_t events, uint64_t now) {
    auto it = m_conns.find(id);
    if (it == m_conns.end()) return;
    if (events & (EPOLLIN | EPOLLHUP | EPOLLERR | EPOLLRDHUP)) {
      if (!ReadFrom(id, now)) return;
    }
    if (events & EPOLLOUT) {
      it = m_conns.find(id);
      if (it != m_conns.end()) Flush(id, it->second, now);
    }
  }

  // False when the connection is gone.
  bool ReadFrom(lobby::ConnId id, uint64_t now) {
    uint8_t chunk[65536];
    size_t budget = kReadBudget;
    const uint64_t workAtStart = m_delivery.Work();
    const uint64_t startUs = NowUs();
    m_readAgain.erase(id);
    if (auto c = m_conns.find(id); c != m_conns.end()) c->second.servedWake = m_wake;
    if (!HandleFrames(id, now, workAtStart, startUs)) return false;
    while (budget > 0 && !m_readAgain.count(id)) {
      auto it = m_conns.find(id);
      if (it == m_conns.end()) return false;
      Connection& c = it->second;
      if (c.paused) return true;
      ssize_t n = recv(c.fd, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      if (n <= 0) {
        if (!c.closing) m_service.OnDisconnect(id, now);
        Destroy(id);
        return false;
      }
      budget -= std::min(budget, static_cast<size_t>(n));
      if (c.closing) continue;  // the service is done with it; what it says no longer counts
      if (m_service.IsLoggedOn(id)) c.decoder.SetMaxBody(lobby::kMaxFrameBody);
      c.decoder.Feed(chunk, static_cast<size_t>(n));
      if (!HandleFrames(id, now, workAtStart, startUs)) return false;
      if (!TrackUnfinishedFrame(id, now)) return false;
    }
    return true;
  }

  // The whole frames the connection has sent, until they have made more work, or taken more
  // time, than one connection may in a wake-up: the rest wait for the next. False when the
  // connection is gone.
  bool HandleFrames(lobby::ConnId id, uint64_t now, uint64_t workAtStart, uint64_t startUs) {
    std::vector<uint8_t> body;
    while (true) {
      auto again = m_conns.find(id);
      if (again == m_conns.end()) return false;
      if (again->second.closing) return true;
      // The clock is read every 16th frame: a frame costs far less than the budget.
      if (m_delivery.Work() - workAtStart > kWorkBudget ||
          ((++m_framesHandled & 15) == 0 && NowUs() - startUs > kHandleBudgetUs)) {
        m_readAgain.insert(id);
        return true;
      }
      if (!m_delivery.MayRead(id)) {
        Pause(id, again->second);
        return true;
      }
      // Frames after the logon may be full size; before it only small ones.
      if (m_service.IsLoggedOn(id)) again->second.decoder.SetMaxBody(lobby::kMaxFrameBody);
      if (!again->second.decoder.Next(body)) {
        if (again->second.decoder.Broken()) {
          LogRefusal(
              "bad frame",
              "connection " + std::to_string(id) + " (" + again->second.peer + ") sent a bad frame; closed",
              again->second.host);
          m_service.OnDisconnect(id, now);
          Destroy(id);
          return false;
        }
        return true;
      }
      m_service.OnFrame(id, body.data(), body.size(), now);
      if (m_service.IsLoggedOn(id)) m_preLogon.erase(id);
    }
  }

  // Counts what the connection holds of a frame that has begun and not ended. False (and the
  // connection closed) when all connections together would hold more than the limit.
  bool TrackUnfinishedFrame(lobby::ConnId id, uint64_t now) {
    auto it = m_conns.find(id);
    if (it == m_conns.end()) return false;
    Connection& c = it->second;
    const size_t held = c.closing ? 0 : c.decoder.Buffered();
    m_pendingTotal -= c.pending;
    c.pending = held;
    m_pendingTotal += held;
    if (held == 0) {
      c.partialSince = 0;
    } else if (c.partialSince == 0) {
      c.partialSince = now;
    }
    if (held > 0 && m_pendingTotal > m_limits.maxPendingBytes) {
      LogRefusal("unfinished frames",
                 "connection " + std::to_string(id) + " (" + c.peer + ") closed: unfinished frames hold " +
                     std::to_string(m_pendingTotal) + " bytes",
                 c.host);
      m_service.OnDisconnect(id, now);
      Destroy(id);
      return false;
    }
    return true;
  }

  void ExpireUnfinishedFrames(uint64_t now) {
    if (now - m_lastFrameSweep < 100) return;
    m_lastFrameSweep = now;
    std::vector<lobby::ConnId> late;
    for (const auto& [id, c] : m_conns)
      if (c.partialSince != 0 && !c.closing && !c.paused && now - c.partialSince >= m_limits.partialFrameMs)
        late.push_back(id);
    for (lobby::ConnId id : late) {
      const Connection& c = m_conns[id];
      LogRefusal("late frame",
                 "connection " + std::to_string(id) + " (" + c.peer + ") closed: a frame begun " +
                     std::to_string(m_limits.partialFrameMs) + " ms ago is still unfinished",
                 c.host);
      m_service.OnDisconnect(id, now);
      Destroy(id);
    }
  }

  // Refusals come in floods under attack: at most 20 lines of a kind a second (the last of them
  // kept for addresses that sent only a few), within the limit of the whole log that the
  // service's lines share, then a count of the rest naming the addresses (host: what the peer's
  // address counts as) held back most.
  void LogRefusal(const char* kind, const std::string& line, const std::string& host) {
    m_service.LogLimiter().Write(kind, 20, NowMs(), line, LogLine, host);
  }

  void Flush(lobby::ConnId id, Connection& c, uint64_t now) {
    if (!c.failed) WriteOut(id, c);
    if (c.failed) {
      if (!c.closing) m_service.OnDisconnect(id, now);
      Destroy(id);
      return;
    }
    bool pending = m_delivery.Queued(id) > 0 || m_delivery.Holds(id);
    if (c.closing && (!pending || now - c.closingSince >= kClosingGraceMs)) {
      Destroy(id);
      return;
    }
    if (pending != c.writing) {
      c.writing = pending;
      UpdateEvents(id, c);
    }
  }

  // A connection whose own answers pass its fair part of the cap is not read until they drain:
  // it asked for them, so they count against it and not against the others' messages.
  void Pause(lobby::ConnId id, Connection& c) {
    if (c.paused) return;
    c.paused = true;
    m_paused.insert(id);
    UpdateEvents(id, c);
  }

  void ResumeDrained() {
    std::vector<lobby::ConnId> drained;
    for (lobby::ConnId id : m_paused)
      if (m_delivery.MayRead(id)) drained.push_back(id);
    for (lobby::ConnId id : drained) {
      m_paused.erase(id);
      auto it = m_conns.find(id);
      if (it == m_conns.end()) continue;
      it->second.paused = false;
      UpdateEvents(id, it->second);
      m_readAgain.insert(id);
    }
  }

  // What the loop waits for on a connection: its input unless it is paused, its output while
  // some waits.
  void UpdateEvents(lobby::ConnId id, const Connection& c) {
    epoll_event ev{};
    ev.events = (c.paused ? 0u : static_cast<uint32_t>(EPOLLIN | EPOLLRDHUP)) |
                (c.writing ? static_cast<uint32_t>(EPOLLOUT) : 0u);
    ev.data.u64 = id;
    epoll_ctl(m_epoll, EPOLL_CTL_MOD, c.fd, &ev);
  }

  void FlushAll(uint64_t now) {
    std::vector<lobby::ConnId> dirty;
    dirty.swap(m_dirty);
    for (lobby::ConnId id : dirty) {
      auto it = m_conns.find(id);
      if (it == m_conns.end()) continue;
      if (it->second.overflow) {
        LogRefusal("not read",
                   "connection " + std::to_string(id) + " (" + it->second.peer + ") " +
                       it->second.overflowWhy + "; closed",
                   it->second.host);
        if (!it->second.closing) m_service.OnDisconnect(id, now);
        Destroy(id);
        continue;
      }
      Flush(id, it->second, now);
    }
    // Connections the service closed while their output waited on a slow reader.
    for (auto it = m_conns.begin(); it != m_conns.end();) {
      Connection& c = it->second;
      if (c.closing && now - c.closingSince >= kClosingGraceMs) {
        close(c.fd);
        Forget(it->first, c);
        it = m_conns.erase(it);
      } else {
        ++it;
      }
    }
  }

  void Destroy(lobby::ConnId id) {
    auto it = m_conns.find(id);
    if (it == m_conns.end()) return;
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, it->second.fd, nullptr);
    close(it->second.fd);
    Forget(id, it->second);
    m_conns.erase(it);
  }

  // The counts a connection takes part in, when it goes.
  void Forget(lobby::ConnId id, const Connection& c) {
    m_pendingTotal -= c.pending;
    m_delivery.Remove(id);
    m_preLogon.erase(id);
    m_readAgain.erase(id);
    m_paused.erase(id);
    auto h = m_perHost.find(c.host);
    if (h != m_perHost.end() && --h->second == 0) m_perHost.erase(h);
  }

  lobby::CDelivery m_delivery;  // before the service, which writes through it
  lobby::CLobbyService m_service;
  Limits m_limits;
  std::string m_logPath;
  std::unordered_map<std::string, size_t> m_perHost;
  std::set<lobby::ConnId> m_preLogon;  // not logged on yet, oldest first (ids grow)
  size_t m_pendingTotal = 0;
  uint64_t m_now = 0;  // the time of the wake-up being handled
  uint64_t m_lastShareSweep = 0;
  bool m_carrying = false;              // carrying out the delivery's decisions
  uint64_t m_wake = 0;                  // wake-ups of the loop so far
  uint64_t m_framesHandled = 0;         // frames handled so far
  std::set<lobby::ConnId> m_readAgain;  // frames left over from a wake-up, handled at the next
  std::set<lobby::ConnId> m_paused;     // not read until their own answers drain
  uint64_t m_lastFrameSweep = 0;
  int m_listen = -1;
  int m_epoll = -1;
  int m_signals = -1;
  bool m_stop = false;
  lobby::ConnId m_nextId = 2;
  std::unordered_map<lobby::ConnId, Connection> m_conns;
  std::vector<lobby::ConnId> m_dirty;
};

// The limits' options: name, what it sets, and its help line.
struct LimitOption {
  const char* name;
  const char* help;
  uint64_t max;
};
const LimitOption kLimitOptions[] = {
    {"--max-connections", "connections in all (16000)", 1000000},
    {"--max-per-address", "connections from one address, an IPv6 one by its prefix (32)", 1000000},
    {"--ipv6-prefix", "bits of an IPv6 address that count as one address (64)", 128},
    {"--max-output", "bytes of answers queued for a client that does not read before it is dropped (4 MiB)",
     1ull << 32},
    {"--max-output-total",
     "bytes held for all clients together; past it the waiting messages of the senders holding most go "
     "first, then clients that take nothing (256 MiB)",
     1ull << 40},
    {"--share",
     "bytes of one member's messages that may be queued for one client, and as many again waiting; past them "
     "that member's further messages to that client are dropped (512 KiB)",
     1ull << 32},
    {"--unread-share-ms", "time a client may hold output without taking any before it is dropped (5000)",
     3600000},
    {"--data-write-interval-ms",
     "one key of a lobby's or a member's data told to the members once in this time, 0 for no limit (250)",
     3600000},
    {"--logon-frame", "largest frame before logon, bytes (8192)", lobby::kMaxFrameBody},
    {"--max-pending", "bytes of unfinished frames held for all connections together (64 MiB)", 1ull << 34},
    {"--frame-deadline-ms", "time to finish a frame once it has begun (10000)", 3600000},
    {"--list-interval-ms", "one lobby list answered per connection in this time (1000)", 3600000},
    {"--list-results", "entries of a lobby list at most (100)",
     static_cast<uint64_t>(lobby::kMaxLobbyListResults)},
    {"--accounts-per-address", "new accounts one address may make per window, 0 for no limit (5)", 1000000},
    {"--account-window-ms", "that window (60000)", 86400000},
    {"--accounts-total", "new accounts all addresses together may make per window, 0 for no limit (1000)",
     100000000},
    {"--stat-interval-ms", "a user's change of one stat counts once in this time, 0 for no limit (10000)",
     86400000},
    {"--data-interval-ms", "one lobby's data answered per connection in this time, 0 for no limit (1000)",
     3600000},
    {"--data-reads", "lobby-data answers per connection in that time (20)", 1000000},
};

void Usage(FILE* to) {
  std::fprintf(
      to,
      "usage: vellamor-lobbyd [--listen ADDR] [--port N] [--db FILE] [--log FILE] [--log-relay] [limits]\n"
      "  --listen ADDR  address to listen on (default 127.0.0.1; 0.0.0.0 for a LAN)\n"
      "  --port N       TCP port (default %u; 0 picks a free one)\n"
      "  --db FILE      SQLite database (default <data folder>/vellamor-lobbyd/lobbyd.db)\n"
      "  --log FILE     log to FILE (appended; opened again on SIGHUP) instead of standard error\n"
      "  --log-relay    log every relayed message (from, to, channel, size)\n"
      "limits (default in brackets):\n",
      static_cast<unsigned>(lobby::kDefaultPort));
  for (const LimitOption& o : kLimitOptions) std::fprintf(to, "  %s N  %s\n", o.name, o.help);
}

bool ParsePort(const char* text, uint16_t& port) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno || !end || *end || end == text || v < 0 || v > 65535) return false;
  port = static_cast<uint16_t>(v);
  return true;
}

bool ParseCount(const char* text, uint64_t max, uint64_t& value) {
  char* end = nullptr;
  errno = 0;
  if (*text < '0' || *text > '9') return false;
  unsigned long long v = std::strtoull(text, &end, 10);
  if (errno || !end || *end || v > max) return false;
  value = v;
  return true;
}

// Sets the limit an option names; false for an option that is not a limit.
bool SetLimit(const std::string& name, uint64_t v, Limits& limits, lobby::ServiceConfig& config) {
  if (name == "--max-connections")
    limits.maxConnections = v;
  else if (name == "--max-per-address")
    limits.maxPerAddress = v;
  else if (name == "--ipv6-prefix")
    limits.ipv6Prefix = static_cast<int>(v);
  else if (name == "--max-output")
    limits.maxOutputBytes = v;
  else if (name == "--max-output-total")
    limits.maxOutputTotal = v;
  else if (name == "--share")
    limits.share = v;
  else if (name == "--unread-share-ms")
    limits.unreadShareMs = v;
  else if (name == "--data-write-interval-ms")
    config.dataWriteIntervalMs = static_cast<uint32_t>(v);
  else if (name == "--logon-frame")
    limits.logonFrameBytes = static_cast<uint32_t>(v);
  else if (name == "--max-pending")
    limits.maxPendingBytes = v;
  else if (name == "--frame-deadline-ms")
    limits.partialFrameMs = v;
  else if (name == "--list-interval-ms")
    config.listIntervalMs = static_cast<uint32_t>(v);
  else if (name == "--list-results")
    config.maxListResults = static_cast<int>(v);
  else if (name == "--accounts-per-address")
    config.newAccountsPerAddress = static_cast<uint32_t>(v);
  else if (name == "--account-window-ms")
    config.newAccountWindowMs = static_cast<uint32_t>(v);
  else if (name == "--accounts-total")
    config.newAccountsTotal = static_cast<uint32_t>(v);
  else if (name == "--stat-interval-ms")
    config.statIntervalMs = static_cast<uint32_t>(v);
  else if (name == "--data-interval-ms")
    config.dataIntervalMs = static_cast<uint32_t>(v);
  else if (name == "--data-reads")
    config.dataReadsPerInterval = static_cast<uint32_t>(v);
  else
    return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string address = "127.0.0.1";
  uint16_t port = lobby::kDefaultPort;
  std::string db;
  std::string logPath;
  Limits limits;
  lobby::ServiceConfig config;
  // What the network faces is paced where the in-process test hub is not.
  config.statIntervalMs = 10000;
  config.dataIntervalMs = 1000;
  config.dataWriteIntervalMs = 250;
  config.logBytesPerSecond = 15000;  // under a megabyte a minute, whatever floods it
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const LimitOption* limit = nullptr;
    for (const LimitOption& o : kLimitOptions)
      if (arg == o.name) limit = &o;
    if ((arg == "--listen" || arg == "--port" || arg == "--db" || arg == "--log" || limit) && i + 1 >= argc) {
      std::fprintf(stderr, "vellamor-lobbyd: %s needs a value\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
    if (limit) {
      uint64_t v = 0;
      if (!ParseCount(argv[++i], limit->max, v) || !SetLimit(arg, v, limits, config)) {
        std::fprintf(stderr, "vellamor-lobbyd: bad value %s for %s\n", argv[i], arg.c_str());
        return 2;
      }
    } else if (arg == "--listen") {
      address = argv[++i];
    } else if (arg == "--port") {
      if (!ParsePort(argv[++i], port)) {
        std::fprintf(stderr, "vellamor-lobbyd: bad port %s\n", argv[i]);
        return 2;
      }
    } else if (arg == "--db") {
      db = argv[++i];
    } else if (arg == "--log") {
      logPath = argv[++i];
    } else if (arg == "--log-relay") {
      config.logRelays = true;
    } else if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "vellamor-lobbyd: unknown argument %s\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
  }
  signal(SIGPIPE, SIG_IGN);
  static char logBuffer[1 << 16];
  setvbuf(stderr, logBuffer, _IOFBF, sizeof logBuffer);
  if (!logPath.empty() && !OpenLog(logPath)) {
    std::fflush(stderr);
    return 1;
  }
  rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  if (db.empty()) {
    std::string folder = WideToUtf8(OsGetUserDataFolder());
    mkdir(folder.c_str(), 0700);
    folder += "/vellamor-lobbyd";
    mkdir(folder.c_str(), 0700);
    db = folder + "/lobbyd.db";
  }
  std::string error;
  std::unique_ptr<lobby::ILobbyStore> store = lobby::OpenSqliteStore(db, lobby::GameSchema(), error);
  if (!store) {
    LogLine("cannot open the database " + db + ": " + error);
    std::fflush(stderr);
    return 1;
  }
  CDaemon daemon(*store, config, limits, logPath);
  std::string shown;
  if (!daemon.Listen(address, port, shown) || !daemon.Setup()) {
    std::fflush(stderr);
    return 1;
  }
  LogLine("database " + db);
  LogLine("listening on " + shown);
  std::printf("listening on %s\n", shown.c_str());
  std::fflush(stdout);
  std::fflush(stderr);
  daemon.Run();
  return 0;
}
