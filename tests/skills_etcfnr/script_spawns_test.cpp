// Where the scripts put their effects: the five-point patterns, and the angles that mirror with
// the acting side (chains, bits, feathers), read from the spawned objects and animations.
#include <cmath>

#include "battle/battle_sides.h"
#include "platform/os/os.h"
#include "script_fixture.h"

namespace {

// Each test plays one skill through RunSkill and compares what the script spawned, frame by frame,
// with positions and angles recomputed here from plain trigonometry. RunSkill starts a new battle
// before every run, so the loops over both sides carry nothing over, and it hands back a trace
// keyed by frame. Where a script aims by side, one side uses the angle a and the other kPi - a, or
// a tilt of opposite sign.
constexpr float kPi = 3.14159265f;

class ScriptSpawns : public SkillScriptTest {
 protected:
  // Spawns one probe animation and skips the test when the list does not grow, since the tests
  // could then find nothing to measure. The probe is cleared afterwards so that it cannot be taken
  // for the skill's own effect.
  void SetUp() override {
    SkillScriptTest::SetUp();
    StartBattle({{L"CHR_FENNORY_F", 25}}, {{L"CHR_ROBO", 25}});
    const size_t before = g_EffectAnimations.size();
    SpawnEffectAnimation(1, 0, nullptr, 1.0f, 0, false);
    if (g_EffectAnimations.size() == before) GTEST_SKIP() << "the effect services drop spawns";
    g_EffectAnimations.clear();
  }
  CScriptTrace RunSkill(int side, const wchar_t* id) {
    StartBattle({{L"CHR_FENNORY_F", 25}}, {{L"CHR_ROBO", 25}});
    CActionContext action = Action(side, id, ACTION_RESULT_SUCCESS);
    return Run(&action);
  }
  // A frame with no record gives an empty list, so a late or missing spawn fails the caller's size
  // check instead of throwing from at().
  static std::vector<CEffectObject> ObjectsAt(const CScriptTrace& trace, int frame) {
    return trace.frames.count(frame) ? trace.frames.at(frame).objects : std::vector<CEffectObject>{};
  }
};

// Steps of 144 degrees, two fifths of a turn: k = 0 to 4 gives 0, 144, 288, 72 and 216 degrees, so
// all five points are hit, skipping a neighbour each time.
float StarAngle(int k) {
  return static_cast<float>(k) * 4.0f * kPi / 5.0f;
}

TEST_F(ScriptSpawns, TheWarpBlinksOnTheFivePointsOfAStarInDrawingOrder) {
  const CScriptTrace trace = RunSkill(1, L"SKL_ETC_GONKOWARP");
  for (int k = 0; k < 5; ++k) {
    const auto objects = ObjectsAt(trace, 48 + 8 * k);
    ASSERT_EQ(objects.size(), 1u) << k;
    EXPECT_EQ(objects[0].side, 1);
    EXPECT_NEAR(objects[0].x, 80.0f * std::cos(StarAngle(k)), 0.01f) << k;
    EXPECT_NEAR(objects[0].y, 80.0f * std::sin(StarAngle(k)), 0.01f) << k;
    EXPECT_EQ(objects[0].mover, MoveFlashSmall);
    EXPECT_EQ(objects[0].mirror, 1);
  }
}

TEST_F(ScriptSpawns, TheDoubleKnuckleStormsFistsLandOnAStarAroundTheFoe) {
  const CScriptTrace trace = RunSkill(0, L"SKL_ETC_OXMDBNKNUCKLE_HY");
  for (int k = 0; k < 5; ++k) {
    // Other animations may share the frame, but the fist has to come first in it.
    const auto& animations = trace.frames.at(64 + 4 * k).animations;
    ASSERT_GE(animations.size(), 1u);
    EXPECT_EQ(animations[0].side, 1);
    // The star is centred 32 to the right of the origin: k = 0 lands on (80, 0).
    EXPECT_NEAR(animations[0].x, 32.0f + 48.0f * std::cos(StarAngle(k)), 0.01f);
    EXPECT_NEAR(animations[0].y, 48.0f * std::sin(StarAngle(k)), 0.01f);
  }
}

TEST_F(ScriptSpawns, TheChainsTiltTheOtherWayForTheOtherSide) {
  // Row 1 is row 0 negated, while the offsets below serve both sides: the first chain sits at 64
  // with angle pi/2 - 0.2 for side 0 and pi/2 + 0.2 for side 1.
  const float tilts[2][4] = {{-0.2f, 0.1f, 0.2f, -0.1f}, {0.2f, -0.1f, -0.2f, 0.1f}};
  const float offsets[4] = {64.0f, -32.0f, -64.0f, 32.0f};
  for (int side = 0; side < 2; ++side) {
    const CScriptTrace trace = RunSkill(side, L"SKL_FNR_ULMINACHAIN");
    for (int i = 0; i < 4; ++i) {
      const auto objects = ObjectsAt(trace, 48 + 8 * i);
      ASSERT_EQ(objects.size(), 1u);
      EXPECT_EQ(objects[0].side, OtherSide(side));
      EXPECT_EQ(objects[0].mirror, 0);
      EXPECT_EQ(objects[0].frameCount, 6);
      EXPECT_FLOAT_EQ(objects[0].x, offsets[i]);
      EXPECT_NEAR(objects[0].angle, kPi / 2.0f + tilts[side][i], 1e-5f) << side << " " << i;
    }
  }
}

TEST_F(ScriptSpawns, TheSevenBitsFanOutAtMirroredAnglesOnTheTwoSides) {
  struct Case {
    const wchar_t* id;
    float step;  // angle of bit i on side 1: -pi/2 + step * i
  };
  for (const Case& c :
       {Case{L"SKL_FNR_GIMMORABIT", 2.0f * kPi / 7.0f}, Case{L"SKL_FNR_SPRINGSTORM", -2.0f * kPi / 7.0f},
        Case{L"SKL_FNR_TENTACLE", -2.0f * kPi / 7.0f}}) {
    for (int side = 0; side < 2; ++side) {
      const CScriptTrace trace = RunSkill(side, c.id);
      const auto objects = ObjectsAt(trace, 48);
      ASSERT_EQ(objects.size(), 7u) << WideToUtf8(c.id);
      for (int i = 0; i < 7; ++i) {
        const float a = -kPi / 2.0f + c.step * static_cast<float>(i);
        // kPi - a flips left and right but keeps up and down. The raw numbers are compared without
        // wrapping: bit 0 on side 0 must be 3pi/2, not -pi/2.
        EXPECT_NEAR(objects[i].angle, side == 1 ? a : kPi - a, 1e-5f)
            << WideToUtf8(c.id) << " side " << side << " bit " << i;
        EXPECT_EQ(objects[i].mirror, 0);
        EXPECT_EQ(objects[i].side, side);
      }
    }
  }
}

TEST_F(ScriptSpawns, TheBossFeathersRingTheBeamsTargetAndMirrorForSideOne) {
  for (int side = 0; side < 2; ++side) {
    const CScriptTrace trace = RunSkill(side, L"SKL_ETC_JOVUEND");
    const auto objects = ObjectsAt(trace, 32);
    ASSERT_EQ(objects.size(), 6u);
    for (int k = 0; k < 6; ++k) {
      const float a = static_cast<float>(k) * kPi / 3.0f;
      // The ring does not move with the side: k = 0 is at x = 408 and k = 3 at x = -152 for both.
      EXPECT_NEAR(objects[k].x, 128.0f + 280.0f * std::cos(a), 0.01f);
      EXPECT_NEAR(objects[k].y, 280.0f * std::sin(a), 0.01f);
      // Here side 1 gets the mirrored angle, the reverse of the bits above: k = 1 is pi/3 for side
      // 0 and 2pi/3 for side 1.
      EXPECT_NEAR(objects[k].angle, side == 0 ? a : kPi - a, 1e-5f) << side << " " << k;
      EXPECT_EQ(objects[k].mover, k % 2 == 0 ? MoveRecoilThenLaunchRed : MoveRecoilThenLaunchBlue);
      EXPECT_EQ(objects[k].mirror, 0);
    }
    const auto beam = ObjectsAt(trace, 64);
    ASSERT_EQ(beam.size(), 1u);
    EXPECT_EQ(beam[0].mover, MoveBeamFlash);
    EXPECT_FLOAT_EQ(beam[0].x, 320.0f);
  }
}

}  // namespace
