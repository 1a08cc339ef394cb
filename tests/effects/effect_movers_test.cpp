// The movers on the recording fake: positions, alpha, scale, angle and frame at chosen ages,
// the age each one ends at, and the sounds and animations they set off.
#include <cmath>
#include <limits>

#include "effect_recorder.h"

namespace effects_test {
namespace {

constexpr float kPi = 3.14159265f;
// Not-a-number serves as the mark because no expected value can be one. It is unequal even to
// itself, so it has to be found with std::isnan and never with a comparison.
constexpr float kAny = std::numeric_limits<float>::quiet_NaN();
// Sounds are compared as whole strings, so these must match the movers' paths to the character,
// full-width brackets included.
constexpr const wchar_t* kJump = L".\\sound\\戦闘用\\match\\jump00.wav";
constexpr const wchar_t* kExplosion = L".\\sound\\戦闘用\\etc\\bom06.wav";
constexpr const wchar_t* kBomb = L".\\sound\\戦闘用\\vastelo\\bomb.mp3";
constexpr const wchar_t* kWeakSlash = L".\\sound\\戦闘用\\etc\\hit_s（斬撃：弱）.wav";
constexpr const wchar_t* kStrongSlash = L".\\sound\\戦闘用\\etc\\hit_f（斬撃：強）.wav";

// This expands to two initialisers, the routine's name as text and the routine itself. Every row
// struct used with it must therefore begin with a name followed by a mover.
#define MOVER(m) #m, m

// One expected snapshot: run the mover on this side with this angle and look at the object after
// the update of this age. The rows are filled by position, so the order of the fields must not
// change.
struct StateRow {
  const char* name;
  EffectMover mover;
  int side;
  float angle;  // 6 pi: none
  int age;
  // Positions are in the object's own coordinates, before the side turns them into screen
  // positions. Alpha is mostly a ramp: MoverStepInOut at age 10 has 10 / 16 = 0.625.
  float x, y, alpha, scale, angleAfter;  // kAny: not checked
  int frame;                             // -1: not checked
};

// Zero is a real direction, straight along x, so it cannot stand for a missing angle. A value far
// outside one turn does that instead.
constexpr float kNone = 6 * kPi;

// Many rows sit on both sides of a change. MoverPlayOnceHold holds each frame for 5 updates, so
// age 4 shows frame 0, age 5 frame 1, age 24 frame 4 and age 25 frame 5, which then stays to age
// 90. MoverBoomerangReturn is at x 10 at age 38, reaches 0 at 39 and is still there at 44.
// MoverSwell has scale 0.9375 at 63 and exactly 1 from 64.
const StateRow kStates[] = {
    {MOVER(MoverStepInOut), 0, kNone, 0, -36, 0, 0, 1, kAny, 0},
    {MOVER(MoverStepInOut), 0, kNone, 10, 39, 0, 0.625f, 1, kAny, 0},
    {MOVER(MoverStepInOut), 0, kNone, 50, 64, 0, 1, 1, kAny, 0},
    {MOVER(MoverStepInOut), 0, kNone, 86, 39, 0, 0.625f, 1, kAny, 0},
    {MOVER(MoverStepInOutRaised), 0, kNone, 44, 48, -32, 1, 1, kAny, 1},
    {MOVER(MoverStepInOutRearRaised), 1, kNone, 30, -128, -64, 1, 1, kAny, 0},
    {MOVER(MoverHoverHighFront), 0, kNone, 0, 128, -228, 0, 1, kAny, 0},
    {MOVER(MoverHoverHighFront), 0, kNone, 50, 128, -128, 1, 1, kAny, 0},
    {MOVER(MoverHoverHighBack), 0, kNone, 50, 0, -64, 1, 1, kAny, 0},
    {MOVER(MoverHoverMid), 0, kNone, 12, 64, -64 - 16, 0.75f, 1, kAny, 1},
    {MOVER(MoverHoverLow), 0, kNone, 12, 64, -32 - 16, kAny, 1, kAny, 1},
    {MOVER(MoverHoverLow), 0, kNone, 36, 64, -32, 1, 1, kAny, 1},
    {MOVER(MoverHoverLow), 0, kNone, 40, 64, -32, 1, 1, kAny, 0},
    {MOVER(MoverDriveThrough), 0, kNone, 40, 64, -32, 1, 1, kAny, 0},
    {MOVER(MoverChargeThrough), 0, kNone, 31, 128, 0, 1, 1, kAny, 0},
    {MOVER(MoverChargeThrough), 0, kNone, 40, 160, 0, 1, 1, kAny, 1},
    {MOVER(MoverRollThrough), 0, kNone, 4, kAny, 0, 0.25f, 1, kAny, 3},
    {MOVER(MoverRollThrough), 0, kNone, 36, 132, 0, 1, 1, kAny, 1},
    {MOVER(MoverJumpStomp), 0, kNone, 0, 424, -300, 0, 1, kAny, 0},
    {MOVER(MoverJumpStomp), 0, kNone, 20, 424, -185.25f, 1, 1, kAny, 0},
    {MOVER(MoverJumpStomp), 0, kNone, 40, 424, -20.25f, 1, 1, kAny, 1},
    {MOVER(MoverJumpStompHome), 0, kNone, 0, 0, -200, 0, 1, kAny, 0},
    {MOVER(MoverJumpStompFar), 0, kNone, 90, 360, 19.75f, 1, 1, kAny, 0},
    {MOVER(MoverDropBoing), 0, kNone, 0, 0, -244, 0, 1, kAny, 0},
    {MOVER(MoverLungeFast), 0, kNone, 0, -240, 0, 0, 1, kAny, 0},
    {MOVER(MoverLungeFast), 0, kNone, 31, 339, 0, 1, 1, kAny, 0},
    {MOVER(MoverLungeFast), 0, kNone, 50, 339, 0, 1, 1, kAny, 0},
    {MOVER(MoverLunge), 0, kNone, 0, 60, 0, 0, 1, kAny, 0},
    {MOVER(MoverSlideDash), 0, kNone, 0, 4.75f, 0, 0, 1, kAny, 0},
    {MOVER(MoverSlideDash), 0, kNone, 40, kAny, 0, 1, 1, kAny, 1},
    {MOVER(MoverSlideDashBurst), 0, kNone, 0, 5, 0, 0, 0.6f, kAny, 0},
    {MOVER(MoverSettle), 0, kNone, 0, 0, 5, 0, 1, kAny, 0},
    {MOVER(MoverDrift), 0, kNone, 0, 2, 0, 0, 0.75f, kAny, 0},
    {MOVER(MoverNudge), 0, kNone, 15, 32, 0, 0.9375f, 0.75f, kAny, 0},
    {MOVER(MoverNudge), 0, kNone, 48, 30, 0, 1, 0.75f, kAny, 0},
    {MOVER(MoverTakeOffUp), 0, kNone, 0, 276, 64, 0, 0.5f, kAny, 0},
    {MOVER(MoverSwoop), 0, kNone, 0, 354, -280, 1, 1, kAny, 0},
    {MOVER(MoverSwoop), 0, kNone, 32, 450, -24, 1, 1, kAny, 0},
    {MOVER(MoverSwoopWide), 0, kNone, 0, 222, -249.6f, 1, 1, kAny, 0},
    {MOVER(MoverSwoopFast), 0, kNone, 40, 490, -40, 1, 1, kAny, 1},
    {MOVER(MoverOrbitEllipse), 0, kNone, 16, 240, 60, 1, 1, kAny, 0},
    {MOVER(MoverOrbitEllipse), 0, kNone, 32, 440, 0, 1, 1, kAny, 0},
    {MOVER(MoverBounceWheel), 0, kNone, 0, 106, 0, 1, 0.75f, kAny, 0},
    {MOVER(MoverBounceSpin), 1, kNone, 4, 98, kAny, 1, 0.75f, -1.0f, 0},
    {MOVER(MoverHopSmall), 0, kNone, 0, 106, 18, 1, 0.5f, kAny, 0},
    {MOVER(MoverHop), 0, kNone, 6, 166, -24, 1, 1, kAny, 0},
    {MOVER(MoverHop), 0, kNone, 7, 176, -24, 1, 1, kAny, 1},
    {MOVER(MoverFallPopBlue), 0, kNone, 0, 0, 0.5f, 0, 0.75f, kAny, 0},
    {MOVER(MoverStarFallBlue), 0, kNone, 6, -49, 49, 0.375f, 1.5f, kAny, 3},
    {MOVER(MoverStarFallGreen), 0, kNone, 6, -56, 56, 0.375f, 1.5f, kAny, 3},
    {MOVER(MoverLobBomb), 0, kNone, 9, -45, 10, 0.5625f, 1, kAny, 0},
    {MOVER(MoverLobBomb), 0, kNone, 39, 420, 40, 1, 1, kAny, 1},
    {MOVER(MoverLobBombRise), 0, kNone, 39, 420, -40, 1, 1, kAny, 1},
    {MOVER(MoverLobBombLevel), 0, kNone, 23, kAny, 72, 1, 1, kAny, 1},
    {MOVER(MoverLobBombLevel), 0, kNone, 24, kAny, 68.25f, 1, 1, kAny, 0},
    {MOVER(MoverLobBlueLevelRise), 0, kNone, 24, kAny, -72 + 3.75f, 1, 1, kAny, 0},
    {MOVER(MoverBombTickRed), 0, kNone, 5, 0, 0, 0.3125f, 1, 0, 1},
    {MOVER(MoverBombTickRed), 0, kNone, 15, 0, 0, 0.9375f, 1, kPi / 2, 3},
    {MOVER(MoverRocketTrail), 0, kNone, 6, -21, 0, 1, 1, kAny, 1},
    {MOVER(MoverRocketTrail), 0, kNone, 31, 304, 0, 1, 1, kAny, 1},
    {MOVER(MoverRocketTrailSmall), 0, kNone, 0, -6, 0, 1, 0.75f, kAny, 0},
    {MOVER(MoverShot), 0, kNone, 19, 320, 0, 1, 1, kAny, 0},
    {MOVER(MoverShotFlicker), 0, kNone, 3, 64, 0, 1, 1, kAny, 1},
    {MOVER(MoverShotGlowSlow), 0, kNone, 23, 288, 0, 1, 0.75f, kAny, 1},
    {MOVER(MoverShotSpin), 0, kNone, 0, 16, 0, 1, 1, kPi / 6, 0},
    {MOVER(MoverAimedShotHeart), 1, kPi / 2, 3, 0, 64, 1, 0.75f, kPi / 2, 0},
    {MOVER(MoverMissileLaunch), 0, 0, 0, 37, 0, 0, 1, 0, 0},
    {MOVER(MoverMissileLaunch), 1, 0, 0, -37, 0, 0, 1, 0, 0},
    {MOVER(MoverDartOut), 0, kPi / 2, 0, 0, 33, 0, 1, kPi / 2, 0},
    {MOVER(MoverSpreadThenTurn), 1, 0.5f, 24, kAny, kAny, 1, 1, kPi, 1},
    {MOVER(MoverSpreadThenTurn), 0, 0.5f, 24, kAny, kAny, 1, 1, 0, 1},
    {MOVER(MoverSpreadOut), 0, 0.5f, 24, kAny, kAny, 1, 1, 0.5f, 0},
    {MOVER(MoverSortieBlue), 0, 0, 0, -20, 0, 0, 1, kAny, 0},
    {MOVER(MoverConvergeSlash), 0, 0, 0, 190, 0, 0, 1, kAny, 0},
    {MOVER(MoverConvergeSlash), 1, 0, 15, -40, 0, 1, 1, kAny, 1},
    {MOVER(MoverConvergeSlash), 0, 0, 28, 40, 0, 0.5f, 1, kAny, 1},
    {MOVER(MoverSwirlBlue), 0, kNone, 0, 0, 96, 0, 1, kAny, 0},
    {MOVER(MoverSwirlBlue), 0, kNone, 16, 102 * std::cos(kPi / 2 + 16 * kPi / 32),
     102 * std::sin(kPi / 2 + 16 * kPi / 32), 1, 1, kAny, 0},
    {MOVER(MoverCircleSelf), 0, 0, 0, 64, 0, 0, 1, 0, 0},
    {MOVER(MoverCircleSelf), 0, 0, 16, 0, -64, 1, 1, 0, 0},
    {MOVER(MoverCircleFoeBlue), 0, 0, 0, 516, 0, 0, 0.5f, 0, 0},
    {MOVER(MoverSpiralOut), 0, kNone, 0, 360, 0, 0, 2.5f, kAny, 0},
    {MOVER(MoverSpiralOut), 0, kNone, 8, 360 + 8 * std::cos(9 * kPi / 16), 16 * std::sin(9 * kPi / 16), 1,
     2.5f, kAny, 0},
    {MOVER(MoverSpiralOutPhase3), 0, kNone, 8, 360 + 8 * std::cos(kPi + 9 * kPi / 16),
     16 * std::sin(kPi + 9 * kPi / 16), 1, 2.5f, kAny, 0},
    {MOVER(MoverSpin), 1, kNone, 3, 0, 0, 0.1875f, 1, -1.0f, 0},
    {MOVER(MoverBoomerangReturn), 0, kNone, 0, 409, 0, 1, 1, kPi / 5, 0},
    {MOVER(MoverBoomerangReturn), 0, kNone, 38, 10, 0, 0.625f, 1, kAny, 0},
    {MOVER(MoverBoomerangReturn), 0, kNone, 39, 0, 0, 0.5625f, 1, kAny, 0},
    {MOVER(MoverBoomerangReturn), 0, kNone, 44, 0, 0, 0.25f, 1, kAny, 0},
    {MOVER(MoverFadeInOutBlink), 0, kNone, 52, 0, 0, 0.75f, 1, kAny, 1},
    {MOVER(MoverFlashHalf), 0, kNone, 4, 0, 0, 0.5f, 0.5f, kAny, 0},
    {MOVER(MoverFlashHalf), 0, kNone, 36, 0, 0, 0.5f, 0.5f, kAny, 0},
    {MOVER(MoverFlash), 0, kNone, 2, 0, 0, 0.5f, 1.25f, kAny, 1},
    {MOVER(MoverFlash), 0, kNone, 24, 0, 0, 0.5f, 1.25f, kAny, 0},
    {MOVER(MoverBob), 0, kNone, 0, 0, 4, 0, 0.75f, kAny, 0},
    {MOVER(MoverBob), 0, kNone, 4, 0, 0, 0.5f, 0.75f, kAny, 0},
    {MOVER(MoverPlayOnceHold), 0, kNone, 4, 0, 0, 1, 1, kAny, 0},
    {MOVER(MoverPlayOnceHold), 0, kNone, 5, 0, 0, 1, 1, kAny, 1},
    {MOVER(MoverPlayOnceHold), 0, kNone, 24, 0, 0, 1, 1, kAny, 4},
    {MOVER(MoverPlayOnceHold), 0, kNone, 25, 0, 0, 1, 1, kAny, 5},
    {MOVER(MoverPlayOnceHold), 0, kNone, 90, 0, 0, 0.375f, 1, kAny, 5},
    {MOVER(MoverSwell), 0, kNone, 7, 0, 0, 0.875f, 0.9375f, kAny, 0},
    {MOVER(MoverSwell), 0, kNone, 63, 0, 0, 1, 0.9375f, kAny, 0},
    {MOVER(MoverSwell), 0, kNone, 64, 0, 0, 1, 1, kAny, 0},
    {MOVER(MoverSwell), 0, kNone, 80, 0, 0, 0.5f, 1, kAny, 0},
    {MOVER(MoverBeam), 0, kNone, 70, 0, 0, 0.625f, 4, kAny, 3},
    {MOVER(MoverStripCycle), 0, kNone, 5, 0, 0, 0.625f, 0, kAny, 2},
    {MOVER(MoverStripFlicker), 0, kNone, 6, 0, 0, 0.75f, 0, kAny, 1},
};

// The tolerance of a thousandth of a pixel absorbs rounding from positions summed in float over
// dozens of updates and from the sines and cosines in the rows.
void ExpectNear(float expected, float actual, const char* what, const StateRow& row) {
  if (std::isnan(expected)) return;
  EXPECT_NEAR(expected, actual, 1e-3f)
      << row.name << " side " << row.side << " age " << row.age << ": " << what;
}

TEST_F(EffectTest, MoversSetTheirStateFromTheirAge) {
  for (const StateRow& row : kStates) {
    // Both lists are global and a run adds to them, so each row starts from empty ones and sees
    // only its own mover.
    ClearEffectObjects();
    g_EffectAnimations.clear();
    const Life life = RunMover(row.mover, row.side, nullptr, row.angle);
    // This guards the index below. A mover that ends too early stops the test here instead of
    // reading past the recorded steps.
    ASSERT_LT(row.age, static_cast<int>(life.steps.size())) << row.name;
    // A step is indexed by age, and the check of o.age confirms it. The state is the one after
    // that update's move, so age 0 already includes the first step: MoverShotSpin is at 16 there,
    // not at 0.
    const CEffectObject& o = life.steps[row.age].object;
    EXPECT_EQ(o.age, row.age) << row.name;
    // The first update clears the fresh flag, so even the snapshot of age 0 must have it off.
    EXPECT_FALSE(o.fresh) << row.name;
    ExpectNear(row.x, o.x, "x", row);
    ExpectNear(row.y, o.y, "y", row);
    ExpectNear(row.alpha, o.alpha, "alpha", row);
    ExpectNear(row.scale, o.scale, "scale", row);
    ExpectNear(row.angleAfter, o.angle, "angle", row);
    // Frame 0 is a real expectation, which is why the mark for an unchecked frame is negative.
    if (row.frame >= 0) {
      EXPECT_EQ(row.frame, o.frameIndex) << row.name << " age " << row.age;
    }
  }
}

struct EndRow {
  const char* name;
  EffectMover mover;
  // The age of the update in which the mover finishes. With 40, the last ordinary state is that of
  // age 39, and what the object sets off on ending is recorded in step 40.
  int endAge;
};

// These ages also explain the fade-outs in the state rows. MoverStepInOut ends at 96 and has alpha
// (96 - 86) / 16 = 0.625 at age 86; MoverBeam ends at 80 and has (80 - 70) / 16 = 0.625 at age 70.
// Moving an end moves such a fade with it.
const EndRow kEnds[] = {
    {MOVER(MoverStepInOut), 96},
    {MOVER(MoverStepInOutRaised), 96},
    {MOVER(MoverStepInOutFar), 96},
    {MOVER(MoverStepInOutRear), 96},
    {MOVER(MoverStepInOutRearRaised), 96},
    {MOVER(MoverHoverHigh), 96},
    {MOVER(MoverHoverHighFront), 96},
    {MOVER(MoverHoverHighBack), 96},
    {MOVER(MoverHoverMid), 96},
    {MOVER(MoverHoverMidFast), 96},
    {MOVER(MoverHoverLow), 96},
    {MOVER(MoverDriveThrough), 96},
    {MOVER(MoverChargeThrough), 96},
    {MOVER(MoverRollThrough), 96},
    {MOVER(MoverJumpStomp), 96},
    {MOVER(MoverJumpStompQuake), 96},
    {MOVER(MoverJumpStompHome), 96},
    {MOVER(MoverJumpStompFar), 96},
    {MOVER(MoverDropBoing), 64},
    {MOVER(MoverLungeFast), 96},
    {MOVER(MoverLunge), 96},
    {MOVER(MoverSlideDash), 96},
    {MOVER(MoverSlideDashBurst), 54},
    {MOVER(MoverSettle), 64},
    {MOVER(MoverDrift), 96},
    {MOVER(MoverNudge), 64},
    {MOVER(MoverTakeOffUp), 64},
    {MOVER(MoverTakeOffDown), 64},
    {MOVER(MoverSwoop), 64},
    {MOVER(MoverSwoopWide), 64},
    {MOVER(MoverSwoopFast), 64},
    {MOVER(MoverOrbitEllipse), 64},
    {MOVER(MoverBounceDice), 64},
    {MOVER(MoverBounceBall), 64},
    {MOVER(MoverBounceWheel), 64},
    {MOVER(MoverBounceWheelSlow), 64},
    {MOVER(MoverBounceSpin), 64},
    {MOVER(MoverHopSmall), 64},
    {MOVER(MoverHop), 64},
    {MOVER(MoverFallPopBlue), 64},
    {MOVER(MoverFallPopGreen), 64},
    {MOVER(MoverFallPopOrange), 64},
    {MOVER(MoverFallPopPink), 64},
    {MOVER(MoverStarFallBlue), 40},
    {MOVER(MoverStarFallGreen), 40},
    {MOVER(MoverStarFallOrange), 40},
    {MOVER(MoverStarFallPink), 40},
    {MOVER(MoverLobBomb), 40},
    {MOVER(MoverLobBlue), 40},
    {MOVER(MoverLobBombLevel), 40},
    {MOVER(MoverLobBlueLevel), 40},
    {MOVER(MoverRocketSmoke), 40},
    {MOVER(MoverLobBombRise), 40},
    {MOVER(MoverLobBlueRise), 40},
    {MOVER(MoverRocketSmokeRise), 40},
    {MOVER(MoverLobBombLevelRise), 40},
    {MOVER(MoverLobBlueLevelRise), 40},
    {MOVER(MoverSpiralOutPhase1), 64},
    {MOVER(MoverSpiralOutPhase2), 64},
    {MOVER(MoverSpiralOutPhase3), 64},
    {MOVER(MoverSpiralOutPhase4), 64},
    {MOVER(MoverSpiralOutPhase5), 64},
    {MOVER(MoverBombTickRed), 48},
    {MOVER(MoverBombTickBlue), 48},
    {MOVER(MoverRocketTrail), 32},
    {MOVER(MoverRocketTrailSmall), 32},
    {MOVER(MoverShot), 20},
    {MOVER(MoverShotFlicker), 20},
    {MOVER(MoverShotGlow), 20},
    {MOVER(MoverShotGlowSlow), 24},
    {MOVER(MoverShotSpin), 20},
    {MOVER(MoverAimedShotLime), 20},
    {MOVER(MoverAimedShotHeart), 20},
    {MOVER(MoverAimedShotGreen), 20},
    {MOVER(MoverAimedShotLimeQuiet), 20},
    {MOVER(MoverMissileLaunch), 48},
    {MOVER(MoverDartOut), 32},
    {MOVER(MoverSpreadThenTurn), 72},
    {MOVER(MoverSpreadOut), 72},
    {MOVER(MoverSortieBlue), 128},
    {MOVER(MoverSortieRed), 128},
    {MOVER(MoverConvergeSlash), 32},
    {MOVER(MoverConvergeSlashHeavy), 32},
    {MOVER(MoverSwirlBlue), 64},
    {MOVER(MoverSwirlGreen), 64},
    {MOVER(MoverSwirlOrange), 64},
    {MOVER(MoverSwirlPink), 64},
    {MOVER(MoverCircleSelf), 64},
    {MOVER(MoverCircleFoeBlue), 64},
    {MOVER(MoverCircleFoeRed), 64},
    {MOVER(MoverSpiralOut), 64},
    {MOVER(MoverSpin), 64},
    {MOVER(MoverBoomerangReturn), 48},
    {MOVER(MoverFadeInOut), 96},
    {MOVER(MoverFadeInOutBlink), 64},
    {MOVER(MoverFlashHalf), 40},
    {MOVER(MoverFlash), 32},
    {MOVER(MoverBob), 40},
    {MOVER(MoverPlayOnceHold), 96},
    {MOVER(MoverSwell), 96},
    {MOVER(MoverBeam), 80},
    {MOVER(MoverStripFlicker), 96},
    {MOVER(MoverStripCycle), 96},
};

TEST_F(EffectTest, EveryMoverEndsAtItsAgeAndIsGoneFromTheList) {
  for (const EndRow& row : kEnds) {
    ClearEffectObjects();
    const Life life = RunMover(row.mover);
    EXPECT_EQ(row.endAge, life.endAge) << row.name;
    // Finishing must take the object out of the list, not just stop its motion.
    EXPECT_TRUE(g_EffectObjects.empty()) << row.name;
  }
}

// What an update set off: animations (id, x, y, scale, mirror) and sounds, at one age.
struct Fired {
  // The number of the animation's definition, such as 32 for the white smoke.
  int id;
  float x, y, scale;
  bool mirror;
};

// Both lists are compared in order, so a row must name its animations and sounds in the sequence
// in which the mover sets them off.
void ExpectFired(const Step& step, const std::vector<Fired>& animations,
                 const std::vector<std::wstring>& sounds, const char* name, int age) {
  // The sizes are asserted first so the loop can index both lists. A mismatch leaves only this
  // helper, and the calling test goes on with its next case.
  ASSERT_EQ(animations.size(), step.animations.size()) << name << " age " << age;
  for (size_t i = 0; i < animations.size(); ++i) {
    const CEffectAnimation& a = step.animations[i];
    EXPECT_EQ(animations[i].id, a.animationId) << name << " #" << i;
    EXPECT_NEAR(animations[i].x, a.x, 1e-3f) << name << " #" << i;
    EXPECT_NEAR(animations[i].y, a.y, 1e-3f) << name << " #" << i;
    EXPECT_FLOAT_EQ(animations[i].scale, a.scale) << name << " #" << i;
    EXPECT_EQ(animations[i].mirror, a.mirror != 0) << name << " #" << i;
    // The snapshot is taken before the new animation has been updated, so it must still be at its
    // first tick.
    EXPECT_EQ(0, a.age) << name;
  }
  // Comparing whole vectors also catches a sound played twice or one that nobody expected.
  EXPECT_EQ(sounds, step.sounds) << name << " age " << age;
}

TEST_F(EffectTest, ImpactMoversExplodeWhereTheyEndOnTheirSide) {
  struct Row {
    const char* name;
    EffectMover mover;
    int side, end;
    Fired animation;
    // Null means that the impact must be silent; it becomes an empty expected list below.
    const wchar_t* sound;
  };
  // The ending update still moves the object before it fires. The aimed shots fly 16 pixels an
  // update, so at age 20 they have made 21 steps and burst at 336. MoverStarFallPink falls 7
  // pixels a step, 41 x 7 = 287, and MoverStarFallOrange 8, 41 x 8 = 328. Side 1 expects the same
  // x as side 0, because the position is not yet turned into a screen position.
  const Row rows[] = {
      {MOVER(MoverLobBomb), 0, 40, {14, 451, 41, 1, false}, kBomb},
      {MOVER(MoverLobBlue), 1, 40, {66, 451, 41, 1, false}, kBomb},
      {MOVER(MoverLobBombRise), 0, 40, {14, 451, -41, 1, false}, kBomb},
      {MOVER(MoverRocketSmoke), 0, 40, {68, 451, 41, 1.5f, false}, kBomb},
      {MOVER(MoverStarFallPink), 0, 40, {67, -287, 287, 1.5f, false}, kExplosion},
      {MOVER(MoverStarFallOrange), 0, 40, {68, -328, 328, 1.5f, false}, kExplosion},
      {MOVER(MoverBombTickBlue), 1, 48, {15, 0, 0, 1, false}, kBomb},
      {MOVER(MoverAimedShotGreen), 0, 20, {65, 336, 0, 1, false}, nullptr},
      {MOVER(MoverAimedShotLime), 0, 20, {69, 336, 0, 1, false}, kExplosion},
      {MOVER(MoverAimedShotHeart), 0, 20, {25, 336, 0, 1.5f, false}, kExplosion},
  };
  for (const Row& row : rows) {
    ClearEffectObjects();
    g_EffectAnimations.clear();
    // Angle 0 sends the aimed shots straight along x, which keeps their expected y at 0.
    const Life life = RunMover(row.mover, row.side, nullptr, 0.0f);
    ASSERT_EQ(row.end, life.endAge) << row.name;
    std::vector<std::wstring> sounds;
    if (row.sound) sounds.push_back(row.sound);
    std::vector<Fired> expected = {row.animation};
    // This mover also leaves a puff of smoke 64 pixels behind the blast, at 451 - 64 = 387. It is
    // fired before the explosion, so it goes to the front of the expected list.
    if (row.mover == MoverRocketSmoke) expected.insert(expected.begin(), Fired{32, 451 - 64, 41, 1, false});
    ExpectFired(life.steps[row.end], expected, sounds, row.name, row.end);
    // Adding up the sounds of all earlier ages catches an impact sound that comes too soon, which
    // looking at the last step alone would miss.
    int before = 0;
    for (int a = 0; a < row.end; ++a) before += static_cast<int>(life.steps[a].sounds.size());
    EXPECT_EQ(0, before) << row.name << " is silent before its impact";
  }
}

TEST_F(EffectTest, TwinMoversFireTheirOwnAnimationsAtTheirAges) {
  const Life blue = RunMover(MoverSortieBlue, 0, nullptr, 0.0f);
  // The recorded life holds copies of the object and of the animations, so blue can still be read
  // after the shared lists are cleared for the next run.
  ClearEffectObjects();
  g_EffectAnimations.clear();
  const Life red = RunMover(MoverSortieRed, 0, nullptr, 0.0f);
  for (int a = 0; a < 128; ++a) {
    // Three shots, 24 updates apart, starting at 16. The pattern stops there: 88 and 112 must stay
    // empty although the object lives to 128.
    const bool fires = a == 16 || a == 40 || a == 64;
    ASSERT_EQ(fires ? 1u : 0u, blue.steps[a].animations.size()) << a;
    ASSERT_EQ(fires ? 1u : 0u, red.steps[a].animations.size()) << a;
    // Past this line each list is known to hold exactly one animation, so index 0 exists.
    if (!fires) continue;
    EXPECT_EQ(66, blue.steps[a].animations[0].animationId);
    EXPECT_EQ(64, red.steps[a].animations[0].animationId);
    // 48 pixels further against the angle than the object.
    EXPECT_NEAR(blue.steps[a].object.x - 48, blue.steps[a].animations[0].x, 1e-3f);
  }

  ClearEffectObjects();
  g_EffectAnimations.clear();
  const Life light = RunMover(MoverConvergeSlash, 0, nullptr, 0.0f);
  const float x = light.steps[17].object.x;
  EXPECT_FLOAT_EQ(40.0f, x);
  // The slash is drawn twice at the same spot, plain and mirrored, so the two strokes cross. One
  // weak sound covers the pair.
  ExpectFired(light.steps[17], {{7, x, 0, 1, false}, {7, x, 0, 1, true}}, {kWeakSlash}, "light", 17);

  ClearEffectObjects();
  g_EffectAnimations.clear();
  const Life heavy = RunMover(MoverConvergeSlashHeavy, 0, nullptr, 0.0f);
  // The heavy mover takes the same path, so x from the light run is used again. It fires three
  // crossed pairs in one update, the first at normal size and two at double size, with one sound
  // for each pair.
  ExpectFired(heavy.steps[17],
              {{6, x, 0, 1, false},
               {6, x, 0, 1, true},
               {7, x, 0, 2, false},
               {7, x, 0, 2, true},
               {6, x, 0, 2, false},
               {6, x, 0, 2, true}},
              {kWeakSlash, kStrongSlash, kStrongSlash}, "heavy", 17);
  // Age 17 must be the only one with any effect, so a slash repeated in a later update fails here.
  for (int a = 0; a < 32; ++a) {
    if (a != 17) {
      EXPECT_TRUE(heavy.steps[a].animations.empty() && heavy.steps[a].sounds.empty()) << a;
    }
  }
}

TEST_F(EffectTest, SmokeQuakeAndTrailsPuffWhereTheRowsSay) {
  const Life quake = RunMover(MoverJumpStompQuake);
  std::vector<Fired> puffs;
  // Seven puffs 24 pixels apart around x 424, from 352 to 496, with every other one mirrored. The
  // test is != 0 because -3 % 2 is -1 in C++, so comparing with 1 would miss the odd offsets on
  // the left.
  for (int d = -3; d <= 3; ++d) puffs.push_back({32, 424.0f + 24 * d, 64, 1, d % 2 != 0});
  ExpectFired(quake.steps[32], puffs, {L".\\sound\\戦闘用\\etc\\ta_ta_doron01（どしん）.wav"}, "quake", 32);

  ClearEffectObjects();
  g_EffectAnimations.clear();
  const Life trail = RunMover(MoverRocketTrail);
  for (int a = 0; a < 32; ++a) {
    // Only even ages leave a puff; the odd ones are checked to be empty and then skipped.
    if (a % 2 == 1) {
      EXPECT_TRUE(trail.steps[a].animations.empty()) << a;
      continue;
    }
    // The puff is placed from where the object stood before this update's move, hence the previous
    // step's x, or 0 at the start. The first puff is thus at -48. The mirror flips with each puff:
    // plain at age 0, mirrored at 2, plain at 4.
    const float before = a == 0 ? 0.0f : trail.steps[a - 1].object.x;
    ExpectFired(trail.steps[a], {{32, before - 48, 0, 1.5f, (a / 2) % 2 == 1}}, {}, "trail", a);
  }

  ClearEffectObjects();
  g_EffectAnimations.clear();
  const Life boing = RunMover(MoverDropBoing);
  // The height is taken from the recorded object, so this checks that the animation appears at the
  // object and not at one fixed y.
  ExpectFired(boing.steps[32], {{31, 0, boing.steps[32].object.y, 2, false}},
              {L".\\sound\\戦闘用\\etc\\ta_ta_buyon01（びょーん）.wav"}, "boing", 32);

  ClearEffectObjects();
  g_EffectAnimations.clear();
  const Life boomerang = RunMover(MoverBoomerangReturn);
  // Age 39 is when the state rows have the boomerang back at x 0, so this is the catch. It makes
  // no sound.
  ExpectFired(boomerang.steps[39], {{34, 0, 0, 1.5f, false}}, {}, "boomerang", 39);

  ClearEffectObjects();
  g_EffectAnimations.clear();
  const Life circle = RunMover(MoverCircleFoeRed, 0, nullptr, 0.0f);
  for (int a = 0; a < 64; ++a) {
    // This holds at ages 16, 36 and 56, so a life of 64 updates has three shots, each with one
    // sound.
    const bool fires = a % 20 == 16;
    EXPECT_EQ(fires ? 1u : 0u, circle.steps[a].animations.size()) << a;
    EXPECT_EQ(fires ? 1u : 0u, circle.steps[a].sounds.size()) << a;
  }
}

TEST_F(EffectTest, BouncersPlayTheJumpSoundOnFloorContacts) {
  const Life dice = RunMover(MoverBounceDice);
  // Landings go on after age 48 but without the sound. One silent landing has to be seen, or the
  // rule with the limit would pass without ever being tried.
  bool silentContactLate = false;
  int contacts = 0;
  for (int a = 0; a < 64; ++a) {
    // The floor is at exactly 0 for the dice, so the comparison needs no tolerance.
    const bool contact = dice.steps[a].object.y == 0.0f;
    const bool sound = !dice.steps[a].sounds.empty();
    EXPECT_EQ(contact && a <= 48, sound) << a;
    if (sound) {
      EXPECT_EQ(std::wstring(kJump), dice.steps[a].sounds[0]);
    }
    // Only contacts within the limit count. The check for at least two makes sure that the loop
    // really met landings that should sound.
    contacts += contact && a <= 48;
    silentContactLate |= contact && a > 48;
  }
  EXPECT_GE(contacts, 2);
  EXPECT_TRUE(silentContactLate) << "a contact after age 48 shows the limit";
  // Gravity acts before the move, so the steps run -36, -32 and on up to +36. Those 19 steps sum
  // to zero, and the 19th update is the one at age 18. The -1 for no landing at all makes the
  // comparison fail with a clear value.
  EXPECT_EQ(18, [&] {
    for (int a = 0; a < 64; ++a) {
      if (dice.steps[a].object.y == 0.0f) return a;
    }
    return -1;
  }()) << "the first landing of a throw at speed 40 under gravity 4";

  ClearEffectObjects();
  const Life hop = RunMover(MoverHop);
  for (int a = 0; a < 64; ++a) {
    // For this mover the floor is at y 32, and every contact sounds however late it comes. The
    // equality also fails for a sound played in the air.
    EXPECT_EQ(hop.steps[a].object.y == 32.0f, !hop.steps[a].sounds.empty()) << a;
  }

  // The wheel rolls, hops once at 32 and lands again.
  ClearEffectObjects();
  const Life wheel = RunMover(MoverBounceWheel);
  // Up is negative y. The wheel is still on the floor at age 31 and must be more than 10 pixels
  // above it two updates later.
  EXPECT_EQ(0.0f, wheel.steps[31].object.y);
  EXPECT_LT(wheel.steps[33].object.y, -10.0f);
  EXPECT_TRUE(wheel.steps[40].sounds.empty());
}

TEST_F(EffectTest, PresetsHandOverToTheirTargetAndTakeItsPath) {
  struct Row {
    const char* name;
    // A preset stores its own starting values in the object, puts the target in its place as the
    // mover and lets it make the first move.
    EffectMover preset, target;
  };
  const Row rows[] = {
      {MOVER(MoverLobBombRise), MoverLobBomb},           {MOVER(MoverLobBlueRise), MoverLobBlue},
      {MOVER(MoverRocketSmokeRise), MoverRocketSmoke},   {MOVER(MoverLobBombLevelRise), MoverLobBombLevel},
      {MOVER(MoverLobBlueLevelRise), MoverLobBlueLevel}, {MOVER(MoverSpiralOutPhase1), MoverSpiralOut},
      {MOVER(MoverSpiralOutPhase5), MoverSpiralOut},
  };
  for (const Row& row : rows) {
    ClearEffectObjects();
    const Life life = RunMover(row.preset);
    ASSERT_GT(life.steps.size(), 2u);
    // From the second update on the target is called directly, so the preset must have replaced
    // itself within the first one.
    EXPECT_EQ(row.target, life.steps[0].object.mover) << row.name;
    // The preset's first update moved the object exactly as its target's own first step.
    const CEffectObject first = life.steps[0].object;
    ClearEffectObjects();
    // The same start is now built by hand on the target itself. The list was just cleared, so the
    // new object is at index 0.
    SpawnEffectObject(0, L"x", 1, false, row.target, nullptr, 6 * kPi);
    CEffectObject& o = g_EffectObjects[0];
    // A fresh object would make the target run its own setup, which would overwrite the scratch
    // values written below.
    o.fresh = 0;
    o.scale = first.scale;
    o.blendMode = first.blendMode;
    // These are the values the presets are expected to leave: -10 for the lobs and 0 for the
    // spirals.
    o.scratch0 = row.target == MoverSpiralOut ? 0.0f : -10.0f;
    // The three plain rises start from -1 and the level ones from -3. The spirals have no such
    // value and keep 0.
    o.scratch1 =
        row.preset == MoverLobBombRise || row.preset == MoverLobBlueRise || row.preset == MoverRocketSmokeRise
            ? -1.0f
            : (row.target == MoverSpiralOut ? 0.0f : -3.0f);
    // The spiral phases are sixths of a turn: phase 1 starts at pi / 3 and phase 5 at 5 pi / 3.
    // Phase 3 accordingly appears in the state rows with pi added to the angle of the plain
    // spiral.
    o.scratch2 = row.preset == MoverSpiralOutPhase1
                     ? kPi / 3
                     : (row.preset == MoverSpiralOutPhase5 ? 5 * kPi / 3 : 0.0f);
    // One direct call makes the first move, to be compared with the move made through the preset.
    // Comparing scratch0 as well shows that the two would go on alike in the next update.
    row.target(&o);
    EXPECT_FLOAT_EQ(o.x, first.x) << row.name;
    EXPECT_FLOAT_EQ(o.y, first.y) << row.name;
    EXPECT_FLOAT_EQ(o.scratch0, first.scratch0) << row.name;
  }
  // Called again when no longer fresh, a preset only keeps the object.
  SpawnEffectObject(0, L"x", 1, false, MoverLobBombRise, nullptr, 6 * kPi);
  // The object of the last row is still in the list, so the new one is at the back and not at
  // index 0.
  CEffectObject& o = g_EffectObjects.back();
  o.fresh = 0;
  // True means that the object stays alive. Its x must remain 0, because a preset moves nothing
  // once the fresh flag is off.
  EXPECT_TRUE(MoverLobBombRise(&o));
  EXPECT_EQ(0.0f, o.x);
}

TEST_F(EffectTest, AngledMoversMoveTheSameWayOnScreenOnBothSides) {
  for (EffectMover mover : {MoverDartOut, MoverMissileLaunch, MoverAimedShotLime, MoverSortieBlue}) {
    ClearEffectObjects();
    // An angle of 0.7 is no multiple of a right angle, so both x and y change and a swapped sign
    // in either would show.
    const Life left = RunMover(mover, 0, nullptr, 0.7f);
    ClearEffectObjects();
    const Life right = RunMover(mover, 1, nullptr, 0.7f);
    for (int a : {0, 5, 15}) {
      // Screen X is 110 + x on side 0 and 530 - x on side 1: equal steps on screen.
      const float dLeft = left.steps[a].object.x - left.steps[0].object.x;
      // On side 1 a growing x runs left on the screen, so the difference is negated before it is
      // compared with side 0. The y axis is the same for both sides and needs no such turn.
      const float dRight = -(right.steps[a].object.x - right.steps[0].object.x);
      EXPECT_NEAR(dLeft, dRight, 1e-3f) << a;
      EXPECT_FLOAT_EQ(left.steps[a].object.y, right.steps[a].object.y) << a;
    }
    // The starting offsets are opposite as well. MoverMissileLaunch starts at 37 on side 0 and at
    // -37 on side 1, which is the same screen direction from each side's own origin.
    EXPECT_NEAR(left.steps[0].object.x, -right.steps[0].object.x, 1e-3f);
  }
}

// The angle grows by pi / 6 an update, so it reaches pi at the sixth and has to wrap to -5 pi / 6
// at the seventh. In a life of 20 updates that happens more than once.
TEST_F(EffectTest, ShotSpinKeepsItsAngleWithinAHalfTurn) {
  const Life life = RunMover(MoverShotSpin, 0, nullptr, 6 * kPi);
  for (const Step& step : life.steps) {
    // A step whose object has no mover carries no live state, so its angle says nothing.
    if (step.object.mover == nullptr) continue;
    // The upper bound is part of the range and gets a small margin, because repeated float
    // additions can land just above pi.
    EXPECT_LE(step.object.angle, kPi + 1e-5f);
    EXPECT_GT(step.object.angle, -kPi);
  }
  EXPECT_FALSE(life.steps[0].object.mirror);
}

TEST_F(EffectTest, AdditiveAndMirrorStartsOfTheMovers) {
  struct Row {
    const char* name;
    EffectMover mover;
    // The expected mode after the first update: 1 for alpha blending, 2 for additive.
    int blend;
    int mirror;  // -1: the spawn value (false) stays
  };
  const Row rows[] = {
      {MOVER(MoverStarFallBlue), 2, -1}, {MOVER(MoverShotGlow), 2, -1},
      {MOVER(MoverBeam), 2, -1},         {MOVER(MoverSwell), 2, -1},
      {MOVER(MoverFlash), 2, -1},        {MOVER(MoverSpiralOutPhase2), 2, -1},
      {MOVER(MoverLobBomb), 1, -1},      {MOVER(MoverRocketTrail), 1, 1},
      {MOVER(MoverCircleSelf), 1, 1},    {MOVER(MoverBob), 1, 1},
      {MOVER(MoverStripFlicker), 2, -1},
  };
  for (const Row& row : rows) {
    ClearEffectObjects();
    const Life life = RunMover(row.mover);
    EXPECT_EQ(row.blend, life.steps[0].object.blendMode) << row.name;
    // Both 0 and -1 would compare as not mirrored here; only a 1 in the row asks for a mover that
    // turns the mirror on itself.
    EXPECT_EQ(row.mirror == 1, life.steps[0].object.mirror != 0) << row.name;
  }
}

// The scripts' names of the movers are the same routines, not copies.
TEST_F(EffectTest, EverySecondNameIsTheSameRoutine) {
  // Function pointers are equal only when both names lead to one routine. A copied body would pass
  // every behaviour test today and could still drift apart later, so the addresses are compared.
  const std::pair<EffectMover, EffectMover> pairs[] = {
      {MoveSlideInAndBackLow, MoverStepInOut},
      {MoveSlideInAndBack, MoverStepInOutRaised},
      {MoveSlideInFarAndBack, MoverStepInOutFar},
      {MoveSlideInBehind, MoverStepInOutRear},
      {MoveSlideInFarBehind, MoverStepInOutRearRaised},
      {MoveDropInAndRise, MoverHoverHigh},
      {MoveDropInAndRiseForward, MoverHoverHighFront},
      {MoveDropInAndRiseBackward, MoverHoverHighBack},
      {MoveDropInAndRiseLowSlow, MoverHoverMid},
      {MoveDropInAndRiseLow, MoverHoverMidFast},
      {MoveSlideInThenRush, MoverDriveThrough},
      {MoveSlideInThenDash, MoverChargeThrough},
      {MoveSlideInThenCharge, MoverRollThrough},
      {MoveDropOnFoe, MoverJumpStompQuake},
      {MoveDropAndStay, MoverJumpStompFar},
      {MoveLungeForward, MoverLungeFast},
      {MoveLungeForwardShort, MoverLunge},
      {MoveGlideThenCharge, MoverSlideDash},
      {MoveGlideThenBlast, MoverSlideDashBurst},
      {MoveNudgeInAndBack, MoverNudge},
      {MoveSwoopAcross, MoverSwoop},
      {MoveSwoopAcrossWide, MoverSwoopWide},
      {MoveSwoopAcrossFast, MoverSwoopFast},
      {MoveBounceThrow, MoverBounceDice},
      {MoveRollAndHop, MoverBounceWheel},
      {MoveRollAndHopSlow, MoverBounceWheelSlow},
      {MoveRollAndHopSpinning, MoverBounceSpin},
      {MoveHopForward, MoverHop},
      {MoveFallingStarBlue, MoverStarFallBlue},
      {MoveFallingStarGreen, MoverStarFallGreen},
      {MoveFallingStarOrange, MoverStarFallOrange},
      {MoveFallingStarPink, MoverStarFallPink},
      {MoveWindupThrow, MoverLobBlue},
      {MoveWindupThrowUp, MoverLobBlueRise},
      {MoveWindupCurveDown, MoverLobBlueLevel},
      {MoveWindupCurveUp, MoverLobBlueLevelRise},
      {MoveLaunchWithSmoke, MoverRocketTrail},
      {MoveLaunchWithSmokeSmall, MoverRocketTrailSmall},
      {MoveShotStraight, MoverShot},
      {MoveShotStraightGlow, MoverShotGlow},
      {MoveShotStraightSlowGlow, MoverShotGlowSlow},
      {MoveShotSpinning, MoverShotSpin},
      {MoveShotAimedHeartBurst, MoverAimedShotHeart},
      {MoveShotAimedGreenBurst, MoverAimedShotGreen},
      {MoveShotAimedLimeBurst, MoverAimedShotLimeQuiet},
      {MoveBurstPauseFly, MoverMissileLaunch},
      {MoveBurstOutAccelerate, MoverDartOut},
      {MoveSpreadThenAim, MoverSpreadThenTurn},
      {MoveSpreadOut, MoverSpreadOut},
      {MoveRecoilThenLaunchBlue, MoverSortieBlue},
      {MoveRecoilThenLaunchRed, MoverSortieRed},
      {MoveConvergeSlash, MoverConvergeSlash},
      {MoveConvergeSlashStrong, MoverConvergeSlashHeavy},
      {MoveSpiralOut, MoverSpiralOut},
      {MoveSpiralOutPhase1, MoverSpiralOutPhase1},
      {MoveSpiralOutPhase2, MoverSpiralOutPhase2},
      {MoveSpiralOutPhase3, MoverSpiralOutPhase3},
      {MoveSpiralOutPhase4, MoverSpiralOutPhase4},
      {MoveSpiralOutPhase5, MoverSpiralOutPhase5},
      {MoveBoomerangReturn, MoverBoomerangReturn},
      {MoveStillFade, MoverFadeInOut},
      {MoveStillFadeShort, MoverFadeInOutBlink},
      {MoveFlashSmall, MoverFlashHalf},
      {MoveFlashBurst, MoverFlash},
      {MovePlayOnceHold, MoverPlayOnceHold},
      {MoveGrowGlow, MoverSwell},
      {MoveBeamFlash, MoverBeam},
      {MoveStripGlow, MoverStripFlicker},
      {MoveStripGlowFour, MoverStripCycle},
      {MoveTickingBombRed, MoverBombTickRed},
      {MoveTickingBombBlue, MoverBombTickBlue},
      {MoveMissileCurveDown, MoverLobBombLevel},
      {MoveMissileCurveUp, MoverLobBombLevelRise},
  };
  // A function pointer prints as a bare address, so the message gives the pair's place in the
  // table instead, counted from 0.
  for (size_t i = 0; i < std::size(pairs); ++i) EXPECT_EQ(pairs[i].first, pairs[i].second) << "pair " << i;
}

}  // namespace
}  // namespace effects_test
