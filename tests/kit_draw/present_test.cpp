// The present as the game does it (bars and the stretched render target on the back buffer),
// the present hook and draw state that outlives a frame.
#include "kit_test_support.h"
#include "platform/kit/kit_backend.h"
#include "present_like_the_game.h"

using namespace kittest;

namespace {

const uint32_t kBar = kPresentBar;

struct WindowSize {
  int width, height;
  int barX, barY;  // width of the side bars, height of the top and bottom bars
};

class LetterboxTest : public KitFixture, public ::testing::WithParamInterface<WindowSize> {
 protected:
  void BeforeInit() override { SetDisplayMode(GetParam().width, GetParam().height, 32, 60); }
};

}  // namespace

TEST_P(LetterboxTest, BarsSurroundTheScaledPicture) {
  const WindowSize size = GetParam();
  const uint32_t red = Rgb(200, 30, 30), blue = Rgb(30, 30, 200);
  int target = MakeCanvas(640, 480, red);
  DrawRectangle(320, 0, 640, 480, blue, 1);
  PresentLikeTheGame(target);

  Picture back = Read(KIT_BACK_BUFFER);
  ASSERT_EQ(back.width, size.width);
  ASSERT_EQ(back.height, size.height);
  for (int y = 0; y < size.height; y += 7) {
    for (int x = 0; x < size.width; ++x) {
      const bool bar =
          x < size.barX || x >= size.width - size.barX || y < size.barY || y >= size.height - size.barY;
      if (bar) {
        ASSERT_EQ(back.at(x, y), kBar) << x << "," << y;
      } else {
        ASSERT_NE(back.at(x, y), kBar) << x << "," << y;
      }
    }
  }
  const int midY = size.height / 2;
  EXPECT_EQ(back.at(size.barX, midY), red);
  EXPECT_EQ(back.at(size.width - size.barX - 1, midY), blue);
  EXPECT_EQ(back.at(size.width / 2 - 4, midY), red);
  EXPECT_EQ(back.at(size.width / 2 + 4, midY), blue);
}

INSTANTIATE_TEST_SUITE_P(Windows, LetterboxTest,
                         ::testing::Values(WindowSize{1280, 720, 160, 0}, WindowSize{1280, 1024, 0, 32},
                                           WindowSize{640, 480, 0, 0}));

class PresentTest : public KitFixture {};

TEST_F(PresentTest, SameSizePresentCopiesTheRenderTargetExactly) {
  std::vector<uint32_t> pattern(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) pattern[y * 640 + x] = Rgb(x & 255, y & 255, (x * 7 + y * 3) & 255);
  int picture = LoadBmp("pattern.bmp", 640, 480, pattern);
  ASSERT_GE(picture, 0);
  int target = MakeCanvas(640, 480, 0);
  DrawImage(0, 0, picture, 0);
  PresentLikeTheGame(target);
  Picture back = Read(KIT_BACK_BUFFER);
  ASSERT_EQ(back.pixels.size(), pattern.size());
  EXPECT_TRUE(back.pixels == pattern);
  EXPECT_EQ(GetDrawTarget(), target);
}

std::vector<int> g_HookFrames;

TEST_F(PresentTest, HookSeesEveryPresentWithItsFrame) {
  g_HookFrames.clear();
  SetPresentHook([](int frame) { g_HookFrames.push_back(frame); });
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(PumpMessages(), 0);
    EXPECT_EQ(PresentFrame(), 0);
  }
  EXPECT_EQ(g_HookFrames, (std::vector<int>{0, 1, 2}));
}

TEST_F(PresentTest, DrawStatePersistsAcrossFrames) {
  int target = MakeCanvas(8, 8, 0);
  SetBlendState(1, 128);
  SetDrawBrightness(255, 0, 255);
  SetClipRect(0, 0, 4, 8);
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(PumpMessages(), 0);
    PresentFrame();
  }
  EXPECT_EQ(GetDrawTarget(), target);
  DrawRectangle(0, 0, 8, 8, Rgb(200, 200, 200), 1);
  Picture p = Read(target);
  EXPECT_TRUE(Near(p.at(1, 1), Rgb(100, 0, 100), 1));
  EXPECT_EQ(p.at(5, 1), 0u);
}

TEST_F(PresentTest, BackBufferChangesSizeWithTheDisplayMode) {
  EXPECT_EQ(SetDisplayMode(800, 600, 32, 60), 0);
  int w = 0, h = 0;
  GetBackBufferSize(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(SetDisplayMode(0, 600, 32, 60), -1);
  GetBackBufferSize(&w, &h);
  EXPECT_EQ(w, 800);
  SelectDrawTarget(KIT_BACK_BUFFER);
  EXPECT_EQ(DrawRectangle(0, 0, 800, 600, Rgb(1, 2, 3), 1), 0);
  EXPECT_EQ(Read(KIT_BACK_BUFFER).at(799, 599), Rgb(1, 2, 3));
}

// The window backend with an accelerated renderer (SDL's offscreen driver on the GPU library):
// the scaled present is the renderer's own, from the 640x480 picture; the back buffer's pixels,
// when read afterwards, are those of the frame presented, even once the render target has moved on.
TEST(GpuPresentTest, TheRendererScalesThePictureAndTheBackBufferStaysReadable) {
#if defined(__SANITIZE_ADDRESS__)
  // The offscreen GL driver keeps allocations of its own past its unloading, which the leak
  // checker reports from an unknown module; the plain build runs this test.
  GTEST_SKIP() << "the offscreen GL driver's own allocations read as leaks under the sanitizer";
#endif
  const char* previous = getenv("SDL_VIDEODRIVER");
  const std::string saved = previous ? previous : "";
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SetKitBackend(KIT_BACKEND_WINDOW);
  SetDisplayMode(1280, 960, 32, 60);
  SetKitKeepPresented(1);
  SetKitWindowPresent(KIT_PRESENT_RENDERER);
  const bool started = InitKit() == 0;
  auto restore = [&] {
    if (started) ShutdownKit();
    SetKitKeepPresented(0);
    SetKitWindowPresent(KIT_PRESENT_BY_COST);
    SetKitBackend(KIT_BACKEND_HEADLESS);
    SetDisplayMode(640, 480, 32, 60);
    if (previous) {
      setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    } else {
      unsetenv("SDL_VIDEODRIVER");
    }
  };
  if (!started || !KitWindowAccelerated()) {
    restore();
    GTEST_SKIP() << "no accelerated renderer here";
  }
  const uint32_t red = Rgb(200, 30, 30), blue = Rgb(30, 30, 200);
  const int target = MakeScreenImage(640, 480, 0);
  SelectDrawTarget(target);
  DrawRectangle(0, 0, 640, 480, red, 1);
  DrawRectangle(320, 0, 640, 480, blue, 1);
  PresentLikeTheGame(target);
  std::vector<uint32_t> shown;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPresentedPixels(shown, &w, &h));
  ASSERT_EQ(w, 1280);
  EXPECT_EQ(shown[480 * w + 300] & 0xFFFFFF, red);
  EXPECT_EQ(shown[480 * w + 1000] & 0xFFFFFF, blue);

  // The next frame draws into the render target before anything reads the back buffer.
  SelectDrawTarget(target);
  DrawRectangle(0, 0, 640, 480, Rgb(0, 255, 0), 1);
  const Picture back = Read(KIT_BACK_BUFFER);
  EXPECT_EQ(back.at(300, 480), red);
  EXPECT_EQ(back.at(1000, 480), blue);
  // The same draws on the CPU into a screen of the window's size give the same pixels.
  const int reference = HalvesPresentedOnTheCpu(red, blue);
  EXPECT_EQ(Read(reference).pixels, back.pixels);
  restore();
}
