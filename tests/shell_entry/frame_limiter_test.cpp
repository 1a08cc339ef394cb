#include <gtest/gtest.h>

#include "app/app_main.h"
#include "app/frame_limiter.h"
#include "recording_calls.h"

namespace {

class Limiter : public ::testing::Test {
 protected:
  void SetUp() override {
    g_CallLog.clear();
    g_FakeNow = 1000;
    g_EntryCalls = MakeRecordingCalls();
    limiter_.Init(60.0f, 800);
  }
  void TearDown() override { g_EntryCalls = g_RealEntryCalls; }

  // One frame: the game works for workMs, then the limiter ends the frame.
  float Frame(int workMs) {
    g_FakeNow += workMs;
    return limiter_.EndFrame();
  }

  CFrameLimiter limiter_{};
};

TEST_F(Limiter, InitSetsTheFrameLengthAndWindow) {
  const struct {
    float fps;
    int frameMs;
  } cases[] = {{60.0f, 16}, {30.0f, 33}, {50.0f, 20}, {144.0f, 6}};
  for (const auto& c : cases) {
    CFrameLimiter limiter{};
    limiter.Init(c.fps, 800);
    EXPECT_EQ(limiter.frameMs, c.frameMs) << c.fps;
    EXPECT_EQ(limiter.windowMs, 800);
    EXPECT_EQ(limiter.lastTick, 0);
    EXPECT_EQ(limiter.windowStart, 0);
    EXPECT_EQ(limiter.frameCount, 0.0f);
    EXPECT_EQ(limiter.fps, 0.0f);
    EXPECT_EQ(limiter.textColour, 0xFFFFFF);
    EXPECT_FALSE(limiter.textShown);
  }
}

TEST_F(Limiter, WaitsOutTheFrameAndNeverMakesUpALongOne) {
  Frame(0);  // lastTick 0 -> 1000: the first frame never waits
  EXPECT_EQ(limiter_.lastTick, 1000);
  const struct {
    int workMs;
    int waitMs;  // the limiter's computed wait
    int tickAfter;
  } frames[] = {
      {4, 12, 1016},    // a light frame is held to 16 ms
      {16, 0, 1032},    // exactly one frame's work: no wait
      {30, -14, 1062},  // a long frame is not made up ...
      {5, 11, 1078},    // ... the next is measured from the end of the long one
  };
  for (const auto& f : frames) {
    g_CallLog.clear();
    Frame(f.workMs);
    EXPECT_EQ(limiter_.waitMs, f.waitMs);
    EXPECT_EQ(limiter_.lastTick, f.tickAfter);
    EXPECT_EQ(CountOf(g_CallLog, "SleepPrecise(" + std::to_string(f.waitMs) + ")"), f.waitMs > 0 ? 1 : 0);
    EXPECT_EQ(limiter_.nowTick, f.tickAfter - std::max(f.waitMs, 0));
  }
}

TEST_F(Limiter, MeasuresTheRateOncePerWindow) {
  // The first window starts at tick 0 while the clock is at 1000: its figure is near 0.
  Frame(0);
  EXPECT_EQ(Frame(4), 2.0f);  // 2 frames over 1000 ms
  EXPECT_EQ(limiter_.windowStart, 1000);
  EXPECT_EQ(limiter_.frameCount, 0.0f);
  // Then steady 16 ms frames: the next figure comes once more than 800 ms have passed.
  int frames = 0;
  float fps = 2.0f;
  while (fps == 2.0f && frames < 200) {
    fps = Frame(4);
    ++frames;
  }
  EXPECT_EQ(frames, 51);
  EXPECT_EQ(fps, 62.5f);  // 51 frames in 816 ms
  EXPECT_EQ(limiter_.windowStart, 1816);
}

TEST_F(Limiter, DrawsTheRateOnlyWhenShown) {
  Frame(0);
  EXPECT_EQ(CountOf(g_CallLog, "DrawFpsText(530,460,0,0)"), 0);
  limiter_.SetTextStyle(530, 460, 0);
  g_CallLog.clear();
  Frame(4);
  EXPECT_EQ(g_CallLog.back(), "DrawFpsText(530,460,0,20)") << "drawn last, after the wait, with the rate";
}

}  // namespace
