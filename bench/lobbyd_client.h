// Shared by the lobby service's benchmark and load test: starting a vellamor-lobbyd on a free
// loopback port, and a bare protocol client over a non-blocking socket.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/steam/lobby_protocol.h"
#include "platform/steam/steam_id.h"
#include "platform/steam/steam_types.h"

namespace lobbyd_bench {

inline uint64_t NowUs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

inline void RaiseFileLimit() {
  rlimit r;
  if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
  }
}

class Service {
 public:
  ~Service() { Stop(); }
  // Starts the service (its log to logPath) on a free port; false when it did not come up.
  bool Start(const std::string& exe, const std::string& db, const std::string& logPath) {
    int out[2];
    if (pipe(out) != 0) return false;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      int err = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) dup2(err, STDERR_FILENO);
      close(out[0]);
      execl(exe.c_str(), exe.c_str(), "--port", "0", "--db", db.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
      char c;
      if (read(out[0], &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    close(out[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) return false;
    m_port = static_cast<uint16_t>(std::atoi(line.c_str() + prefix.size()));
    return m_port != 0;
  }
  // SIGTERM and the exit status; -1 when it did not stop within ten seconds.
  int Stop() {
    if (m_pid <= 0) return -1;
    kill(m_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    return -1;
  }
  bool Alive() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }
  // Resident memory of the service in KiB (0 when unknown).
  long RssKb() const {
    std::string path = "/proc/" + std::to_string(m_pid) + "/status";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
  }
  uint16_t Port() const { return m_port; }

 private:
  pid_t m_pid = -1;
  uint16_t m_port = 0;
};

// A bare protocol client: frames out through a buffer, frames in through a decoder.
struct RawClient {
  int fd = -1;
  uint64_t user = 0;
  lobby::FrameDecoder decoder;
  std::vector<uint8_t> out;
  size_t outPos = 0;
  bool broken = false;

  bool Connect(uint16_t port) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return true;
  }
  void Queue(const std::vector<uint8_t>& frame) { out.insert(out.end(), frame.begin(), frame.end()); }
  void Flush() {
    while (outPos < out.size()) {
      ssize_t n = send(fd, out.data() + outPos, out.size() - outPos, MSG_NOSIGNAL);
      if (n > 0) {
        outPos += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      broken = true;
      return;
    }
    if (outPos == out.size()) {
      out.clear();
      outPos = 0;
    }
  }
  void Send(const std::vector<uint8_t>& frame) {
    Queue(frame);
    Flush();
  }
  // Reads what is there into the decoder; false when the connection ended.
  bool Read() {
    uint8_t chunk[65536];
    while (true) {
      ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n > 0) {
        decoder.Feed(chunk, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return !decoder.Broken();
      broken = true;
      return false;
    }
  }
  // Waits up to timeoutMs for the next frame of the given type, skipping others.
  bool WaitFor(uint16_t type, std::vector<uint8_t>& body, int timeoutMs = 5000) {
    uint64_t deadline = NowUs() + static_cast<uint64_t>(timeoutMs) * 1000;
    while (NowUs() < deadline) {
      while (decoder.Next(body))
        if (body.size() >= 2 && (body[0] | (body[1] << 8)) == type) return true;
      Flush();
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 10);
      if (!Read()) return false;
    }
    return false;
  }
  bool LogOn(uint32_t account, const std::string& persona) {
    lobby::HelloMsg hello;
    hello.appId = k_VellamorAppId;
    hello.user = user = MakeUserSteamID(account).ConvertToUint64();
    char secret[65];
    std::snprintf(secret, sizeof secret, "%064x", account);
    hello.secret = secret;
    hello.persona = persona;
    Send(lobby::EncodeHello(hello));
    std::vector<uint8_t> body;
    if (!WaitFor(lobby::S_WELCOME, body)) return false;
    lobby::Reader r(body.data(), body.size());
    return r.U32() == k_EResultOK;
  }
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

}  // namespace lobbyd_bench
