// The scene fixture with the headless kit on the baked data tree, for tests that draw the
// battle's pictures and read back the pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

#include "battle/battle_camera.h"
#include "battle/battle_field.h"
#include "battle/battle_panels.h"
#include "battle/card_motions.h"
#include "battle/command_phase.h"
#include "data/character_table.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "scene_fixture.h"
#include "support/card_layout.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"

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

  // What the battle's windows are drawn with: the frame sheet, the system images and the
  // panels' three fonts; released again by ReleaseWindowArt.
  static void LoadWindowArt() {
    LoadFrameSheet();
    LoadSystemImages();
    g_Battle.smallFont = MakeFont(L"PixelMplus12 Regular", 12, 2, 1);
    g_Battle.mediumFont = MakeFont(L"PixelMplus12 Regular", 20, 2, 1);
    g_Battle.largeFont = MakeFont(L"PixelMplus12 Regular", 24, 2, 1);
  }
  static void ReleaseWindowArt() {
    for (int* font : {&g_Battle.smallFont, &g_Battle.mediumFont, &g_Battle.largeFont}) {
      ReleaseHandle(*font);
      *font = -1;
    }
    ReleaseSystemImages();
    ReleaseFrameSheet();
  }

  // The command menu of the side opened afresh and put in the given state, its cursor hidden by
  // the blink (timer 16) or lit (0).
  static CCommandPhase& OpenMenu(int side, int menuState, int timer = 16) {
    CCommandPhase& c = g_Battle.flow.command;
    c = CCommandPhase{};
    c.side = -1;
    for (CBattleCommand& command : c.commands) std::wcscpy(command.skillId, COMMAND_NONE);
    EXPECT_TRUE(OpenCommandMenu(side));
    c.menuState = menuState;
    c.timer = timer;
    return c;
  }

  // Clears the canvas to a blue and covers it with rows of a word, so that a window drawn over
  // it shows where it hides a label and where it lets one through.
  static void CoverWithWords(int canvas) {
    SelectDrawTarget(canvas);
    SetClearColor(40, 60, 90);
    ClearDrawTarget();
    for (int y = 0; y < 480; y += 12)
      for (int x = -(y / 12 % 4) * 23; x < 640; x += 70)
        DrawPanelText(x, y, L"ZUBBI", g_Battle.mediumFont, false);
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

using card_layout::CRegion;
using card_layout::kBadge;
using card_layout::kFigure;
using card_layout::kNamePlate;
using card_layout::kStars;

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

// Draws the sides' resting cards (those given) at the camera pose on the ground colour into a
// canvas; the screen rectangle the last of them covers, when it is drawn alone.
inline CBox DrawRestingCards(int canvas, const CameraPose& pose, std::initializer_list<int> sides) {
  SelectDrawTarget(canvas);
  SetClearColor(255, 0, 255);
  ClearDrawTarget();
  InitBattleCamera();
  g_Battle.camera.targetPose = pose;
  ApplyBattleCamera();
  for (int side : sides) {
    const KitVector3 rest{side == 0 ? -CARD_REST_X : CARD_REST_X, CARD_REST_Y, 0.0f};
    DrawBattleCard(side, &rest);
  }
  return DrawnBox(ReadPixels(canvas));
}

// How far the drawing is from a region of the picture laid out on the card's rectangle, the
// right way round or backwards: the mean difference per channel between each drawn pixel over
// the region (with the rectangle moved by dx, dy) and the picture sampled where that pixel's
// middle lands, between its four nearest texels as a filtered draw samples it. A card is drawn
// smaller than its picture, so a texel-for-pixel reading would blur small letters into the
// ground beside them either way round.
inline double PictureDistance(const CPixels& drawn, const CBox& box, const CPixels& picture, const CRegion& r,
                              bool backwards, int dx = 0, int dy = 0) {
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  const auto screenX = [&](double tx) {
    return backwards ? box.x1 - tx / picture.w * w : box.x0 + tx / picture.w * w;
  };
  const int sx0 = static_cast<int>(std::floor(std::min(screenX(r.x0), screenX(r.x1)))) + dx;
  const int sx1 = static_cast<int>(std::ceil(std::max(screenX(r.x0), screenX(r.x1)))) + dx;
  const int sy0 = static_cast<int>(std::floor(box.y0 + r.y0 * h / picture.h)) + dy;
  const int sy1 = static_cast<int>(std::ceil(box.y0 + r.y1 * h / picture.h)) + dy;
  const auto texel = [&](int x, int y, int shift) {
    return static_cast<double>(
        picture.At(std::clamp(x, 0, picture.w - 1), std::clamp(y, 0, picture.h - 1)) >> shift & 255);
  };
  double sum = 0.0;
  int count = 0;
  for (int sy = sy0; sy < sy1; ++sy)
    for (int sx = sx0; sx < sx1; ++sx) {
      const double fx = (sx - dx + 0.5 - box.x0) / w, fy = (sy - dy + 0.5 - box.y0) / h;
      const double tx = (backwards ? 1.0 - fx : fx) * picture.w - 0.5, ty = fy * picture.h - 0.5;
      const int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
      const double ax = tx - x0, ay = ty - y0;
      const uint32_t a = drawn.At(std::clamp(sx, 0, drawn.w - 1), std::clamp(sy, 0, drawn.h - 1));
      for (int shift : {0, 8, 16}) {
        const double b = (texel(x0, y0, shift) * (1 - ax) + texel(x0 + 1, y0, shift) * ax) * (1 - ay) +
                         (texel(x0, y0 + 1, shift) * (1 - ax) + texel(x0 + 1, y0 + 1, shift) * ax) * ay;
        sum += std::abs(static_cast<double>(a >> shift & 255) - b);
      }
      count += 3;
    }
  return count > 0 ? sum / count : 0.0;
}

}  // namespace scene_test
