// A flush draws again only the bands of rows whose draws changed since the last flush into the
// same target: frame after frame the pixels are those of frames drawn whole, whatever changed in
// between (a sprite moved, a picture's own pixels redrawn under the same draw, a picture freed
// and another loaded, a texture moved under the ground, rows no draw overwrites where blends
// pile up), and an unchanged frame draws nothing. What a picture works out from its pixels (its
// straight colours, its visible rows, its border) follows them when they are drawn again.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kit_test_support.h"
#include "platform/kit/kit_3d.h"
#include "platform/kit/kit_drawlist.h"
#include "platform/kit/kit_raster.h"
#include "platform/kit/kit_state.h"

using namespace kittest;

namespace {

constexpr float kPi = 3.14159265f;

struct Frame {
  Picture canvas, back;
  int canvasRows = 0, backRows = 0;  // the rows each flush drew
};

class RedrawChanged : public KitFixture {
 protected:
  void TearDown() override {
    KitSetRedrawChangedOnly(true);
    KitSetSamplerPath(KitBestSamplerPath());
    KitFixture::TearDown();
  }

  int Texture(const char* name, int width, int height, int seed) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int i = 0; i < width * height; ++i)
      pixels[i] = Rgb((i * 7 + seed) % 256, (i / width * 5 + seed) % 256, (i % width * 3) % 256);
    return LoadBmp(name, width, height, pixels);
  }

  // Eight frames into one canvas, each copied to the back buffer pixel for pixel and presented.
  std::vector<Frame> Render(bool changedOnly) {
    KitSetRedrawChangedOnly(changedOnly);
    const int backdrop = Texture("backdrop.bmp", 640, 480, 1);
    int sprite = Texture("sprite.bmp", 40, 30, 2);
    const int ground = Texture("ground.bmp", 64, 64, 3);
    const int soft = MakeScreenImage(32, 32, 1);
    const int canvas = MakeScreenImage(640, 480, 0);
    const std::vector<KitVertex3D> disc = FieldDiscMesh(0.0f);
    std::vector<Frame> frames;
    for (int f = 0; f < 8; ++f) {
      // A picture redrawn in frame 4 and drawn the same way in every frame.
      SelectDrawTarget(soft);
      ClearDrawTarget();
      SetBlendState(1, 160);
      DrawRectangle(4, 4, 28, 28, f < 4 ? Rgb(40, 200, 90) : Rgb(200, 40, 90), 1);
      SetBlendState(0, 255);
      // Another picture of the same size in place of the sprite from frame 6 on.
      if (f == 6) {
        FreeGraphic(sprite);
        sprite = Texture("sprite2.bmp", 40, 30, 9);
      }
      SelectDrawTarget(canvas);
      // The backdrop overwrites the rows above 320 only: below it, blends pile up frame on frame.
      SetClipRect(0, 0, 640, 320);
      DrawImage(0, 0, backdrop, 0);
      ResetClipRect();
      SetBlendState(2, 60);
      DrawImage(300, 400, sprite, 0);
      SetBlendState(0, 255);
      DrawImage(f == 2 || f == 3 ? 100 + 30 * f : 100, 40, sprite, 0);  // moved in frames 2 and 3
      DrawImageRotated(400, 150, 1.5, 0.6, soft, 1, 0);
      DrawImage(560, 200, soft, 0);  // its straight colours
      // The ground, its texture moved in frames 5 and 7.
      SetCameraAspectScale(1.0f);
      SetCameraClipRange(50.0f, 10000.0f);
      SetCameraFov(kPi / 8.0f);
      SetCameraLookAt(KitVector3{0.0f, 400.0f, -2000.0f}, KitVector3{0.0f, 100.0f, 0.0f});
      SetTextureFiltering(1);
      SetTextureWrap(KIT_TEXTURE_WRAP, KIT_TEXTURE_WRAP, -1);
      SetTextureOffset(0.0f, f >= 7 ? 0.02f : f >= 5 ? 0.01f : 0.0f);
      SetDepthTest(1);
      SetBlendState(1, 255);
      DrawTriangles3D(disc.data(), static_cast<int>(disc.size() / 3), ground, 1);
      SetBlendState(0, 255);
      SetDepthTest(0);
      SetTextureOffset(0.0f, 0.0f);
      SetTextureFiltering(0);
      Frame frame;
      frame.canvas = Read(canvas);
      frame.canvasRows = KitLastFlushDrawnRows();
      SelectDrawTarget(KIT_BACK_BUFFER);
      DrawImage(0, 0, canvas, 0);
      PresentFrame();
      frame.back = Read(KIT_BACK_BUFFER);
      frame.backRows = KitLastFlushDrawnRows();
      frames.push_back(frame);
    }
    FreeGraphic(canvas);
    FreeGraphic(soft);
    FreeGraphic(sprite);
    FreeGraphic(ground);
    FreeGraphic(backdrop);
    return frames;
  }
};

}  // namespace

TEST_F(RedrawChanged, FramesDrawnInPartAreTheFramesDrawnWhole) {
  const std::vector<Frame> whole = Render(false);
  const std::vector<Frame> changed = Render(true);
  ASSERT_EQ(whole.size(), changed.size());
  for (size_t f = 0; f < whole.size(); ++f) {
    EXPECT_EQ(whole[f].canvasRows, 480);
    EXPECT_TRUE(whole[f].canvas.pixels == changed[f].canvas.pixels) << "canvas of frame " << f;
    EXPECT_TRUE(whole[f].back.pixels == changed[f].back.pixels) << "back buffer of frame " << f;
  }
  // The first frame is drawn whole; frame 1 only where the blends pile up (no draw overwrites
  // those rows), and its present only those rows of the canvas.
  EXPECT_EQ(changed[0].canvasRows, 480);
  EXPECT_EQ(changed[1].canvasRows, 160);
  EXPECT_EQ(changed[1].backRows, 160);
  // Every change draws the rows it reaches again, and no more than a few bands of them.
  for (int f : {2, 3, 4, 5, 6, 7}) {
    EXPECT_GT(changed[f].canvasRows, 160) << "frame " << f;
    EXPECT_LT(changed[f].canvasRows, 480) << "frame " << f;
  }
}

// A frame drawn twice into a target draws nothing the second time, unless the rasterizer's
// settings changed in between (the programs that compare its paths draw the same frame again).
TEST_F(RedrawChanged, AnUnchangedFrameDrawsNothingUnlessTheSettingsChanged) {
  const int backdrop = Texture("backdrop.bmp", 640, 480, 1);
  const int canvas = MakeScreenImage(640, 480, 0);
  auto draw = [&]() {
    SelectDrawTarget(canvas);
    DrawImage(0, 0, backdrop, 0);
    SetTextureFiltering(1);
    DrawImageRotated(320, 240, 1.2, 0.4, backdrop, 0, 0);
    SetTextureFiltering(0);
    Read(canvas);
    return KitLastFlushDrawnRows();
  };
  EXPECT_EQ(draw(), 480);
  EXPECT_EQ(draw(), 0);
  KitSetSamplerPath(KIT_SAMPLER_SCALAR);
  EXPECT_EQ(draw(), 480);
  KitSetSamplerPath(KitBestSamplerPath());
  EXPECT_EQ(draw(), 480);
  EXPECT_EQ(draw(), 0);
  FreeGraphic(canvas);
  FreeGraphic(backdrop);
}

// A screen drawn from after its own pixels were drawn again shows the new pixels in every way it
// can be drawn: what it keeps worked out from the old ones (the straight colours of an opaque
// draw, the visible runs a rotated draw skips clear pixels by, the border a filtered stretch
// reads at the edge) is not used for them. Each draw is compared with one from a screen that
// was only ever drawn the second way.
TEST_F(RedrawChanged, APictureDrawnAgainIsDrawnFromItsNewPixels) {
  struct Case {
    const char* what;
    void (*draw)(int picture);
  } cases[] = {
      {"opaque", [](int p) { DrawImage(100, 100, p, 0); }},
      {"rotated", [](int p) { DrawImageRotated(300, 200, 2.5, 0.7, p, 1, 0); }},
      {"stretched, filtered",
       [](int p) {
         SetTextureFiltering(1);
         DrawImageStretched(200, 100, 520, 420, p, 1);
         SetTextureFiltering(0);
       }},
  };
  // A soft square in one corner, then one reaching the opposite edges in other colours.
  auto paint = [](int picture, bool second) {
    SelectDrawTarget(picture);
    ClearDrawTarget();
    SetBlendState(1, 160);
    if (second)
      DrawRectangle(12, 10, 32, 32, Rgb(30, 60, 230), 1);
    else
      DrawRectangle(2, 3, 14, 16, Rgb(40, 200, 90), 1);
    SetBlendState(0, 255);
  };
  const int canvas = MakeScreenImage(640, 480, 0);
  auto drawOnto = [&](int picture, const Case& c) {
    SelectDrawTarget(canvas);
    SetClearColor(90, 90, 90);
    ClearDrawTarget();
    c.draw(picture);
    return Read(canvas);
  };
  for (const Case& c : cases) {
    const int picture = MakeScreenImage(32, 32, 1);
    paint(picture, false);
    drawOnto(picture, c);
    paint(picture, true);
    const Picture again = drawOnto(picture, c);
    const int fresh = MakeScreenImage(32, 32, 1);
    paint(fresh, true);
    const Picture first = drawOnto(fresh, c);
    EXPECT_TRUE(again.pixels == first.pixels) << c.what;
    FreeGraphic(fresh);
    FreeGraphic(picture);
  }
  FreeGraphic(canvas);
}

// The rows drawn into the back buffer since it held some earlier pixels (what the window's
// present hands over) hold every row whose pixels differ from those, after any run of flushes;
// where something else wrote the pixels in between (the draws a present on the GPU kept back,
// run under a later draw) they are not known, never known short. Flushes into the back buffer
// alone are known since each of the pixels they passed through, and only the bands they drew.
TEST_F(RedrawChanged, TheRowsDrawnSinceEarlierPixelsHoldEveryRowThatChanged) {
  const int canvas = MakeScreenImage(640, 480, 0);
  auto frame = [](int box) {
    SelectDrawTarget(KIT_BACK_BUFFER);
    DrawRectangle(0, 0, 640, 480, Rgb(60, 60, 60), 1);
    DrawRectangle(100, box, 190, box + 30, Rgb(250, 20, 90), 1);
  };
  struct Step {
    const char* what;
    std::function<void()> draw;
    int rows;  // drawn since the step before; -1: not known
  };
  const Step steps[] = {
      {"a frame", [&] { frame(40); }, 480},
      {"the box moved", [&] { frame(200); }, 96},  // the bands of 32..80 and 192..240
      {"the same frame", [&] { frame(200); }, 0},
      {"two flushes",
       [&] {
         frame(200);
         Read(KIT_BACK_BUFFER);
         frame(300);
       },
       96},
      {"another target flushed between",
       [&] {
         SelectDrawTarget(canvas);
         DrawRectangle(0, 0, 50, 50, Rgb(1, 2, 3), 1);
         frame(40);
       },
       96},
      {"draws kept back by a present on the GPU, run under a partial draw",
       [&] {
         frame(100);
         std::vector<KitPresentStep> kept;
         ASSERT_TRUE(KitTakeGpuPresent(KitShareImage(KIT_BACK_BUFFER), kept));
         DrawRectangle(600, 400, 620, 420, Rgb(0, 255, 0), 1);
       },
       -1},
      {"a frame after them", [&] { frame(100); }, 480},  // what the partial draw left is not known
  };
  struct Seen {
    uint64_t content;
    Picture pixels;
  };
  std::vector<Seen> seen{{KitBackBufferImage()->pixels.Content(), Read(KIT_BACK_BUFFER)}};
  for (const Step& step : steps) {
    step.draw();
    const Picture now = Read(KIT_BACK_BUFFER);
    const KitImage& back = *KitBackBufferImage();
    for (size_t k = 0; k < seen.size(); ++k) {
      std::vector<std::pair<int, int>> runs;
      if (!KitRowsDrawnSince(back, seen[k].content, runs)) continue;
      std::vector<bool> drawn(480, false);
      for (const auto& [lo, hi] : runs)
        for (int y = lo; y < hi; ++y) drawn[y] = true;
      for (int y = 0; y < 480; ++y) {
        const bool same = std::equal(now.pixels.begin() + y * 640, now.pixels.begin() + (y + 1) * 640,
                                     seen[k].pixels.pixels.begin() + y * 640);
        ASSERT_TRUE(same || drawn[y]) << step.what << ": row " << y << " changed since step " << k;
      }
    }
    std::vector<std::pair<int, int>> runs;
    const bool known = KitRowsDrawnSince(back, seen.back().content, runs);
    EXPECT_EQ(known, step.rows >= 0) << step.what;
    int rows = 0;
    for (const auto& [lo, hi] : runs) rows += hi - lo;
    if (known) {
      EXPECT_EQ(rows, step.rows) << step.what;
    }
    // Known since each earlier step of the same run of flushes into the back buffer.
    if (std::string(step.what) == "the same frame") {
      EXPECT_TRUE(KitRowsDrawnSince(back, seen.front().content, runs));
    }
    seen.push_back({back.pixels.Content(), now});
  }
  FreeGraphic(canvas);
}
