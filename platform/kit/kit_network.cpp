// Direct TCP connections between two machines: one listener, connections by handle. Every
// socket is non-blocking, so no call waits longer than the short connect wait.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "kit_internal.h"
#include "platform/os/os.h"

namespace {

constexpr int kConnectWaitMs = 50;  // a partner on the network answers well within it
constexpr int kSendWaitMs = 2000;   // a whole message must leave within it

// Each value is an open socket owned by this map. It stays open until CloseConnection or
// KitNetworkShutdown closes it and drops the entry.
std::map<int, int> g_Connections;  // handle -> socket
int g_Listener = -1;

// The current flags are read first so that setting O_NONBLOCK keeps the others.
bool MakeNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  return flags != -1 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

sockaddr_in Address(const uint8_t address[4], int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  std::memcpy(&a.sin_addr.s_addr, address, 4);  // the bytes are already in network order
  return a;
}

// Takes over the connected socket and files it under a fresh handle. TCP_NODELAY lets small
// messages leave at once instead of being held back to be joined with later ones.
int NewConnection(int fd) {
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const int handle = KitNewHandle();
  g_Connections[handle] = fd;
  return handle;
}

int SocketOf(int handle) {
  const auto it = g_Connections.find(handle);
  return it == g_Connections.end() ? -1 : it->second;
}

// Address casts the port to 16 bits, so without this check 65537 would become port 1. Port 0 is
// refused because bind would take it as "pick a free one".
bool ValidPort(int port) {
  return port > 0 && port < 65536;
}

}  // namespace

int ConnectTcp(const uint8_t address[4], int port) {
  if (!address || !ValidPort(port)) return -1;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd == -1) return -1;
  if (!MakeNonBlocking(fd)) {
    close(fd);
    return -1;
  }
  const sockaddr_in a = Address(address, port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    if (errno != EINPROGRESS) {
      close(fd);
      return -1;
    }
    // Writable only means the attempt has ended, well or badly; SO_ERROR then tells which. A poll
    // that times out returns 0 and counts as failure.
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    if (poll(&p, 1, kConnectWaitMs) != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
        error != 0) {
      close(fd);
      return -1;
    }
  }
  return NewConnection(fd);
}

// The old listener is closed before the port is checked, so a failed call leaves no listener at
// all.
int ListenTcp(int port, bool anyInterface) {
  StopListening();
  if (!ValidPort(port)) return -1;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd == -1) return -1;
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const uint8_t loopback[4] = {127, 0, 0, 1};
  const uint8_t any[4] = {0, 0, 0, 0};
  const sockaddr_in a = Address(anyInterface ? any : loopback, port);
  if (!MakeNonBlocking(fd) || bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
      listen(fd, 4) != 0) {
    // Logged before close, which may overwrite errno.
    OsLog("ListenTcp: cannot listen on port %d: %s", port, std::strerror(errno));
    close(fd);
    return -1;
  }
  g_Listener = fd;
  return 0;
}

void StopListening() {
  if (g_Listener != -1) close(g_Listener);
  g_Listener = -1;
}

// Takes waiting connections one by one until the partner's turns up or the queue is empty. The
// listener stays open afterwards.
int AcceptPendingConnection(const uint8_t partner[4]) {
  if (g_Listener == -1 || !partner) return -1;
  for (;;) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const int fd =
        accept4(g_Listener, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd == -1) return -1;  // none waiting (or an error, which the next call meets again)
    if (from.sin_family == AF_INET && std::memcmp(&from.sin_addr.s_addr, partner, 4) == 0)
      return NewConnection(fd);
    // Anyone but the partner is turned away unheard.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&from.sin_addr.s_addr);
    OsLog("AcceptPendingConnection: refused a connection from %u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    close(fd);
  }
}

// Returns size once all bytes are handed to the system, otherwise -1. Part of the message may have
// left before a failure, and the handle stays valid until closed.
int SendTcp(int handle, const uint8_t* bytes, int size) {
  const int fd = SocketOf(handle);
  if (fd == -1 || !bytes || size < 0) return -1;
  int sent = 0;
  while (sent < size) {
    // MSG_NOSIGNAL turns a broken connection into an error return; otherwise SIGPIPE could end the
    // process.
    const ssize_t n = send(fd, bytes + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<int>(n);
      continue;
    }
    if (n == -1 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      // The wait starts afresh each time the send buffer is found full.
      if (poll(&p, 1, kSendWaitMs) == 1) continue;
    } else if (n == -1 && errno == EINTR) {
      continue;
    }
    return -1;
  }
  return sent;
}

int ReceiveTcp(int handle, uint8_t* buffer, int size) {
  const int fd = SocketOf(handle);
  if (fd == -1 || !buffer || size < 0) return -1;
  // Answered here because recv could return 0 for an empty request, which below means a closed
  // connection.
  if (size == 0) return 0;
  const ssize_t n = recv(fd, buffer, static_cast<size_t>(size), 0);
  if (n > 0) return static_cast<int>(n);
  if (n == -1 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
  return -1;  // the partner closed the connection, or it broke
}

int ClearReceived(int handle) {
  const int fd = SocketOf(handle);
  if (fd == -1) return -1;
  uint8_t scratch[4096];
  // Ends when nothing is waiting, but also on a closed or broken connection, which the next
  // ReceiveTcp reports.
  while (recv(fd, scratch, sizeof scratch, 0) > 0) {
  }
  return 0;
}

int CloseConnection(int handle) {
  const auto it = g_Connections.find(handle);
  if (it == g_Connections.end()) return -1;
  close(it->second);
  g_Connections.erase(it);
  return 0;
}

void KitNetworkShutdown() {
  StopListening();
  for (const auto& [handle, fd] : g_Connections) close(fd);
  g_Connections.clear();
}
