// Effect objects on the recording fake: spawning and frame files, the update pass, the draw at
// the side anchors with its mirror rule, strip mode and the beam, broken input.
#include <cmath>
#include <limits>

#include "effect_recorder.h"

namespace effects_test {
namespace {

constexpr float kNoAngle = 6 * 3.14159265f;

// Lives through the update that shows it age 0 and ends in the next, which shows it age 1, because
// the age goes up after the mover has run. Each mover here clears fresh itself, since a fresh
// object is not drawn.
bool EndOnSecondCall(CEffectObject* o) {
  o->fresh = 0;
  return o->age < 1;
}
bool Keep(CEffectObject* o) {
  o->fresh = 0;
  return true;
}
bool EndAtOnce(CEffectObject* o) {
  o->fresh = 0;
  return false;
}

TEST_F(EffectTest, SpawnLoadsNumberedFramesAndTakesOnlyRealAngles) {
  SpawnEffectObject(1, L"etc\\dice", 12, true, Keep, nullptr, 1.5f);
  const CEffectObject& o = g_EffectObjects.at(0);
  ASSERT_EQ(12u, Rec().loaded.size());
  EXPECT_EQ(L".\\texture\\オブジェクト\\etc\\dice00.bmp", Rec().loaded[0]);
  EXPECT_EQ(L".\\texture\\オブジェクト\\etc\\dice09.bmp", Rec().loaded[9]);
  EXPECT_EQ(L".\\texture\\オブジェクト\\etc\\dice10.bmp", Rec().loaded[10]);
  EXPECT_EQ(L".\\texture\\オブジェクト\\etc\\dice11.bmp", Rec().loaded[11]);
  EXPECT_EQ(12, o.frames[11]);
  EXPECT_EQ(-1, o.frames[12]);
  EXPECT_TRUE(o.fresh);
  EXPECT_EQ(1, o.side);
  EXPECT_EQ(1, o.blendMode);
  EXPECT_EQ(0.0f, o.x);
  EXPECT_EQ(0.0f, o.y);
  EXPECT_EQ(1.0f, o.alpha);
  EXPECT_EQ(1.0f, o.scale);
  EXPECT_EQ(1.5f, o.angle);
  EXPECT_TRUE(o.mirror);

  // 12.566371 is 4 * pi as a float and already counts as no angle, as does kNoAngle at about
  // 18.85. 12.5, just below it, is stored as given, and so is -7. NaN must end up as 0 too.
  struct {
    float given, kept;
  } angles[] = {{kNoAngle, 0.0f},
                {12.566371f, 0.0f},
                {12.5f, 12.5f},
                {-7.0f, -7.0f},
                {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  const float at[2] = {12.0f, -30.0f};
  for (auto angle : angles) {
    SpawnEffectObject(0, L"a", 1, false, Keep, at, angle.given);
    EXPECT_EQ(angle.kept, g_EffectObjects.back().angle) << angle.given;
    EXPECT_EQ(12.0f, g_EffectObjects.back().x);
    EXPECT_EQ(-30.0f, g_EffectObjects.back().y);
  }

  // A count above what an object holds is clamped to 16 frames, one below 1 to one.
  Rec().loaded.clear();
  SpawnEffectObject(0, L"big", 40, false, Keep, nullptr, kNoAngle);
  EXPECT_EQ(16u, Rec().loaded.size());
  EXPECT_EQ(16, g_EffectObjects.back().frameCount);
  Rec().loaded.clear();
  SpawnEffectObject(0, L"none", 0, false, Keep, nullptr, kNoAngle);
  EXPECT_EQ(1u, Rec().loaded.size());
}

// The middle object ends in the second pass. If removing it made the loop skip its neighbour, the
// last object would stay at age 1 instead of 2.
TEST_F(EffectTest, UpdatePassAgesEveryObjectOnceEvenWhenOneBeforeItEnds) {
  SpawnEffectObject(0, L"a", 1, false, Keep, nullptr, kNoAngle);
  SpawnEffectObject(0, L"b", 1, false, EndOnSecondCall, nullptr, kNoAngle);
  SpawnEffectObject(0, L"c", 1, false, Keep, nullptr, kNoAngle);
  UpdateEffectObjects();
  UpdateEffectObjects();
  ASSERT_EQ(2u, g_EffectObjects.size());
  EXPECT_EQ(2, g_EffectObjects[0].age);
  EXPECT_EQ(2, g_EffectObjects[1].age);
  EXPECT_EQ(L".\\texture\\オブジェクト\\c00.bmp", Rec().loaded[g_EffectObjects[1].frames[0] - 1]);
  EXPECT_TRUE(Rec().freed.empty()) << "an ended object's picture stays for the battle";
}

TEST_F(EffectTest, ObjectWithoutMoverShowsItsSpawnValuesUntilAge64) {
  SpawnEffectObject(0, L"still", 1, false, nullptr, nullptr, kNoAngle);
  // These passes show the object ages 0 to 63 and leave it at 64, still in the list; the 65th pass
  // below finds age 64 and removes it.
  for (int i = 0; i < 64; ++i) UpdateEffectObjects();
  ASSERT_EQ(1u, g_EffectObjects.size());
  EXPECT_EQ(64, g_EffectObjects[0].age);
  DrawEffectObjects();
  ASSERT_EQ(1u, Rec().draws.size());
  EXPECT_EQ(1.0, Rec().draws[0].scaleX);
  EXPECT_EQ(255, Rec().draws[0].blendParam);
  UpdateEffectObjects();
  EXPECT_TRUE(g_EffectObjects.empty());
}

// A mover that spawns while the pass runs: the new objects wait for the end of the pass, and
// the object the mover holds stays where it is.
bool SpawnMany(CEffectObject* o) {
  // Only the first call sees fresh set, so the flag must be tested before it is cleared below.
  // Without the test the parent would add a hundred children in every pass.
  if (o->fresh) {
    for (int i = 0; i < 100; ++i) SpawnEffectObject(o->side, L"child", 1, false, Keep, nullptr, kNoAngle);
  }
  o->fresh = 0;
  // Written after the hundred spawns: had they grown the list at once, o could point at storage
  // that has moved, and the test might not find 5 in slot 0.
  o->x = 5.0f;
  return true;
}

TEST_F(EffectTest, SpawnsDuringTheUpdatePassJoinTheListAfterIt) {
  SpawnEffectObject(0, L"parent", 1, false, SpawnMany, nullptr, kNoAngle);
  SpawnEffectObject(0, L"next", 1, false, Keep, nullptr, kNoAngle);
  UpdateEffectObjects();
  ASSERT_EQ(102u, g_EffectObjects.size());
  EXPECT_EQ(5.0f, g_EffectObjects[0].x);
  EXPECT_EQ(1, g_EffectObjects[0].age);
  EXPECT_EQ(1, g_EffectObjects[1].age);
  EXPECT_EQ(0, g_EffectObjects[2].age) << "a child is not updated in the pass that spawned it";
  EXPECT_TRUE(g_EffectObjects[2].fresh);
  EXPECT_EQ(3u, Rec().loaded.size()) << "the hundred children share one picture";
  EXPECT_EQ(g_EffectObjects[2].frames[0], g_EffectObjects[101].frames[0]);
}

// A battle reads each frame file once: objects of the same picture share its handles, whether
// spawned at once, after the first ones ended or during the update pass, and a file that does
// not load is not tried again. The pictures are freed once each, in the order read, when the
// battle's objects are released, never while an object holds one.
TEST_F(EffectTest, EachPictureIsReadOnceABattleAndFreedOnlyAtTheRelease) {
  Rec().missing.insert(L".\\texture\\オブジェクト\\shot02.bmp");
  // Each round leaves one parent and its 100 children, as the four shots end in the second pass,
  // so three rounds give 3 * 101 = 303 objects.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 4; ++i) {
      SpawnEffectObject(i % 2, L"shot", 3, i == 1, EndOnSecondCall, nullptr, kNoAngle);
    }
    SpawnEffectObject(0, L"parent", 1, false, SpawnMany, nullptr, kNoAngle);
    UpdateEffectObjects();
    UpdateEffectObjects();
  }
  // The failed shot02 counts as a load call and as a known picture but gets no handle: shot00,
  // shot01, parent00 and child00 take 1 to 4.
  EXPECT_EQ(5, Rec().loadCalls) << "shot00 to shot02, parent00 and child00";
  EXPECT_EQ(5, EffectObjectPictureCount());
  EXPECT_EQ(303u, g_EffectObjects.size());
  const CEffectObject& child = g_EffectObjects.back();
  EXPECT_EQ(L".\\texture\\オブジェクト\\child00.bmp", Rec().loaded.at(child.frames[0] - 1));
  SpawnEffectObject(1, L"shot", 3, false, Keep, nullptr, kNoAngle);
  EXPECT_EQ((std::vector<int>{1, 2, -1}),
            std::vector<int>(g_EffectObjects.back().frames, g_EffectObjects.back().frames + 3));
  EXPECT_TRUE(Rec().freed.empty());

  ReleaseEffectObjects();
  EXPECT_TRUE(g_EffectObjects.empty());
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), Rec().freed);
  EXPECT_EQ(0, Rec().freedWhileHeld);
  EXPECT_EQ(0, EffectObjectPictureCount());
  // The next battle reads its pictures afresh.
  SpawnEffectObject(0, L"shot", 1, false, Keep, nullptr, kNoAngle);
  // Five calls before the release plus this one. The fake does not reuse numbers after a free, so
  // the new handle is 5.
  EXPECT_EQ(6, Rec().loadCalls);
  EXPECT_EQ(5, g_EffectObjects.back().frames[0]);
}

// After a display mode change has deleted every image, a picture the battle read before is read
// again for the objects spawned afterwards, then shared as before.
TEST_F(EffectTest, APictureTheKitNoLongerHoldsIsReadAgain) {
  SpawnEffectObject(0, L"wheel", 2, false, Keep, nullptr, kNoAngle);
  // The fake shows the loss only through its size query, which now fails for handles 1 and 2. The
  // next spawn reads both files again as 3 and 4, and the third object shares those.
  Rec().gone = {1, 2};
  SpawnEffectObject(0, L"wheel", 2, false, Keep, nullptr, kNoAngle);
  SpawnEffectObject(1, L"wheel", 2, false, Keep, nullptr, kNoAngle);
  EXPECT_EQ(4u, Rec().loaded.size());
  EXPECT_EQ(3, g_EffectObjects[1].frames[0]);
  EXPECT_EQ(4, g_EffectObjects[2].frames[1]);
  EXPECT_EQ(L".\\texture\\オブジェクト\\wheel01.bmp", Rec().loaded[3]);
}

TEST_F(EffectTest, DrawSitsAtTheSideAnchorsAndMirrorsOnSideZeroOnly) {
  // Side 0 draws at 110 + x and side 1 at 530 - x, both at 240 + y, with the offset cut toward
  // zero first: -2.7 becomes -2, giving 108 on side 0 and 532 on side 1, and -3.9 becomes -3,
  // giving 237. An x of 420 reaches the other side's anchor.
  struct Row {
    int side;
    float x, y;
    bool mirror;
    double screenX, screenY;
    int drawnMirror;
  };
  const Row rows[] = {
      {0, 50, 20, true, 160, 260, 1},        {1, 50, 20, true, 480, 260, 0},
      {0, -2.7f, -3.9f, false, 108, 237, 0}, {1, -2.7f, 3.9f, false, 532, 243, 0},
      {0, 420, 0, false, 530, 240, 0},       {1, 420, 0, false, 110, 240, 0},
  };
  for (const Row& row : rows) {
    ClearEffectObjects();
    Rec().draws.clear();
    const float xy[2] = {row.x, row.y};
    SpawnEffectObject(row.side, L"thing", 1, row.mirror, nullptr, xy, 0.75f);
    // One pass is needed even without a mover, because the draw skips an object still marked
    // fresh.
    UpdateEffectObjects();
    DrawEffectObjects();
    ASSERT_EQ(1u, Rec().draws.size());
    const DrawCall& d = Rec().draws[0];
    EXPECT_EQ(row.screenX, d.x) << row.side << " " << row.x;
    EXPECT_EQ(row.screenY, d.y) << row.side << " " << row.y;
    EXPECT_EQ(row.drawnMirror, d.mirror) << row.side;
    EXPECT_EQ(32.0, d.cx);
    EXPECT_EQ(24.0, d.cy);
    EXPECT_EQ(0.75, d.angle) << "the angle is never mirrored";
  }
}

TEST_F(EffectTest, FreshObjectsAreNotDrawnAndTheBlendIsResetAfterThePass) {
  SpawnEffectObject(0, L"new", 1, false, MoverFlash, nullptr, kNoAngle);
  DrawEffectObjects();
  EXPECT_TRUE(Rec().draws.empty());
  SpawnEffectObject(0, L"gone", 1, false, EndAtOnce, nullptr, kNoAngle);
  UpdateEffectObjects();
  DrawEffectObjects();
  ASSERT_EQ(1u, g_EffectObjects.size()) << "a mover ending on its first call leaves nothing";
  ASSERT_EQ(1u, Rec().draws.size());
  // MoverFlash at age 0: additive, alpha 0.
  EXPECT_EQ(2, Rec().draws[0].blendMode);
  EXPECT_EQ(0, Rec().draws[0].blendParam);
  EXPECT_EQ(1.25, Rec().draws[0].scaleX);
  // The last blend call must go back to mode 0 with 255, the state the recorder starts in, or
  // whatever is drawn next would inherit the additive one.
  EXPECT_EQ((std::pair<int, int>{0, 255}), Rec().blends.back());
}

TEST_F(EffectTest, StripModeDrawsOneBandOfFrameZeroUnscaledAndTheBeamNarrowsWithAlpha) {
  Rec().imageW = 128;
  Rec().imageH = 512;
  const float xy[2] = {100, 10};
  SpawnEffectObject(0, L"strip", 2, true, MoverStripCycle, xy, 1.0f);
  for (int i = 0; i < 6; ++i) UpdateEffectObjects();  // ages 0..5: band (5 / 2) % 4 = 2
  DrawEffectObjects();
  ASSERT_EQ(1u, Rec().draws.size());
  const DrawCall& strip = Rec().draws[0];
  EXPECT_EQ(Call::Part, strip.kind);
  EXPECT_EQ(g_EffectObjects[0].frames[0], strip.handle);
  // The side 0 anchor plus the offset is 110 + 100 = 210 and 240 + 10 = 250; half of the 128 band
  // comes off each to reach the top left corner. Band 2 starts 2 * 128 = 256 rows down.
  EXPECT_EQ(210 - 64, strip.dstX);
  EXPECT_EQ(250 - 64, strip.dstY);
  EXPECT_EQ(0, strip.srcX);
  EXPECT_EQ(256, strip.srcY);
  EXPECT_EQ(128, strip.w);
  EXPECT_EQ(128, strip.h);
  EXPECT_EQ(1, strip.mirror);
  EXPECT_EQ(2, strip.blendMode);
  EXPECT_EQ(static_cast<int>(0.625f * 255.0f), strip.blendParam);

  ClearEffectObjects();
  Rec().draws.clear();
  SpawnEffectObject(1, L"beam", 4, false, MoverBeam, nullptr, kNoAngle);
  for (int i = 0; i < 71; ++i) UpdateEffectObjects();  // age 70: alpha 0.625
  DrawEffectObjects();
  ASSERT_EQ(1u, Rec().draws.size());
  EXPECT_EQ(4.0, Rec().draws[0].scaleX);
  // Height is the scale times the alpha, 4 * 0.625 = 2.5, while the width keeps the full 4.
  EXPECT_EQ(2.5, Rec().draws[0].scaleY);
  EXPECT_EQ(2, Rec().draws[0].blendMode);

  // The same picture with another mover keeps its full height.
  ClearEffectObjects();
  Rec().draws.clear();
  SpawnEffectObject(1, L"flash", 4, false, MoverFadeInOut, nullptr, kNoAngle);
  for (int i = 0; i < 90; ++i) UpdateEffectObjects();
  DrawEffectObjects();
  EXPECT_EQ(Rec().draws[0].scaleX, Rec().draws[0].scaleY);
}

TEST_F(EffectTest, MissingFramesAndBrokenObjectsDrawNothingAndTheBattleGoesOn) {
  Rec().missing.insert(L".\\texture\\オブジェクト\\gone01.bmp");
  SpawnEffectObject(0, L"gone", 2, false, MoverShotFlicker, nullptr, kNoAngle);
  std::vector<int> drawnAt;
  // On each turn a equals the age the mover sees. The flicker changes between frames 0 and 1 every
  // two ages, so ages 2, 3, 6, 7 and so on ask for the missing frame.
  for (int a = 0; a < 20; ++a) {
    UpdateEffectObjects();
    Rec().draws.clear();
    DrawEffectObjects();
    if (!Rec().draws.empty()) drawnAt.push_back(a);
  }
  EXPECT_EQ((std::vector<int>{0, 1, 4, 5, 8, 9, 12, 13, 16, 17}), drawnAt) << "frame 1 is missing";

  // A frame index past the loaded frames, or past 16, draws nothing.
  ClearEffectObjects();
  SpawnEffectObject(0, L"one", 1, false, Keep, nullptr, kNoAngle);
  UpdateEffectObjects();
  // Keep leaves frameIndex alone, so the value written here is the one drawn. 1 and 15 are slots
  // that were not loaded, 16 and 400 lie past the 16 slots and -1 before them.
  for (int index : {1, 15, 16, 400, -1}) {
    g_EffectObjects[0].frameIndex = index;
    Rec().draws.clear();
    DrawEffectObjects();
    EXPECT_TRUE(Rec().draws.empty()) << index;
  }

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each row has one bad value among good ones. 1e30 is finite but far too large for an int screen
  // position, so a check for finite values alone would let it through.
  struct Broken {
    float x, y, scale, alpha;
  } broken[] = {{nan, 0, 1, 1}, {0, nan, 1, 1}, {1e30f, 0, 1, 1},    {0, 0, -1, 1},
                {0, 0, nan, 1}, {0, 0, 1, nan}, {0, -INFINITY, 1, 1}};
  for (const Broken& b : broken) {
    ClearEffectObjects();
    SpawnEffectObject(0, L"one", 1, false, Keep, nullptr, kNoAngle);
    UpdateEffectObjects();
    CEffectObject& o = g_EffectObjects[0];
    o.x = b.x, o.y = b.y, o.scale = b.scale, o.alpha = b.alpha;
    Rec().draws.clear();
    DrawEffectObjects();
    o.stripMode = 1;
    o.stripFrameHeight = 128;
    DrawEffectObjects();
    o.stripMode = 0;
    o.mover = MoverBeam;
    DrawEffectObjects();
    // Written as !(scale >= 0) so that NaN counts as broken as well as -1, since comparing with
    // NaN gives false. The draws of the three modes add up, and those two rows expect exactly one,
    // the strip's.
    const bool onlyScaleBroken = !(b.scale >= 0) && std::isfinite(b.x) && std::isfinite(b.y) && b.alpha == 1;
    // A strip ignores the scale: only its own broken values stop it.
    EXPECT_EQ(onlyScaleBroken ? 1u : 0u, Rec().draws.size()) << b.x << " " << b.y << " " << b.scale;
  }
}

TEST_F(EffectTest, ReleaseFreesEveryFrameAndClearFreesNone) {
  SpawnEffectObject(0, L"a", 3, false, Keep, nullptr, kNoAngle);
  SpawnEffectObject(1, L"b", 2, false, Keep, nullptr, kNoAngle);
  // Clearing forgets the pictures as well as the objects, without freeing them: handles 1 to 5 are
  // dropped, the same files are read again as 6 to 10, and the release frees only those.
  ClearEffectObjects();
  EXPECT_TRUE(g_EffectObjects.empty());
  EXPECT_TRUE(Rec().freed.empty());
  SpawnEffectObject(0, L"a", 3, false, Keep, nullptr, kNoAngle);
  SpawnEffectObject(1, L"b", 2, false, Keep, nullptr, kNoAngle);
  ReleaseEffectObjects();
  EXPECT_TRUE(g_EffectObjects.empty());
  EXPECT_EQ((std::vector<int>{6, 7, 8, 9, 10}), Rec().freed);
}

}  // namespace
}  // namespace effects_test
