// Card motions, the camera's poses and moves, the field disc, and the card shadows as drawn.
#include <cmath>

#include "battle/battle_camera.h"
#include "battle/battle_field.h"
#include "battle/battle_scene.h"
#include "battle/card_motions.h"
#include "data/character_table.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_state.h"
#include "platform/os/os.h"
#include "drawing_fixture.h"
#include "scene_fixture.h"
#include "shell/draw_helpers.h"

namespace {

using scene_test::SceneFixture;

class Stage : public SceneFixture {};

// What one draw of side 0's card would show after n updates of its motion.
int FrameAfter(int updates) {
  for (int i = 0; i < updates; ++i) UpdateCardMotions();
  return g_Battle.motions[0].frame;
}

TEST_F(Stage, EachMotionRunsItsFramesThenRests) {
  struct Case {
    int motion;
    int lastDrawnFrame;  // frame of the last update before it ends
  } cases[] = {
      {CARD_MOTION_HURT, 64}, {CARD_MOTION_DODGE, 32}, {CARD_MOTION_ACT, 16}, {CARD_MOTION_ENTER, 110}};
  for (const Case& c : cases) {
    SetCardMotion(0, c.motion);
    EXPECT_EQ(FrameAfter(1), 1) << c.motion;  // first drawn at frame 1
    EXPECT_EQ(FrameAfter(c.lastDrawnFrame - 1), c.lastDrawnFrame) << c.motion;
    EXPECT_EQ(g_Battle.motions[0].kind, c.motion);
    UpdateCardMotions();
    EXPECT_EQ(g_Battle.motions[0].kind, CARD_MOTION_NONE) << c.motion;
  }
  for (int motion : {CARD_MOTION_KNOCKED_OUT, CARD_MOTION_LEAVE}) {
    SetCardMotion(1, motion);
    for (int i = 0; i < 500; ++i) UpdateCardMotions();
    EXPECT_EQ(g_Battle.motions[1].kind, motion);
    EXPECT_EQ(g_Battle.motions[1].frame, 500);
  }
}

TEST_F(Stage, AnActingCardSpinsOnceAndIsBackAtRest) {
  SetCardMotion(0, CARD_MOTION_ACT);
  const CCardQuad rest = MakeCardQuad(0, CARD_HALF_SIZE, CARD_HALF_SIZE);
  UpdateCardMotions();
  const int half = 8;  // half a turn: the picture shows its mirror image
  const float a = static_cast<float>(half) * 2.0f * 3.14159265f / 16.0f;
  const CCardQuad turned = MakeSpinningCardQuad(0, a, CARD_HALF_SIZE, CARD_HALF_SIZE);
  EXPECT_NEAR(turned.x[0], -rest.x[0], 1e-3f);
  EXPECT_NEAR(turned.x[1], -rest.x[1], 1e-3f);
  const CCardQuad full =
      MakeSpinningCardQuad(0, 16.0f * 2.0f * 3.14159265f / 16.0f, CARD_HALF_SIZE, CARD_HALF_SIZE);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(full.x[i], rest.x[i], 1e-3f);
    EXPECT_EQ(full.y[i], rest.y[i]);
  }
  // Side 1 is the mirror of side 0.
  const CCardQuad right = MakeCardQuad(1, CARD_HALF_SIZE, CARD_HALF_SIZE);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(right.x[i], -rest.x[i]);
  EXPECT_EQ(rest.x[0], 128.0f);
  EXPECT_EQ(rest.y[0], 128.0f);
  EXPECT_EQ(rest.y[2], -128.0f);
}

TEST_F(Stage, TheHurtShakeHalvesAsAFloatAndFades) {
  EXPECT_EQ(HurtShakeHalfRange(63), 0.5f);  // RandomUpTo(1) - 0.5: at most half a unit either way
  EXPECT_EQ(HurtShakeHalfRange(1), 31.5f);
  EXPECT_EQ(HurtShakeHalfRange(64), 0.0f);
}

TEST_F(Stage, MotionCurves) {
  EXPECT_EQ(KnockedOutAlpha(1), 250);
  EXPECT_EQ(KnockedOutAlpha(50), 5);
  EXPECT_EQ(KnockedOutAlpha(51), 0);  // fully transparent from frame 51
  EXPECT_EQ(KnockedOutAlpha(400), 0);
  EXPECT_EQ(DodgeOffset(0), 0.0f);
  EXPECT_NEAR(DodgeOffset(16), 32.0f, 1e-4f);
  EXPECT_NEAR(DodgeOffset(32), 0.0f, 1e-4f);
  EXPECT_EQ(EnteringCardY(0), 50.0f * 50.0f * 0.25f + 108.0f);  // falls into place
  EXPECT_EQ(EnteringCardY(49), 108.25f);
  EXPECT_EQ(EnteringCardY(50), 108.0f);
  EXPECT_EQ(LeavingCardY(60), 108.0f);
  EXPECT_EQ(LeavingCardY(70), 133.0f);  // flies up
}

TEST_F(Stage, TheEntrySoundPlaysOnceAtFrame100) {
  SetCardMotion(0, CARD_MOTION_ENTER);
  for (int i = 0; i < 100; ++i) UpdateCardMotions();
  EXPECT_EQ(Plays(L"A5_02036（アイテムゲット）.wav"), 0);
  UpdateCardMotions();
  EXPECT_EQ(Plays(L"A5_02036（アイテムゲット）.wav"), 1);
  for (int i = 0; i < 20; ++i) UpdateCardMotions();
  EXPECT_EQ(Plays(L"A5_02036（アイテムゲット）.wav"), 1);
}

void ExpectPose(const CameraPose& got, const CameraPose& want) {
  EXPECT_FLOAT_EQ(got.fov, want.fov);
  EXPECT_FLOAT_EQ(got.distance, want.distance);
  EXPECT_FLOAT_EQ(got.angle, want.angle);
  EXPECT_FLOAT_EQ(got.height, want.height);
  EXPECT_FLOAT_EQ(got.targetY, want.targetY);
}

int UpdatesUntilSettled() {
  int n = 0;
  while (g_Battle.camera.blend != 1.0f && n < 1000) {
    UpdateBattleCamera();
    ++n;
  }
  return n;
}

TEST_F(Stage, CameraMovesLastOneOverTheirSpeed) {
  InitBattleCamera();
  ExpectPose(CurrentCameraPose(g_Battle.camera), g_CameraPoseWide);
  MoveCameraToSide(1);
  EXPECT_EQ(UpdatesUntilSettled(), 20);
  ExpectPose(CurrentCameraPose(g_Battle.camera), g_CameraPoseSide[1]);
  // 40 steps of 0.025f sum to a hair under 1 in single precision: the move is over to the eye
  // after 40 updates and the blend caps at exactly 1 in the 41st.
  MoveCameraToCentre();
  for (int i = 0; i < 40; ++i) UpdateBattleCamera();
  EXPECT_NEAR(g_Battle.camera.blend, 1.0f, 1e-6f);
  EXPECT_EQ(UpdatesUntilSettled(), 1);
  ExpectPose(CurrentCameraPose(g_Battle.camera), g_CameraPoseCentre);
}

TEST_F(Stage, AMoveStartedHalfWayStartsFromTheOldTarget) {
  InitBattleCamera();
  MoveCameraToSide(0);
  for (int i = 0; i < 10; ++i) UpdateBattleCamera();
  const CameraPose halfway = CurrentCameraPose(g_Battle.camera);
  EXPECT_NEAR(halfway.distance, 2200.0f, 1.0f);  // half way from 3000 to 1400
  MoveCameraToCentre();
  ExpectPose(g_Battle.camera.startPose, g_CameraPoseSide[0]);
  ExpectPose(CurrentCameraPose(g_Battle.camera), g_CameraPoseSide[0]);  // blend 0: a jump
}

TEST_F(Stage, TheEyeCirclesTheTargetAtItsDistance) {
  const KitVector3 wide = CameraEye(g_CameraPoseWide);
  EXPECT_NEAR(wide.x, 0.0f, 1e-3f);
  EXPECT_EQ(wide.y, 500.0f);
  EXPECT_NEAR(wide.z, -3000.0f, 1e-3f);  // in front of the field, looking along +z
  const KitVector3 left = CameraEye(g_CameraPoseSide[0]);
  const KitVector3 right = CameraEye(g_CameraPoseSide[1]);
  EXPECT_LT(left.x, -900.0f);  // over side 0's shoulder
  EXPECT_GT(right.x, 900.0f);  // over side 1's shoulder
  EXPECT_NEAR(left.z, right.z, 1e-3f);
  EXPECT_NEAR(std::hypot(left.x, left.z), 1400.0f, 1e-2f);
}

TEST_F(Stage, TheFieldDiscFadesToItsRimAndClosesItsRings) {
  static CFieldDisc disc;
  int texture = 7;
  InitFieldDisc(&disc, &texture);
  disc.textureU = 0.25f;
  const CFieldVertex first = MakeFieldDiscVertex(&disc, 16, 0);
  const CFieldVertex last = MakeFieldDiscVertex(&disc, 16, 32);
  EXPECT_EQ(first.x, last.x);
  EXPECT_EQ(first.z, last.z);
  EXPECT_EQ(first.u, 0.25f);
  EXPECT_EQ(last.u, 1.25f);
  EXPECT_EQ(first.x, 750.0f);
  EXPECT_EQ(MakeFieldDiscVertex(&disc, 0, 5).diffuse[3], 255);  // opaque centre
  EXPECT_EQ(MakeFieldDiscVertex(&disc, 8, 5).diffuse[3], 127);
  EXPECT_EQ(last.diffuse[3], 0);  // clear rim
  EXPECT_EQ(MakeFieldDiscVertex(&disc, 4, 0).v, 0.25f);

  BuildFieldDisc(&disc);
  // Triangle (i, j), (i+1, j), (i+1, j+1) then (i+1, j+1), (i, j), (i, j+1), ring by ring.
  const CFieldVertex* v = disc.vertices + 6 * (FIELD_DISC_SEGMENTS * 3 + 5);
  const CFieldVertex want[6] = {MakeFieldDiscVertex(&disc, 3, 5), MakeFieldDiscVertex(&disc, 4, 5),
                                MakeFieldDiscVertex(&disc, 4, 6), MakeFieldDiscVertex(&disc, 4, 6),
                                MakeFieldDiscVertex(&disc, 3, 5), MakeFieldDiscVertex(&disc, 3, 6)};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(v[k].x, want[k].x);
    EXPECT_EQ(v[k].u, want[k].u);
    EXPECT_EQ(v[k].v, want[k].v);
  }
}

TEST_F(Stage, TheFieldScrollsBackAndWraps) {
  static CFieldDisc disc;
  InitFieldDisc(&disc, nullptr);
  ScrollFieldDisc(&disc);
  EXPECT_EQ(disc.textureV, 0.0f - 0.001f + 1.0f);
  disc.textureV = 0.5f;
  ScrollFieldDisc(&disc);
  EXPECT_EQ(disc.textureV, 0.5f - 0.001f);
  EXPECT_EQ(disc.vertices[0].v, disc.textureV);  // the mesh follows
}

// A scroll moves only the texture coordinates; the mesh it leaves is the one a full rebuild
// makes, vertex for vertex, through many scrolls and a wrap (and with a u offset).
TEST_F(Stage, AScrolledMeshEqualsARebuiltOne) {
  static CFieldDisc scrolled, rebuilt;
  InitFieldDisc(&scrolled, nullptr);
  scrolled.textureU = 0.375f;
  BuildFieldDisc(&scrolled);
  for (int update = 0; update < 1500; ++update) ScrollFieldDisc(&scrolled);
  rebuilt = scrolled;
  BuildFieldDisc(&rebuilt);
  for (int i = 0; i < FIELD_DISC_VERTICES; ++i) {
    const CFieldVertex &a = scrolled.vertices[i], &b = rebuilt.vertices[i];
    ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.v == b.v && a.nz == b.nz &&
                a.diffuse[0] == b.diffuse[0] && a.diffuse[3] == b.diffuse[3])
        << "vertex " << i;
  }
}

}  // namespace

namespace {

// The ground beside a resting card's feet, seen past the card's edge, from each camera pose:
// darkened by the baked shadow close to the card, untouched well away from it.
using StageDrawing = scene_test::DrawingFixture;

uint32_t Grey(int level) {
  return static_cast<uint32_t>(level << 16 | level << 8 | level);
}

TEST_F(StageDrawing, TheShadowShowsOnTheGroundPastTheCardsEdge) {
  g_Battle.shadowModel = LoadModelFile(L".\\model\\戦闘\\影.mv1");
  ASSERT_NE(g_Battle.shadowModel, -1);
  SetModelDepthTest(g_Battle.shadowModel, 0);
  SetModelDepthWrite(g_Battle.shadowModel, 0);
  const int canvas = MakeScreenImage(640, 480, 0);
  ASSERT_GE(canvas, 0);
  const int ground = 128;
  struct Pose {
    const char* name;
    const CameraPose* pose;
  } poses[] = {{"wide", &g_CameraPoseWide},
               {"centre", &g_CameraPoseCentre},
               {"side 0", &g_CameraPoseSide[0]},
               {"side 1", &g_CameraPoseSide[1]}};
  for (const Pose& p : poses) {
    int looked = 0;
    for (int side = 0; side < 2; ++side) {
      SetSide(side, {{L"CHR_FENNORY", 20}});
      SetSide(1 - side, {});
      SelectDrawTarget(canvas);
      SetClearColor(ground, ground, ground);
      ClearDrawTarget();
      InitBattleCamera();
      g_Battle.camera.targetPose = *p.pose;
      ApplyBattleCamera();
      DrawCardShadows();
      const KitVector3 rest{side == 0 ? -CARD_REST_X : CARD_REST_X, CARD_REST_Y, 0.0f};
      DrawBattleCard(side, &rest);
      std::vector<uint32_t> pixels;
      int width = 0, height = 0;
      ASSERT_TRUE(ReadImagePixels(canvas, pixels, &width, &height));
      // The camera's right on the ground: the card's edges lie 128 units along it either way.
      const KitVector3 eye = CameraEye(*p.pose), target = CameraTarget(*p.pose);
      const float fx = target.x - eye.x, fz = target.z - eye.z, length = std::hypot(fx, fz);
      const float rx = fz / length, rz = -fx / length;
      for (float along : {-1.0f, 1.0f}) {
        struct Spot {
          float distance;
          bool dark;
        } spots[] = {{CARD_HALF_SIZE + 24.0f, true}, {CARD_HALF_SIZE + 160.0f, false}};
        for (const Spot& spot : spots) {
          const KitVector3 at{rest.x + along * spot.distance * rx, 0.0f, along * spot.distance * rz};
          double x = 0, y = 0, z = 0;
          if (!KitProjectPoint(at, &x, &y, &z) || x < 0 || y < 0 || x >= width || y >= height) continue;
          const uint32_t pixel = pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)] & 0xFFFFFF;
          if (spot.dark) {
            EXPECT_LT(static_cast<int>(pixel & 255), ground - 24)
                << p.name << " side " << side << " at " << along;
            ++looked;
          } else {
            EXPECT_EQ(pixel, Grey(ground)) << p.name << " side " << side << " at " << along;
          }
        }
      }
    }
    EXPECT_GE(looked, 2) << p.name;  // a side pose leaves the near card's feet off the screen
  }
  FreeModel(g_Battle.shadowModel);
  g_Battle.shadowModel = -1;
}

// The backdrop as one kept picture draws what its layers draw, and is made again when the
// background picture, the target's size or the kept picture itself changes.
TEST_F(StageDrawing, TheKeptBackdropDrawsWhatItsLayersDraw) {
  const int pictures[2] = {LoadImageFile(L".\\texture\\背景\\戦闘用\\ギルド.bmp"),
                           LoadImageFile(L".\\texture\\背景\\戦闘用\\ドック.bmp")};
  ASSERT_NE(pictures[0], -1);
  ASSERT_NE(pictures[1], -1);
  auto layered = [](int canvas) {
    SelectDrawTarget(canvas);
    SetClearColor(64, 96, 144);
    ClearDrawTarget();
    DrawImage(0, 0, g_Battle.backgroundImage, 0);
    SetBlendState(1, 128);
    DrawRectangle(0, 0, 640, 480, PackScreenColor(0, 0, 0), 1);
    SetBlendState(0, 255);
    return scene_test::ReadPixels(canvas).px;
  };
  auto kept = [](int canvas) {
    SelectDrawTarget(canvas);
    SetClearColor(255, 0, 255);  // the backdrop sets its own
    ClearDrawTarget();
    DrawBattleBackdrop();
    return scene_test::ReadPixels(canvas).px;
  };
  struct Step {
    const char* name;
    int picture, width, height;
    bool freeKept;
  } steps[] = {{"first", 0, 640, 480, false},         {"again", 0, 640, 480, false},
               {"other picture", 1, 640, 480, false}, {"smaller target", 1, 320, 200, false},
               {"kept one freed", 1, 320, 200, true}, {"no picture", -1, 320, 200, false}};
  for (const Step& step : steps) {
    g_Battle.backgroundImage = step.picture < 0 ? -1 : pictures[step.picture];
    if (step.freeKept) DeleteAllGraphics();
    if (step.freeKept) {
      // Every handle went: the pictures are loaded again under new handles.
      g_Battle.backgroundImage = LoadImageFile(L".\\texture\\背景\\戦闘用\\ドック.bmp");
      ASSERT_NE(g_Battle.backgroundImage, -1);
    }
    const int canvas = MakeScreenImage(step.width, step.height, 0);
    ASSERT_NE(canvas, -1);
    EXPECT_EQ(kept(canvas), layered(canvas)) << step.name;
    SelectDrawTarget(KIT_BACK_BUFFER);
    FreeGraphic(canvas);
  }
  ReleaseBattleBackdrop();
  g_Battle.backgroundImage = -1;
}

}  // namespace
