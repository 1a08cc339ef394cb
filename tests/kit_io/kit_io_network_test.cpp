// Direct TCP connections over loopback: bytes both ways, discarding what arrived, the partner
// filter of the listener, loopback or every interface, closing (once), and the failures a caller
// meets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/kit/kit.h"

namespace {

const uint8_t kLoopback[4] = {127, 0, 0, 1};

// A port of its own for each run, so parallel test programs do not meet.
// The ports tried lie below the kernel's ephemeral range (32768 on), so no client connection of
// another test running beside this one can hold the port when a test listens on it again.
int ListenOnSomePort() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int port = 20000 + (static_cast<int>(getpid()) * 7 + attempt * 131) % 12000;
    if (ListenTcp(port) == 0) return port;
  }
  return -1;
}

// Polls for what the other end sent (loopback delivers at once, but not within the same call).
template <typename F>
int Eventually(F call) {
  for (int i = 0; i < 200; ++i) {
    const int r = call();
    if (r != 0) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return 0;
}

TEST(KitTcp, ConnectedEndsCarryBytesBothWaysAndCloseEndsTheLink) {
  const int port = ListenOnSomePort();
  ASSERT_NE(port, -1);
  EXPECT_EQ(AcceptPendingConnection(kLoopback), -1) << "nobody has connected yet";
  const int client = ConnectTcp(kLoopback, port);
  ASSERT_NE(client, -1);
  const int server = Eventually([] { return AcceptPendingConnection(kLoopback); });
  ASSERT_GT(server, 0);
  StopListening();

  std::vector<uint8_t> message(872);
  for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<uint8_t>(i * 31);
  ASSERT_EQ(SendTcp(client, message.data(), 872), 872);
  std::vector<uint8_t> got;
  uint8_t buffer[1000];
  while (got.size() < message.size()) {
    const int n = Eventually([&] { return ReceiveTcp(server, buffer, sizeof buffer); });
    ASSERT_GT(n, 0);
    got.insert(got.end(), buffer, buffer + n);
  }
  EXPECT_EQ(got, message);

  // What arrived unread is discarded; later bytes still come.
  const uint8_t stale[3] = {1, 2, 3}, fresh[1] = {9};
  ASSERT_EQ(SendTcp(server, stale, 3), 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ClearReceived(client), 0);
  EXPECT_EQ(ReceiveTcp(client, buffer, sizeof buffer), 0);
  ASSERT_EQ(SendTcp(server, fresh, 1), 1);
  ASSERT_EQ(Eventually([&] { return ReceiveTcp(client, buffer, sizeof buffer); }), 1);
  EXPECT_EQ(buffer[0], 9);

  EXPECT_EQ(CloseConnection(server), 0);
  EXPECT_EQ(CloseConnection(server), -1) << "a closed handle is no longer a connection";
  EXPECT_EQ(Eventually([&] { return ReceiveTcp(client, buffer, sizeof buffer); }), -1);
  EXPECT_EQ(SendTcp(server, fresh, 1), -1);
  EXPECT_EQ(CloseConnection(client), 0);
}

TEST(KitTcp, TheListenerTakesOnlyThePartnerAddress) {
  const int port = ListenOnSomePort();
  ASSERT_NE(port, -1);
  const uint8_t partner[4] = {10, 20, 30, 40};
  const int stranger = ConnectTcp(kLoopback, port);
  ASSERT_NE(stranger, -1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(AcceptPendingConnection(partner), -1);
  uint8_t buffer[8];
  EXPECT_EQ(Eventually([&] { return ReceiveTcp(stranger, buffer, sizeof buffer); }), -1) << "turned away";
  CloseConnection(stranger);
  StopListening();
}

TEST(KitTcp, TheListenerIsOnLoopbackUnlessTheLocalNetworkIsAsked) {
  // 127.0.0.2 is this machine too, but not the loopback address a loopback listener is bound
  // to: it reaches only a listener on every interface.
  const uint8_t otherLocal[4] = {127, 0, 0, 2};
  const int port = ListenOnSomePort();
  ASSERT_NE(port, -1);
  EXPECT_EQ(ConnectTcp(otherLocal, port), -1);
  const int near = ConnectTcp(kLoopback, port);
  EXPECT_NE(near, -1);
  CloseConnection(near);
  ASSERT_EQ(ListenTcp(port, true), 0) << "the loopback listener is replaced";
  const int far = ConnectTcp(otherLocal, port);
  ASSERT_NE(far, -1);
  // The connection comes from the loopback address, which the partner filter takes.
  const int server = Eventually([] {
    const int handle = AcceptPendingConnection(kLoopback);
    return handle == -1 ? 0 : handle;
  });
  EXPECT_GT(server, 0);
  CloseConnection(server);
  CloseConnection(far);
  StopListening();
}

TEST(KitTcp, FailuresAnswerMinusOne) {
  const int port = ListenOnSomePort();
  ASSERT_NE(port, -1);
  StopListening();  // now nobody listens there
  EXPECT_EQ(ConnectTcp(kLoopback, port), -1);
  uint8_t buffer[4] = {};
  for (int port : {0, -5, 70000}) {
    EXPECT_EQ(ConnectTcp(kLoopback, port), -1) << port;
    EXPECT_EQ(ListenTcp(port), -1) << port;
  }
  EXPECT_EQ(ConnectTcp(nullptr, 80), -1);
  EXPECT_EQ(AcceptPendingConnection(kLoopback), -1) << "no listener";
  for (int handle : {-1, 0, 123456}) {
    EXPECT_EQ(SendTcp(handle, buffer, 4), -1);
    EXPECT_EQ(ReceiveTcp(handle, buffer, 4), -1);
    EXPECT_EQ(ClearReceived(handle), -1);
    EXPECT_EQ(CloseConnection(handle), -1);
  }
}

}  // namespace
