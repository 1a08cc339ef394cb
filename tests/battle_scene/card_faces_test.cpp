// Each side's card as the battle draws it, read back from the drawing: side 0's figure is the
// mirror image of side 1's, so that the two face each other, while the name plate and the
// rarity badge of either card read the right way round in play, hurt, knocked out, through a
// spin, in a dodge and as it turns face up on entering.
#include "battle/battle_camera.h"
#include "battle/battle_field.h"
#include "battle/card_motions.h"
#include "drawing_fixture.h"

namespace {

using scene_test::CBox;
using scene_test::CPixels;
using scene_test::CRegion;
using scene_test::DrawnBox;
using scene_test::kBadge;
using scene_test::kFigure;
using scene_test::kGround;
using scene_test::kNamePlate;
using scene_test::PictureDistance;
using scene_test::ReadPixels;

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
      {"turning face up as it enters", CARD_MOTION_ENTER, 105, false, true},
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
            const double straight = PictureDistance(drawn, box, picture, r, false);
            const double backwards = PictureDistance(drawn, box, picture, r, true);
            EXPECT_LT(2.0 * straight, backwards) << r.name << " reads backwards: " << where;
          }
          // The figures face each other: side 0's is the mirror image of the picture.
          const bool mirroredFigure = (side == 0) != m.turned;
          const double asPainted = PictureDistance(drawn, box, picture, kFigure, false);
          const double mirrored = PictureDistance(drawn, box, picture, kFigure, true);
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
