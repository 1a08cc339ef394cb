// The network backend: a non-blocking TCP connection to vellamor-lobbyd. Nothing here waits
// longer than the caller allows, and no thread is started.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/os.h"
#include "platform/steam/steam_client.h"

namespace {

constexpr uint32_t kConnectGiveUpMs = 5000;
constexpr size_t kMaxOutputBytes = 32 * 1024 * 1024;

class CSocketTransport : public ISteamTransport {
 public:
  CSocketTransport(std::string host, uint16_t port) : m_host(std::move(host)), m_port(port) {}
  ~CSocketTransport() override {
    Close();
    CloseProbe();
  }

  int Probe(uint32_t waitMs) override {
    if (m_probeFd < 0) {
      int r = StartSocket(m_probeFd);
      if (r != 0) {
        CloseProbe();
        return r;
      }
      m_probeStart = SteamMonotonicMs();
    }
    int r = WaitConnected(m_probeFd, waitMs);
    if (r == 0 && SteamMonotonicMs() - m_probeStart >= kConnectGiveUpMs) r = -1;
    if (r != 0) CloseProbe();
    return r;
  }

  int Connect(uint32_t waitMs) override {
    if (m_connected) return 1;
    if (m_fd < 0) {
      int r = StartSocket(m_fd);
      if (r < 0) {
        Close();
        return -1;
      }
      m_connectStart = SteamMonotonicMs();
      if (r == 1) {
        m_connected = true;
        return 1;
      }
    }
    int r = WaitConnected(m_fd, waitMs);
    if (r == 0 && SteamMonotonicMs() - m_connectStart >= kConnectGiveUpMs) r = -1;
    if (r < 0) {
      Close();
      return -1;
    }
    if (r == 1) m_connected = true;
    return r;
  }

  bool Send(const uint8_t* data, size_t size) override {
    if (!m_connected) return false;
    if (m_out.size() - m_outPos + size > kMaxOutputBytes) {
      OsLog("steam: the lobby service does not take what is sent; giving up the connection");
      return false;
    }
    m_out.insert(m_out.end(), data, data + size);
    return Flush();
  }

  bool Flush() override {
    if (!m_connected) return false;
    while (m_outPos < m_out.size()) {
      ssize_t n = send(m_fd, m_out.data() + m_outPos, m_out.size() - m_outPos, MSG_NOSIGNAL);
      if (n > 0) {
        m_outPos += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      return false;
    }
    if (m_outPos == m_out.size()) {
      m_out.clear();
      m_outPos = 0;
    } else if (m_outPos > 64 * 1024) {
      m_out.erase(m_out.begin(), m_out.begin() + static_cast<std::ptrdiff_t>(m_outPos));
      m_outPos = 0;
    }
    return true;
  }

  bool Receive(std::vector<uint8_t>& into, size_t max, uint32_t waitMs) override {
    if (!m_connected) return false;
    if (waitMs > 0) {
      pollfd p{m_fd, POLLIN, 0};
      int r = poll(&p, 1, static_cast<int>(waitMs));
      if (r < 0 && errno != EINTR) return false;
    }
    uint8_t chunk[16384];
    while (into.size() < max) {
      ssize_t n = recv(m_fd, chunk, sizeof chunk, 0);
      if (n > 0) {
        into.insert(into.end(), chunk, chunk + n);
        continue;
      }
      if (n == 0) return false;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      return false;
    }
    return true;
  }

  void Close() override {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_connected = false;
    m_out.clear();
    m_outPos = 0;
  }

  bool IsConnected() const override { return m_connected; }

 private:
  // Resolves once: the address does not change during a run, and a name lookup may block.
  bool Resolve() {
    if (m_haveAddress) return true;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    std::string port = std::to_string(m_port);
    hints.ai_flags |= AI_NUMERICHOST;
    int rc = getaddrinfo(m_host.c_str(), port.c_str(), &hints, &list);
    if (rc != 0) {
      hints.ai_flags &= ~AI_NUMERICHOST;
      rc = getaddrinfo(m_host.c_str(), port.c_str(), &hints, &list);
    }
    if (rc != 0 || !list) {
      if (!m_warned) OsLog("steam: cannot resolve the lobby service address %s", m_host.c_str());
      m_warned = true;
      return false;
    }
    std::memcpy(&m_address, list->ai_addr, list->ai_addrlen);
    m_addressLength = list->ai_addrlen;
    freeaddrinfo(list);
    m_haveAddress = true;
    return true;
  }

  // 1 connected at once, 0 under way, -1 failed.
  int StartSocket(int& fd) {
    if (!Resolve()) return -1;
    fd = socket(m_address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd, reinterpret_cast<sockaddr*>(&m_address), m_addressLength) == 0) return 1;
    if (errno == EINPROGRESS || errno == EINTR) return 0;
    return -1;
  }

  static int WaitConnected(int fd, uint32_t waitMs) {
    pollfd p{fd, POLLOUT, 0};
    int r = poll(&p, 1, static_cast<int>(waitMs));
    if (r == 0) return 0;
    if (r < 0) return errno == EINTR ? 0 : -1;
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) return -1;
    return 1;
  }

  void CloseProbe() {
    if (m_probeFd >= 0) close(m_probeFd);
    m_probeFd = -1;
  }

  std::string m_host;
  uint16_t m_port;
  bool m_haveAddress = false;
  bool m_warned = false;
  sockaddr_storage m_address{};
  socklen_t m_addressLength = 0;
  int m_fd = -1;
  bool m_connected = false;
  uint32_t m_connectStart = 0;
  int m_probeFd = -1;
  uint32_t m_probeStart = 0;
  std::vector<uint8_t> m_out;
  size_t m_outPos = 0;
};

}  // namespace

std::unique_ptr<ISteamTransport> MakeSocketTransport(const std::string& host, uint16_t port) {
  return std::make_unique<CSocketTransport>(host, port ? port : lobby::kDefaultPort);
}
