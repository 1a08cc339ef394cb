// The headless clock and frame counter, the library's random generator, the display answers of
// the headless backend, the one-instance rule and a start of the window backend.
#include <sys/file.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <set>

#include "kit_test_support.h"
#include "platform/kit/kit_internal.h"

using namespace kittest;

class CoreTest : public KitFixture {};

TEST_F(CoreTest, VirtualClockAdvancesPerFrameOnly) {
  EXPECT_EQ(GetTickMs(), 0);
  for (int frame = 1; frame <= 3; ++frame) {
    ASSERT_EQ(PumpMessages(), 0);
    EXPECT_EQ(GetTickMs(), 16 * frame);
    // Sleeping must not move the virtual clock: after frame 1 it reads 16, not 66.
    SleepPrecise(50);
    EXPECT_EQ(GetTickMs(), 16 * frame);
    EXPECT_EQ(OsGetTickCount(), static_cast<uint32_t>(16 * frame));
  }
  EXPECT_EQ(GetKitFrameCount(), 3);
  EXPECT_EQ(IsAppActive(), 1);
}

TEST_F(CoreTest, FrameLimitStopsTheRunAtThatFrame) {
  SetKitFrameLimit(2);
  EXPECT_EQ(PumpMessages(), 0);
  EXPECT_EQ(PumpMessages(), 0);
  // The third call is refused and so is the fourth, and neither adds a frame, so the clock stays
  // at 2 * 16 = 32.
  EXPECT_NE(PumpMessages(), 0);
  EXPECT_NE(PumpMessages(), 0);
  EXPECT_EQ(GetKitFrameCount(), 2);
  EXPECT_EQ(GetTickMs(), 32);
}

TEST_F(CoreTest, RandomNumbersStayInRangeAndRepeatFromASeed) {
  for (int max : {0, 1, 6, 99, 1000000}) {
    SCOPED_TRACE(max);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int r = RandomUpTo(max);
      ASSERT_GE(r, 0);
      ASSERT_LE(r, max);
      seen.insert(r);
    }
    // The range includes max itself, so 6 must give seven values, 0 to 6. Only small ranges are
    // checked for this, as 2000 draws could not cover 1000001 values.
    if (max <= 6) {
      EXPECT_EQ(static_cast<int>(seen.size()), max + 1);
    }
  }
  EXPECT_EQ(RandomUpTo(-5), 0);
  SeedRandom(1234);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(RandomUpTo(1 << 30));
  SeedRandom(1234);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(RandomUpTo(1 << 30), first[i]);
  SeedRandom(1235);
  int same = 0;
  for (int i = 0; i < 20; ++i) same += RandomUpTo(1 << 30) == first[i];
  // Two chance matches are allowed; three or more out of 20 would suggest that neighbouring seeds
  // give related sequences.
  EXPECT_LT(same, 3);
}

TEST_F(CoreTest, HeadlessDisplayIsAFixedDesktop) {
  int w = 0, h = 0;
  GetKitDesktopSize(&w, &h);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  bool has640 = false;
  for (const KitDisplayMode& mode : GetKitDisplayModes()) {
    EXPECT_EQ(mode.bits, 32);
    EXPECT_LE(mode.width, 1920);
    has640 |= mode.width == 640 && mode.height == 480;
  }
  EXPECT_TRUE(has640);
  GetBackBufferSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

TEST_F(CoreTest, SecondInstanceIsRefusedWhileAnotherProcessHoldsTheLock) {
  // The fixture's kit is stopped first so that InitKit below makes a real start and has to take
  // the lock.
  ShutdownKit();
  const std::string lockPath = root_ + "/.instance.lock";
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT, 0644);
    // The child takes the lock without waiting, reports the result, then blocks in read, which
    // keeps the lock held until the parent writes to the release pipe.
    char c = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);
    // _exit skips the exit handlers and test cleanup copied from the parent; ending the process
    // closes fd, which gives up the lock.
    _exit(0);
  }
  char c = 0;
  // Waiting for this byte makes sure that the lock is held before InitKit tries for it.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');

  SetAllowSecondInstance(0);
  SetInstanceLockFolder(Utf8ToWide(root_).c_str());
  EXPECT_EQ(InitKit(), -1);
  EXPECT_EQ(IsKitInitialised(), 0);

  (void)!write(release[1], "x", 1);
  int status = 0;
  // The child must be gone before the second InitKit, or its lock could still be in force.
  waitpid(child, &status, 0);
  EXPECT_EQ(InitKit(), 0);  // the other instance is gone
  SetAllowSecondInstance(1);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST(CoreHeadlessTest, StartsWhateverVideoDriverTheEnvironmentNames) {
  // The headless backend always uses SDL's dummy driver, even when the environment asks for
  // another one (or one that does not exist).
  const char* previous = getenv("SDL_VIDEODRIVER");
  // Copied because setenv may invalidate the pointer getenv returned. Later previous is only
  // tested for null, so that a variable that was unset is removed and not left as an empty string.
  const std::string saved = previous ? previous : "";
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  SetKitBackend(KIT_BACKEND_HEADLESS);
  EXPECT_EQ(InitKit(), 0);
  EXPECT_EQ(PumpMessages(), 0);
  EXPECT_EQ(ShutdownKit(), 0);
  if (previous) {
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
}

TEST(CoreWindowTest, WindowBackendStartsDrawsAndPresents) {
  // SDL's dummy video driver: a window and a renderer without a display.
  const char* previous = getenv("SDL_VIDEODRIVER");
  const std::string saved = previous ? previous : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SetKitBackend(KIT_BACKEND_WINDOW);
  SetWindowCaption(L"kit test");
  ASSERT_EQ(InitKit(), 0);
  EXPECT_NE(KitWindow(), nullptr);
  SelectDrawTarget(KIT_BACK_BUFFER);
  EXPECT_EQ(DrawRectangle(0, 0, 640, 480, Rgb(1, 2, 3), 1), 0);
  EXPECT_EQ(PumpMessages(), 0);
  EXPECT_EQ(PresentFrame(), 0);
  EXPECT_EQ(SleepPrecise(2), 0);
  // Read after presenting, so it also checks that the back buffer keeps its pixels.
  EXPECT_EQ(Read(KIT_BACK_BUFFER).at(5, 5), Rgb(1, 2, 3));
  EXPECT_EQ(ShutdownKit(), 0);
  SetKitBackend(KIT_BACKEND_HEADLESS);
  if (previous) {
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
}
