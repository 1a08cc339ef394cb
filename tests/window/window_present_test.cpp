// The window backend on an X display of the test's own (Xvfb, whose OpenGL is Mesa's software
// one): what each present hands to the display, read back from there, against the back buffer
// the kit draws on the CPU, the same pixels a headless run keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit_draw/kit_test_support.h"
#include "kit_draw/present_like_the_game.h"
#include "platform/kit/kit_backend.h"
#include "platform/kit/kit_drawlist.h"
#include "window/window_pattern.h"
#include "window/xvfb_display.h"

using namespace kittest;

namespace {

window_test::CXvfbDisplay* g_Display = nullptr;

// Each way the window presents: chosen by cost (on this display's software OpenGL, the window's
// own surface), and each one forced.
struct CPath {
  int how;
  const char* name;
  bool surface;  // expected: through the window's own surface; else the renderer, on the GPU
};
const CPath kPaths[] = {{KIT_PRESENT_BY_COST, "by cost", true},
                        {KIT_PRESENT_SURFACE, "surface", true},
                        {KIT_PRESENT_RENDERER, "renderer", false}};

class WindowPresent : public KitFixture, public ::testing::WithParamInterface<CPath> {
 public:
  static void SetUpTestSuite() {
    g_Display = new window_test::CXvfbDisplay;
    std::string why;
    if (!g_Display->Start(&why)) {
      ADD_FAILURE() << why;
      return;
    }
    setenv("DISPLAY", g_Display->Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  static void TearDownTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    delete g_Display;
    g_Display = nullptr;
  }

 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    // The X and OpenGL libraries SDL loads and unloads at run time keep allocations past their
    // unloading, which the leak checker reports from an unknown module; the plain build runs
    // the suite.
    GTEST_SKIP() << "the window system's libraries' own allocations read as leaks under the sanitizer";
#endif
    ASSERT_FALSE(g_Display->Display().empty());
    KitFixture::SetUp();
    ASSERT_EQ(KitWindowOnSurface(), GetParam().surface);
    // Mesa's OpenGL counts as accelerated to SDL: the renderer path is the one a GPU takes.
    if (!GetParam().surface) {
      ASSERT_TRUE(KitWindowAccelerated());
    }
  }
  void BeforeInit() override {
    SetKitBackend(KIT_BACKEND_WINDOW);
    SetKitKeepPresented(1);
    SetKitWindowPresent(GetParam().how);
    SetDisplayMode(width_, height_, 32, 60);
  }
  void TearDown() override {
    KitFixture::TearDown();
    SetKitKeepPresented(0);
    SetKitWindowPresent(KIT_PRESENT_BY_COST);
    SetKitBackend(KIT_BACKEND_HEADLESS);
  }
  // What the window shows after the last present.
  Picture Shown() {
    Picture p;
    EXPECT_TRUE(ReadPresentedPixels(p.pixels, &p.width, &p.height));
    return p;
  }

  int width_ = 640, height_ = 480;
};

// The game's own size: what the window shows is the render target, pixel for pixel, frame after
// frame, or the back buffer where something is drawn over it there (which no renderer can do
// alone: the back buffer goes to the window whole); only the rows that changed are handed over,
// none for a frame like the last, and all of them when the window asks to be drawn again.
TEST_P(WindowPresent, AtTheGamesSizeTheWindowShowsTheRenderTargetExactly) {
  const int picture = LoadBmp("pattern.bmp", 640, 480, window_test::Pattern());
  ASSERT_GE(picture, 0);
  const int target = MakeCanvas(640, 480, 0);
  struct Frame {
    int y;        // a box's rows [y, y + 30) in the render target
    int overlay;  // a half-transparent band's rows [overlay, overlay + 40) over the back buffer; -1: none
    bool expose;  // the window asks to be drawn again first
    int rows;     // handed over by the window's own surface
  };
  // Bands of 16 rows: the box's 40..70 and 200..230 are those of 32..80 and 192..240.
  const Frame frames[] = {{40, -1, false, 480},
                          {200, -1, false, 96},
                          {200, -1, false, 0},
                          {200, -1, true, 480},
                          {200, -1, false, 0},
                          {200, 300, false, -1},
                          {200, 300, false, 0},
                          {200, -1, false, -1},
                          {40, -1, false, 96},
                          // The back buffer of the frames with the band again, its pixels as they
                          // were when it last showed: presented again, since the GPU showed others.
                          {200, 300, false, -1}};
  bool settled = false;
  for (const Frame& f : frames) {
    if (f.expose) {
      SDL_Event event{};
      event.type = SDL_WINDOWEVENT;
      event.window.event = SDL_WINDOWEVENT_EXPOSED;
      event.window.windowID = SDL_GetWindowID(KitWindow());
      SDL_PushEvent(&event);
    }
    // The window system's own news of the new window (shown, exposed) asks for a redraw of its
    // own: the first frame is presented until that has come and been answered.
    for (int round = 0; round < (settled ? 1 : 10); ++round) {
      if (!settled) SDL_Delay(20);
      ASSERT_EQ(PumpMessages(), 0);
      SelectDrawTarget(target);
      DrawImage(0, 0, picture, 0);
      DrawRectangle(100, f.y, 190, f.y + 30, Rgb(250, 20, 90), 1);
      if (f.overlay < 0) {
        PresentLikeTheGame(target);
        continue;
      }
      // The game's present with the band drawn over it before the frame goes to the window.
      SelectDrawTarget(KIT_BACK_BUFFER);
      SetTextureFiltering(1);
      DrawRectangle(0, 0, 640, 480, PackScreenColor(10, 10, 10), 1);
      DrawImageStretched(0, 0, 640, 480, target, 0);
      SetBlendState(1, 128);
      DrawRectangle(0, f.overlay, 640, f.overlay + 40, Rgb(20, 240, 60), 1);
      SetBlendState(0, 255);
      PresentFrame();
      SelectDrawTarget(target);
    }
    const Picture shown = Shown();
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 480);
    EXPECT_TRUE(shown.pixels == Read(KIT_BACK_BUFFER).pixels) << GetParam().name << ", box at " << f.y;
    if (f.overlay < 0) {
      EXPECT_TRUE(shown.pixels == Read(target).pixels) << GetParam().name << ", box at " << f.y;
    }
    if (settled && GetParam().surface && f.rows >= 0) {
      EXPECT_EQ(KitWindowShownRows(), f.rows) << "box at " << f.y << ", overlay at " << f.overlay;
    } else if (settled) {
      EXPECT_EQ(KitWindowShownRows() > 0, f.rows != 0) << "box at " << f.y << ", overlay at " << f.overlay;
    }
    settled = true;
  }
}

class WindowPresentLarge : public WindowPresent {
 protected:
  WindowPresentLarge() { width_ = 1280, height_ = 960; }
};

// A window twice the game's size: the window shows the scaled picture; the back buffer read
// afterwards (the draws a present on the GPU kept back, run then) holds the same frame as the
// CPU draws it, even once the render target has moved on. Through the surface the window shows
// exactly that back buffer.
TEST_P(WindowPresentLarge, TheScaledPictureShowsAndTheBackBufferStaysReadable) {
  const uint32_t red = Rgb(200, 30, 30), blue = Rgb(30, 30, 200);
  const int target = MakeCanvas(640, 480, 0);
  ASSERT_EQ(PumpMessages(), 0);
  DrawRectangle(0, 0, 640, 480, red, 1);
  DrawRectangle(320, 0, 640, 480, blue, 1);
  PresentLikeTheGame(target);
  const Picture shown = Shown();
  ASSERT_EQ(shown.width, 1280);
  ASSERT_EQ(shown.height, 960);
  EXPECT_EQ(shown.at(300, 480), red);
  EXPECT_EQ(shown.at(1000, 480), blue);

  SelectDrawTarget(target);
  DrawRectangle(0, 0, 640, 480, Rgb(0, 255, 0), 1);
  const Picture back = Read(KIT_BACK_BUFFER);
  const int reference = HalvesPresentedOnTheCpu(red, blue);
  const Picture drawn = Read(reference);
  EXPECT_TRUE(drawn.pixels == back.pixels);
  if (GetParam().surface) {
    EXPECT_TRUE(drawn.pixels == shown.pixels);
  }
}

// After a frame presented on the GPU the back buffer's draws were kept back; the next draws into
// it land on that frame all the same. A draw over part of it runs the kept draws under it first;
// one over all of it (a fill, or a picture stretched over it exactly) makes them needless. The
// frame itself may be the bars and the picture, or the picture alone stretched over the window.
// What is read back is what the same draws give on the CPU, though the render target the frame
// was drawn from has been drawn over since.
TEST_P(WindowPresentLarge, DrawsAfterAPresentLandOnThePresentedFrame) {
  const uint32_t red = Rgb(200, 30, 30), blue = Rgb(30, 30, 200), green = Rgb(0, 255, 0);
  const int target = MakeCanvas(640, 480, 0);
  const int other = MakeCanvas(640, 480, Rgb(240, 220, 20));
  struct Case {
    const char* what;
    bool bars;  // the frame's fill under the picture
    void (*after)(int other);
  };
  const Case cases[] = {
      {"a box", true, [](int) { DrawRectangle(100, 100, 300, 200, Rgb(250, 250, 250), 1); }},
      {"a box over the picture alone", false,
       [](int) { DrawRectangle(100, 100, 300, 200, Rgb(250, 250, 250), 1); }},
      {"a fill over all, then a box", true,
       [](int) {
         DrawRectangle(0, 0, 1280, 960, Rgb(90, 90, 90), 1);
         DrawRectangle(100, 100, 300, 200, Rgb(250, 250, 250), 1);
       }},
      {"another picture over all, then a box", false,
       [](int other) {
         DrawImageStretched(0, 0, 1280, 960, other, 0);
         DrawRectangle(100, 100, 300, 200, Rgb(250, 250, 250), 1);
       }},
      {"another picture over all but the last column, then a box", true,
       [](int other) {
         DrawImageStretched(0, 0, 1279, 960, other, 0);
         DrawRectangle(100, 100, 300, 200, Rgb(250, 250, 250), 1);
       }},
  };
  // The frame into `into` (the back buffer: presented), from a picture of two halves.
  auto frame = [&](int into, bool bars) {
    SelectDrawTarget(target);
    DrawRectangle(0, 0, 640, 480, red, 1);
    DrawRectangle(320, 0, 640, 480, blue, 1);
    SelectDrawTarget(into);
    SetTextureFiltering(1);
    if (bars) DrawRectangle(0, 0, 1280, 960, PackScreenColor(10, 10, 10), 1);
    DrawImageStretched(0, 0, 1280, 960, target, 0);
    SetTextureFiltering(0);
  };
  const int reference = MakeScreenImage(1280, 960, 0);
  for (const Case& c : cases) {
    ASSERT_EQ(PumpMessages(), 0);
    frame(KIT_BACK_BUFFER, c.bars);
    PresentFrame();
    const Picture shown = Shown();
    ASSERT_EQ(shown.width, 1280);
    EXPECT_EQ(shown.at(300, 480), red) << c.what;
    EXPECT_EQ(shown.at(1000, 480), blue) << c.what;
    SelectDrawTarget(target);
    DrawRectangle(0, 0, 640, 480, green, 1);
    SelectDrawTarget(KIT_BACK_BUFFER);
    c.after(other);
    const Picture back = Read(KIT_BACK_BUFFER);

    frame(reference, c.bars);
    SelectDrawTarget(target);
    DrawRectangle(0, 0, 640, 480, green, 1);
    SelectDrawTarget(reference);
    c.after(other);
    EXPECT_TRUE(Read(reference).pixels == back.pixels) << GetParam().name << ": " << c.what;
  }
}

std::string PathName(const ::testing::TestParamInfo<CPath>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowPresent, ::testing::ValuesIn(kPaths), PathName);
INSTANTIATE_TEST_SUITE_P(Paths, WindowPresentLarge, ::testing::ValuesIn(kPaths), PathName);

}  // namespace
