// Each side's card as the battle draws it, read back from the drawing: side 0's figure is the
// mirror image of side 1's, so that the two face each other, while the name plate and the
// rarity badge of either card read the right way round in play, hurt, knocked out, through a
// spin and in a dodge.
#include <cstdlib>

#include "battle/battle_camera.h"
#include "battle/battle_field.h"
#include "battle/card_motions.h"
#include "drawing_fixture.h"

namespace {

using scene_test::CPixels;
using scene_test::ReadPixels;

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
CBox DrawnBox(const CPixels& drawn) {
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
// drawn pixel where it would land.
double Distance(const CPixels& drawn, const CBox& box, const CPixels& picture, const CRegion& r,
                bool backwards) {
  double sum = 0.0;
  int count = 0;
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  for (int ty = r.y0; ty < r.y1; ++ty)
    for (int tx = r.x0; tx < r.x1; ++tx) {
      const double fx = (tx + 0.5) / picture.w, fy = (ty + 0.5) / picture.h;
      const int sx = static_cast<int>(backwards ? box.x1 - fx * w : box.x0 + fx * w);
      const int sy = static_cast<int>(box.y0 + fy * h);
      const uint32_t a = drawn.At(std::min(sx, drawn.w - 1), std::min(sy, drawn.h - 1)),
                     b = picture.At(tx, ty);
      for (int shift : {0, 8, 16})
        sum += std::abs(static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255));
      count += 3;
    }
  return sum / count;
}

class CardFaces : public scene_test::DrawingFixture {};

TEST_F(CardFaces, NamesAndBadgesReadTheRightWayRoundWhileSide0sFigureStaysMirrored) {
  struct CMotion {
    const char* name;
    int kind, frame;
    bool turned;  // half way round a spin: the picture shows its other side
    bool narrow;  // drawn narrower than the picture: read from close by
  } motions[] = {
      {"in play", CARD_MOTION_NONE, 0, false, false},
      {"hurt", CARD_MOTION_HURT, 40, false, false},
      {"knocked out", CARD_MOTION_KNOCKED_OUT, 1, false, false},
      {"spinning, first quarter", CARD_MOTION_ACT, 2, false, true},
      {"spinning, second quarter", CARD_MOTION_ACT, 6, true, true},
      {"spinning, third quarter", CARD_MOTION_ACT, 10, true, true},
      {"spinning, last quarter", CARD_MOTION_ACT, 14, false, true},
      {"dodging", CARD_MOTION_DODGE, 23, true, true},
  };
  // The poses of play, and one close to the card, where a card squeezed by its spin still
  // shows its letters a pixel or more wide.
  const auto closeUp = [](float x) {
    CameraPose pose = g_CameraPoseCentre;
    pose.distance = 1000.0f;
    pose.height = CARD_REST_Y;
    pose.targetX = x;
    pose.targetY = CARD_REST_Y;
    return pose;
  };
  const struct CPose {
    const char* name;
    CameraPose forSide[2];
    bool close;
  } poses[] = {{"wide", {g_CameraPoseWide, g_CameraPoseWide}, false},
               {"centre", {g_CameraPoseCentre, g_CameraPoseCentre}, false},
               {"close-up", {closeUp(-CARD_REST_X), closeUp(CARD_REST_X)}, true}};
  const int canvas = MakeScreenImage(640, 480, 0);
  ASSERT_GE(canvas, 0);
  // A common card, a super-rare one and an ultra-rare one with a long name and a prismatic frame.
  for (const wchar_t* id : {L"CHR_FENNORY", L"CHR_ZUBBI_SG", L"CHR_FENNORY_F"}) {
    for (const CPose& pose : poses) {
      for (const CMotion& m : motions) {
        if (m.narrow && !pose.close) continue;
        for (int side = 0; side < 2; ++side) {
          SetSide(side, {{id, 20}});
          SetSide(1 - side, {});
          g_Battle.motions[side] = CCardMotion{m.kind, m.frame};
          SelectDrawTarget(canvas);
          SetClearColor(255, 0, 255);
          ClearDrawTarget();
          InitBattleCamera();
          g_Battle.camera.targetPose = pose.forSide[side];
          ApplyBattleCamera();
          const KitVector3 rest{side == 0 ? -CARD_REST_X : CARD_REST_X, CARD_REST_Y, 0.0f};
          DrawBattleCard(side, &rest);
          const CPixels drawn = ReadPixels(canvas);
          const CBox box = DrawnBox(drawn);
          ASSERT_GT(box.x1 - box.x0, 40) << m.name;
          const bool hurtPicture = m.kind == CARD_MOTION_HURT || m.kind == CARD_MOTION_KNOCKED_OUT;
          const CPixels picture = ReadPixels(GetCharacterTexture(id, hurtPicture ? 1 : 0));
          ASSERT_EQ(picture.w, 256);
          const std::string where = std::string(pose.name) + " pose, side " + std::to_string(side) + ", " +
                                    m.name + ", " + WideToUtf8(id);
          for (const CRegion& r : {kNamePlate, kBadge}) {
            const double straight = Distance(drawn, box, picture, r, false);
            const double backwards = Distance(drawn, box, picture, r, true);
            EXPECT_LT(2.0 * straight, backwards) << r.name << " reads backwards: " << where;
          }
          // The figures face each other: side 0's is the mirror image of the picture.
          const bool mirroredFigure = (side == 0) != m.turned;
          const double asPainted = Distance(drawn, box, picture, kFigure, false);
          const double mirrored = Distance(drawn, box, picture, kFigure, true);
          if (mirroredFigure) {
            EXPECT_LT(mirrored, asPainted) << "figure: " << where;
          } else {
            EXPECT_LT(asPainted, mirrored) << "figure: " << where;
          }
        }
      }
    }
  }
  FreeGraphic(canvas);
}

}  // namespace
