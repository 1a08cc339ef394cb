// Every frame of every animation definition and every sound a mover plays is in the baked
// tree and loads. Runs once the tree holds the animation folder.
#include <filesystem>
#include <set>

#include "effect_recorder.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"

namespace effects_test {
namespace {

namespace fs = std::filesystem;

// Every sound the movers play, found by running each through its life on the recorder.
std::set<std::wstring> MoverSounds() {
  // Each mover is listed by hand, so a new one has to be added here before its sounds are checked
  // against the files.
  const EffectMover movers[] = {
      MoverStepInOut,
      MoverStepInOutRaised,
      MoverStepInOutFar,
      MoverStepInOutRear,
      MoverStepInOutRearRaised,
      MoverHoverHigh,
      MoverHoverHighFront,
      MoverHoverHighBack,
      MoverHoverMid,
      MoverHoverMidFast,
      MoverHoverLow,
      MoverDriveThrough,
      MoverChargeThrough,
      MoverRollThrough,
      MoverJumpStomp,
      MoverJumpStompQuake,
      MoverJumpStompHome,
      MoverJumpStompFar,
      MoverDropBoing,
      MoverLungeFast,
      MoverLunge,
      MoverSlideDash,
      MoverSlideDashBurst,
      MoverSettle,
      MoverDrift,
      MoverNudge,
      MoverTakeOffUp,
      MoverTakeOffDown,
      MoverSwoop,
      MoverSwoopWide,
      MoverSwoopFast,
      MoverOrbitEllipse,
      MoverBounceDice,
      MoverBounceBall,
      MoverBounceWheel,
      MoverBounceWheelSlow,
      MoverBounceSpin,
      MoverHopSmall,
      MoverHop,
      MoverFallPopBlue,
      MoverFallPopGreen,
      MoverFallPopOrange,
      MoverFallPopPink,
      MoverStarFallBlue,
      MoverStarFallGreen,
      MoverStarFallOrange,
      MoverStarFallPink,
      MoverLobBomb,
      MoverLobBlue,
      MoverLobBombLevel,
      MoverLobBlueLevel,
      MoverRocketSmoke,
      MoverLobBombRise,
      MoverLobBlueRise,
      MoverRocketSmokeRise,
      MoverLobBombLevelRise,
      MoverLobBlueLevelRise,
      MoverSpiralOutPhase1,
      MoverSpiralOutPhase2,
      MoverSpiralOutPhase3,
      MoverSpiralOutPhase4,
      MoverSpiralOutPhase5,
      MoverBombTickRed,
      MoverBombTickBlue,
      MoverRocketTrail,
      MoverRocketTrailSmall,
      MoverShot,
      MoverShotFlicker,
      MoverShotGlow,
      MoverShotGlowSlow,
      MoverShotSpin,
      MoverAimedShotLime,
      MoverAimedShotHeart,
      MoverAimedShotGreen,
      MoverAimedShotLimeQuiet,
      MoverMissileLaunch,
      MoverDartOut,
      MoverSpreadThenTurn,
      MoverSpreadOut,
      MoverSortieBlue,
      MoverSortieRed,
      MoverConvergeSlash,
      MoverConvergeSlashHeavy,
      MoverSwirlBlue,
      MoverSwirlGreen,
      MoverSwirlOrange,
      MoverSwirlPink,
      MoverCircleSelf,
      MoverCircleFoeBlue,
      MoverCircleFoeRed,
      MoverSpiralOut,
      MoverSpin,
      MoverBoomerangReturn,
      MoverFadeInOut,
      MoverFadeInOutBlink,
      MoverFlashHalf,
      MoverFlash,
      MoverBob,
      MoverPlayOnceHold,
      MoverSwell,
      MoverBeam,
      MoverStripFlicker,
      MoverStripCycle,
  };
  // The count pins the list: adding or dropping an entry stops the build until this number is
  // changed with it.
  static_assert(std::size(movers) == 103);
  // The output table is global and this fixture does not swap it itself. It is saved, pointed at
  // the recorder for the runs and put back before returning.
  const CEffectOutput saved = g_EffectOutput;
  g_EffectOutput = kRecordingOutput;
  Rec() = Recorder{};
  for (EffectMover mover : movers) {
    // RunMover works on the shared object list, so whatever an earlier mover left there is cleared
    // first.
    ClearEffectObjects();
    RunMover(mover, 0, nullptr, 0.0f);
  }
  ClearEffectObjects();
  g_EffectAnimations.clear();
  g_EffectOutput = saved;
  // The set folds repeated sounds into one entry, so each file is loaded once however many movers
  // play it.
  return {Rec().sounds.begin(), Rec().sounds.end()};
}

class BakedEffectFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Image and sound paths are relative to the program folder, so the test has to be started from
    // the root of the baked tree. The backend is chosen before InitKit, which starts the kit with
    // it.
    OsSetProgramFolder(fs::current_path().wstring());
    SetKitBackend(KIT_BACKEND_HEADLESS);
    ASSERT_EQ(0, InitKit());
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp failed, and then there may be no kit to shut
    // down.
    if (IsKitInitialised()) ShutdownKit();
    OsSetProgramFolder(L"");
  }
};

TEST_F(BakedEffectFiles, EveryAnimationFrameExistsAndHasItsSize) {
  LoadEffectAnimationTable();
  // Definitions without frames pass through the inner loop untouched, so gaps in the table are not
  // failures.
  for (int id = 0; id < EFFECT_ANIMATION_DEF_COUNT; ++id) {
    const CEffectAnimationDef& def = g_EffectAnimationDefs[id];
    for (int i = 0; i < def.frameCount; ++i) {
      wchar_t path[260];
      // Frame numbers have at least two digits: 7 gives 07.bmp and 12 gives 12.bmp. The 260 is the
      // buffer's length in wide characters, not bytes.
      std::swprintf(path, 260, i < 10 ? L"%ls0%d.bmp" : L"%ls%d.bmp", def.pathPrefix, i);
      const int handle = LoadImageFile(path, 0);
      // A missing file is reported without stopping, so one run lists every absent frame. The size
      // is compared only for a loaded image, which keeps it to one failure for each missing file.
      EXPECT_NE(-1, handle) << "animation " << id << " frame " << i << ": " << WideToUtf8(path);
      int w = 0, h = 0;
      QueryImageSize(handle, &w, &h);
      if (handle != -1) {
        EXPECT_TRUE(w == def.imageSize && h == def.imageSize) << id << " frame " << i;
      }
      // Freeing inside the loop keeps the whole animation set from being held in memory at once.
      FreeGraphic(handle);
    }
  }
}

TEST_F(BakedEffectFiles, EverySoundAMoverPlaysExistsAndLoads) {
  // The recorder is already swapped out again when this returns, and LoadSound below goes to the
  // real kit.
  const std::set<std::wstring> sounds = MoverSounds();
  // The mover tests name seven paths as well: five constants, the heavy landing and the boing. A
  // mover with a new sound changes this number.
  EXPECT_EQ(7u, sounds.size());
  for (const std::wstring& sound : sounds) {
    const int handle = LoadSound(sound.c_str());
    EXPECT_NE(-1, handle) << WideToUtf8(sound);
    ReleaseHandle(handle);
  }
}

}  // namespace
}  // namespace effects_test
