// Frame animations on the recording fake: the frame at an age, the end, a delayed start, the
// mirror rule, the blend and the frame cache that frees an undrawn set after 500 updates.
#include <cmath>
#include <limits>

#include "effect_recorder.h"

namespace effects_test {
namespace {

// Draws once and returns the draw calls made.
std::vector<DrawCall> DrawOnce() {
  // Only the draw list is emptied, so the result holds this one call's draws. The loaded, freed
  // and blend records keep growing over the whole test, which the read counts below rely on.
  Rec().draws.clear();
  DrawEffectAnimations();
  return Rec().draws;
}

// The arguments of a spawn are the definition id, the side, an optional position, the scale, the
// start age and the mirror flag. At age 7, with 5 updates to a frame, 7 / 5 = 1 picks yellow01.
TEST_F(EffectTest, AnAnimationShowsTheFrameOfItsAgeAndEndsAfterItsLastTick) {
  SpawnEffectAnimation(1, 0, nullptr, 1.0f, 0, false);  // punch: 9 frames x 5 updates
  for (int i = 0; i < 7; ++i) UpdateEffectAnimations();
  std::vector<DrawCall> draws = DrawOnce();
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ(L".\\texture\\アニメーション\\punch\\yellow01.bmp", draws[0].path);
  EXPECT_EQ(2u, Rec().loaded.size()) << "frames are read as they are first needed";
  // The age goes from 7 to 52, past the end at 9 x 5 = 45, so every frame is shown and the last
  // passes draw an empty list. None of them may add a tenth read.
  for (int i = 0; i < 45; ++i) {
    UpdateEffectAnimations();
    DrawOnce();
  }
  ASSERT_EQ(9u, Rec().loaded.size()) << "each frame read once";
  EXPECT_EQ(L".\\texture\\アニメーション\\punch\\yellow08.bmp", Rec().loaded[8]);

  // Here lasts is the number of updates from spawn to removal. Id 32 must still draw after 23
  // updates and be gone after the 24th.
  struct {
    int id, lasts;
  } lives[] = {{32, 24}, {3, 60}, {90, 25}, {43, 100}};
  for (auto life : lives) {
    // An instance left from an earlier row would break the size checks, so each row starts from an
    // empty list.
    g_EffectAnimations.clear();
    SpawnEffectAnimation(life.id, 1, nullptr, 1.0f, 0, false);
    for (int i = 0; i < life.lasts - 1; ++i) UpdateEffectAnimations();
    ASSERT_EQ(1u, g_EffectAnimations.size()) << life.id;
    EXPECT_EQ(1u, DrawOnce().size()) << life.id << " shows its last frame";
    UpdateEffectAnimations();
    EXPECT_TRUE(g_EffectAnimations.empty()) << life.id;
  }

  // Frames 10 and above have no leading zero.
  g_EffectAnimations.clear();
  // Id 3 has 30 frames and lasts 60 updates, which makes 2 updates a frame. Starting at age 25
  // gives 25 / 2 = 12 without any update.
  SpawnEffectAnimation(3, 0, nullptr, 1.0f, 25, false);
  draws = DrawOnce();
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ(L".\\texture\\アニメーション\\slash\\blue12.bmp", draws[0].path);
}

TEST_F(EffectTest, ANegativeStartAgeDelaysTheWholeAnimation) {
  // Nine updates take the age from -10 to -1, where nothing is drawn. The tenth reaches 0 and
  // shows frame 00, and from there the usual 24 updates of id 32 apply: it draws at age 23 and is
  // gone at 24.
  SpawnEffectAnimation(32, 0, nullptr, 1.0f, -10, false);
  for (int i = 0; i < 9; ++i) {
    UpdateEffectAnimations();
    EXPECT_TRUE(DrawOnce().empty()) << i;
  }
  UpdateEffectAnimations();
  const std::vector<DrawCall> first = DrawOnce();
  ASSERT_EQ(1u, first.size());
  EXPECT_EQ(L".\\texture\\アニメーション\\smoke2\\white00.bmp", first[0].path);
  for (int i = 0; i < 23; ++i) UpdateEffectAnimations();
  EXPECT_EQ(1u, DrawOnce().size());
  UpdateEffectAnimations();
  EXPECT_TRUE(g_EffectAnimations.empty());
}

// For id 1 the image is mirrored when exactly one of side 1 and the argument holds. For id 90 on
// side 1 the argument alone decides.
TEST_F(EffectTest, AnimationsMirrorOnSideOneUnlessTheirArgumentTurnsItBack) {
  struct Row {
    int id, side;
    bool mirror;
    int drawnMirror;
    double screenX;
  } rows[] = {
      {1, 0, false, 0, 130}, {1, 0, true, 1, 130},   {1, 1, false, 1, 510},
      {1, 1, true, 0, 510},  {90, 1, false, 0, 510}, {90, 1, true, 1, 510},
  };
  for (const Row& row : rows) {
    g_EffectAnimations.clear();
    // The fractions are there to show that screen positions are whole pixels: 20.9 counts as 20,
    // giving 110 + 20 = 130 on side 0 and 530 - 20 = 510 on side 1.
    const float xy[2] = {20.9f, -5.5f};
    SpawnEffectAnimation(row.id, row.side, xy, 2.5f, 0, row.mirror);
    const std::vector<DrawCall> draws = DrawOnce();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(row.drawnMirror, draws[0].mirror) << row.id << " side " << row.side << " " << row.mirror;
    EXPECT_EQ(row.screenX, draws[0].x);
    EXPECT_EQ(235.0, draws[0].y);
    EXPECT_EQ(row.id == 90 ? 32.0 : 64.0, draws[0].cx);
    EXPECT_EQ(draws[0].cx, draws[0].cy);
    EXPECT_EQ(2.5, draws[0].scaleX);
    EXPECT_EQ(2.5, draws[0].scaleY);
    EXPECT_EQ(0.0, draws[0].angle);
  }
}

// Mode 1 is alpha blending and mode 2 is additive, both with parameter 255 for full opacity. The
// draws come in spawn order, so the first belongs to id 45.
TEST_F(EffectTest, AnimationsDrawInTheirBlendAtFullOpacityThenResetIt) {
  SpawnEffectAnimation(45, 0, nullptr, 1.0f, 0, false);  // blood: alpha blended
  SpawnEffectAnimation(14, 0, nullptr, 1.0f, 0, false);  // explosion: additive
  const std::vector<DrawCall> draws = DrawOnce();
  ASSERT_EQ(2u, draws.size());
  EXPECT_EQ(1, draws[0].blendMode);
  EXPECT_EQ(255, draws[0].blendParam);
  EXPECT_EQ(2, draws[1].blendMode);
  // The last blend call on record must put mode 0 back, or whatever is drawn next would inherit
  // the additive mode.
  EXPECT_EQ((std::pair<int, int>{0, 255}), Rec().blends.back());
}

TEST_F(EffectTest, InstancesShareOneFrameSetThatIsFreedAfter500UndrawnUpdatesAndReloaded) {
  // The second instance runs 20 updates ahead, so the two ask for different frames at the same
  // moment and still add up to 10 reads instead of 20.
  SpawnEffectAnimation(14, 0, nullptr, 1.0f, 0, false);
  SpawnEffectAnimation(14, 1, nullptr, 1.0f, 20, false);
  // Drawing comes before updating, so the update that removes the last instance already counts as
  // the first undrawn one. With the 498 below that makes 499, one short of the limit, and the next
  // update frees all 10 handles.
  while (!g_EffectAnimations.empty()) {
    DrawOnce();
    UpdateEffectAnimations();
  }
  EXPECT_EQ(10u, Rec().loaded.size()) << "two instances, one set, each frame read once";
  // The last draw came one update before the end of the play.
  for (int i = 0; i < 498; ++i) UpdateEffectAnimations();
  ASSERT_EQ(1u, g_AnimationFrameCache.count(14));
  EXPECT_TRUE(Rec().freed.empty());
  UpdateEffectAnimations();
  EXPECT_EQ(0u, g_AnimationFrameCache.count(14));
  EXPECT_EQ(10u, Rec().freed.size());

  SpawnEffectAnimation(14, 0, nullptr, 1.0f, 0, false);
  const std::vector<DrawCall> draws = DrawOnce();
  EXPECT_EQ(11u, Rec().loaded.size()) << "read again on its next use";
  ASSERT_EQ(1u, draws.size());
  // The recorder's handles count its loads, so handle 11 proves a new read; a stale cached one
  // would be 10 or less.
  EXPECT_EQ(11, draws[0].handle);
}

TEST_F(EffectTest, TheCacheFreesSeveralExpiredSetsInOneAgingStep) {
  for (int id : {14, 15, 16, 17}) SpawnEffectAnimation(id, 0, nullptr, 1.0f, 0, false);
  DrawOnce();
  // The single draw needed only the first frame of each set. Completing the sets here is what
  // makes the total of 40 freed handles at the end exact.
  for (int id : {14, 15, 16, 17}) GetAnimationFrames(id);  // every frame read
  // Clearing the instances leaves the frame cache alone. Sets 14, 16 and 17 were last drawn
  // together, so they reach the limit in the same update and the aging step has to erase several
  // entries in one pass.
  g_EffectAnimations.clear();
  SpawnEffectAnimation(15, 0, nullptr, 1.0f, 0, false);
  for (int i = 0; i < 500; ++i) {
    UpdateEffectAnimations();
    if (!g_EffectAnimations.empty()) DrawOnce();  // 15 stays in use while it plays
  }
  EXPECT_EQ(0u, g_AnimationFrameCache.count(14));
  EXPECT_EQ(0u, g_AnimationFrameCache.count(16));
  EXPECT_EQ(0u, g_AnimationFrameCache.count(17));
  EXPECT_EQ(1u, g_AnimationFrameCache.count(15));
  // Releasing frees what the aging step kept, here set 15, so the 40 handles cover all four sets.
  ReleaseEffectAnimations();
  EXPECT_TRUE(g_AnimationFrameCache.empty());
  EXPECT_EQ(40u, Rec().freed.size());
}

// Ids outside the table and ids with no frames are both refused. There is no single upper limit to
// test against: 94 is empty while 96, above it, can be spawned.
TEST_F(EffectTest, IdsWithoutFramesAreNotSpawned) {
  for (int id : {0, 94, 97, -1, 1000}) SpawnEffectAnimation(id, 0, nullptr, 1.0f, 0, false);
  EXPECT_TRUE(g_EffectAnimations.empty());
  SpawnEffectAnimation(96, 0, nullptr, 1.0f, 0, false);
  SpawnEffectAnimation(93, 0, nullptr, 1.0f, 0, false);
  EXPECT_EQ(2u, g_EffectAnimations.size());
}

TEST_F(EffectTest, MissingAnimationFramesAndBrokenInstancesDrawNothing) {
  // The recorder fails the load of this path. The instance must go on regardless, and four updates
  // later it draws red01 with its real path.
  Rec().missing.insert(L".\\texture\\アニメーション\\ball\\red00.bmp");
  SpawnEffectAnimation(64, 0, nullptr, 1.0f, 0, false);
  std::vector<DrawCall> draws = DrawOnce();
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ(-1, draws[0].handle) << "a -1 handle, which the kit draws as nothing";
  for (int i = 0; i < 4; ++i) UpdateEffectAnimations();
  draws = DrawOnce();
  EXPECT_EQ(L".\\texture\\アニメーション\\ball\\red01.bmp", draws.at(0).path);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  g_EffectAnimations.clear();
  // A position that is not a number, a negative scale and a scale that is not a number must each
  // leave the draw list empty. Whether they are refused at the spawn or skipped at the draw is not
  // checked.
  const float badXY[2] = {nan, 0};
  SpawnEffectAnimation(64, 0, badXY, 1.0f, 0, false);
  SpawnEffectAnimation(64, 0, nullptr, -2.0f, 0, false);
  SpawnEffectAnimation(64, 0, nullptr, nan, 0, false);
  EXPECT_TRUE(DrawOnce().empty());
}

// Loading the table again drops the running instances, so none goes on playing against replaced
// definitions.
TEST_F(EffectTest, ANewTableEmptiesTheRunningAnimations) {
  SpawnEffectAnimation(1, 0, nullptr, 1.0f, 0, false);
  LoadEffectAnimationTable();
  EXPECT_TRUE(g_EffectAnimations.empty());
  EXPECT_EQ(0, g_EffectAnimationDefs[94].frameCount);
  EXPECT_EQ(30, g_EffectAnimationDefs[3].frameCount);
}

}  // namespace
}  // namespace effects_test
