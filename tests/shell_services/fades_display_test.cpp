/*
 * Checks the timing of screen fades, the numbering and key handling of screenshots, and the
 * display calculations for picture placement, mode lists and resolutions. Fades and screenshots
 * live in global state that is advanced once per update or frame, so these tests reset it, start
 * an action and then compare the state step by step. The display functions take what they need as
 * arguments and are checked from tables without opening a window.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell/display.h"
#include "shell/fades_screenshots.h"
#include "shell/settings.h"

namespace {

TEST(ScreenFade, LevelsAndAlphaAtChosenUpdates) {
  struct Sample {
    int update;  // updates run since the start
    float level;
    int alpha;
    bool active, done;
  };
  struct Case {
    int kind;
    std::vector<Sample> samples;
  };
  // The fast kinds add 0.05 per update and take 20 updates; the others add 0.0125 and take 80.
  // Fading out, alpha is level * 255 rounded down: 0.95 gives 242. Fading in, it is 255 minus that
  // rounded value: 0.25 gives 255 - 63 = 192. In the update that reaches level 1 the fade is done
  // but still active, so the final alpha is drawn once; the update after it clears active and
  // alpha drops to 0.
  const Case cases[] = {
      {FADE_OUT_FAST,
       {{0, 0.0f, 0, true, false},
        {1, 0.05f, 12, true, false},
        {10, 0.5f, 127, true, false},
        {19, 0.95f, 242, true, false},
        {20, 1.0f, 255, true, true},
        {21, 1.0f, 0, false, true}}},
      {FADE_OUT,
       {{1, 0.0125f, 3, true, false},
        {40, 0.5f, 127, true, false},
        {79, 0.9875f, 251, true, false},
        {80, 1.0f, 255, true, true},
        {81, 1.0f, 0, false, true}}},
      {FADE_IN,
       {{0, 0.0f, 255, true, false},
        {40, 0.5f, 128, true, false},
        {80, 1.0f, 0, true, true},
        {81, 1.0f, 0, false, true}}},
      {FADE_IN_FAST, {{0, 0.0f, 255, true, false}, {5, 0.25f, 192, true, false}, {20, 1.0f, 0, true, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ResetScreenFade();
    StartScreenFade(c.kind);
    // The count carries over from sample to sample, so a row follows one continuous fade and its
    // samples must be in rising order.
    int ran = 0;
    for (const Sample& s : c.samples) {
      while (ran < s.update) {
        UpdateScreenFade();
        ++ran;
      }
      SCOPED_TRACE(s.update);
      // The level is a sum of many float steps, so it is compared with a tolerance.
      EXPECT_NEAR(g_ScreenFade.level, s.level, 1e-5);
      EXPECT_EQ(g_ScreenFade.active != 0, s.active);
      EXPECT_EQ(g_ScreenFade.done != 0, s.done);
      EXPECT_EQ(ScreenFadeAlpha(), s.alpha);
    }
  }
}

TEST(ScreenFade, UnknownKindAndRestart) {
  ResetScreenFade();
  StartScreenFade(FADE_OUT_FAST);
  // Five fast steps bring the level to 0.25, so the restart below has something to clear.
  for (int i = 0; i < 5; ++i) UpdateScreenFade();
  StartScreenFade(FADE_IN);  // a new fade starts over from level 0
  EXPECT_EQ(g_ScreenFade.level, 0.0f);
  EXPECT_EQ(g_ScreenFade.step, 0.0125f);
  // An unknown kind is stored but gets no step of its own, and updates do not move it.
  StartScreenFade(9);
  EXPECT_EQ(g_ScreenFade.kind, 9);
  EXPECT_EQ(g_ScreenFade.step, 0.0125f);  // left as it was
  // 200 updates are well past the 80 a normal fade needs, so a level still at 0 means the fade
  // stands still.
  for (int i = 0; i < 200; ++i) UpdateScreenFade();
  EXPECT_EQ(g_ScreenFade.level, 0.0f);
  EXPECT_EQ(ScreenFadeAlpha(), 0);
}

TEST(Screenshots, FileNamesByNumber) {
  // The number is padded to three digits, and a longer one such as 1234 is written in full rather
  // than cut.
  const std::pair<int, const wchar_t*> cases[] = {
      {0, L"/s/screen/screen000.bmp"},   {9, L"/s/screen/screen009.bmp"},
      {10, L"/s/screen/screen010.bmp"},  {99, L"/s/screen/screen099.bmp"},
      {100, L"/s/screen/screen100.bmp"}, {1234, L"/s/screen/screen1234.bmp"},
  };
  for (auto [n, path] : cases) EXPECT_EQ(FormatScreenshotPath(L"/s", n), path);
}

TEST(Screenshots, OneShotPerPressInTheFrameOfThePress) {
  // framesLeft after each frame of: press held 4 frames, released 2, pressed again.
  InitScreenshotsPerPress();
  ResetScreenshots();
  struct Frame {
    bool down;
    int framesLeft;
    bool running;
  };
  // framesLeft is read after the frame's own decrement, so the 1 in the first row means the press
  // set it to 2. It must stay at 0 while the key is held.
  const Frame frames[] = {{true, 1, true},   {true, 0, true},   {true, 0, true}, {true, 0, true},
                          {false, 0, false}, {false, 0, false}, {true, 1, true}};
  for (const Frame& f : frames) {
    if (f.down) {
      // This runs in each frame the key is down, so a burst already running must not be refilled.
      StartScreenshotBurst();
    } else {
      // Letting go clears running, which lets the next press start a new burst.
      ReleaseScreenshotKey();
    }
    // SaveScreenshotFrame's bookkeeping without taking the picture.
    if (g_Screenshots.framesLeft > 0) g_Screenshots.framesLeft -= 1;
    EXPECT_EQ(g_Screenshots.framesLeft, f.framesLeft);
    EXPECT_EQ(g_Screenshots.running != 0, f.running);
  }
}

TEST(Display, PictureRectangleForEveryMode) {
  struct Case {
    const char* what;
    int screenMode, aspectMode, width, height, desktopWidth, desktopHeight;
    CPresentLayout expected;
  };
  // In a 1280x1024 window the 4:3 picture is 1280 * 3 / 4 = 960 high, so it covers rows 32 up to
  // but not including 992. On the 1920x1080 desktop it is 1440 wide and starts at (1920 - 1440) /
  // 2 = 240. The bars flag says the shape is kept, not that bars are visible: it is true at
  // 640x480 too. The full screen rows give a 640x480 output whatever the window size.
  const Case cases[] = {
      {"1280x720 window keeps 4:3", 0, 0, 1280, 720, 1920, 1080, {1280, 720, true, 160, 0, 1120, 720}},
      {"1280x1024 window keeps 4:3", 0, 0, 1280, 1024, 1920, 1080, {1280, 1024, true, 0, 32, 1280, 992}},
      {"640x480 window", 0, 0, 640, 480, 1920, 1080, {640, 480, true, 0, 0, 640, 480}},
      {"full screen on a wide desktop", 1, 0, 1280, 720, 1920, 1080, {640, 480, true, 107, 0, 533, 480}},
      {"full screen on a 4:3 desktop", 1, 0, 1280, 720, 1600, 1200, {640, 480, true, 0, 0, 640, 480}},
      {"desktop window", 2, 0, 1920, 1080, 1920, 1080, {1920, 1080, true, 240, 0, 1680, 1080}},
      {"stretch in a window", 0, 1, 1280, 720, 1920, 1080, {1280, 720, false, 0, 0, 1280, 720}},
      {"stretch in full screen", 1, 1, 1280, 720, 1920, 1080, {640, 480, false, 0, 0, 640, 480}},
      {"an unknown aspect keeps 4:3", 0, 7, 1280, 720, 1920, 1080, {1280, 720, true, 160, 0, 1120, 720}},
      {"a negative aspect keeps 4:3", 0, -1, 640, 480, 1920, 1080, {640, 480, true, 0, 0, 640, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double aspect = static_cast<double>(c.width) / c.height;
    const CPresentLayout l = ComputePresentLayout(c.screenMode, c.aspectMode, c.width, c.height, aspect,
                                                  c.desktopWidth, c.desktopHeight);
    EXPECT_EQ(l.outWidth, c.expected.outWidth);
    EXPECT_EQ(l.outHeight, c.expected.outHeight);
    EXPECT_EQ(l.bars, c.expected.bars);
    EXPECT_EQ(l.x1, c.expected.x1);
    EXPECT_EQ(l.y1, c.expected.y1);
    EXPECT_EQ(l.x2, c.expected.x2);
    EXPECT_EQ(l.y2, c.expected.y2);
  }
}

TEST(Display, ModeListAndResolutionChecks) {
  // The list mixes usable modes with ones to be dropped: a third value other than 32, a size below
  // 640x480, one larger than the desktop, and a repeated 1280x720.
  const std::vector<KitDisplayMode> system = {
      {1920, 1080, 32}, {800, 600, 32}, {1280, 720, 32},  {1280, 720, 32}, {640, 480, 16},
      {640, 480, 32},   {320, 240, 32}, {2560, 1440, 32}, {1024, 768, 24}, {1280, 1024, 32}};
  std::vector<CDisplayMode> modes;
  BuildDisplayModeList(system, 1920, 1080, modes);
  // The desktop size appears twice, once from the system's list and once as the closing entry
  // added for the desktop.
  const std::vector<CDisplayMode> expected = {{640, 480},   {800, 600},   {1280, 720},
                                              {1280, 1024}, {1920, 1080}, {1920, 1080}};
  // Entries of one width may come in either order.
  ASSERT_EQ(modes.size(), expected.size());
  EXPECT_EQ(modes.front(), (CDisplayMode{640, 480}));
  EXPECT_EQ(modes.back(), (CDisplayMode{1920, 1080}));
  for (size_t i = 1; i < modes.size(); ++i) EXPECT_LE(modes[i - 1].width, modes[i].width);
  for (const CDisplayMode& m : expected) EXPECT_NE(std::find(modes.begin(), modes.end(), m), modes.end());

  std::vector<CDisplayMode> none;
  // Neither system mode is usable, yet the list still gets 640x480 and the desktop.
  BuildDisplayModeList({{320, 200, 32}, {800, 600, 16}}, 1024, 768, none);
  EXPECT_EQ(none, (std::vector<CDisplayMode>{{640, 480}, {1024, 768}}));

  int32_t w = 1280, h = 720;
  // 0 means the size is in the list and stays as it is. Otherwise it is replaced by 640x480, and
  // the result tells whether that fallback is itself in the list (-1) or not (-2).
  EXPECT_EQ(ValidateResolution(modes, w, h), 0);
  EXPECT_EQ(w, 1280);
  w = 1234, h = 567;
  EXPECT_EQ(ValidateResolution(modes, w, h), -1);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  w = -5, h = 0;
  EXPECT_EQ(ValidateResolution({}, w, h), -2);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  w = 9, h = 9;
  // A list that is not empty but lacks 640x480 gives -2 just like an empty one.
  EXPECT_EQ(ValidateResolution({{320, 240}}, w, h), -2);

  // The first of the two equal entries wins, so the index is 4 and not 5. Failures are negative,
  // -1 for a missing size and -2 for an empty list, so callers must check before indexing.
  EXPECT_EQ(FindDisplayModeIndex(modes, 1920, 1080), 4);
  EXPECT_EQ(FindDisplayModeIndex(modes, 1000, 1000), -1);
  EXPECT_EQ(FindDisplayModeIndex({}, 640, 480), -2);
}

}  // namespace
