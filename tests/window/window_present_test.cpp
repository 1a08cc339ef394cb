// The window backend on an X display of the test's own (Xvfb, whose OpenGL is Mesa's software
// one): what each present hands to the display, read back from there, against the back buffer
// the kit draws on the CPU, the same pixels a headless run keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit_draw/kit_test_support.h"
#include "platform/kit/kit_backend.h"
#include "shell/display.h"
#include "shell/settings.h"
#include "window/xvfb_display.h"

using namespace kittest;

namespace {

const uint32_t kBar = Rgb(10, 10, 10);

void PresentLikeTheGame(int renderTarget) {
  int W = 0, H = 0;
  GetBackBufferSize(&W, &H);
  PresentRenderTarget(ComputePresentLayout(SCREEN_WINDOWED, 0, W, H, static_cast<double>(W) / H, 1920, 1080),
                      renderTarget);
}

// A picture with something in every pixel: no two neighbours alike, so a shifted or filtered
// copy shows.
std::vector<uint32_t> Pattern() {
  std::vector<uint32_t> pattern(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) pattern[y * 640 + x] = Rgb(x & 255, y & 255, (x * 7 + y * 3) & 255);
  return pattern;
}

window_test::CXvfbDisplay* g_Display = nullptr;

class WindowPresent : public KitFixture {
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
    ASSERT_FALSE(g_Display->Display().empty());
    KitFixture::SetUp();
  }
  void BeforeInit() override {
    SetKitBackend(KIT_BACKEND_WINDOW);
    SetKitKeepPresented(1);
    SetDisplayMode(width_, height_, 32, 60);
  }
  void TearDown() override {
    KitFixture::TearDown();
    SetKitKeepPresented(0);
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
// frame, as the back buffer holds it when read.
TEST_F(WindowPresent, AtTheGamesSizeTheWindowShowsTheRenderTargetExactly) {
  const int picture = LoadBmp("pattern.bmp", 640, 480, Pattern());
  ASSERT_GE(picture, 0);
  const int target = MakeCanvas(640, 480, 0);
  for (int frame = 0; frame < 4; ++frame) {
    ASSERT_EQ(PumpMessages(), 0);
    SelectDrawTarget(target);
    DrawImage(0, 0, picture, 0);
    // A different corner each frame: the window follows what changed.
    DrawRectangle(100 * frame, 40 * frame, 100 * frame + 90, 40 * frame + 30, Rgb(250, 20 * frame, 90), 1);
    PresentLikeTheGame(target);
    const Picture shown = Shown();
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 480);
    EXPECT_TRUE(shown.pixels == Read(target).pixels) << "frame " << frame;
  }
  EXPECT_TRUE(Shown().pixels == Read(KIT_BACK_BUFFER).pixels);
}

class WindowPresentLarge : public WindowPresent {
 protected:
  WindowPresentLarge() { width_ = 1280, height_ = 960; }
};

// A window twice the game's size: the window shows the scaled picture; the back buffer read
// afterwards (the draws a present on the GPU kept back, run then) holds the same frame as the
// CPU draws it, even once the render target has moved on.
TEST_F(WindowPresentLarge, TheScaledPictureShowsAndTheBackBufferStaysReadable) {
  const uint32_t red = Rgb(200, 30, 30), blue = Rgb(30, 30, 200);
  const int target = MakeCanvas(640, 480, 0);
  ASSERT_EQ(PumpMessages(), 0);
  DrawRectangle(0, 0, 640, 480, red, 1);
  DrawRectangle(320, 0, 640, 480, blue, 1);
  PresentLikeTheGame(target);
  EXPECT_TRUE(KitWindowAccelerated()) << "the present on the GPU";
  const Picture shown = Shown();
  ASSERT_EQ(shown.width, 1280);
  ASSERT_EQ(shown.height, 960);
  EXPECT_EQ(shown.at(300, 480), red);
  EXPECT_EQ(shown.at(1000, 480), blue);

  SelectDrawTarget(target);
  DrawRectangle(0, 0, 640, 480, Rgb(0, 255, 0), 1);
  const Picture back = Read(KIT_BACK_BUFFER);
  const int reference = MakeScreenImage(1280, 960, 0);
  const int copy = MakeScreenImage(640, 480, 0);
  SelectDrawTarget(copy);
  DrawRectangle(0, 0, 640, 480, red, 1);
  DrawRectangle(320, 0, 640, 480, blue, 1);
  SelectDrawTarget(reference);
  SetTextureFiltering(1);
  DrawRectangle(0, 0, 1280, 960, kBar, 1);
  DrawImageStretched(0, 0, 1280, 960, copy, 0);
  EXPECT_TRUE(Read(reference).pixels == back.pixels);
}

}  // namespace
