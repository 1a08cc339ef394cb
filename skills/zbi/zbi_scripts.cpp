// The skill scripts of the group ZBI, written as rows of the common timeline, and the list that
// binds every identifier of the group to its table.
#include "battle/outcome.h"
#include "shell/game_sounds.h"
#include "skills/cmn/skill_list.h"
#include "skills/effects/effect_services.h"
#include "skills/zbi/zbi_rows.h"
#include "skills/zbi/zbi_scripts.h"

using namespace zbi;
using namespace script_rows;

// The attacks: the presentation from 48 to 112, the damage at 128, and for two of them a chance
// status on a hit.
namespace {

// clang-format off

// Two penguins hop in one after the other and strike the foe twice.
CScriptTable PenguinStrike(float scale, const wchar_t* hit) {
  // Each strike comes 32 frames after its penguin enters: 48 leads to 80 and 64 to 96. The two
  // strikes sit at opposite offsets from the foe, and each shares its frame with its sound, so the
  // pairs have to move together.
  return {
      Motion(32),
      Obj(48, L"zubbi\\penguinR", 1, MoverHopSmall).Start({}),
      Obj(64, L"zubbi\\penguinB", 1, MoverHopSmall).Start({}),
      Anim(80, 2, scale).Foe().At({32, -32}),
      Snd(80, hit),
      Anim(96, 2, scale).Foe().At({-32, 32}),
      Snd(96, hit),
      Damage(),
  };
}
// The two tables differ in the size of the strike and in the hit sound; timing and positions come
// from PenguinStrike, so an edit there changes both skills.
const CScriptTable kAoakaCrash = PenguinStrike(1.5f, kSoundMatchHit005);
const CScriptTable kAoakaRush = PenguinStrike(1.0f, kSoundMatchHit004);

// Both penguins appear on the same frame from the same start, and the angles 0 and kPi put them
// half a turn apart. Changing one angle alone would break the opposition.
const CScriptTable kAoakaRoll = {
    Motion(32),
    Obj(48, L"zubbi\\penguinR", 1, MoverCircleFoeRed).Start({}).Angle(0.0f),
    Obj(48, L"zubbi\\penguinB", 1, MoverCircleFoeBlue).Start({}).Angle(kPi),
    Damage(),
};

// Sorted, the x offsets run from -112 to 112 in even steps of 32. They are shuffled so that no two
// neighbouring columns drop one after the other. The last letter of the image has to agree with
// the mover's colour: G with Green, O with Orange, P with Pink, B with Blue.
const CScriptTable kCandy = {
    Motion(32),
    Obj(48, L"zubbi\\hdv_konpeiG", 2, MoverFallPopGreen).Foe().Start({-48, -256}),
    Obj(52, L"zubbi\\hdv_konpeiO", 2, MoverFallPopOrange).Foe().Start({16, -256}),
    Obj(56, L"zubbi\\hdv_konpeiO", 2, MoverFallPopOrange).Foe().Start({-112, -256}),
    Obj(60, L"zubbi\\hdv_konpeiP", 2, MoverFallPopPink).Foe().Start({112, -256}),
    Obj(64, L"zubbi\\hdv_konpeiB", 2, MoverFallPopBlue).Foe().Start({-80, -256}),
    Obj(68, L"zubbi\\hdv_konpeiB", 2, MoverFallPopBlue).Foe().Start({48, -256}),
    Obj(72, L"zubbi\\hdv_konpeiP", 2, MoverFallPopPink).Foe().Start({-16, -256}),
    Obj(76, L"zubbi\\hdv_konpeiG", 2, MoverFallPopGreen).Foe().Start({80, -256}),
    // Three whistles for the eight drops.
    Snd(48, kSoundPelnofuWhoosh), Snd(62, kSoundPelnofuWhoosh), Snd(76, kSoundPelnofuWhoosh),
    Damage(),
};

// The four sweets share frame and starting point, so the mover is what keeps them apart; two rows
// with the same mover would lie on top of each other.
const CScriptTable kCandyHy = {
    Motion(32),
    Obj(48, L"zubbi\\hdv_candyO", 2, MoverSwirlOrange).Foe().Start({}),
    Obj(48, L"zubbi\\hdv_candyG", 2, MoverSwirlGreen).Foe().Start({}),
    Obj(48, L"zubbi\\hdv_candyB", 2, MoverSwirlBlue).Foe().Start({}),
    Obj(48, L"zubbi\\hdv_candyP", 2, MoverSwirlPink).Foe().Start({}),
    Snd(48, kSoundEtcBoom),
    Damage(),
};

// Damage, roll, status and banner all fall on frame 128, so the conditions chain them: the 20 in
// 100 roll asks for a hit, and the status and banner ask for the roll. The status carries the
// skill's own identifier, and the HOOKS row for CASTOFF in the list at the end ties that
// identifier to kSealHooks, which is what stops the foe from acting.
const CScriptTable kCastOff = {
    Motion(32),
    Anim(64, 75, 4.0f).Foe(),
    Anim(64, 63, 0.75f).Foe().At(Star(48, 0)),
    Anim(68, 63, 0.75f).Foe().At(Star(48, 1)),
    Anim(72, 63, 0.75f).Foe().At(Star(48, 2)),
    Anim(76, 63, 0.75f).Foe().At(Star(48, 3)),
    Anim(80, 63, 0.75f).Foe().At(Star(48, 4)),
    // The blasts keep their own beat, off the ring's from 76 on.
    Snd(64, kSoundEtcBomb06), Snd(68, kSoundEtcBomb06), Snd(72, kSoundEtcBomb06), Snd(80, kSoundEtcBomb06), Snd(88, kSoundEtcBomb06),
    Snd(64, kSoundPelnofuFinisher),
    Damage(),
    Chance(128, 20).If(HIT),
    Status(128, L"SKL_ZBI_CASTOFF").Foe().Turns(3).Stack(1).If(CHANCE),
    Banner(128, L"Immobilized from love!").Foe().If(CHANCE),
};

// Three throws from points around a circle ahead of the card, then a hit on the foe.
CScriptTable ThreeThrows(const wchar_t* image) {
  // A third of a turn either way. With centre (64, 0) and radius 48 the throws start near (40,
  // 42), then at (112, 0), then near (40, -42), four frames apart.
  const float a0 = static_cast<float>(2.0 * kPiD / 3.0), a2 = static_cast<float>(-2.0 * kPiD / 3.0);
  return {
      Motion(32),
      Obj(64, image, 2, MoverShotFlicker).Start(Oval(64, 0, 48, 48, a0)),
      Obj(68, image, 2, MoverShotFlicker).Start(Oval(64, 0, 48, 48, 0.0f)),
      Obj(72, image, 2, MoverShotFlicker).Start(Oval(64, 0, 48, 48, a2)),
      Anim(80, 1, 1.5f).Foe(),
      Snd(64, kSoundVasteloLightThrow), Snd(68, kSoundVasteloLightThrow), Snd(72, kSoundVasteloLightThrow),
      Snd(80, kSoundPelnofuStab), Snd(88, kSoundPelnofuStab), Snd(96, kSoundPelnofuStab),
      Damage(),
  };
}
// These two skills differ in nothing but the image, so any change of timing or sound in
// ThreeThrows affects both.
const CScriptTable kCd = ThreeThrows(L"zubbi\\tvk_cd");
const CScriptTable kDarts = ThreeThrows(L"zubbi\\pindra_darts");

// The boxes fall eight frames apart at x offsets 48 apart, the middle one last. Each sound comes
// eight frames after its box, the first box at 48 being heard at 56, so a shifted box needs its
// sound shifted by the same amount.
const CScriptTable kCdBox = {
    Motion(32),
    Obj(48, L"zubbi\\tvk_box", 1, MoverDropBoing).Foe().Start({96, 0}),
    Obj(56, L"zubbi\\tvk_box", 1, MoverDropBoing).Foe().Start({-48, 0}),
    Obj(64, L"zubbi\\tvk_box", 1, MoverDropBoing).Foe().Start({48, 0}),
    Obj(72, L"zubbi\\tvk_box", 1, MoverDropBoing).Foe().Start({-96, 0}),
    Obj(80, L"zubbi\\tvk_box", 1, MoverDropBoing).Foe().Start({0, 0}),
    Snd(56, kSoundPelnofuWhoosh), Snd(64, kSoundPelnofuWhoosh), Snd(72, kSoundPelnofuWhoosh), Snd(80, kSoundPelnofuWhoosh), Snd(88, kSoundPelnofuWhoosh),
    Damage(),
};

// Each stab follows its throw by 16 frames: 64 to 80, 72 to 88 and 80 to 96. The one hit picture
// at 80 goes with the first stab and serves all three.
const CScriptTable kCook = {
    Motion(32),
    Obj(64, L"zubbi\\nvk_knife", 1, MoverShot).Start({32, -24}),
    Obj(72, L"zubbi\\nvk_fork", 1, MoverShot).Start({32, 24}),
    Obj(80, L"zubbi\\nvk_fork", 1, MoverShot).Start({32, 0}),
    Anim(80, 1, 1.0f).Foe(),
    Snd(64, kSoundVasteloLightThrow), Snd(72, kSoundVasteloLightThrow), Snd(80, kSoundVasteloLightThrow),
    Snd(80, kSoundPelnofuStab), Snd(88, kSoundPelnofuStab), Snd(96, kSoundPelnofuStab),
    Damage(),
};

// One dish makes the whole flight, so a single object row carries two boomerang sounds. The second
// falls on 80 together with the hit picture and the hit sound.
const CScriptTable kDish = {
    Motion(32),
    Obj(64, L"zubbi\\nvk_dish", 1, MoverOrbitEllipse).Start({32, 0}),
    Anim(80, 2, 1.0f).Foe(),
    Snd(64, kSoundPelnofuBoomerang), Snd(80, kSoundPelnofuBoomerang),
    Snd(80, kSoundMatchHit004),
    Damage(),
};

// Four missiles lobbed over to the foe, two sinking and two rising.
const CScriptTable kFourMissiles = {
    Obj(48, L"zubbi\\plg_missile", 2, MoverLobBomb).Start({}),
    Obj(56, L"zubbi\\plg_missile", 2, MoverLobBombRise).Start({}),
    Obj(64, L"zubbi\\plg_missile", 2, MoverLobBomb).Start({-16, 64}),
    Obj(72, L"zubbi\\plg_missile", 2, MoverLobBombRise).Start({-16, -64}),
    Snd(48, kSoundVasteloLaunch), Snd(56, kSoundVasteloLaunch), Snd(64, kSoundVasteloLaunch), Snd(72, kSoundVasteloLaunch),
};

// The shared volley launches at 48, 56, 64 and 72, and the two extra missiles carry on the same
// beat at 80 and 88, making six. The beam at 64 is listed after them although it starts earlier:
// the frame number in a row gives its time, not its place in the list.
const CScriptTable kGrembaMachine = Join({{
    Motion(32),
    Obj(48, L"zubbi\\plg_robo", 1, MoverStepInOutRear).Start({})},
    kFourMissiles, {
    Obj(80, L"zubbi\\plg_missile", 2, MoverLobBomb).Start({-64, 32}),
    Obj(88, L"zubbi\\plg_missile", 2, MoverLobBombRise).Start({-64, -32}),
    Anim(64, 86, 5.0f).Foe().At({96, 0}),
    Snd(80, kSoundVasteloLaunch), Snd(88, kSoundVasteloLaunch),
    Snd(64, kSoundKeftLaser),
    Damage(),
}});

// The shared volley holds neither the opening motion nor the damage, so each table built from it
// adds both itself. Putting Damage() into the volley would give a second damage row to every table
// that joins it.
const CScriptTable kLauncher = Join({{Motion(32)}, kFourMissiles, {Damage()}});

// Bouncing balls over the foe, each landing with a hit.
const CScriptTable kBouncingBalls = {
    Obj(48, L"zubbi\\tbe_ball", 2, MoverBounceBall).Start({}),
    Obj(64, L"zubbi\\tbe_ball", 2, MoverBounceBall).Start({}),
    Obj(80, L"zubbi\\tbe_ball", 2, MoverBounceBall).Start({}),
    Anim(72, 2, 1.0f).Foe(),
    Anim(88, 2, 1.0f).Foe(),
    Anim(104, 2, 1.0f).Foe(),
    Snd(48, kSoundMatchJump), Snd(64, kSoundMatchJump),
    Snd(72, kSoundMatchHit004), Snd(88, kSoundMatchHit004), Snd(104, kSoundMatchHit004),
};

// The two parts overlap instead of following one another, since both begin at 48. One Damage()
// closes the joined table, so missiles and balls together count as a single attack.
const CScriptTable kLauncherBall = Join({{Motion(32)}, kFourMissiles, kBouncingBalls, {Damage()}});
const CScriptTable kTbeBall = Join({{Motion(32)}, kBouncingBalls, {Damage()}});

// A big figure jumps in and stomps; the hammer blow lands at 76.
CScriptTable Stomp(const wchar_t* image, float scale, bool snap) {
  // The order of the first two rows matters to the insertion below, which counts positions from
  // the start of the table.
  CScriptTable rows = {
      Motion(32),
      Obj(48, image, 2, MoverJumpStomp).Start({}),
      Anim(76, 12, scale).Foe().At({0, -32}),
      Snd(64, kSoundEtcSwingHard),
      Snd(76, kSoundMatchHit14b),
      Damage(),
  };
  // Position 2 is just behind the motion and the figure, so the snap stands next to the entrance
  // it accompanies at 48. A row added ahead of the figure would call for a new index.
  if (snap) rows.insert(rows.begin() + 2, Snd(48, kSoundPelnofuSnap));
  return rows;
}
const CScriptTable kHiyokoBig = Stomp(L"zubbi\\tvk_bignubbo", 3.0f, true);

// Four chicks hop in eight frames apart, but the hit is not counted per chick: one picture at 72
// stands for all, with three sounds 16 frames apart.
const CScriptTable kHiyokoRush = {
    Motion(32),
    Obj(48, L"zubbi\\nubboY", 2, MoverHop).Start({}),
    Obj(56, L"zubbi\\nubboG", 2, MoverHop).Start({}),
    Obj(64, L"zubbi\\nubboP", 2, MoverHop).Start({}),
    Obj(72, L"zubbi\\nubboB", 2, MoverHop).Start({}),
    Anim(72, 1, 1.5f).Foe(),
    Snd(72, kSoundMatchHit004), Snd(88, kSoundMatchHit004), Snd(104, kSoundMatchHit004),
    Damage(),
};

// Balls burst in a curve over the foe at 64, 72, ...: one per angle of `angles`.
CScriptTable BallCurve(int anim, float cx, float rx, float ry, std::initializer_list<float> angles) {
  // This builds pictures without sounds, so the caller has to add one sound per angle on the same
  // beat. An empty list of angles gives an empty table, which joins without effect.
  CScriptTable rows;
  int i = 0;
  // The counter is read and advanced in the same expression, so the frame follows the position in
  // the list: the third angle lands on 64 + 8 * 2 = 80. The list's order is therefore the order of
  // the bursts, whatever the size of the angles.
  for (float a : angles) rows.push_back(Anim(64 + 8 * i++, anim, 1.0f).Foe().At(Oval(cx, 0, rx, ry, a)));
  return rows;
}

// Five angles need five sounds, from 64 to 96. With the centre at 80 and a radius of -96, angle
// -0.4 gives about (-8, -56), and the last angle, 0, gives (-16, 0), the middle of the curve. The
// signs are mixed so that the bursts jump across the foe instead of sweeping along the curve.
const CScriptTable kKaeruSan = Join({{
    Motion(32),
    Obj(48, L"zubbi\\ppt_kaeru", 1, MoverDrift).Start({64, 0})},
    BallCurve(65, 80, -96, 144, {-0.4f, 0.8f, 0.4f, -0.8f, 0.0f}), {
    Snd(64, kSoundEtcBomb06), Snd(72, kSoundEtcBomb06), Snd(80, kSoundEtcBomb06), Snd(88, kSoundEtcBomb06), Snd(96, kSoundEtcBomb06),
    Damage(),
}});

// One angle fewer than in kKaeruSan, so the sounds stop at 88. The vertical offsets come out near
// -32, 61, 32 and -61; there is no burst in the middle here.
const CScriptTable kUshiSan = Join({{
    Motion(32),
    Obj(48, L"zubbi\\ppt_ushi", 1, MoverDrift).Start({64, 0})},
    BallCurve(66, 80, -96, 128, {-0.25f, 0.5f, 0.25f, -0.5f}), {
    Snd(64, kSoundEtcBomb06), Snd(72, kSoundEtcBomb06), Snd(80, kSoundEtcBomb06), Snd(88, kSoundEtcBomb06),
    Damage(),
}});

// Seven balls in the seven-point order over the foe, at 64, 72, ..., 112.
CScriptTable SevenBalls(int evenAnim, int oddAnim, float scale) {
  // Unlike BallCurve, this adds the sounds too, so callers must not list them again.
  CScriptTable rows;
  // The bound has to stay at seven, because SevenPoint reads a table of seven entries without
  // checking the index.
  for (int i = 0; i < 7; ++i) {
    const int j = SevenPoint(i);
    // The parity is that of the point j, not of the spawn i. The points come as 1, 4, 2, 6, 3, 5,
    // 0, so the pictures run odd, even, even, even, odd, odd, even: four of one kind and three of
    // the other. The negative radius puts point 0 at x = 32 - 48 = -16.
    rows.push_back(Anim(64 + 8 * i, j % 2 == 0 ? evenAnim : oddAnim, scale).Foe().At(Oval(32, 0, -48, 96, Around(j, 7))));
    rows.push_back(Snd(64 + 8 * i, kSoundEtcBomb06));
  }
  return rows;
}

// Passing the same picture twice switches the odd and even distinction off, so all seven bursts
// look alike.
const CScriptTable kPandaSan = Join({{
    Motion(32),
    Obj(48, L"zubbi\\ppt_panda", 1, MoverDrift).Start({64, 0})},
    SevenBalls(69, 69, 1.5f), {
    Damage(),
}});

// The two pictures are the ones kUshiSan and kKaeruSan use alone: 66 falls on the even points and
// 65 on the odd ones, which gives four bursts of the first and three of the second.
const CScriptTable kUshiKaeru = Join({{
    Motion(32),
    Obj(48, L"zubbi\\ppt_ushi", 1, MoverDrift).Start({96, 32}),
    Obj(48, L"zubbi\\ppt_kaeru", 1, MoverDrift).Start({64, -32})},
    SevenBalls(66, 65, 1.0f), {
    Damage(),
}});

const CScriptTable kKnuckle = {
    Motion(32),
    Anim(64, 2, 1.5f).Foe(),
    Snd(64, kSoundMatchHit14b),
    Damage(),
};

// The flames march in a straight line while they grow: from one row to the next x drops by 24, y
// by 10, the scale rises by 0.5 and the frame by 8. A row added at either end should keep all four
// steps. One flamethrower sound at 64 covers the whole run.
const CScriptTable kLion = {
    Motion(32),
    Obj(48, L"zubbi\\pms_lion", 2, MoverStepInOutRear).Start({}),
    Anim(64, 47, 1.5f).Foe().At({50, 20}),
    Anim(72, 47, 2.0f).Foe().At({26, 10}),
    Anim(80, 47, 2.5f).Foe().At({2, 0}),
    Anim(88, 47, 3.0f).Foe().At({-22, -10}),
    Anim(96, 47, 3.5f).Foe().At({-46, -20}),
    Snd(48, kSoundEtcBeastRoar),
    Snd(64, kSoundEtcFlamethrower),
    Damage(),
};

const CScriptTable kMasterBeam = {
    Motion(32),
    Anim(64, 85, 5.0f).Foe().At({96, 0}),
    Snd(64, kSoundKeftLaser),
    Damage(),
};

// Every burst has its sound on its own frame, four frames apart, unlike kCastOff, where the two
// beats part. Star(64, 2), for example, lies at about (20, -61).
const CScriptTable kMasterBullet = {
    Motion(32),
    Anim(64, 70, 1.25f).Foe().At(Star(64, 0)),
    Anim(68, 70, 1.25f).Foe().At(Star(64, 1)),
    Anim(72, 70, 1.25f).Foe().At(Star(64, 2)),
    Anim(76, 70, 1.25f).Foe().At(Star(64, 3)),
    Anim(80, 70, 1.25f).Foe().At(Star(64, 4)),
    Snd(64, kSoundPelnofuElectricShock), Snd(68, kSoundPelnofuElectricShock), Snd(72, kSoundPelnofuElectricShock), Snd(76, kSoundPelnofuElectricShock), Snd(80, kSoundPelnofuElectricShock),
    Damage(),
};

// The slashes at 96 are two pictures on the same spot, one of them mirrored, so that they cross.
// They have to keep the same frame and scale for the cross to stay symmetrical.
const CScriptTable kMerryXmas = {
    Motion(32),
    Anim(48, 92, 3.0f).Foe(),
    Anim(48, 3, 2.0f).Foe(),
    Anim(96, 6, 3.0f).Foe(),
    Anim(96, 7, 3.0f).Foe().Mirrored(),
    Snd(48, kSoundPelnofuRend), Snd(64, kSoundPelnofuRend),
    Snd(96, kSoundEtcSlashStrong),
    Damage(),
};

// The six rockets use the frames and starting points of the missiles in kGrembaMachine, but they
// are written out because image and movers differ. A change to kFourMissiles therefore does not
// reach this table.
const CScriptTable kPindraRobo = {
    Motion(32),
    Obj(48, L"zubbi\\pindra_robo", 1, MoverStepInOutRear).Start({}),
    Obj(48, L"zubbi\\pindra_missile", 2, MoverRocketSmoke).Start({}),
    Obj(56, L"zubbi\\pindra_missile", 2, MoverRocketSmokeRise).Start({}),
    Obj(64, L"zubbi\\pindra_missile", 2, MoverRocketSmoke).Start({-16, 64}),
    Obj(72, L"zubbi\\pindra_missile", 2, MoverRocketSmokeRise).Start({-16, -64}),
    Obj(80, L"zubbi\\pindra_missile", 2, MoverRocketSmoke).Start({-64, 32}),
    Obj(88, L"zubbi\\pindra_missile", 2, MoverRocketSmokeRise).Start({-64, -32}),
    Snd(48, kSoundPelnofuSnap),
    Snd(48, kSoundVasteloLaunch), Snd(56, kSoundVasteloLaunch), Snd(64, kSoundVasteloLaunch), Snd(72, kSoundVasteloLaunch), Snd(80, kSoundVasteloLaunch), Snd(88, kSoundVasteloLaunch),
    Damage(),
};

const CScriptTable kPlasma = {
    Motion(32),
    Anim(64, 71, 1.5f).Foe(),
    Snd(64, kSoundPelnofuElectricShock),
    Damage(),
};

// Four coloured knives thrown one after the other.
const CScriptTable kFourKnives = {
    Obj(64, L"zubbi\\tbe_knifeB", 1, MoverShot).Start({96, 0}),
    Obj(72, L"zubbi\\tbe_knifeY", 1, MoverShot).Start({64, 32}),
    Obj(80, L"zubbi\\tbe_knifeG", 1, MoverShot).Start({32, 0}),
    Obj(88, L"zubbi\\tbe_knifeR", 1, MoverShot).Start({64, -32}),
    Anim(80, 1, 1.5f).Foe(),
    Snd(64, kSoundVasteloLightThrow), Snd(72, kSoundVasteloLightThrow), Snd(80, kSoundVasteloLightThrow), Snd(88, kSoundVasteloLightThrow),
    Snd(84, kSoundPelnofuStab), Snd(92, kSoundPelnofuStab), Snd(100, kSoundPelnofuStab), Snd(108, kSoundPelnofuStab),
};

// In the shared throw each stab comes 20 frames after its knife: 64 leads to 84 and 88 to 108. The
// motion and the damage are added here, as with the missile volley.
const CScriptTable kTbeKnife = Join({{Motion(32)}, kFourKnives, {Damage()}});

// The discharge and its sound repeat the two rows of kPlasma on the frame of the first knife; they
// are a copy, so retuning kPlasma leaves this skill as it was.
const CScriptTable kPlasmaKnife = Join({{Motion(32)}, kFourKnives, {
    Anim(64, 71, 1.5f).Foe(),
    Snd(64, kSoundPelnofuElectricShock),
    Damage(),
}});

// Shot k and burst k use the same star angle, and the burst follows its shot by 16 frames, 48
// leading to 64 and 88 to 104. The radius of -64 mirrors the launch ring: shot 0 starts at x = 96
// - 64 = 32, and shot 1 at about (148, 38).
const CScriptTable kPresent = {
    Motion(32),
    Obj(48, L"zubbi\\str_rifle", 1, MoverShotGlow).Start(Oval(96, 0, -64, 64, StarAngle(0))),
    Obj(58, L"zubbi\\str_rifle", 1, MoverShotGlow).Start(Oval(96, 0, -64, 64, StarAngle(1))),
    Obj(68, L"zubbi\\str_rifle", 1, MoverShotGlow).Start(Oval(96, 0, -64, 64, StarAngle(2))),
    Obj(78, L"zubbi\\str_rifle", 1, MoverShotGlow).Start(Oval(96, 0, -64, 64, StarAngle(3))),
    Obj(88, L"zubbi\\str_rifle", 1, MoverShotGlow).Start(Oval(96, 0, -64, 64, StarAngle(4))),
    Anim(64, 27, 1.5f).Foe().At(Star(64, 0)),
    Anim(74, 27, 1.5f).Foe().At(Star(64, 1)),
    Anim(84, 27, 1.5f).Foe().At(Star(64, 2)),
    Anim(94, 27, 1.5f).Foe().At(Star(64, 3)),
    Anim(104, 27, 1.5f).Foe().At(Star(64, 4)),
    Snd(48, kSoundVasteloWeakShot), Snd(58, kSoundVasteloWeakShot), Snd(68, kSoundVasteloWeakShot), Snd(78, kSoundVasteloWeakShot), Snd(88, kSoundVasteloWeakShot),
    Snd(64, kSoundPelnofuStarGlitter),
    Snd(64, kSoundEtcBomb06), Snd(74, kSoundEtcBomb06), Snd(84, kSoundEtcBomb06), Snd(94, kSoundEtcBomb06), Snd(104, kSoundEtcBomb06),
    Damage(),
};

// Three beats run side by side. The rabbits come every 8 frames from 48, their bomb sounds 24
// frames after them, and the bursts every 10 frames from 64, so burst and sound meet just at 104.
// The burst picture follows the rabbit's image: 64 for usaW, 66 for usaB.
const CScriptTable kRabbit = {
    Motion(32),
    Obj(48, L"zubbi\\pms_usaW", 2, MoverSettle).Start(Oval(0, -64, 64, 32, StarAngle(0))),
    Obj(56, L"zubbi\\pms_usaW", 2, MoverSettle).Start(Oval(0, -64, 64, 32, StarAngle(1))),
    Obj(64, L"zubbi\\pms_usaB", 2, MoverSettle).Start(Oval(0, -64, 64, 32, StarAngle(2))),
    Obj(72, L"zubbi\\pms_usaB", 2, MoverSettle).Start(Oval(0, -64, 64, 32, StarAngle(3))),
    Obj(80, L"zubbi\\pms_usaW", 2, MoverSettle).Start(Oval(0, -64, 64, 32, StarAngle(4))),
    Anim(64, 64, 1.0f).Foe().At(Star(48, 0)),
    Anim(74, 64, 1.0f).Foe().At(Star(48, 1)),
    Anim(84, 66, 1.0f).Foe().At(Star(48, 2)),
    Anim(94, 66, 1.0f).Foe().At(Star(48, 3)),
    Anim(104, 64, 1.0f).Foe().At(Star(48, 4)),
    Snd(48, kSoundEtcBitCall), Snd(56, kSoundEtcBitCall), Snd(64, kSoundEtcBitCall), Snd(72, kSoundEtcBitCall), Snd(80, kSoundEtcBitCall),
    Snd(72, kSoundEtcBomb06), Snd(80, kSoundEtcBomb06), Snd(88, kSoundEtcBomb06), Snd(96, kSoundEtcBomb06), Snd(104, kSoundEtcBomb06),
    Damage(),
};

// The falling sound starts 16 frames before the rock is seen, so it announces the picture, while
// the second sound goes with it.
const CScriptTable kRock = {
    Motion(32),
    Anim(64, 36, 2.0f).Foe().At({0, -32}),
    Snd(48, kSoundPelnofuMeteorShort),
    Snd(64, kSoundPelnofuRockfall),
    Damage(),
};

const CScriptTable kRosePetal = {
    Motion(32),
    Anim(64, 75, 4.0f).Foe(),
    Anim(64, 76, 1.5f).Foe(),
    Snd(64, kSoundPelnofuFinisher),
    Damage(),
};

// The whips stand on the foe's side, so their angles mirror by the foe's side.
const CScriptTable kRoseThorn = {
    Motion(32),
    Obj(48, L"zubbi\\rosewhip", 6, MoverPlayOnceHold).Foe().Start({64, 0}).Unmirrored().Angle(static_cast<float>(kPiD / 2.0 + 0.2), SCRIPT_ANGLE_FLIPPED_ON_SIDE0),
    Obj(56, L"zubbi\\rosewhip", 6, MoverPlayOnceHold).Foe().Start({-32, 0}).Unmirrored().Angle(static_cast<float>(kPiD / 2.0 - 0.1), SCRIPT_ANGLE_FLIPPED_ON_SIDE0),
    Obj(64, L"zubbi\\rosewhip", 6, MoverPlayOnceHold).Foe().Start({-64, 0}).Unmirrored().Angle(static_cast<float>(kPiD / 2.0 - 0.2), SCRIPT_ANGLE_FLIPPED_ON_SIDE0),
    Obj(72, L"zubbi\\rosewhip", 6, MoverPlayOnceHold).Foe().Start({32, 0}).Unmirrored().Angle(static_cast<float>(kPiD / 2.0 + 0.1), SCRIPT_ANGLE_FLIPPED_ON_SIDE0),
    Anim(64, 7, 1.0f).Foe().At({32, -32}),
    Anim(64, 7, 1.0f).Foe().At({32, -32}).Mirrored(),
    Anim(80, 7, 1.0f).Foe().At({-32, 32}),
    Anim(80, 7, 1.0f).Foe().At({-32, 32}).Mirrored(),
    Snd(48, kSoundMatchWhip), Snd(56, kSoundMatchWhip), Snd(64, kSoundMatchWhip), Snd(72, kSoundMatchWhip),
    Snd(64, kSoundEtcSlashWeak), Snd(80, kSoundEtcSlashWeak),
    Damage(),
};

// The cut is shown twice on one spot, plain at 64 and mirrored at 72, which makes a cross.
// ScalpelStar repeats this pattern for five blades.
const CScriptTable kScalpel = {
    Motion(32),
    Obj(48, L"zubbi\\scalpel", 1, MoverShot).Start({32, 0}),
    Anim(64, 7, 1.0f).Foe().At({32, 0}),
    Anim(72, 7, 1.0f).Foe().At({32, 0}).Mirrored(),
    Snd(48, kSoundPelnofuThrow),
    Snd(64, kSoundEtcSlashWeak), Snd(72, kSoundEtcSlashWeak),
    Damage(),
};

// Five scalpels in star order; each cut is shown plain and, eight frames later, mirrored (at a
// shared frame the mirrored cut of the one before comes first).
CScriptTable ScalpelStar() {
  // Throws and cuts are built in two passes. Throw k comes at 48 + 8k and its cut at 64 + 8k, so
  // each blade takes 16 frames, and the later throws overlap the earlier cuts.
  CScriptTable rows = {Motion(32)};
  for (int k = 0; k < 5; ++k) {
    const Pt at = Oval(0, 0, 64, 32, StarAngle(k));
    rows.push_back(Obj(48 + 8 * k, L"zubbi\\scalpel", 1, MoverShot).Start(at));
    rows.push_back(Snd(48 + 8 * k, kSoundPelnofuThrow));
  }
  for (int k = 0; k < 5; ++k) {
    const Pt at = Oval(0, 0, 64, 32, StarAngle(k));
    // Frame 80 (k = 2), for example, gets the mirrored cut of blade 1 and then the plain cut of
    // blade 2. The guard is needed because blade 0 has no predecessor, and StarAngle(-1) would
    // read in front of its table.
    if (k > 0) rows.push_back(Anim(64 + 8 * k, 7, 1.0f).Foe().At(Oval(0, 0, 64, 32, StarAngle(k - 1))).Mirrored());
    rows.push_back(Anim(64 + 8 * k, 7, 1.0f).Foe().At(at));
    rows.push_back(Snd(64 + 8 * k, kSoundEtcSlashWeak));
  }
  // The mirrored cut of the last blade falls one step past the loop, at 64 + 8 * 5 = 104. Without
  // this row the fifth blade would lack the second half of its cross.
  rows.push_back(Anim(104, 7, 1.0f).Foe().At(Oval(0, 0, 64, 32, StarAngle(4))).Mirrored());
  rows.push_back(Damage());
  return rows;
}
const CScriptTable kScalpelHy = ScalpelStar();

// Rabbits and hits are not paired: four rabbits start 8 frames apart, while five hits land 10
// frames apart in star order. The hit sounds go with the hits.
const CScriptTable kSnowRabbit = {
    Motion(32),
    Obj(48, L"zubbi\\snowrabit", 2, MoverHop).Start({}),
    Obj(56, L"zubbi\\snowrabit", 2, MoverHop).Start({}),
    Obj(64, L"zubbi\\snowrabit", 2, MoverHop).Start({}),
    Obj(72, L"zubbi\\snowrabit", 2, MoverHop).Start({}),
    Anim(64, 1, 1.0f).Foe().At(Star(48, 0)),
    Anim(74, 1, 1.0f).Foe().At(Star(48, 1)),
    Anim(84, 1, 1.0f).Foe().At(Star(48, 2)),
    Anim(94, 1, 1.0f).Foe().At(Star(48, 3)),
    Anim(104, 1, 1.0f).Foe().At(Star(48, 4)),
    Snd(64, kSoundMatchHit004), Snd(74, kSoundMatchHit004), Snd(84, kSoundMatchHit004), Snd(94, kSoundMatchHit004), Snd(104, kSoundMatchHit004),
    Damage(),
};

// Stomp already ends with the damage row, so what is joined here starts at the roll; another
// Damage() would add a second one. The status works as in kCastOff, through the HOOKS row for
// TBEIMPACT, but a hit brings it on with a roll of 50 instead of 20.
const CScriptTable kTbeImpact = Join({Stomp(L"zubbi\\tbe_hammer", 2.0f, false), {
    Chance(128, 50).If(HIT),
    Status(128, L"SKL_ZBI_TBEIMPACT").Foe().Turns(3).Stack(1).If(CHANCE),
    Banner(128, L"Crushed by hammer, immobilized!").Foe().If(CHANCE),
}});

const CScriptTable kVegetableChop = {
    Motion(32),
    Obj(48, L"zubbi\\nvk_cook", 2, MoverHoverLow).Start({32, 0}),
    Anim(64, 3, 1.5f).Foe(),
    Snd(48, kSoundPelnofuSnap),
    Snd(64, kSoundPelnofuRend), Snd(80, kSoundPelnofuRend),
    Damage(),
};

// Both penguins leave from the same place on the same frame, and the two different movers part
// them. Everything on the foe's side except the opening picture waits for 72, so those rows should
// be moved as one block.
const CScriptTable kWhiteXmas = {
    Motion(32),
    Anim(48, 92, 3.0f).Foe(),
    Obj(48, L"zubbi\\penguin2R", 1, MoverTakeOffDown).Start({}),
    Obj(48, L"zubbi\\penguin2B", 1, MoverTakeOffUp).Start({}),
    Anim(72, 42, 2.5f).Foe(),
    Anim(72, 6, 3.0f).Foe(),
    Anim(72, 7, 3.0f).Foe().Mirrored(),
    Snd(72, kSoundEtcSlashStrong),
    Snd(72, kSoundPelnofuIceMagic),
    Damage(),
};

// The bit formation: a bit at each point at 48, and at 64 one shot from each point, aimed along
// its angle.
CScriptTable BitFormation(std::initializer_list<Pt> points, std::initializer_list<float> angles, const wchar_t* bullet,
                  EffectMover shot) {
  // There must be at least as many angles as points. The lists are walked side by side and nothing
  // compares their lengths, so a missing angle would be read from beyond the end of the list.
  CScriptTable rows = {Motion(32)};
  for (const Pt& p : points) rows.push_back(Obj(48, L"zubbi\\usabit", 1, MoverDrift).Start(p));
  const float* angle = angles.begin();
  // The pointer moves on once per point, so the first angle belongs to the first point, and
  // reordering one list means reordering the other. These shots start from the card's side and
  // flip their angle on side 1, whereas the whips of kRoseThorn, placed at the foe, flip on side
  // 0.
  for (const Pt& p : points) rows.push_back(Obj(64, bullet, 1, shot).Start(p).Unmirrored().Angle(*angle++, SCRIPT_ANGLE_FLIPPED_ON_SIDE1));
  // One sound stands for the whole salvo, since all shots leave on frame 64.
  rows.push_back(Snd(64, kSoundEtcSmallBeamShot));
  rows.push_back(Damage());
  return rows;
}

CScriptTable Catapult() {
  std::vector<Pt> points;
  // The points lie an eighth of a turn apart on a circle of radius 48 about (32, 0): j = 0 gives
  // (80, 0) and j = 2 gives (32, 48).
  for (int j = 0; j < 8; ++j) points.push_back(Oval(32, 0, 48, 48, Around(j, 8)));
  // An initializer list cannot be made from a vector, so the points are spelled out one by one. A
  // ninth point would have to be added to the loop, to this list and to the angles. With all
  // angles at zero the shots fly parallel and keep the shape of the ring.
  return BitFormation({points[0], points[1], points[2], points[3], points[4], points[5], points[6], points[7]},
                      {0, 0, 0, 0, 0, 0, 0, 0}, L"zubbi\\zubbi_bullet", MoverAimedShotLime);
}
const CScriptTable kZubbiCatapult = Catapult();

// A fan of five bits behind the card.
CScriptTable Fan(float rx, float ry, float a0, float a1, bool spread, const wchar_t* bullet, EffectMover shot) {
  // The order alternates sides and ends in the middle. For a0 = 0.5 and a1 = 1 it reads -0.5, 1,
  // 0.5, -1, 0.
  const float a[5] = {-a0, a1, a0, -a1, 0.0f};
  // With kZubbiFire's radii of 128 and 48, index 4 gives (96, 0) and index 1 gives about (37, 40).
  auto at = [&](int i) { return Oval(-32, 0, rx, ry, a[i]); };
  // With spread, a shot leaves at a quarter of the angle at which its bit stands: 0.5 becomes
  // 0.125 and 0.25 becomes 0.0625, so the fan opens gently. The middle shot flies straight in
  // either case.
  auto aim = [&](int i) { return spread ? a[i] / 4.0f : 0.0f; };
  // Point and aim are taken by the same index, which keeps each shot with its own bit.
  return BitFormation({at(0), at(1), at(2), at(3), at(4)}, {aim(0), aim(1), aim(2), aim(3), aim(4)}, bullet, shot);
}
// There are two shapes, each used twice: kZubbiFire and kZubbiGShotN share one, kZubbiFront and
// kZubbiGShotW the other. Within a pair just the bullet's image and mover differ, so a new shape
// should be given to both.
const CScriptTable kZubbiFire = Fan(128, 48, 0.5f, 1.0f, false, L"zubbi\\zubbi_bullet", MoverAimedShotLime);
const CScriptTable kZubbiFront = Fan(96, 128, 0.25f, 0.5f, true, L"zubbi\\zubbi_bullet", MoverAimedShotLime);
const CScriptTable kZubbiGShotN = Fan(128, 48, 0.5f, 1.0f, false, L"zubbi\\zubbi_bulletH", MoverAimedShotHeart);
const CScriptTable kZubbiGShotW = Fan(96, 128, 0.25f, 0.5f, true, L"zubbi\\zubbi_bulletH", MoverAimedShotHeart);

// The shots leave one point eight frames apart and scatter by angle alone: 10, -5, 10 and 5
// degrees, written in radians. Each has its own sound, unlike the salvo of BitFormation.
const CScriptTable kZubbiSuppin = {
    Motion(32),
    Obj(48, L"zubbi\\zubbi_bullet", 1, MoverAimedShotLime).Start({48, 0}).Unmirrored().Angle(0.174532935f, SCRIPT_ANGLE_FLIPPED_ON_SIDE1),
    Obj(56, L"zubbi\\zubbi_bullet", 1, MoverAimedShotLime).Start({48, 0}).Unmirrored().Angle(-0.0872664675f, SCRIPT_ANGLE_FLIPPED_ON_SIDE1),
    Obj(64, L"zubbi\\zubbi_bullet", 1, MoverAimedShotLime).Start({48, 0}).Unmirrored().Angle(0.174532935f, SCRIPT_ANGLE_FLIPPED_ON_SIDE1),
    Obj(72, L"zubbi\\zubbi_bullet", 1, MoverAimedShotLime).Start({48, 0}).Unmirrored().Angle(0.0872664675f, SCRIPT_ANGLE_FLIPPED_ON_SIDE1),
    Snd(48, kSoundEtcSmallBeamShot), Snd(56, kSoundEtcSmallBeamShot), Snd(64, kSoundEtcSmallBeamShot), Snd(72, kSoundEtcSmallBeamShot),
    Damage(),
};

// Five bits in a line up and ahead, then five stars spinning from just beside them.
CScriptTable Sword() {
  // An eighth of a turn with a negative sign, so x grows while y falls by the same amount: bit 1
  // stands near (23, -23) and bit 5 near (113, -113).
  const float a = static_cast<float>(-kPiD / 4.0);
  CScriptTable rows = {Motion(32)};
  for (int k = 1; k <= 5; ++k) {
    rows.push_back(Obj(48, L"zubbi\\usabit", 1, MoverDrift).Start(Oval(0, 0, 32.0f * k, 32.0f * k, a)));
  }
  for (int k = 1; k <= 5; ++k) {
    // The stars repeat the line of bits with the centre moved by 24, so star 1 starts near (47,
    // -23). Both loops need the same count and spacing for the stars to stay beside their bits.
    rows.push_back(Obj(64, L"zubbi\\starshot", 1, MoverSpin).Start(Oval(24, 0, 32.0f * k, 32.0f * k, a)));
  }
  rows.push_back(Anim(96, 10, 2.0f).Foe());
  // The end is included, which gives eight sounds: 64, 70 and so on up to 106. They are a steady
  // rattle and are not tied to single stars, of which there are five.
  for (int f = 64; f <= 106; f += 6) rows.push_back(Snd(f, kSoundPelnofuShot));
  rows.push_back(Snd(96, kSoundEtcSlashWeak));
  rows.push_back(Damage());
  return rows;
}
const CScriptTable kZubbiSword = Sword();

// clang-format on

}  // namespace

// The support skills and the heal: the applier of the skill's kind (or the heal) at 128, and on
// success the status, SP and banner each one gives.
namespace {

// clang-format off

const CScriptTable kBatou = {
    Motion(32),
    Obj(48, L"zubbi\\vituperate", 1, MoverBob).Start({64, -16}),
    Snd(48, kSoundMatchBeep),
    ApplierOrFailure(),
    Status(128, L"SKL_ZBI_BATOU").Turns(3).Stack(1).Stat(ScriptStatUpUp(CARD_STAT_ATTACK)).If(SUCCESS),
    Banner(128, L"Insults enemy, attack up!").If(SUCCESS),
};

// The table merely places the status under the skill's own identifier. That the foe cannot act
// comes from kSealHooks, bound to CAGE in the list; without that HOOKS row the banner would
// promise something the status does not do.
const CScriptTable kCage = {
    Motion(32),
    Obj(48, L"zubbi\\cage", 1, MoverJumpStompQuake).Start({}),
    Snd(48, kSoundPelnofuSnap),
    ApplierOrFailure(),
    Status(128, L"SKL_ZBI_CAGE").Foe().Turns(3).Stack(1).If(SUCCESS),
    Banner(128, L"Trapped in cage, immobilized!").Foe().If(SUCCESS),
};

// The scoops use five different pictures in star order, each with its bomb sound on the same
// frame. The rows on 128 name the foe, whereas the matching rows of kInjection leave Foe() out. No
// status is placed, so nothing here lasts beyond the action.
const CScriptTable kIceCream = {
    Motion(32),
    Anim(64, 59, 2.0f).Foe().At(Star(72, 0)),
    Anim(72, 58, 2.0f).Foe().At(Star(72, 1)),
    Anim(80, 62, 2.0f).Foe().At(Star(72, 2)),
    Anim(88, 60, 2.0f).Foe().At(Star(72, 3)),
    Anim(96, 61, 2.0f).Foe().At(Star(72, 4)),
    Snd(48, kSoundEtcCharge),
    Snd(64, kSoundEtcBomb06), Snd(72, kSoundEtcBomb06), Snd(80, kSoundEtcBomb06), Snd(88, kSoundEtcBomb06), Snd(96, kSoundEtcBomb06),
    ApplierOrFailure(),
    Sp(128, -6).Foe().If(SUCCESS),
    Banner(128, L"Damages SP!").Foe().If(SUCCESS),
};

// The gain of 10 comes as a row of its own beside the status, which has no SpPerTurn, unlike the
// one in kPindraHyper. Both depend on the applier's success. The remaining rules of this skill
// stand in kInjectionHooks.
const CScriptTable kInjection = {
    Motion(32),
    Obj(48, L"zubbi\\syringe", 2, MoverJumpStompHome).Start({}),
    Anim(64, 45, 2.0f),
    Snd(56, kSoundPelnofuStab),
    Snd(64, kSoundPelnofuBlood),
    ApplierOrFailure(),
    Status(128, L"SKL_ZBI_INJECTION").Turns(3).Stack(1).If(SUCCESS),
    Sp(128, 10).If(SUCCESS),
    Banner(128, L"SP Bonus!").If(SUCCESS),
};

// The three drops are combined with | into one value, so the foe receives a single status instead
// of three. No Turns() is given, which leaves the length to the row builder's default.
const CScriptTable kIziwaru = {
    Motion(32),
    Anim(64, 72, 3.0f).Foe().At({0, -64}),
    Snd(80, kSoundPelnofuDemon),
    ApplierOrFailure(),
    Status(128, L"SKL_ZBI_IZIWARU").Foe().Stack(1).Stat(ScriptStatDown(CARD_STAT_DEFENSE) | ScriptStatDown(CARD_STAT_SPEED) |
                         ScriptStatDown(CARD_STAT_DEXTERITY)).If(SUCCESS),
    Banner(128, L"Heart shattered, abilities down!").Foe().If(SUCCESS),
};

// The picture and its sound belong to the card itself, while status and banner go to the foe, so
// Foe() is missing from the first rows on purpose. The immobilizing is done by kSealHooks, as for
// the cage.
const CScriptTable kMasterEyes = {
    Motion(32),
    Anim(64, 41, 2.0f).At({64, 0}),
    Snd(64, kSoundPelnofuTwinkle2),
    ApplierOrFailure(),
    Status(128, L"SKL_ZBI_MASTEREYES").Foe().Turns(3).Stack(1).If(SUCCESS),
    Banner(128, L"Immobilized by sharp glare!").Foe().If(SUCCESS),
};

// Heal() takes the place of the applier, and no status or banner follows it, so there is no
// success condition to test.
const CScriptTable kParty = {
    Motion(32),
    Anim(64, 22, 2.0f).At({0, -32}),
    Snd(64, kSoundPelnofuHealMagic),
    Heal(),
};

// This and kUsaRoom differ in rate and length: 3 a turn for three turns here, 5 a turn for two
// turns there. If every turn pays once, that is 9 against 10.
const CScriptTable kPindraHyper = {
    Motion(32),
    Anim(64, 93, 4.0f),
    Snd(64, kSoundEtcHyperFlash),
    ApplierOrFailure(),
    Status(128, L"SKL_ZBI_PINDRAHYPER").Turns(3).Stack(1).SpPerTurn(3).If(SUCCESS),
    Banner(128, L"SP Bonus!").If(SUCCESS),
};

const CScriptTable kUsaRoom = {
    Motion(32),
    Anim(64, 27, 2.0f),
    Snd(64, kSoundPelnofuComicSparkle),
    ApplierOrFailure(),
    Status(128, L"SKL_ZBI_USAROOM").Turns(2).Stack(1).SpPerTurn(5).If(SUCCESS),
    Banner(128, L"SP Bonus!").If(SUCCESS),
};

// Three puffs are heard, 16 frames apart, over one smoke picture. As in kIziwaru, the status gives
// no number of turns.
const CScriptTable kWarudakumi = {
    Motion(32),
    Anim(64, 31, 2.0f).Foe(),
    Snd(64, kSoundMatchSmoke), Snd(80, kSoundMatchSmoke), Snd(96, kSoundMatchSmoke),
    ApplierOrFailure(),
    Status(128, L"SKL_ZBI_WARUDAKUMI").Foe().Stack(1).Stat(ScriptStatDown(CARD_STAT_SPEED)).If(SUCCESS),
    Banner(128, L"Startled by smoke bomb, speed down!").Foe().If(SUCCESS),
};

// The status has no stat change of its own. The smaller damage promised by the banner comes from
// ZubbiGloveCuts, which the list binds to ZUBBIGLOVE, so the strength is set there and the four
// turns are set here.
const CScriptTable kZubbiGlove = {
    Motion(32),
    Anim(64, 95, 4.0f),
    Anim(96, 25, 2.0f),
    Snd(64, kSoundEtcHyperFlash),
    Snd(96, kSoundKeftSparkle),
    ApplierOrFailure(),
    Status(128, L"SKL_ZBI_ZUBBIGLOVE").Turns(4).Stack(1).If(SUCCESS),
    Banner(128, L"Love for pudding reduces damage!").If(SUCCESS),
};

// Six bits circle the card from six evenly spaced starts.
CScriptTable Orbit() {
  CScriptTable rows = {Motion(32)};
  // All six share frame and start, and the angle alone spaces them, a sixth of a turn or 60
  // degrees apart. The loop bound and the second argument of Around must agree, or the ring gets a
  // gap or doubled bits.
  for (int i = 0; i < 6; ++i) rows.push_back(Obj(48, L"zubbi\\usabit", 1, MoverCircleSelf).Start({}).Angle(Around(i, 6)));
  for (int f = 64; f <= 106; f += 6) rows.push_back(Snd(f, kSoundPelnofuShot));
  // The applier goes in ahead of the status and the banner, because both are tied to its success.
  rows.push_back(ApplierOrFailure());
  rows.push_back(Status(128, L"SKL_ZBI_ZUBBIORBIT").Turns(4).Stack(1).Stat(ScriptStatUp(CARD_STAT_DEFENSE)).If(SUCCESS));
  rows.push_back(Banner(128, L"On guard, defense up!").If(SUCCESS));
  return rows;
}
const CScriptTable kZubbiOrbit = Orbit();

// clang-format on

}  // namespace

// ---- the rules the group's skills add to the battle's (the HOOKS rows of the list) ----
namespace {

// Its status stops the side from acting.
constexpr CSkillHooks kSealHooks{.sealsAction = true};

// The glove on the defender takes 40 in 100 of the damage after the attack's last word.
int ZubbiGloveCuts(int amount) {
  // The hook returns the damage that is left, not the part taken off. If the scaled share of 100
  // is 40, the result is 60. Any rounding in ScaleAmount falls on the share, and the remainder
  // makes up the difference.
  return amount - ScaleAmount(amount, 0.4f);
}

// Just the one field is named; the others keep the defaults of CSkillHooks, so the glove does not
// seal actions as kSealHooks does.
constexpr CSkillHooks kZubbiGloveHooks{.cutDamage = ZubbiGloveCuts};

// These fields are plain constants bound to INJECTION and separate from the amount of 10 in
// kInjection's table, so changing one does not change the other.
constexpr CSkillHooks kInjectionHooks{.oncePerBattle = true, .fixedSpGain = 1};

}  // namespace

// Every identifier of the group and what runs it (skills/cmn/skill_list.h). SKL_ZBI_NIAGARA of
// the skill table is left out: the battle finds no entry for it at all.
#define SKILL_GROUP ZBI
// clang-format off
#define ZBI_SKILLS(TABLE, CODE, SHARED, NONE, HOOKS) \
  TABLE(AOAKACRASH, kAoakaCrash)                     \
  TABLE(AOAKAROLL, kAoakaRoll)                       \
  TABLE(AOAKARUSH, kAoakaRush)                       \
  TABLE(BATOU, kBatou)                               \
  TABLE(CAGE, kCage)                                 \
  HOOKS(CAGE, kSealHooks)                            \
  TABLE(CANDY, kCandy)                               \
  TABLE(CANDY_HY, kCandyHy)                          \
  TABLE(CASTOFF, kCastOff)                           \
  HOOKS(CASTOFF, kSealHooks)                         \
  TABLE(CD, kCd)                                     \
  TABLE(CDBOX, kCdBox)                               \
  TABLE(COOK, kCook)                                 \
  TABLE(DARTS, kDarts)                               \
  TABLE(DISH, kDish)                                 \
  TABLE(GREMBAMACHINE, kGrembaMachine)               \
  TABLE(HIYOKOBIG, kHiyokoBig)                       \
  TABLE(HIYOKORUSH, kHiyokoRush)                     \
  TABLE(ICECREAM, kIceCream)                         \
  TABLE(INJECTION, kInjection)                       \
  HOOKS(INJECTION, kInjectionHooks)                  \
  TABLE(IZIWARU, kIziwaru)                           \
  TABLE(KAERUSAN, kKaeruSan)                         \
  TABLE(KNUCKLE, kKnuckle)                           \
  TABLE(LAUNCHER, kLauncher)                         \
  TABLE(LAUNCHERBALL, kLauncherBall)                 \
  TABLE(LION, kLion)                                 \
  TABLE(MASTERBEAM, kMasterBeam)                     \
  TABLE(MASTERBULLET, kMasterBullet)                 \
  TABLE(MASTEREYES, kMasterEyes)                     \
  HOOKS(MASTEREYES, kSealHooks)                      \
  TABLE(MERRYXMAS, kMerryXmas)                       \
  NONE(ODEKUMBRELLA)                                 \
  TABLE(PANDASAN, kPandaSan)                         \
  TABLE(PARTY, kParty)                               \
  TABLE(PINDRAHYPER, kPindraHyper)                   \
  TABLE(PINDRAROBO, kPindraRobo)                     \
  TABLE(PLASMA, kPlasma)                             \
  TABLE(PLASMAKNIFE, kPlasmaKnife)                   \
  TABLE(PRESENT, kPresent)                           \
  TABLE(RABBIT, kRabbit)                             \
  TABLE(ROCK, kRock)                                 \
  TABLE(ROSEPETAL, kRosePetal)                       \
  TABLE(ROSETHORN, kRoseThorn)                       \
  TABLE(SCALPEL, kScalpel)                           \
  TABLE(SCALPEL_HY, kScalpelHy)                      \
  TABLE(SNOWRABBIT, kSnowRabbit)                     \
  TABLE(TBEBALL, kTbeBall)                           \
  TABLE(TBEIMPACT, kTbeImpact)                       \
  HOOKS(TBEIMPACT, kSealHooks)                       \
  TABLE(TBEKNIFE, kTbeKnife)                         \
  TABLE(USAROOM, kUsaRoom)                           \
  TABLE(USHIKAERU, kUshiKaeru)                       \
  TABLE(USHISAN, kUshiSan)                           \
  TABLE(VEGETABLECHOP, kVegetableChop)               \
  TABLE(WARUDAKUMI, kWarudakumi)                     \
  TABLE(WHITEXMAS, kWhiteXmas)                       \
  NONE(XMAS)                                         \
  TABLE(ZUBBICATAPULT, kZubbiCatapult)               \
  NONE(ZUBBICHAINSAW)                                \
  TABLE(ZUBBIFIRE, kZubbiFire)                       \
  TABLE(ZUBBIFRONT, kZubbiFront)                     \
  TABLE(ZUBBIGLOVE, kZubbiGlove)                     \
  HOOKS(ZUBBIGLOVE, kZubbiGloveHooks)                \
  TABLE(ZUBBIGSHOT_N, kZubbiGShotN)                  \
  TABLE(ZUBBIGSHOT_W, kZubbiGShotW)                  \
  TABLE(ZUBBIORBIT, kZubbiOrbit)                     \
  TABLE(ZUBBISUPPIN, kZubbiSuppin)                   \
  TABLE(ZUBBISWORD, kZubbiSword)
// clang-format on

SKILL_GROUP_LIST(ZbiSkillScripts, ZbiSkillHooks, ZBI_SKILLS)
