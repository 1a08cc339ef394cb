// The scene fixture with the headless kit on the baked data tree, for tests that draw the
// battle's pictures and read back the pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/card_motions.h"
#include "data/character_table.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "scene_fixture.h"
#include "shell/draw_helpers.h"

namespace scene_test {

class DrawingFixture : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    folder_ = OsGetProgramFolder();
    OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
    SetKitBackend(KIT_BACKEND_HEADLESS);
    ASSERT_EQ(InitKit(), 0);
    lookup_ = g_KnownCharacterLookup;
    g_KnownCharacterLookup = IsKnownCharacter;  // as the game's entry installs it
  }
  void TearDown() override {
    ReleaseMirroredCardFaces();
    ReleaseCharacterTextures();
    g_KnownCharacterLookup = lookup_;
    ShutdownKit();
    OsSetProgramFolder(folder_);
    SceneFixture::TearDown();
  }

  std::wstring folder_;
  bool (*lookup_)(const wchar_t*) = nullptr;
};

// An image's pixels as 0xRRGGBB, row by row.
struct CPixels {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
};

inline CPixels ReadPixels(int image) {
  CPixels p;
  ReadImagePixels(image, p.px, &p.w, &p.h);
  return p;
}

// The colour a card is drawn over, to find where it lies.
constexpr uint32_t kGround = 0xFF00FF;

// Rectangles of a card picture (256 pixels square), end-exclusive.
struct CRegion {
  const char* name;
  int x0, y0, x1, y1;
};
constexpr CRegion kNamePlate{"name plate", 24, 219, 232, 243};
constexpr CRegion kBadge{"rarity badge", 17, 16, 41, 36};
constexpr CRegion kFigure{"figure", 40, 40, 216, 200};

struct CBox {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // end-exclusive
};

// The screen rectangle the drawn card covers (the card faces the camera: its picture lies on
// that rectangle, one way round or the other).
inline CBox DrawnBox(const CPixels& drawn) {
  CBox box;
  for (int y = 0; y < drawn.h; ++y)
    for (int x = 0; x < drawn.w; ++x) {
      if (drawn.At(x, y) == kGround) continue;
      box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x + 1);
      box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y + 1);
    }
  return box;
}

// How far the drawing is from a region of the picture laid out on the card's rectangle, the
// right way round or backwards: the mean difference per channel between each texel and the
// drawn pixel where it would land (with the rectangle moved by dx, dy).
inline double PictureDistance(const CPixels& drawn, const CBox& box, const CPixels& picture, const CRegion& r,
                              bool backwards, int dx = 0, int dy = 0) {
  double sum = 0.0;
  int count = 0;
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  for (int ty = r.y0; ty < r.y1; ++ty)
    for (int tx = r.x0; tx < r.x1; ++tx) {
      const double fx = (tx + 0.5) / picture.w, fy = (ty + 0.5) / picture.h;
      const int sx = static_cast<int>(backwards ? box.x1 - fx * w : box.x0 + fx * w) + dx;
      const int sy = static_cast<int>(box.y0 + fy * h) + dy;
      const uint32_t a = drawn.At(std::clamp(sx, 0, drawn.w - 1), std::clamp(sy, 0, drawn.h - 1));
      const uint32_t b = picture.At(tx, ty);
      for (int shift : {0, 8, 16})
        sum += std::abs(static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255));
      count += 3;
    }
  return sum / count;
}

}  // namespace scene_test
