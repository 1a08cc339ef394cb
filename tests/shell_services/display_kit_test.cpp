// The scaled present and the settings page's display change on the headless kit.
#include <gtest/gtest.h>

#include "kit_fixture.h"
#include "shell/display.h"
#include "shell/settings.h"

namespace {

// The counter is a global because CountFontRemake takes no arguments and so has nowhere else to
// count. SetUp puts it back to 0, so a test sees just its own calls.
int g_FontRemakes = 0;
void CountFontRemake() {
  ++g_FontRemakes;
}

class DisplayKitTest : public HeadlessKitTest {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    g_GameConfig = CGameConfig{};
    g_GameConfig.width = 800;
    g_GameConfig.height = 600;
    EnumDisplayModes(g_DisplayModes);
    // The desktop size comes from the last entry of the mode list, so the list has to be filled
    // first. The desktop window test leans on this when it expects the index size - 1.
    g_DesktopWidth = g_DisplayModes.back().width;
    g_DesktopHeight = g_DisplayModes.back().height;
    g_WindowAspect = 800.0 / 600.0;
    CreateRenderTarget();
    SelectDrawTarget(g_RenderTarget);
    g_FontRemakes = 0;
  }
  void TearDown() override {
    // The canvas is released while the kit is still up, before the base fixture's teardown. The
    // mode list is a global and one test adds an entry to it, so it is emptied as well.
    ReleaseRenderTarget();
    g_DisplayModes.clear();
    HeadlessKitTest::TearDown();
  }
  // A size missing from the list gives a negative index, so the tests ask for sizes the kit
  // offers.
  int32_t Index(int w, int h) const { return FindDisplayModeIndex(g_DisplayModes, w, h); }
};

TEST_F(DisplayKitTest, PresentLetterboxesTheCanvas) {
  struct Case {
    int aspectMode, width, height;
    int barX, barY;  // a pixel that must be a bar (-1: none)
    int picX, picY;  // a pixel that must show the canvas
  };
  // The pixels sit just either side of the picture's edge. At 1280x720 a 4:3 picture is 960 wide,
  // leaving 160 columns on each side, so column 150 is bar and column 170 is canvas. At 1280x1024
  // it is 960 high with 32 rows above, so row 20 is bar and row 40 is canvas. Aspect 1 stretches,
  // so even pixel 2,2 shows the canvas.
  const Case cases[] = {
      {0, 1280, 720, 150, 360, 170, 360},
      {0, 1280, 1024, 640, 20, 640, 40},
      {1, 1280, 720, -1, -1, 2, 2},
      {5, 1280, 720, 150, 360, 170, 360},  // an unknown aspect shows the picture too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aspectMode << " " << c.width << "x" << c.height);
    g_GameConfig.aspectMode = c.aspectMode;
    g_GameConfig.width = c.width;
    g_GameConfig.height = c.height;
    // Without the cast 1280 / 720 would be an integer division and give 1.
    g_WindowAspect = static_cast<double>(c.width) / c.height;
    ASSERT_EQ(SetDisplayMode(c.width, c.height, 32, 60), 0);
    SelectDrawTarget(g_RenderTarget);
    SetClearColor(200, 30, 30);
    ClearDrawTarget();
    PresentScaledFrame();
    // Presenting has to hand the canvas back as the draw target, or the next frame would be drawn
    // elsewhere.
    EXPECT_EQ(GetDrawTarget(), g_RenderTarget);
    const Picture out = Read(KIT_BACK_BUFFER);
    ASSERT_EQ(out.width, c.width);
    if (c.barX >= 0) {
      EXPECT_EQ(out.at(c.barX, c.barY), Rgb(10, 10, 10));
    }
    EXPECT_EQ(out.at(c.picX, c.picY), Rgb(200, 30, 30));
  }
}

TEST_F(DisplayKitTest, DesktopWindowAndBackTakeTheRightSizes) {
  g_GameConfig.screenMode = SCREEN_WINDOWED;
  // The three values are passed by reference and updated. The 800x600 choice must lose to the
  // desktop's size, and both indexes end on the desktop's entry.
  int32_t page = SCREEN_DESKTOP_WINDOW, chosen = Index(800, 600), current = Index(800, 600);
  const int oldTarget = g_RenderTarget;
  ApplyDisplayChange(page, chosen, current, CountFontRemake);
  EXPECT_EQ(g_GameConfig.screenMode, SCREEN_DESKTOP_WINDOW);
  EXPECT_EQ(g_GameConfig.width, g_DesktopWidth);
  EXPECT_EQ(g_GameConfig.height, g_DesktopHeight);
  EXPECT_EQ(page, SCREEN_DESKTOP_WINDOW);
  EXPECT_EQ(current, static_cast<int32_t>(g_DisplayModes.size()) - 1);  // the desktop's entry
  EXPECT_EQ(chosen, current);
  EXPECT_DOUBLE_EQ(g_WindowAspect, static_cast<double>(g_DesktopWidth) / g_DesktopHeight);
  EXPECT_EQ(g_FontRemakes, 1);
  EXPECT_NE(g_RenderTarget, oldTarget);  // every image is made again
  EXPECT_EQ(GetDrawTarget(), g_RenderTarget);

  page = SCREEN_WINDOWED;
  chosen = Index(1280, 720);
  // Back in a plain window the size comes from the chosen entry again, not from the desktop.
  ApplyDisplayChange(page, chosen, current, CountFontRemake);
  EXPECT_EQ(g_GameConfig.screenMode, SCREEN_WINDOWED);
  EXPECT_EQ(g_GameConfig.width, 1280);
  EXPECT_EQ(g_GameConfig.height, 720);
  EXPECT_EQ(current, chosen);
  EXPECT_EQ(g_FontRemakes, 2);
}

TEST_F(DisplayKitTest, FullScreenAndBack) {
  // The chosen entry equals the current one, so the different screen mode alone must be enough to
  // trigger the change.
  int32_t page = SCREEN_FULLSCREEN, chosen = Index(800, 600), current = chosen;
  ApplyDisplayChange(page, chosen, current);
  EXPECT_EQ(g_GameConfig.screenMode, SCREEN_FULLSCREEN);
  EXPECT_EQ(g_GameConfig.fullScreen, 1);
  int w = 0, h = 0;
  GetBackBufferSize(&w, &h);
  // Full screen uses a 640x480 back buffer although the chosen entry is 800x600.
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);

  page = SCREEN_WINDOWED;
  chosen = Index(1024, 768);
  ApplyDisplayChange(page, chosen, current);
  EXPECT_EQ(g_GameConfig.screenMode, SCREEN_WINDOWED);
  EXPECT_EQ(g_GameConfig.fullScreen, 0);
  EXPECT_EQ(g_GameConfig.width, 1024);
  EXPECT_EQ(current, chosen);
}

TEST_F(DisplayKitTest, RefusedSizeKeepsTheOldOne) {
  // Inserting at the front makes this entry index 0 and moves the others up by one, so the index
  // of 800x600 is looked up afterwards.
  g_DisplayModes.insert(g_DisplayModes.begin(), CDisplayMode{20000, 20000});
  int32_t page = SCREEN_WINDOWED, chosen = 0, current = Index(800, 600);
  const int32_t before = current;
  ApplyDisplayChange(page, chosen, current);
  // A refusal also puts the caller's choice back, so the page shows the size really in use.
  EXPECT_EQ(chosen, before);
  EXPECT_EQ(current, before);
  EXPECT_EQ(g_GameConfig.width, 800);
  EXPECT_EQ(g_GameConfig.height, 600);

  chosen = 1000;  // outside the list
  ApplyDisplayChange(page, chosen, current);
  EXPECT_EQ(chosen, before);
  EXPECT_EQ(g_GameConfig.width, 800);
}

TEST_F(DisplayKitTest, NothingChangedDoesNothing) {
  const int target = g_RenderTarget;
  // The stored mode 7 is no known screen mode. It counts as windowed and is corrected in the
  // configuration, without a new canvas or new fonts.
  for (int32_t stored : {0, 7}) {
    g_GameConfig.screenMode = stored;
    int32_t page = SCREEN_WINDOWED, chosen = Index(800, 600), current = chosen;
    ApplyDisplayChange(page, chosen, current, CountFontRemake);
    EXPECT_EQ(g_RenderTarget, target);
    EXPECT_EQ(g_FontRemakes, 0);
    EXPECT_EQ(g_GameConfig.screenMode, SCREEN_WINDOWED);
  }
}

}  // namespace
