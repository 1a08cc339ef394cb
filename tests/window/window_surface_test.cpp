// The window's own surface where its pixels are not the back buffer's: a display of 16-bit
// pixels, where each run of changed rows is converted as it is copied, and a full screen of the
// display's size, where the back buffer is stretched over the surface. Each on an X display of
// its own (Xvfb).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kit_draw/kit_test_support.h"
#include "platform/kit/kit_backend.h"
#include "window/window_pattern.h"
#include "window/xvfb_display.h"

using namespace kittest;

namespace {

struct CDisplay {
  int depth;
  bool windowed;
  const char* name;
};

class WindowSurface : public KitFixture, public ::testing::WithParamInterface<CDisplay> {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    // As in window_present_test.cpp: the window system's libraries' allocations read as leaks.
    GTEST_SKIP() << "the window system's libraries' own allocations read as leaks under the sanitizer";
#endif
    display_ = std::make_unique<window_test::CXvfbDisplay>();
    std::string why;
    ASSERT_TRUE(display_->Start(&why, GetParam().depth)) << why;
    setenv("DISPLAY", display_->Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    KitFixture::SetUp();
    ASSERT_TRUE(KitWindowOnSurface());
  }
  void BeforeInit() override {
    SetKitBackend(KIT_BACKEND_WINDOW);
    SetKitKeepPresented(1);
    SetKitWindowPresent(KIT_PRESENT_SURFACE);
    SetDisplayMode(640, 480, 32, 60);
    SetWindowed(GetParam().windowed ? 1 : 0);
  }
  void TearDown() override {
    if (display_) {
      KitFixture::TearDown();
      SetWindowed(1);
      SetKitKeepPresented(0);
      SetKitWindowPresent(KIT_PRESENT_BY_COST);
      SetKitBackend(KIT_BACKEND_HEADLESS);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    display_.reset();
  }
  Picture Shown() {
    Picture p;
    EXPECT_TRUE(ReadPresentedPixels(p.pixels, &p.width, &p.height));
    return p;
  }

  std::unique_ptr<window_test::CXvfbDisplay> display_;
};

// A 16-bit pixel shows the top five, six and five bits of red, green and blue.
bool SameIn16Bits(uint32_t shown, uint32_t back) {
  return ((shown >> 19) & 31) == ((back >> 19) & 31) && ((shown >> 10) & 63) == ((back >> 10) & 63) &&
         ((shown >> 3) & 31) == ((back >> 3) & 31);
}

// A stretched pixel is one of the back buffer's pixels at or beside where it lands.
bool StretchedFrom(const Picture& back, int sx, int sy, uint32_t shown) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int x = std::clamp(sx + dx, 0, back.width - 1), y = std::clamp(sy + dy, 0, back.height - 1);
      if (back.at(x, y) == shown) return true;
    }
  }
  return false;
}

// Frame after frame, with a box moving over a picture drawn straight into the back buffer, the
// surface shows the back buffer: converted to 16 bits where only the rows that changed are
// handed over (none for a frame like the last), or stretched over the whole full screen.
TEST_P(WindowSurface, TheSurfaceShowsTheBackBufferInItsOwnPixelsAndSize) {
  const bool converted = GetParam().depth == 16;
  const int picture = LoadBmp("pattern.bmp", 640, 480, window_test::Pattern());
  ASSERT_GE(picture, 0);
  struct Frame {
    int y;     // the box's rows [y, y + 30)
    int rows;  // handed over on the 16-bit display
  };
  // Bands of 16 rows: the box's 40..70 and 200..230 are those of 32..80 and 192..240.
  const Frame frames[] = {{40, 480}, {200, 96}, {200, 0}, {40, 96}};
  bool settled = false;
  for (const Frame& f : frames) {
    // The window system's own news of the new window asks for a redraw: the first frame is
    // presented until that has come and been answered.
    for (int round = 0; round < (settled ? 1 : 10); ++round) {
      if (!settled) SDL_Delay(20);
      ASSERT_EQ(PumpMessages(), 0);
      SelectDrawTarget(KIT_BACK_BUFFER);
      DrawImage(0, 0, picture, 0);
      DrawRectangle(100, f.y, 190, f.y + 30, Rgb(250, 20, 90), 1);
      PresentFrame();
    }
    const Picture back = Read(KIT_BACK_BUFFER);
    ASSERT_EQ(back.width, 640);
    const Picture shown = Shown();
    int wrong = 0;
    std::string first;
    if (converted) {
      ASSERT_EQ(shown.width, 640);
      ASSERT_EQ(shown.height, 480);
      for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
          if (SameIn16Bits(shown.at(x, y), back.at(x, y))) continue;
          if (wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
        }
      }
      if (settled) {
        EXPECT_EQ(KitWindowShownRows(), f.rows) << "box at " << f.y;
      }
    } else {
      ASSERT_EQ(shown.width, 1280);
      ASSERT_EQ(shown.height, 1024);
      for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
          if (StretchedFrom(back, x * 640 / shown.width, y * 480 / shown.height, shown.at(x, y))) continue;
          if (wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "box at " << f.y << ", first at " << first;
    settled = true;
  }
}

const CDisplay kDisplays[] = {{16, true, "sixteen_bit"}, {24, false, "full_screen"}};

INSTANTIATE_TEST_SUITE_P(Displays, WindowSurface, ::testing::ValuesIn(kDisplays),
                         [](const ::testing::TestParamInfo<CDisplay>& info) { return info.param.name; });

}  // namespace
