// The ground drawn again from the spans kept when it was last drawn: the same pixels as
// projecting and planning it afresh, frame after frame, whatever changed in between, on every
// shader path and thread count; the spans kept again exactly when the triangles, the camera, the
// clip or the texture's shape changed; and a texture moved by the kit's offset landing where
// moved corners put it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "kit_test_support.h"
#include "platform/kit/kit_3d.h"
#include "platform/kit/kit_drawlist.h"
#include "platform/kit/kit_raster.h"
#include "platform/kit/kit_state.h"

using namespace kittest;

namespace {

constexpr float kPi = 3.14159265f;
const uint32_t kGround = Rgb(64, 96, 144);

void LookFrom(float fov, float distance, float angle, float height) {
  SetCameraAspectScale(1.0f);
  SetCameraClipRange(50.0f, 10000.0f);
  SetCameraFov(fov);
  SetCameraLookAt(KitVector3{-distance * std::cos(angle), height, -distance * std::sin(angle)},
                  KitVector3{0.0f, 100.0f, 0.0f});
}

// What a frame draws: the disc over a cleared canvas, as the battle does.
struct Scene {
  std::vector<KitVertex3D> disc = FieldDiscMesh(0.0f);
  int texture = -1, canvas = -1;
  float offset[2] = {0.0f, 0.0f};
  float angle = kPi / 2.0f;
  int clip[4] = {0, 0, 640, 480};
  bool depthTest = true;
  int filter = 1;
};

// The frame's draws, recorded (not yet flushed).
void DrawGround(const Scene& s) {
  SelectDrawTarget(s.canvas);
  SetClearColor(64, 96, 144);
  ClearDrawTarget();
  SetClipRect(s.clip[0], s.clip[1], s.clip[2], s.clip[3]);
  LookFrom(kPi / 8.0f, 2000.0f, s.angle, 400.0f);
  SetTextureFiltering(s.filter);
  SetTextureWrap(KIT_TEXTURE_WRAP, KIT_TEXTURE_WRAP, -1);
  SetTextureOffset(s.offset[0], s.offset[1]);
  SetDepthTest(s.depthTest ? 1 : 0);
  SetBlendState(1, 255);
  EXPECT_EQ(DrawTriangles3D(s.disc.data(), static_cast<int>(s.disc.size() / 3), s.texture, 1), 0);
  SetBlendState(0, 255);
  SetDepthTest(0);
  SetTextureOffset(0.0f, 0.0f);
  ResetClipRect();
}

Picture DrawFrame(const Scene& s) {
  DrawGround(s);
  return Read(s.canvas);
}

class KeptGround : public KitFixture {
 protected:
  void TearDown() override {
    KitSetKeptSpans(true);
    KitSetSamplerPath(KitBestSamplerPath());
    KitSetRasterThreads(0);
    KitFixture::TearDown();
  }

  // A texture of random opaque texels (sides powers of two, so its texels step in fixed point).
  int RandomTexture(const char* name, int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
    for (uint32_t& t : texels) t = random() & 0xFFFFFFu;
    return LoadBmp(name, width, height, texels);
  }
};

int Covered(const Picture& p) {
  int covered = 0;
  for (uint32_t pixel : p.pixels) covered += (pixel & 0xFFFFFFu) != kGround;
  return covered;
}

}  // namespace

TEST_F(KeptGround, DrawsWhatPlanningAfreshDrawsAndKeepsAgainOnlyWhatChanged) {
  Scene start;
  start.texture = RandomTexture("texture/ground.bmp", 256, 128, 5);
  const int square = RandomTexture("texture/square.bmp", 128, 128, 6);
  const int painted = MakeScreenImage(256, 128, 0);
  const int other = MakeScreenImage(640, 480, 0);
  start.canvas = MakeScreenImage(640, 480, 0);
  struct Step {
    const char* what;
    std::function<void(Scene&)> change;
    bool keptAgain;
  };
  const Step steps[] = {
      {"the first frame", [](Scene&) {}, true},
      {"the texture moved", [](Scene& s) { s.offset[0] = 0.125f, s.offset[1] = 0.375f; }, false},
      {"moved on by whole turns", [](Scene& s) { s.offset[0] = 2.125f, s.offset[1] = -0.625f; }, false},
      {"moved by a little", [](Scene& s) { s.offset[1] -= 0.001f; }, false},
      {"the camera turned", [](Scene& s) { s.angle += 0.05f; }, true},
      {"a corner moved", [](Scene& s) { s.disc[400].pos.x += 3.0f; }, true},
      {"the clip changed", [](Scene& s) { s.clip[1] = 250, s.clip[3] = 430; }, true},
      {"another target of the size", [&](Scene& s) { s.canvas = other; }, false},
      {"another texture of the shape",
       [&](Scene& s) {
         SelectDrawTarget(painted);
         DrawImage(0, 0, s.texture, 0);
         DrawRectangle(20, 10, 200, 90, Rgb(250, 30, 60), 1);
         s.texture = painted;
       },
       false},
      {"a texture of another shape", [&](Scene& s) { s.texture = square; }, true},
      {"the depth test off: not a ground", [](Scene& s) { s.depthTest = false; }, false},
      {"nearest sampling: not kept", [](Scene& s) { s.depthTest = true, s.filter = 0; }, false},
      {"as before the two", [](Scene& s) { s.filter = 1; }, false},
  };
  const int paths[] = {KIT_SAMPLER_SSE2, KIT_SAMPLER_AVX2};
  for (int path : paths) {
    if (path > KitBestSamplerPath()) continue;
    KitSetSamplerPath(path);
    for (int threads : {1, 4}) {
      KitSetRasterThreads(threads);
      std::vector<Picture> frames[2];
      for (bool keep : {false, true}) {
        KitSetKeptSpans(keep);
        Scene scene = start;
        for (const Step& step : steps) {
          step.change(scene);
          const int made = KitKeptSpansMade();
          frames[keep].push_back(DrawFrame(scene));
          if (keep) {
            EXPECT_EQ(KitKeptSpansMade() - made, step.keptAgain ? 1 : 0)
                << step.what << ", path " << path << ", " << threads << " threads";
          }
        }
      }
      for (size_t f = 0; f < frames[0].size(); ++f) {
        EXPECT_GT(Covered(frames[0][f]), 20000) << steps[f].what;
        EXPECT_EQ(frames[1][f].pixels, frames[0][f].pixels)
            << steps[f].what << ", path " << path << ", " << threads << " threads";
      }
      // Whole turns leave the texture where it was.
      EXPECT_EQ(frames[1][2].pixels, frames[1][1].pixels);
      EXPECT_NE(frames[1][3].pixels, frames[1][2].pixels);
    }
  }
}

// The kit's offset against corners whose coordinates carry the move: row-sampled (the move in
// the fixed-point steps) and with a divide at every pixel (the move in the corners' planes),
// the same texture within the rounding of a float coordinate.
TEST_F(KeptGround, AnOffsetMovesTheTextureAsMovedCornersDo) {
  Scene moved, corners;
  moved.texture = corners.texture = RandomTexture("texture/ground.bmp", 256, 128, 8);
  moved.canvas = corners.canvas = MakeScreenImage(640, 480, 0);
  moved.offset[0] = 0.3f, moved.offset[1] = 0.55f;
  for (KitVertex3D& p : corners.disc) p.u += 0.3f, p.v += 0.55f;
  for (bool depthTest : {true, false}) {
    moved.depthTest = corners.depthTest = depthTest;
    const Picture a = DrawFrame(moved), b = DrawFrame(corners);
    int largest = 0, differing = 0;
    const int covered = Covered(a);
    for (size_t i = 0; i < a.pixels.size(); ++i) {
      const int most = LargestChannelDifference(a.pixels[i], b.pixels[i]);
      largest = std::max(largest, most);
      differing += most > 0;
    }
    EXPECT_GT(covered, 20000);
    EXPECT_LE(largest, 2) << "depth test " << depthTest;
    EXPECT_LT(differing, covered / 200) << "depth test " << depthTest;
  }
  // An offset that is not a number is refused and the one set stays.
  EXPECT_EQ(SetTextureOffset(0.25f, 0.5f), 0);
  EXPECT_EQ(SetTextureOffset(std::numeric_limits<float>::quiet_NaN(), 0.0f), -1);
  EXPECT_EQ(SetTextureOffset(0.0f, std::numeric_limits<float>::infinity()), -1);
  EXPECT_EQ(Kit3DState().textureOffset[0], 0.25f);
  EXPECT_EQ(Kit3DState().textureOffset[1], 0.5f);
  SetTextureOffset(0.0f, 0.0f);
}

// A picture with an opaque middle (a card inside its rounded, colour-keyed corners) drawn over
// the ground in the same flush: the ground's spans wholly under that middle are not shaded, and
// every pixel is what drawing the two in separate flushes gives, where nothing is left out.
TEST_F(KeptGround, SpansUnderAnOpaquePictureDrawnLaterAreLeftOut) {
  Scene scene;
  scene.texture = RandomTexture("texture/ground.bmp", 256, 128, 9);
  scene.canvas = MakeScreenImage(640, 480, 0);
  // 120 x 150 random opaque texels, the key colour in a quarter circle of radius 14 at each
  // corner.
  const int w = 120, h = 150, radius = 14;
  std::mt19937 random(10);
  std::vector<uint32_t> card(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = std::max({radius - x, x - (w - 1 - radius), 0});
      const int dy = std::max({radius - y, y - (h - 1 - radius), 0});
      uint32_t texel = random() & 0xFFFFFFu;
      if (texel == kKey) texel ^= 1;
      card[static_cast<size_t>(y) * w + x] = dx * dx + dy * dy > radius * radius ? kKey : texel;
    }
  const int picture = LoadBmp("texture/card.bmp", w, h, card);
  struct Placement {
    const char* what;
    std::function<void()> draw;
    bool leavesOut;
  };
  const Placement placements[] = {
      {"whole pixels", [&] { DrawImage(60, 230, picture, 1); }, true},
      {"stretched, filtered",
       [&] {
         SetTextureFiltering(1);
         DrawImageStretched(300, 200, 470, 420, picture, 1);
       },
       true},
      {"stretched three times, filtered",
       [&] {
         SetTextureFiltering(1);
         DrawImageStretched(10, 100, 370, 550, picture, 1);
       },
       true},
      {"shrunk and mirrored",
       [&] {
         SetTextureFiltering(1);
         DrawImageStretched(600, 260, 520, 360, picture, 1);
       },
       true},
      {"laid over at half strength",
       [&] {
         SetBlendState(1, 128);
         DrawImage(60, 230, picture, 1);
       },
       false},
      {"rotated", [&] { DrawImageRotated(200.0, 320.0, 1.0, 0.3, picture, 1); }, false},
      {"added",
       [&] {
         SetBlendState(2, 255);
         DrawImage(60, 230, picture, 1);
       },
       false},
  };
  for (int threads : {1, 4}) {
    KitSetRasterThreads(threads);
    for (const Placement& p : placements) {
      Picture frames[2];
      for (bool apart : {false, true}) {
        DrawFrame(scene);  // the spans kept, and drawn once without a picture over them
        const int64_t before = KitKeptSpansCovered();
        DrawGround(scene);
        SetTextureFiltering(0);
        if (apart) KitFlushDraws();
        SetBlendState(1, 255);
        p.draw();
        SetBlendState(0, 255);
        SetTextureFiltering(0);
        frames[apart] = Read(scene.canvas);
        const int64_t left = KitKeptSpansCovered() - before;
        if (apart || !p.leavesOut)
          EXPECT_EQ(left, 0) << p.what << ", " << threads << " threads";
        else
          EXPECT_GT(left, 100) << p.what << ", " << threads << " threads";
      }
      EXPECT_EQ(frames[0].pixels, frames[1].pixels) << p.what << ", " << threads << " threads";
    }
  }
}
