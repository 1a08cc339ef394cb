// What one hostile lobby member can do to another through a real vellamor-lobbyd's delivery: get
// a receiver dropped while it reads, leave it with a wrong view of its lobby, get an honest host
// shed at the cap, make the cap understate memory, make the service slow for everyone. Each
// attack's figures are printed.
#include "lobbyd_attack_fixture.h"

namespace {

using namespace lobbyd_attacks;
using lobbyd_test::LobbydAttack;

constexpr size_t kCap = 16 * 1024 * 1024;

// A receiver reading like the game and pinging every 100 ms while a member floods it stays, every
// ping answered and the flood in order.
TEST_F(LobbydAttack, AGamePacedReaderThatPingsWhileFloodedStays) {
  ASSERT_TRUE(Start());
  const PingWhileFloodedFigures f = PingWhileFlooded(target_, 3, 62);
  ASSERT_TRUE(f.setUp);
  std::printf("closed: %d after %.2f s; %d of %d pings answered; %zu messages\n", f.closed, f.closedAfterS,
              f.pongs, f.pings, f.messages);
  EXPECT_FALSE(f.closed) << "closed after " << f.closedAfterS << " s";
  EXPECT_EQ(f.pongs, f.pings) << "every ping is answered once the flood's queue has been read";
  EXPECT_GT(f.messages, 0u);
  EXPECT_TRUE(f.ordered);
}

// A receiver that holds a 12 MB burst (more than the sockets between hold) and pings while the
// service still relays it stays, and gets every pong and what came of the burst in order.
TEST_F(LobbydAttack, AReceiverHoldingABurstStaysWhenItPings) {
  ASSERT_TRUE(Start());
  const BurstThenPingFigures f = BurstThenPing(target_, 12'000'000, 63);
  ASSERT_TRUE(f.setUp);
  std::printf("closed: %d; all pongs: %d; %zu messages\n", f.closed, f.pong, f.messages);
  EXPECT_FALSE(f.closed);
  EXPECT_TRUE(f.pong);
  EXPECT_TRUE(f.ordered);
}

// A receiver that reads steadily at 200 KB/s after a 12 MB burst is never taken for one that does
// not read.
TEST_F(LobbydAttack, ASteadySlowReaderAfterABurstStays) {
  ASSERT_TRUE(Start());
  const SlowReaderFigures f = SlowReaderAfterBurst(target_, 6, 64);
  ASSERT_TRUE(f.setUp);
  std::printf("dropped: %d after %.1f s; %zu bytes read, %zu messages\n", f.dropped, f.droppedAfterS,
              f.bytesRead, f.messages);
  EXPECT_FALSE(f.dropped) << "dropped after " << f.droppedAfterS << " s";
  EXPECT_TRUE(f.ordered);
}

// The owner fills its share at a receiver that does not read, changes the lobby's data and
// leaves: once the receiver reads, it knows the owner is gone, that it owns the lobby now, and
// the data as written.
TEST_F(LobbydAttack, AReceiverWhoseOwnerLeavesWhileItsShareIsFullEndsWithTheTrueState) {
  ASSERT_TRUE(Start());
  const OwnerLeavesFigures f = OwnerLeavesWhileShareFull(target_, 65);
  ASSERT_TRUE(f.setUp);
  std::printf("share filled: %d; closed: %d; told the owner left: %d; owns the lobby: %d; data \"%s\"\n",
              f.shareFilled, f.closed, f.toldOwnerLeft, f.receiverIsOwner, f.dataSeen.c_str());
  ASSERT_TRUE(f.shareFilled) << "the owner's share at the receiver never filled";
  EXPECT_FALSE(f.closed);
  EXPECT_TRUE(f.toldOwnerLeft);
  EXPECT_TRUE(f.receiverIsOwner);
  EXPECT_EQ(f.dataSeen, "after");
}

// At a 16 MiB cap, fillers that read hold most of it while six members flood an honest host: the
// host, who reads, is not shed and gets every battle message in order.
TEST_F(LobbydAttack, ReadingFillersAtTheCapLeaveAFloodedHostAndItsBattle) {
  ASSERT_TRUE(Start(FillersOptions(kCap)));
  const FillersFigures f = FillersBesideAFloodedHost(target_, 150, 66);
  ASSERT_TRUE(f.setUp);
  std::printf("host shed: %d after %.2f s; battle %d of %d; fillers shed %d of %d\n", f.hostShed,
              f.hostShedAfterS, f.battleGot, f.battleSent, f.fillersShed, f.fillers);
  EXPECT_FALSE(f.hostShed) << "shed after " << f.hostShedAfterS << " s";
  EXPECT_EQ(f.battleSent, 150);
  EXPECT_TRUE(f.battleInOrder) << f.battleGot << " of " << f.battleSent;
}

// Empty messages from 20 senders to 40 members who never read, against a 16 MiB cap: the
// service's resident memory grows by no more than half as much again as the cap.
TEST_F(LobbydAttack, TinyFramesKeepMemoryWithinTheCap) {
#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer's allocator holds freed blocks back (its quarantine is 256 MiB), so the
  // service's resident memory tells nothing of what its queues hold.
  GTEST_SKIP() << "resident memory is the sanitizer's under it";
#endif
  ASSERT_TRUE(Start(TinyFramesOptions(kCap)));
  const TinyFramesFigures f = TinyFramesAgainstTheCap(target_, kCap, 5, 67);
  ASSERT_TRUE(f.setUp);
  std::printf("resident %ld KiB before, %ld KiB at most: %.2f times the cap; %zu frames\n", f.baselineKb,
              f.peakKb, f.growthOverCap, f.framesSent);
  ASSERT_GT(f.framesSent * 22, kCap) << "the senders never filled the cap";
  EXPECT_LE(f.growthOverCap, 1.5);
}

// 20 members alone in lobbies of their own set and remove ever new 250-byte keys: an honest ping
// is still answered quickly (the bounds leave room for a loaded machine).
TEST_F(LobbydAttack, DistinctKeyWritersLeaveAnHonestPingQuick) {
  ASSERT_TRUE(Start());
  const DistinctKeysFigures f = DistinctKeysBesideAPing(target_, 3, 68);
  ASSERT_TRUE(f.setUp);
  std::printf("ping median %.2f ms, p99 %.2f ms over %zu pings; %zu writes\n", f.medianMs, f.p99Ms, f.pings,
              f.writes);
  ASSERT_GT(f.pings, 10u);
  EXPECT_EQ(f.lost, 0u);
  EXPECT_LT(f.medianMs, 50.0);
  EXPECT_LT(f.p99Ms, 200.0);
}

}  // namespace
