// The placement patterns the group's effects share, on the members that show them.
#include <cmath>

#include "platform/os/os.h"
#include "skills/effects/effect_movers.h"
#include "zbi_fixture.h"

namespace {

const double kPi = 3.14159265358979323846;
const float kNoAngle = 18.849556f;

// The star order's angles: each spawn turns 4 pi/5 from the one before.
float StarAngle(int k) {
  // The running angles are wrapped into -pi..pi: two turns of 4 pi/5 make 8 pi/5, written here as
  // -2 pi/5, and three make 12 pi/5, written as 2 pi/5. The unwrapped angle would point the same
  // way but could change the last bits of the float, and the positions below are compared exactly.
  // k runs from 0 to 4.
  const double turns[5] = {0.0, 4.0 * kPi / 5.0, -2.0 * kPi / 5.0, 2.0 * kPi / 5.0, -4.0 * kPi / 5.0};
  return static_cast<float>(turns[k]);
}

// An empty text lets every call through. Frames stay in call order and repeats are kept, so a
// missing, extra or late call changes the result.
std::vector<int> Frames(const std::vector<CEffectCall>& calls, const std::wstring& text = L"") {
  std::vector<int> out;
  for (const CEffectCall& c : calls)
    if (text.empty() || c.text == text) out.push_back(c.frame);
  return out;
}

class ZbiPatterns : public ZbiScriptTest {
 protected:
  // Stops at 127, one frame before the outcome, so only the presentation is recorded. Tests that
  // call this in a loop count the calls of the latest run alone and so depend on each battle
  // starting with an empty record.
  void Show(int side, const wchar_t* id) {
    StartBattle();
    CActionContext action = Action(side, id, ACTION_RESULT_MISS);
    Run(&action, 1, 127);
  }
};

TEST_F(ZbiPatterns, AoakaCrashStrikesTheFoeAtTwoOffsetsAndTheirScreenPoints) {
  Show(0, L"SKL_ZBI_AOAKACRASH");
  const std::vector<CEffectCall> objects = Calls(CEffectCall::OBJECT);
  ASSERT_EQ(objects.size(), 2u);
  const wchar_t* images[2] = {L"zubbi\\penguinR", L"zubbi\\penguinB"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(objects[i].frame, 48 + 16 * i);
    EXPECT_EQ(objects[i].text, images[i]);
    EXPECT_EQ(objects[i].side, 0);
    EXPECT_EQ(objects[i].id, 1);
    EXPECT_TRUE(objects[i].mirror);
    EXPECT_EQ(objects[i].mover, MoverHopSmall);
    EXPECT_FALSE(objects[i].hasPosition);
    EXPECT_EQ(objects[i].angle, kNoAngle);
  }
  struct Strike {
    int frame;
    float x, y;
    int screenX, screenY;
  };
  // Side 1 measures x leftwards from 530, so x 32 lands at 530 - 32 = 498 and x -32 at 562; y is
  // simply added to 240, giving 208 and 272.
  const Strike strikes[] = {{80, 32, -32, 498, 208}, {96, -32, 32, 562, 272}};
  for (const Strike& s : strikes) {
    const std::vector<CEffectCall> at = CallsAt(s.frame);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0].kind, CEffectCall::ANIMATION);
    EXPECT_EQ(at[0].id, 2);
    EXPECT_EQ(at[0].side, 1);
    EXPECT_EQ(at[0].x, s.x);
    EXPECT_EQ(at[0].y, s.y);
    EXPECT_EQ(at[0].scale, 1.5f);
    EXPECT_FALSE(at[0].mirror);
    int sx, sy;
    ScreenPoint(at[0].side, at[0].x, at[0].y, &sx, &sy);
    EXPECT_EQ(sx, s.screenX);
    EXPECT_EQ(sy, s.screenY);
    // The hit sound comes after the strike of its frame.
    EXPECT_EQ(at[1].kind, CEffectCall::SOUND);
    EXPECT_EQ(at[1].text, L".\\sound\\戦闘用\\match\\vk4_hit005.wav");
  }
}

TEST_F(ZbiPatterns, RingsInStarOrderJumpAcrossTheCircle) {
  struct Ring {
    const wchar_t* id;
    float radius;
    int first, step;
    int anim;  // 0: any
  };
  const Ring rings[] = {{L"SKL_ZBI_CASTOFF", 48, 64, 4, 63},  {L"SKL_ZBI_MASTERBULLET", 64, 64, 4, 70},
                        {L"SKL_ZBI_PRESENT", 64, 64, 10, 27}, {L"SKL_ZBI_SNOWRABBIT", 48, 64, 10, 1},
                        {L"SKL_ZBI_RABBIT", 48, 64, 10, 0},   {L"SKL_ZBI_ICECREAM", 72, 64, 8, 0}};
  for (const Ring& r : rings) {
    SCOPED_TRACE(WideToUtf8(r.id));
    Show(0, r.id);
    std::vector<CEffectCall> ring;
    // An id sets the ring apart from the skill's other animations. With 0 nothing is filtered, so
    // the size check below then demands exactly five animations in all.
    for (const CEffectCall& c : Calls(CEffectCall::ANIMATION))
      if (r.anim == 0 || c.id == r.anim) ring.push_back(c);
    ASSERT_EQ(ring.size(), 5u);
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(ring[k].frame, r.first + r.step * k);
      EXPECT_EQ(ring[k].side, 1);
      // The first point lies at (radius, 0). For radius 48 the second is about (-38.8, 28.2),
      // which is the jump across the circle. The products are formed in float so that exact
      // equality can hold.
      EXPECT_EQ(ring[k].x, r.radius * std::cos(StarAngle(k)));
      EXPECT_EQ(ring[k].y, r.radius * std::sin(StarAngle(k)));
    }
  }
  // The ice cream's five balls differ in colour around its ring.
  Show(0, L"SKL_ZBI_ICECREAM");
  std::vector<int> ids;
  for (const CEffectCall& c : Calls(CEffectCall::ANIMATION)) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<int>{59, 58, 62, 60, 61}));
}

TEST_F(ZbiPatterns, TheSevenPointOrderVisitsEveryPointOnce) {
  // Holds each of 0 to 6 once. The parity of these numbers, not of i, picks the ball, so the
  // second case shows 65, 66, 66, 66, 65, 65, 66.
  const int j[7] = {1, 4, 2, 6, 3, 5, 0};
  struct Case {
    const wchar_t* id;
    float scale;
    int even, odd;
  };
  for (const Case& c : {Case{L"SKL_ZBI_PANDASAN", 1.5f, 69, 69}, Case{L"SKL_ZBI_USHIKAERU", 1.0f, 66, 65}}) {
    SCOPED_TRACE(WideToUtf8(c.id));
    Show(1, c.id);
    const std::vector<CEffectCall> balls = Calls(CEffectCall::ANIMATION);
    ASSERT_EQ(balls.size(), 7u);
    for (int i = 0; i < 7; ++i) {
      const float a = static_cast<float>(j[i]) / 7.0f * static_cast<float>(2.0 * kPi);
      EXPECT_EQ(balls[i].frame, 64 + 8 * i);
      EXPECT_EQ(balls[i].side, 0);
      EXPECT_EQ(balls[i].id, j[i] % 2 == 0 ? c.even : c.odd);
      // The points lie on an ellipse around (32, 0), reaching 48 along x and 96 along y. Point 0,
      // the last one shown, is at (-16, 0).
      EXPECT_EQ(balls[i].x, 32.0f - 48.0f * std::cos(a));
      EXPECT_EQ(balls[i].y, 96.0f * std::sin(a));
      EXPECT_EQ(balls[i].scale, c.scale);
    }
    EXPECT_EQ(Frames(Calls(CEffectCall::SOUND)), (std::vector<int>{64, 72, 80, 88, 96, 104, 112}));
  }
}

TEST_F(ZbiPatterns, BitFormationShotsAreAimedAlikeFromEitherSide) {
  struct Case {
    const wchar_t* id;
    int points;
    const wchar_t* bullet;
    EffectMover shot;
  };
  const Case cases[] = {{L"SKL_ZBI_ZUBBIFIRE", 5, L"zubbi\\zubbi_bullet", MoverAimedShotLime},
                        {L"SKL_ZBI_ZUBBIFRONT", 5, L"zubbi\\zubbi_bullet", MoverAimedShotLime},
                        {L"SKL_ZBI_ZUBBICATAPULT", 8, L"zubbi\\zubbi_bullet", MoverAimedShotLime},
                        {L"SKL_ZBI_ZUBBIGSHOT_N", 5, L"zubbi\\zubbi_bulletH", MoverAimedShotHeart},
                        {L"SKL_ZBI_ZUBBIGSHOT_W", 5, L"zubbi\\zubbi_bulletH", MoverAimedShotHeart}};
  // The expected angles are a quarter of these: -0.0625, 0.125, 0.0625, -0.125 and 0, which floats
  // hold exactly.
  const float frontA[5] = {-0.25f, 0.5f, 0.25f, -0.5f, 0.0f};
  for (const Case& c : cases) {
    std::vector<CEffectCall> shots[2];
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(WideToUtf8(c.id) + " by side " + std::to_string(side));
      Show(side, c.id);
      const std::vector<CEffectCall> objects = Calls(CEffectCall::OBJECT);
      ASSERT_EQ(objects.size(), size_t(2 * c.points));
      for (int i = 0; i < c.points; ++i) {
        // All bits are recorded at 48 before any shot at 64, so shot i sits c.points places after
        // bit i; with 8 points, bit 0 pairs with object 8.
        const CEffectCall &bit = objects[i], &shot = objects[c.points + i];
        EXPECT_EQ(bit.frame, 48);
        EXPECT_EQ(bit.text, L"zubbi\\usabit");
        EXPECT_EQ(bit.mover, MoverDrift);
        EXPECT_EQ(shot.frame, 64);
        EXPECT_EQ(shot.text, c.bullet);
        EXPECT_EQ(shot.mover, c.shot);
        EXPECT_FALSE(shot.mirror);
        EXPECT_EQ(shot.side, side);
        // Each shot leaves from its bit.
        EXPECT_EQ(shot.x, bit.x);
        EXPECT_EQ(shot.y, bit.y);
        shots[side].push_back(shot);
      }
    }
    const bool front = std::wstring(c.id).find(L"FRONT") != std::wstring::npos ||
                       std::wstring(c.id).find(L"GSHOT_W") != std::wstring::npos;
    for (int i = 0; i < c.points; ++i) {
      const float a = front ? frontA[i] / 4.0f : 0.0f;
      EXPECT_EQ(shots[0][i].angle, a) << WideToUtf8(c.id);
      // Offsets already run toward the other side, while angles do not turn with the side, so side
      // 1 needs pi - a: straight ahead is 0 from side 0 and pi from side 1.
      EXPECT_EQ(shots[1][i].angle, static_cast<float>(kPi) - a) << WideToUtf8(c.id);
    }
  }
}

TEST_F(ZbiPatterns, RoseThornWhipsStandOnTheFoeWithAnglesMirroredByItsSide) {
  const float a[4] = {static_cast<float>(kPi / 2 + 0.2), static_cast<float>(kPi / 2 - 0.1),
                      static_cast<float>(kPi / 2 - 0.2), static_cast<float>(kPi / 2 + 0.1)};
  const float x[4] = {64, -32, -64, 32};
  for (int side = 0; side < 2; ++side) {
    Show(side, L"SKL_ZBI_ROSETHORN");
    const std::vector<CEffectCall> whips = Calls(CEffectCall::OBJECT);
    ASSERT_EQ(whips.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(whips[i].frame, 48 + 8 * i);
      EXPECT_EQ(whips[i].side, 1 - side);
      EXPECT_EQ(whips[i].id, 6);
      EXPECT_FALSE(whips[i].mirror);
      EXPECT_EQ(whips[i].x, x[i]);
      // The table holds the angles for a foe on side 0. For a foe on side 1 they are mirrored, so
      // pi/2 + 0.2 becomes pi/2 - 0.2, while the x offsets stay as they are.
      EXPECT_EQ(whips[i].angle, side == 0 ? static_cast<float>(kPi) - a[i] : a[i]);
    }
  }
}

TEST_F(ZbiPatterns, CandyFallsFromHighAboveTheFoeWithOnlyThreeWhistles) {
  Show(0, L"SKL_ZBI_CANDY");
  const std::vector<CEffectCall> drops = Calls(CEffectCall::OBJECT);
  ASSERT_EQ(drops.size(), 8u);
  const float xs[8] = {-48, 16, -112, 112, -80, 48, -16, 80};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(drops[i].frame, 48 + 4 * i);
    EXPECT_EQ(drops[i].side, 1);
    EXPECT_EQ(drops[i].id, 2);
    EXPECT_EQ(drops[i].x, xs[i]);
    // By the fixture's anchors this is screen y 240 - 256 = -16, above the top edge.
    EXPECT_EQ(drops[i].y, -256.0f);
  }
  // The whistles come 14 frames apart and the drops 4, so the whistle at 62 falls between the
  // drops at 60 and 64.
  EXPECT_EQ(Frames(Calls(CEffectCall::SOUND)), (std::vector<int>{48, 62, 76}));
}

TEST_F(ZbiPatterns, CastOffsBlastsKeepTheirOwnBeatAgainstItsRing) {
  Show(0, L"SKL_ZBI_CASTOFF");
  std::vector<int> ring;
  for (const CEffectCall& c : Calls(CEffectCall::ANIMATION))
    if (c.id == 63) ring.push_back(c.frame);
  EXPECT_EQ(ring, (std::vector<int>{64, 68, 72, 76, 80}));
  // The blasts share the ring's first three frames, then slow to every 8: 76 has a ring point
  // without a blast, and 88 a blast without a ring point.
  EXPECT_EQ(Frames(Calls(CEffectCall::SOUND), L".\\sound\\戦闘用\\etc\\bom06.wav"),
            (std::vector<int>{64, 68, 72, 80, 88}));
}

TEST_F(ZbiPatterns, ScalpelStarShowsEachCutPlainThenMirroredEightFramesLater) {
  Show(0, L"SKL_ZBI_SCALPEL_HY");
  const std::vector<CEffectCall> cuts = Calls(CEffectCall::ANIMATION);
  ASSERT_EQ(cuts.size(), 10u);
  // At a shared frame the mirrored cut of the scalpel before comes first.
  const int frames[10] = {64, 72, 72, 80, 80, 88, 88, 96, 96, 104};
  const bool mirrored[10] = {false, true, false, true, false, true, false, true, false, true};
  // Scalpel k cuts plain at 64 + 8k and mirrored at 72 + 8k, and fills entries 2k and 2k + 1:
  // scalpel 1 is entry 2 at 72 and entry 3 at 80.
  const int scalpel[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(cuts[i].frame, frames[i]);
    EXPECT_EQ(cuts[i].mirror, mirrored[i]);
    EXPECT_EQ(cuts[i].x, 64.0f * std::cos(StarAngle(scalpel[i])));
    EXPECT_EQ(cuts[i].y, 32.0f * std::sin(StarAngle(scalpel[i])));
  }
}

}  // namespace
