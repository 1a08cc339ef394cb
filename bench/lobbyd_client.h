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

#include "platform/steam/steam_types.h"
#include "platform/wire/lobby_protocol.h"
#include "platform/wire/steam_id.h"
#include "server/lobbyd_process.h"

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

// The service under measurement, started on a free loopback port.
using Service = CLobbydProcess;

// A bare protocol client: frames out through a buffer, frames in through a decoder.
struct RawClient {
  int fd = -1;
  uint64_t user = 0;
  lobby::FrameDecoder decoder;
  std::vector<uint8_t> out;
  size_t outPos = 0;
  bool broken = false;

  // from: the loopback address to connect from (host order); the service limits what one
  // address may do, so clients that stand for many players each take an address of their own.
  bool Connect(uint16_t port, uint32_t from = INADDR_LOOPBACK) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (from != INADDR_LOOPBACK) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      local.sin_addr.s_addr = htonl(from);
      if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return false;
    }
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
  // The i-th of many players' own loopback address from 127.2.0.1 on.
  static uint32_t PlayerAddress(uint32_t i) { return (127u << 24) | (((2u << 16) + i + 1) & 0xFFFFFFu); }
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
