// vellamor-lobbyd: the lobby, relay and stats service of online play. One thread, one epoll
// loop over non-blocking TCP connections; the rules live in CLobbyService.
//
//   vellamor-lobbyd [--listen ADDR] [--port N] [--db FILE]
//
// Listens on 127.0.0.1 and the default port unless told otherwise (--port 0 picks a free port);
// prints "listening on ADDR:PORT" on standard output once it accepts connections, logs to
// standard error, and stops cleanly on SIGTERM or SIGINT.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/os/os.h"
#include "platform/wire/lobby_protocol.h"
#include "server/lobby_service.h"

namespace {

constexpr lobby::ConnId kListenTag = 0;
constexpr lobby::ConnId kSignalTag = 1;
constexpr size_t kMaxConnections = 16000;
constexpr size_t kMaxOutputBytes = 16 * 1024 * 1024;
constexpr size_t kReadBudget = 1024 * 1024;  // per connection and wake-up, so no one starves the rest
constexpr uint64_t kClosingGraceMs = 5000;

uint64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void LogLine(const std::string& line) {
  time_t t = time(nullptr);
  tm local;
  localtime_r(&t, &local);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::fprintf(stderr, "%s vellamor-lobbyd: %s\n", stamp, line.c_str());
}

struct Connection {
  int fd = -1;
  lobby::FrameDecoder decoder;
  std::vector<uint8_t> out;
  size_t outPos = 0;
  bool closing = false;   // the service is done with it: flush, then close
  bool overflow = false;  // the peer does not read: drop it
  bool writing = false;   // EPOLLOUT armed
  uint64_t closingSince = 0;
  std::string peer;
};

class CDaemon : public lobby::IServiceOutput {
 public:
  CDaemon(lobby::ILobbyStore& store, const lobby::ServiceConfig& config)
      : m_service(store, *this, config, LogLine) {}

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
      int n = epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), 50);
      if (n < 0 && errno != EINTR) {
        LogLine(std::string("epoll_wait: ") + std::strerror(errno));
        break;
      }
      uint64_t now = NowMs();
      for (int i = 0; i < n; ++i) {
        lobby::ConnId id = events[i].data.u64;
        if (id == kListenTag)
          Accept(now);
        else if (id == kSignalTag)
          ReadSignals();
        else
          OnEvent(id, events[i].events, now);
      }
      FlushAll(now);
      m_service.Tick(now);
      FlushAll(now);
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
    if (it == m_conns.end() || it->second.overflow) return;
    Connection& c = it->second;
    if (c.out.size() - c.outPos + frame.size() > kMaxOutputBytes) {
      c.overflow = true;
      return;
    }
    if (c.out.empty()) m_dirty.push_back(id);
    c.out.insert(c.out.end(), frame.begin(), frame.end());
  }

  void Close(lobby::ConnId id) override {
    auto it = m_conns.find(id);
    if (it == m_conns.end() || it->second.closing) return;
    it->second.closing = true;
    it->second.closingSince = NowMs();
    m_dirty.push_back(id);
  }

 private:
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

  void Accept(uint64_t now) {
    for (;;) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      int fd = accept4(m_listen, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) LogLine(std::string("accept: ") + std::strerror(errno));
        return;
      }
      if (m_conns.size() >= kMaxConnections) {
        close(fd);
        LogLine("connection refused: too many connections");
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
      Connection& c = m_conns[id];
      c.fd = fd;
      c.peer = Describe(addr);
      m_service.OnConnect(id, now);
    }
  }

  void ReadSignals() {
    signalfd_siginfo info;
    while (read(m_signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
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
    std::vector<uint8_t> body;
    while (budget > 0) {
      auto it = m_conns.find(id);
      if (it == m_conns.end()) return false;
      Connection& c = it->second;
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
      c.decoder.Feed(chunk, static_cast<size_t>(n));
      while (true) {
        auto again = m_conns.find(id);
        if (again == m_conns.end() || again->second.closing) break;
        if (!again->second.decoder.Next(body)) {
          if (again->second.decoder.Broken()) {
            LogLine("connection " + std::to_string(id) + " (" + again->second.peer +
                    ") sent a bad frame; closed");
            m_service.OnDisconnect(id, now);
            Destroy(id);
            return false;
          }
          break;
        }
        m_service.OnFrame(id, body.data(), body.size(), now);
      }
    }
    return true;
  }

  void Flush(lobby::ConnId id, Connection& c, uint64_t now) {
    while (c.outPos < c.out.size()) {
      ssize_t n = send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
      if (n > 0) {
        c.outPos += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (!c.closing) m_service.OnDisconnect(id, now);
      Destroy(id);
      return;
    }
    if (c.outPos == c.out.size()) {
      c.out.clear();
      c.outPos = 0;
    } else if (c.outPos > 1024 * 1024) {
      c.out.erase(c.out.begin(), c.out.begin() + static_cast<std::ptrdiff_t>(c.outPos));
      c.outPos = 0;
    }
    bool pending = !c.out.empty();
    if (c.closing && (!pending || now - c.closingSince >= kClosingGraceMs)) {
      Destroy(id);
      return;
    }
    if (pending != c.writing) {
      epoll_event ev{};
      ev.events = EPOLLIN | EPOLLRDHUP | (pending ? static_cast<uint32_t>(EPOLLOUT) : 0u);
      ev.data.u64 = id;
      epoll_ctl(m_epoll, EPOLL_CTL_MOD, c.fd, &ev);
      c.writing = pending;
    }
  }

  void FlushAll(uint64_t now) {
    std::vector<lobby::ConnId> dirty;
    dirty.swap(m_dirty);
    for (lobby::ConnId id : dirty) {
      auto it = m_conns.find(id);
      if (it == m_conns.end()) continue;
      if (it->second.overflow) {
        LogLine("connection " + std::to_string(id) + " does not read what it is sent; closed");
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
    m_conns.erase(it);
  }

  lobby::CLobbyService m_service;
  int m_listen = -1;
  int m_epoll = -1;
  int m_signals = -1;
  bool m_stop = false;
  lobby::ConnId m_nextId = 2;
  std::unordered_map<lobby::ConnId, Connection> m_conns;
  std::vector<lobby::ConnId> m_dirty;
};

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: vellamor-lobbyd [--listen ADDR] [--port N] [--db FILE]\n"
               "  --listen ADDR  address to listen on (default 127.0.0.1; 0.0.0.0 for a LAN)\n"
               "  --port N       TCP port (default %u; 0 picks a free one)\n"
               "  --db FILE      SQLite database (default <data folder>/vellamor-lobbyd/lobbyd.db)\n",
               static_cast<unsigned>(lobby::kDefaultPort));
}

bool ParsePort(const char* text, uint16_t& port) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno || !end || *end || end == text || v < 0 || v > 65535) return false;
  port = static_cast<uint16_t>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string address = "127.0.0.1";
  uint16_t port = lobby::kDefaultPort;
  std::string db;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--listen" || arg == "--port" || arg == "--db") && i + 1 >= argc) {
      std::fprintf(stderr, "vellamor-lobbyd: %s needs a value\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
    if (arg == "--listen") {
      address = argv[++i];
    } else if (arg == "--port") {
      if (!ParsePort(argv[++i], port)) {
        std::fprintf(stderr, "vellamor-lobbyd: bad port %s\n", argv[i]);
        return 2;
      }
    } else if (arg == "--db") {
      db = argv[++i];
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
  lobby::ServiceConfig config;
  CDaemon daemon(*store, config);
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
