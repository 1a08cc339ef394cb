// The skill scripts of the group ZBI, written as rows of the common timeline, and the list that
// binds every identifier of the group to its table.
#include "skills/cmn/skill_list.h"
#include "skills/effects/effect_services.h"
#include "skills/zbi/zbi_rows.h"
#include "skills/zbi/zbi_scripts.h"

using namespace zbi;

// The attacks: the presentation from 48 to 112, the damage at 128, and for two of them a chance
// status on a hit.
namespace {

// clang-format off

// Two penguins hop in one after the other and strike the foe twice.
Rows PenguinStrike(float scale, const wchar_t* hit) {
  return {
      Act(),
      Obj(48, OWN, L"zubbi\\penguinR", 1, MoverHopSmall),
      Obj(64, OWN, L"zubbi\\penguinB", 1, MoverHopSmall),
      Anim(80, FOE, 2, {32, -32}, scale),
      Snd(80, hit),
      Anim(96, FOE, 2, {-32, 32}, scale),
      Snd(96, hit),
      Damage(),
  };
}
const Rows kAoakaCrash = PenguinStrike(1.5f, kVk4Hit005);
const Rows kAoakaRush = PenguinStrike(1.0f, kVk4Hit004);

const Rows kAoakaRoll = {
    Act(),
    Obj(48, OWN, L"zubbi\\penguinR", 1, MoverCircleFoeRed, {}, 0.0f),
    Obj(48, OWN, L"zubbi\\penguinB", 1, MoverCircleFoeBlue, {}, kPi),
    Damage(),
};

const Rows kCandy = {
    Act(),
    Obj(48, FOE, L"zubbi\\hdv_konpeiG", 2, MoverFallPopGreen,  {-48, -256}),
    Obj(52, FOE, L"zubbi\\hdv_konpeiO", 2, MoverFallPopOrange, {16, -256}),
    Obj(56, FOE, L"zubbi\\hdv_konpeiO", 2, MoverFallPopOrange, {-112, -256}),
    Obj(60, FOE, L"zubbi\\hdv_konpeiP", 2, MoverFallPopPink,   {112, -256}),
    Obj(64, FOE, L"zubbi\\hdv_konpeiB", 2, MoverFallPopBlue,   {-80, -256}),
    Obj(68, FOE, L"zubbi\\hdv_konpeiB", 2, MoverFallPopBlue,   {48, -256}),
    Obj(72, FOE, L"zubbi\\hdv_konpeiP", 2, MoverFallPopPink,   {-16, -256}),
    Obj(76, FOE, L"zubbi\\hdv_konpeiG", 2, MoverFallPopGreen,  {80, -256}),
    // Three whistles for the eight drops.
    Snd(48, kA5_05165), Snd(62, kA5_05165), Snd(76, kA5_05165),
    Damage(),
};

const Rows kCandyHy = {
    Act(),
    Obj(48, FOE, L"zubbi\\hdv_candyO", 2, MoverSwirlOrange),
    Obj(48, FOE, L"zubbi\\hdv_candyG", 2, MoverSwirlGreen),
    Obj(48, FOE, L"zubbi\\hdv_candyB", 2, MoverSwirlBlue),
    Obj(48, FOE, L"zubbi\\hdv_candyP", 2, MoverSwirlPink),
    Snd(48, kBoom),
    Damage(),
};

const Rows kCastOff = {
    Act(),
    Anim(64, FOE, 75, {0, 0}, 4.0f),
    Anim(64, FOE, 63, Star(48, 0), 0.75f),
    Anim(68, FOE, 63, Star(48, 1), 0.75f),
    Anim(72, FOE, 63, Star(48, 2), 0.75f),
    Anim(76, FOE, 63, Star(48, 3), 0.75f),
    Anim(80, FOE, 63, Star(48, 4), 0.75f),
    // The blasts keep their own beat, off the ring's from 76 on.
    Snd(64, kBom06), Snd(68, kBom06), Snd(72, kBom06), Snd(80, kBom06), Snd(88, kBom06),
    Snd(64, kA5_03070),
    Damage(),
    Chance(SCRIPT_GATE_HIT, 20),
    Status(SCRIPT_GATE_CHANCE, FOE, L"SKL_ZBI_CASTOFF", 3),
    Banner(SCRIPT_GATE_CHANCE, FOE, L"Immobilized from love!"),
};

// Three throws from points around a circle ahead of the card, then a hit on the foe.
Rows ThreeThrows(const wchar_t* image) {
  const float a0 = static_cast<float>(2.0 * kPiD / 3.0), a2 = static_cast<float>(-2.0 * kPiD / 3.0);
  return {
      Act(),
      Obj(64, OWN, image, 2, MoverShotFlicker, Oval(64, 0, 48, 48, a0)),
      Obj(68, OWN, image, 2, MoverShotFlicker, Oval(64, 0, 48, 48, 0.0f)),
      Obj(72, OWN, image, 2, MoverShotFlicker, Oval(64, 0, 48, 48, a2)),
      Anim(80, FOE, 1, {0, 0}, 1.5f),
      Snd(64, kSwish1), Snd(68, kSwish1), Snd(72, kSwish1),
      Snd(80, kA5_04116), Snd(88, kA5_04116), Snd(96, kA5_04116),
      Damage(),
  };
}
const Rows kCd = ThreeThrows(L"zubbi\\tvk_cd");
const Rows kDarts = ThreeThrows(L"zubbi\\pindra_darts");

const Rows kCdBox = {
    Act(),
    Obj(48, FOE, L"zubbi\\tvk_box", 1, MoverDropBoing, {96, 0}),
    Obj(56, FOE, L"zubbi\\tvk_box", 1, MoverDropBoing, {-48, 0}),
    Obj(64, FOE, L"zubbi\\tvk_box", 1, MoverDropBoing, {48, 0}),
    Obj(72, FOE, L"zubbi\\tvk_box", 1, MoverDropBoing, {-96, 0}),
    Obj(80, FOE, L"zubbi\\tvk_box", 1, MoverDropBoing, {0, 0}),
    Snd(56, kA5_05165), Snd(64, kA5_05165), Snd(72, kA5_05165), Snd(80, kA5_05165), Snd(88, kA5_05165),
    Damage(),
};

const Rows kCook = {
    Act(),
    Obj(64, OWN, L"zubbi\\nvk_knife", 1, MoverShot, {32, -24}),
    Obj(72, OWN, L"zubbi\\nvk_fork", 1, MoverShot, {32, 24}),
    Obj(80, OWN, L"zubbi\\nvk_fork", 1, MoverShot, {32, 0}),
    Anim(80, FOE, 1, {0, 0}, 1.0f),
    Snd(64, kSwish1), Snd(72, kSwish1), Snd(80, kSwish1),
    Snd(80, kA5_04116), Snd(88, kA5_04116), Snd(96, kA5_04116),
    Damage(),
};

const Rows kDish = {
    Act(),
    Obj(64, OWN, L"zubbi\\nvk_dish", 1, MoverOrbitEllipse, {32, 0}),
    Anim(80, FOE, 2, {0, 0}, 1.0f),
    Snd(64, kA5_04112), Snd(80, kA5_04112),
    Snd(80, kVk4Hit004),
    Damage(),
};

// Four missiles lobbed over to the foe, two sinking and two rising.
const Rows kFourMissiles = {
    Obj(48, OWN, L"zubbi\\plg_missile", 2, MoverLobBomb),
    Obj(56, OWN, L"zubbi\\plg_missile", 2, MoverLobBombRise),
    Obj(64, OWN, L"zubbi\\plg_missile", 2, MoverLobBomb, {-16, 64}),
    Obj(72, OWN, L"zubbi\\plg_missile", 2, MoverLobBombRise, {-16, -64}),
    Snd(48, kLaunch01), Snd(56, kLaunch01), Snd(64, kLaunch01), Snd(72, kLaunch01),
};

const Rows kGrembaMachine = Join({{
    Act(),
    Obj(48, OWN, L"zubbi\\plg_robo", 1, MoverStepInOutRear)},
    kFourMissiles, {
    Obj(80, OWN, L"zubbi\\plg_missile", 2, MoverLobBomb, {-64, 32}),
    Obj(88, OWN, L"zubbi\\plg_missile", 2, MoverLobBombRise, {-64, -32}),
    Anim(64, FOE, 86, {96, 0}, 5.0f),
    Snd(80, kLaunch01), Snd(88, kLaunch01),
    Snd(64, kWebBeem),
    Damage(),
}});

const Rows kLauncher = Join({{Act()}, kFourMissiles, {Damage()}});

// Bouncing balls over the foe, each landing with a hit.
const Rows kBouncingBalls = {
    Obj(48, OWN, L"zubbi\\tbe_ball", 2, MoverBounceBall),
    Obj(64, OWN, L"zubbi\\tbe_ball", 2, MoverBounceBall),
    Obj(80, OWN, L"zubbi\\tbe_ball", 2, MoverBounceBall),
    Anim(72, FOE, 2, {0, 0}, 1.0f),
    Anim(88, FOE, 2, {0, 0}, 1.0f),
    Anim(104, FOE, 2, {0, 0}, 1.0f),
    Snd(48, kJump00), Snd(64, kJump00),
    Snd(72, kVk4Hit004), Snd(88, kVk4Hit004), Snd(104, kVk4Hit004),
};

const Rows kLauncherBall = Join({{Act()}, kFourMissiles, kBouncingBalls, {Damage()}});
const Rows kTbeBall = Join({{Act()}, kBouncingBalls, {Damage()}});

// A big figure jumps in and stomps; the hammer blow lands at 76.
Rows Stomp(const wchar_t* image, float scale, bool snap) {
  Rows rows = {
      Act(),
      Obj(48, OWN, image, 2, MoverJumpStomp),
      Anim(76, FOE, 12, {0, -32}, scale),
      Snd(64, kSwingH),
      Snd(76, kHit14b),
      Damage(),
  };
  if (snap) rows.insert(rows.begin() + 2, Snd(48, kA5_05169));
  return rows;
}
const Rows kHiyokoBig = Stomp(L"zubbi\\tvk_bignubbo", 3.0f, true);

const Rows kHiyokoRush = {
    Act(),
    Obj(48, OWN, L"zubbi\\nubboY", 2, MoverHop),
    Obj(56, OWN, L"zubbi\\nubboG", 2, MoverHop),
    Obj(64, OWN, L"zubbi\\nubboP", 2, MoverHop),
    Obj(72, OWN, L"zubbi\\nubboB", 2, MoverHop),
    Anim(72, FOE, 1, {0, 0}, 1.5f),
    Snd(72, kVk4Hit004), Snd(88, kVk4Hit004), Snd(104, kVk4Hit004),
    Damage(),
};

// Balls burst in a curve over the foe at 64, 72, ...: one per angle of `angles`.
Rows BallCurve(int anim, float cx, float rx, float ry, std::initializer_list<float> angles) {
  Rows rows;
  int i = 0;
  for (float a : angles) rows.push_back(Anim(64 + 8 * i++, FOE, anim, Oval(cx, 0, rx, ry, a), 1.0f));
  return rows;
}

const Rows kKaeruSan = Join({{
    Act(),
    Obj(48, OWN, L"zubbi\\ppt_kaeru", 1, MoverDrift, {64, 0})},
    BallCurve(65, 80, -96, 144, {-0.4f, 0.8f, 0.4f, -0.8f, 0.0f}), {
    Snd(64, kBom06), Snd(72, kBom06), Snd(80, kBom06), Snd(88, kBom06), Snd(96, kBom06),
    Damage(),
}});

const Rows kUshiSan = Join({{
    Act(),
    Obj(48, OWN, L"zubbi\\ppt_ushi", 1, MoverDrift, {64, 0})},
    BallCurve(66, 80, -96, 128, {-0.25f, 0.5f, 0.25f, -0.5f}), {
    Snd(64, kBom06), Snd(72, kBom06), Snd(80, kBom06), Snd(88, kBom06),
    Damage(),
}});

// Seven balls in the seven-point order over the foe, at 64, 72, ..., 112.
Rows SevenBalls(int evenAnim, int oddAnim, float scale) {
  Rows rows;
  for (int i = 0; i < 7; ++i) {
    const int j = SevenPoint(i);
    rows.push_back(Anim(64 + 8 * i, FOE, j % 2 == 0 ? evenAnim : oddAnim, Oval(32, 0, -48, 96, Around(j, 7)), scale));
    rows.push_back(Snd(64 + 8 * i, kBom06));
  }
  return rows;
}

const Rows kPandaSan = Join({{
    Act(),
    Obj(48, OWN, L"zubbi\\ppt_panda", 1, MoverDrift, {64, 0})},
    SevenBalls(69, 69, 1.5f), {
    Damage(),
}});

const Rows kUshiKaeru = Join({{
    Act(),
    Obj(48, OWN, L"zubbi\\ppt_ushi", 1, MoverDrift, {96, 32}),
    Obj(48, OWN, L"zubbi\\ppt_kaeru", 1, MoverDrift, {64, -32})},
    SevenBalls(66, 65, 1.0f), {
    Damage(),
}});

const Rows kKnuckle = {
    Act(),
    Anim(64, FOE, 2, {0, 0}, 1.5f),
    Snd(64, kHit14b),
    Damage(),
};

const Rows kLion = {
    Act(),
    Obj(48, OWN, L"zubbi\\pms_lion", 2, MoverStepInOutRear),
    Anim(64, FOE, 47, {50, 20}, 1.5f),
    Anim(72, FOE, 47, {26, 10}, 2.0f),
    Anim(80, FOE, 47, {2, 0}, 2.5f),
    Anim(88, FOE, 47, {-22, -10}, 3.0f),
    Anim(96, FOE, 47, {-46, -20}, 3.5f),
    Snd(48, kAniFaMon02),
    Snd(64, kJya05),
    Damage(),
};

const Rows kMasterBeam = {
    Act(),
    Anim(64, FOE, 85, {96, 0}, 5.0f),
    Snd(64, kWebBeem),
    Damage(),
};

const Rows kMasterBullet = {
    Act(),
    Anim(64, FOE, 70, Star(64, 0), 1.25f),
    Anim(68, FOE, 70, Star(64, 1), 1.25f),
    Anim(72, FOE, 70, Star(64, 2), 1.25f),
    Anim(76, FOE, 70, Star(64, 3), 1.25f),
    Anim(80, FOE, 70, Star(64, 4), 1.25f),
    Snd(64, kA5_03085), Snd(68, kA5_03085), Snd(72, kA5_03085), Snd(76, kA5_03085), Snd(80, kA5_03085),
    Damage(),
};

const Rows kMerryXmas = {
    Act(),
    Anim(48, FOE, 92, {0, 0}, 3.0f),
    Anim(48, FOE, 3, {0, 0}, 2.0f),
    Anim(96, FOE, 6, {0, 0}, 3.0f),
    Anim(96, FOE, 7, {0, 0}, 3.0f, true),
    Snd(48, kA5_03075), Snd(64, kA5_03075),
    Snd(96, kHitF),
    Damage(),
};

const Rows kPindraRobo = {
    Act(),
    Obj(48, OWN, L"zubbi\\pindra_robo", 1, MoverStepInOutRear),
    Obj(48, OWN, L"zubbi\\pindra_missile", 2, MoverRocketSmoke),
    Obj(56, OWN, L"zubbi\\pindra_missile", 2, MoverRocketSmokeRise),
    Obj(64, OWN, L"zubbi\\pindra_missile", 2, MoverRocketSmoke, {-16, 64}),
    Obj(72, OWN, L"zubbi\\pindra_missile", 2, MoverRocketSmokeRise, {-16, -64}),
    Obj(80, OWN, L"zubbi\\pindra_missile", 2, MoverRocketSmoke, {-64, 32}),
    Obj(88, OWN, L"zubbi\\pindra_missile", 2, MoverRocketSmokeRise, {-64, -32}),
    Snd(48, kA5_05169),
    Snd(48, kLaunch01), Snd(56, kLaunch01), Snd(64, kLaunch01), Snd(72, kLaunch01), Snd(80, kLaunch01), Snd(88, kLaunch01),
    Damage(),
};

const Rows kPlasma = {
    Act(),
    Anim(64, FOE, 71, {0, 0}, 1.5f),
    Snd(64, kA5_03085),
    Damage(),
};

// Four coloured knives thrown one after the other.
const Rows kFourKnives = {
    Obj(64, OWN, L"zubbi\\tbe_knifeB", 1, MoverShot, {96, 0}),
    Obj(72, OWN, L"zubbi\\tbe_knifeY", 1, MoverShot, {64, 32}),
    Obj(80, OWN, L"zubbi\\tbe_knifeG", 1, MoverShot, {32, 0}),
    Obj(88, OWN, L"zubbi\\tbe_knifeR", 1, MoverShot, {64, -32}),
    Anim(80, FOE, 1, {0, 0}, 1.5f),
    Snd(64, kSwish1), Snd(72, kSwish1), Snd(80, kSwish1), Snd(88, kSwish1),
    Snd(84, kA5_04116), Snd(92, kA5_04116), Snd(100, kA5_04116), Snd(108, kA5_04116),
};

const Rows kTbeKnife = Join({{Act()}, kFourKnives, {Damage()}});

const Rows kPlasmaKnife = Join({{Act()}, kFourKnives, {
    Anim(64, FOE, 71, {0, 0}, 1.5f),
    Snd(64, kA5_03085),
    Damage(),
}});

const Rows kPresent = {
    Act(),
    Obj(48, OWN, L"zubbi\\str_rifle", 1, MoverShotGlow, Oval(96, 0, -64, 64, StarAngle(0))),
    Obj(58, OWN, L"zubbi\\str_rifle", 1, MoverShotGlow, Oval(96, 0, -64, 64, StarAngle(1))),
    Obj(68, OWN, L"zubbi\\str_rifle", 1, MoverShotGlow, Oval(96, 0, -64, 64, StarAngle(2))),
    Obj(78, OWN, L"zubbi\\str_rifle", 1, MoverShotGlow, Oval(96, 0, -64, 64, StarAngle(3))),
    Obj(88, OWN, L"zubbi\\str_rifle", 1, MoverShotGlow, Oval(96, 0, -64, 64, StarAngle(4))),
    Anim(64, FOE, 27, Star(64, 0), 1.5f),
    Anim(74, FOE, 27, Star(64, 1), 1.5f),
    Anim(84, FOE, 27, Star(64, 2), 1.5f),
    Anim(94, FOE, 27, Star(64, 3), 1.5f),
    Anim(104, FOE, 27, Star(64, 4), 1.5f),
    Snd(48, kShoot1), Snd(58, kShoot1), Snd(68, kShoot1), Snd(78, kShoot1), Snd(88, kShoot1),
    Snd(64, kA5_03097),
    Snd(64, kBom06), Snd(74, kBom06), Snd(84, kBom06), Snd(94, kBom06), Snd(104, kBom06),
    Damage(),
};

const Rows kRabbit = {
    Act(),
    Obj(48, OWN, L"zubbi\\pms_usaW", 2, MoverSettle, Oval(0, -64, 64, 32, StarAngle(0))),
    Obj(56, OWN, L"zubbi\\pms_usaW", 2, MoverSettle, Oval(0, -64, 64, 32, StarAngle(1))),
    Obj(64, OWN, L"zubbi\\pms_usaB", 2, MoverSettle, Oval(0, -64, 64, 32, StarAngle(2))),
    Obj(72, OWN, L"zubbi\\pms_usaB", 2, MoverSettle, Oval(0, -64, 64, 32, StarAngle(3))),
    Obj(80, OWN, L"zubbi\\pms_usaW", 2, MoverSettle, Oval(0, -64, 64, 32, StarAngle(4))),
    Anim(64, FOE, 64, Star(48, 0), 1.0f),
    Anim(74, FOE, 64, Star(48, 1), 1.0f),
    Anim(84, FOE, 66, Star(48, 2), 1.0f),
    Anim(94, FOE, 66, Star(48, 3), 1.0f),
    Anim(104, FOE, 64, Star(48, 4), 1.0f),
    Snd(48, kPower35), Snd(56, kPower35), Snd(64, kPower35), Snd(72, kPower35), Snd(80, kPower35),
    Snd(72, kBom06), Snd(80, kBom06), Snd(88, kBom06), Snd(96, kBom06), Snd(104, kBom06),
    Damage(),
};

const Rows kRock = {
    Act(),
    Anim(64, FOE, 36, {0, -32}, 2.0f),
    Snd(48, kA5_02053),
    Snd(64, kA5_03072),
    Damage(),
};

const Rows kRosePetal = {
    Act(),
    Anim(64, FOE, 75, {0, 0}, 4.0f),
    Anim(64, FOE, 76, {0, 0}, 1.5f),
    Snd(64, kA5_03070),
    Damage(),
};

// The whips stand on the foe's side, so their angles mirror by the foe's side.
const Rows kRoseThorn = {
    Act(),
    Aimed(48, FOE, L"zubbi\\rosewhip", 6, MoverPlayOnceHold, {64, 0}, static_cast<float>(kPiD / 2.0 + 0.2)),
    Aimed(56, FOE, L"zubbi\\rosewhip", 6, MoverPlayOnceHold, {-32, 0}, static_cast<float>(kPiD / 2.0 - 0.1)),
    Aimed(64, FOE, L"zubbi\\rosewhip", 6, MoverPlayOnceHold, {-64, 0}, static_cast<float>(kPiD / 2.0 - 0.2)),
    Aimed(72, FOE, L"zubbi\\rosewhip", 6, MoverPlayOnceHold, {32, 0}, static_cast<float>(kPiD / 2.0 + 0.1)),
    Anim(64, FOE, 7, {32, -32}, 1.0f),
    Anim(64, FOE, 7, {32, -32}, 1.0f, true),
    Anim(80, FOE, 7, {-32, 32}, 1.0f),
    Anim(80, FOE, 7, {-32, 32}, 1.0f, true),
    Snd(48, kWhip00), Snd(56, kWhip00), Snd(64, kWhip00), Snd(72, kWhip00),
    Snd(64, kHitS), Snd(80, kHitS),
    Damage(),
};

const Rows kScalpel = {
    Act(),
    Obj(48, OWN, L"zubbi\\scalpel", 1, MoverShot, {32, 0}),
    Anim(64, FOE, 7, {32, 0}, 1.0f),
    Anim(72, FOE, 7, {32, 0}, 1.0f, true),
    Snd(48, kA5_04102),
    Snd(64, kHitS), Snd(72, kHitS),
    Damage(),
};

// Five scalpels in star order; each cut is shown plain and, eight frames later, mirrored (at a
// shared frame the mirrored cut of the one before comes first).
Rows ScalpelStar() {
  Rows rows = {Act()};
  for (int k = 0; k < 5; ++k) {
    const Pt at = Oval(0, 0, 64, 32, StarAngle(k));
    rows.push_back(Obj(48 + 8 * k, OWN, L"zubbi\\scalpel", 1, MoverShot, at));
    rows.push_back(Snd(48 + 8 * k, kA5_04102));
  }
  for (int k = 0; k < 5; ++k) {
    const Pt at = Oval(0, 0, 64, 32, StarAngle(k));
    if (k > 0) rows.push_back(Anim(64 + 8 * k, FOE, 7, Oval(0, 0, 64, 32, StarAngle(k - 1)), 1.0f, true));
    rows.push_back(Anim(64 + 8 * k, FOE, 7, at, 1.0f));
    rows.push_back(Snd(64 + 8 * k, kHitS));
  }
  rows.push_back(Anim(104, FOE, 7, Oval(0, 0, 64, 32, StarAngle(4)), 1.0f, true));
  rows.push_back(Damage());
  return rows;
}
const Rows kScalpelHy = ScalpelStar();

const Rows kSnowRabbit = {
    Act(),
    Obj(48, OWN, L"zubbi\\snowrabit", 2, MoverHop),
    Obj(56, OWN, L"zubbi\\snowrabit", 2, MoverHop),
    Obj(64, OWN, L"zubbi\\snowrabit", 2, MoverHop),
    Obj(72, OWN, L"zubbi\\snowrabit", 2, MoverHop),
    Anim(64, FOE, 1, Star(48, 0), 1.0f),
    Anim(74, FOE, 1, Star(48, 1), 1.0f),
    Anim(84, FOE, 1, Star(48, 2), 1.0f),
    Anim(94, FOE, 1, Star(48, 3), 1.0f),
    Anim(104, FOE, 1, Star(48, 4), 1.0f),
    Snd(64, kVk4Hit004), Snd(74, kVk4Hit004), Snd(84, kVk4Hit004), Snd(94, kVk4Hit004), Snd(104, kVk4Hit004),
    Damage(),
};

const Rows kTbeImpact = Join({Stomp(L"zubbi\\tbe_hammer", 2.0f, false), {
    Chance(SCRIPT_GATE_HIT, 50),
    Status(SCRIPT_GATE_CHANCE, FOE, L"SKL_ZBI_TBEIMPACT", 3),
    Banner(SCRIPT_GATE_CHANCE, FOE, L"Crushed by hammer, immobilized!"),
}});

const Rows kVegetableChop = {
    Act(),
    Obj(48, OWN, L"zubbi\\nvk_cook", 2, MoverHoverLow, {32, 0}),
    Anim(64, FOE, 3, {0, 0}, 1.5f),
    Snd(48, kA5_05169),
    Snd(64, kA5_03075), Snd(80, kA5_03075),
    Damage(),
};

const Rows kWhiteXmas = {
    Act(),
    Anim(48, FOE, 92, {0, 0}, 3.0f),
    Obj(48, OWN, L"zubbi\\penguin2R", 1, MoverTakeOffDown),
    Obj(48, OWN, L"zubbi\\penguin2B", 1, MoverTakeOffUp),
    Anim(72, FOE, 42, {0, 0}, 2.5f),
    Anim(72, FOE, 6, {0, 0}, 3.0f),
    Anim(72, FOE, 7, {0, 0}, 3.0f, true),
    Snd(72, kHitF),
    Snd(72, kA5_03069),
    Damage(),
};

// The bit formation: a bit at each point at 48, and at 64 one shot from each point, aimed along
// its angle.
Rows BitFormation(std::initializer_list<Pt> points, std::initializer_list<float> angles, const wchar_t* bullet,
                  EffectMover shot) {
  Rows rows = {Act()};
  for (const Pt& p : points) rows.push_back(Obj(48, OWN, L"zubbi\\usabit", 1, MoverDrift, p));
  const float* angle = angles.begin();
  for (const Pt& p : points) rows.push_back(Aimed(64, OWN, bullet, 1, shot, p, *angle++));
  rows.push_back(Snd(64, kLaser02));
  rows.push_back(Damage());
  return rows;
}

Rows Catapult() {
  std::vector<Pt> points;
  for (int j = 0; j < 8; ++j) points.push_back(Oval(32, 0, 48, 48, Around(j, 8)));
  return BitFormation({points[0], points[1], points[2], points[3], points[4], points[5], points[6], points[7]},
                      {0, 0, 0, 0, 0, 0, 0, 0}, L"zubbi\\zubbi_bullet", MoverAimedShotLime);
}
const Rows kZubbiCatapult = Catapult();

// A fan of five bits behind the card.
Rows Fan(float rx, float ry, float a0, float a1, bool spread, const wchar_t* bullet, EffectMover shot) {
  const float a[5] = {-a0, a1, a0, -a1, 0.0f};
  auto at = [&](int i) { return Oval(-32, 0, rx, ry, a[i]); };
  auto aim = [&](int i) { return spread ? a[i] / 4.0f : 0.0f; };
  return BitFormation({at(0), at(1), at(2), at(3), at(4)}, {aim(0), aim(1), aim(2), aim(3), aim(4)}, bullet, shot);
}
const Rows kZubbiFire = Fan(128, 48, 0.5f, 1.0f, false, L"zubbi\\zubbi_bullet", MoverAimedShotLime);
const Rows kZubbiFront = Fan(96, 128, 0.25f, 0.5f, true, L"zubbi\\zubbi_bullet", MoverAimedShotLime);
const Rows kZubbiGShotN = Fan(128, 48, 0.5f, 1.0f, false, L"zubbi\\zubbi_bulletH", MoverAimedShotHeart);
const Rows kZubbiGShotW = Fan(96, 128, 0.25f, 0.5f, true, L"zubbi\\zubbi_bulletH", MoverAimedShotHeart);

const Rows kZubbiSuppin = {
    Act(),
    Aimed(48, OWN, L"zubbi\\zubbi_bullet", 1, MoverAimedShotLime, {48, 0}, 0.174532935f),
    Aimed(56, OWN, L"zubbi\\zubbi_bullet", 1, MoverAimedShotLime, {48, 0}, -0.0872664675f),
    Aimed(64, OWN, L"zubbi\\zubbi_bullet", 1, MoverAimedShotLime, {48, 0}, 0.174532935f),
    Aimed(72, OWN, L"zubbi\\zubbi_bullet", 1, MoverAimedShotLime, {48, 0}, 0.0872664675f),
    Snd(48, kLaser02), Snd(56, kLaser02), Snd(64, kLaser02), Snd(72, kLaser02),
    Damage(),
};

// Five bits in a line up and ahead, then five stars spinning from just beside them.
Rows Sword() {
  const float a = static_cast<float>(-kPiD / 4.0);
  Rows rows = {Act()};
  for (int k = 1; k <= 5; ++k) {
    rows.push_back(Obj(48, OWN, L"zubbi\\usabit", 1, MoverDrift, Oval(0, 0, 32.0f * k, 32.0f * k, a)));
  }
  for (int k = 1; k <= 5; ++k) {
    rows.push_back(Obj(64, OWN, L"zubbi\\starshot", 1, MoverSpin, Oval(24, 0, 32.0f * k, 32.0f * k, a)));
  }
  rows.push_back(Anim(96, FOE, 10, {0, 0}, 2.0f));
  for (int f = 64; f <= 106; f += 6) rows.push_back(Snd(f, kA5_01002));
  rows.push_back(Snd(96, kHitS));
  rows.push_back(Damage());
  return rows;
}
const Rows kZubbiSword = Sword();

// clang-format on

}  // namespace

// The support skills and the heal: the applier of the skill's kind (or the heal) at 128, and on
// success the status, SP and banner each one gives.
namespace {

constexpr int OK = SCRIPT_GATE_SUCCESS;

// clang-format off

const Rows kBatou = {
    Act(),
    Obj(48, OWN, L"zubbi\\vituperate", 1, MoverBob, {64, -16}),
    Snd(48, kBeep12),
    Applier(),
    Status(OK, OWN, L"SKL_ZBI_BATOU", 3, {.statFlags = ScriptStatUpUp(CARD_STAT_ATTACK)}),
    Banner(OK, OWN, L"Insults enemy, attack up!"),
};

const Rows kCage = {
    Act(),
    Obj(48, OWN, L"zubbi\\cage", 1, MoverJumpStompQuake),
    Snd(48, kA5_05169),
    Applier(),
    Status(OK, FOE, L"SKL_ZBI_CAGE", 3),
    Banner(OK, FOE, L"Trapped in cage, immobilized!"),
};

const Rows kIceCream = {
    Act(),
    Anim(64, FOE, 59, Star(72, 0), 2.0f),
    Anim(72, FOE, 58, Star(72, 1), 2.0f),
    Anim(80, FOE, 62, Star(72, 2), 2.0f),
    Anim(88, FOE, 60, Star(72, 3), 2.0f),
    Anim(96, FOE, 61, Star(72, 4), 2.0f),
    Snd(48, kSynthSweep2),
    Snd(64, kBom06), Snd(72, kBom06), Snd(80, kBom06), Snd(88, kBom06), Snd(96, kBom06),
    Applier(),
    Sp(OK, FOE, -6),
    Banner(OK, FOE, L"Damages SP!"),
};

const Rows kInjection = {
    Act(),
    Obj(48, OWN, L"zubbi\\syringe", 2, MoverJumpStompHome),
    Anim(64, OWN, 45, {0, 0}, 2.0f),
    Snd(56, kA5_04116),
    Snd(64, kA5_13403),
    Applier(),
    Status(OK, OWN, L"SKL_ZBI_INJECTION", 3),
    Sp(OK, OWN, 10),
    Banner(OK, OWN, L"SP Bonus!"),
};

const Rows kIziwaru = {
    Act(),
    Anim(64, FOE, 72, {0, -64}, 3.0f),
    Snd(80, kA5_12365),
    Applier(),
    Status(OK, FOE, L"SKL_ZBI_IZIWARU", -1,
           {.statFlags = ScriptStatDown(CARD_STAT_DEFENSE) | ScriptStatDown(CARD_STAT_SPEED) |
                         ScriptStatDown(CARD_STAT_DEXTERITY)}),
    Banner(OK, FOE, L"Heart shattered, abilities down!"),
};

const Rows kMasterEyes = {
    Act(),
    Anim(64, OWN, 41, {64, 0}, 2.0f),
    Snd(64, kA5_03063),
    Applier(),
    Status(OK, FOE, L"SKL_ZBI_MASTEREYES", 3),
    Banner(OK, FOE, L"Immobilized by sharp glare!"),
};

const Rows kParty = {
    Act(),
    Anim(64, OWN, 22, {0, -32}, 2.0f),
    Snd(64, kA5_03092),
    Heal(),
};

const Rows kPindraHyper = {
    Act(),
    Anim(64, OWN, 93, {0, 0}, 4.0f),
    Snd(64, kFls),
    Applier(),
    Status(OK, OWN, L"SKL_ZBI_PINDRAHYPER", 3, {.spPerTurn = 3}),
    Banner(OK, OWN, L"SP Bonus!"),
};

const Rows kUsaRoom = {
    Act(),
    Anim(64, OWN, 27, {0, 0}, 2.0f),
    Snd(64, kA5_03093),
    Applier(),
    Status(OK, OWN, L"SKL_ZBI_USAROOM", 2, {.spPerTurn = 5}),
    Banner(OK, OWN, L"SP Bonus!"),
};

const Rows kWarudakumi = {
    Act(),
    Anim(64, FOE, 31, {0, 0}, 2.0f),
    Snd(64, kSmoke00), Snd(80, kSmoke00), Snd(96, kSmoke00),
    Applier(),
    Status(OK, FOE, L"SKL_ZBI_WARUDAKUMI", -1, {.statFlags = ScriptStatDown(CARD_STAT_SPEED)}),
    Banner(OK, FOE, L"Startled by smoke bomb, speed down!"),
};

const Rows kZubbiGlove = {
    Act(),
    Anim(64, OWN, 95, {0, 0}, 4.0f),
    Anim(96, OWN, 25, {0, 0}, 2.0f),
    Snd(64, kFls),
    Snd(96, kWebKirarin),
    Applier(),
    Status(OK, OWN, L"SKL_ZBI_ZUBBIGLOVE", 4),
    Banner(OK, OWN, L"Love for pudding reduces damage!"),
};

// Six bits circle the card from six evenly spaced starts.
Rows Orbit() {
  Rows rows = {Act()};
  for (int i = 0; i < 6; ++i) rows.push_back(Obj(48, OWN, L"zubbi\\usabit", 1, MoverCircleSelf, {}, Around(i, 6)));
  for (int f = 64; f <= 106; f += 6) rows.push_back(Snd(f, kA5_01002));
  rows.push_back(Applier());
  rows.push_back(Status(OK, OWN, L"SKL_ZBI_ZUBBIORBIT", 4, {.statFlags = ScriptStatUp(CARD_STAT_DEFENSE)}));
  rows.push_back(Banner(OK, OWN, L"On guard, defense up!"));
  return rows;
}
const Rows kZubbiOrbit = Orbit();

// clang-format on

}  // namespace

// Every identifier of the group and what runs it (skills/cmn/skill_list.h). SKL_ZBI_NIAGARA of
// the skill table is left out: the battle finds no entry for it at all.
#define SKILL_GROUP ZBI
// clang-format off
#define ZBI_SKILLS(TABLE, CODE, SHARED, NONE) \
  TABLE(AOAKACRASH, kAoakaCrash)              \
  TABLE(AOAKAROLL, kAoakaRoll)                \
  TABLE(AOAKARUSH, kAoakaRush)                \
  TABLE(BATOU, kBatou)                        \
  TABLE(CAGE, kCage)                          \
  TABLE(CANDY, kCandy)                        \
  TABLE(CANDY_HY, kCandyHy)                   \
  TABLE(CASTOFF, kCastOff)                    \
  TABLE(CD, kCd)                              \
  TABLE(CDBOX, kCdBox)                        \
  TABLE(COOK, kCook)                          \
  TABLE(DARTS, kDarts)                        \
  TABLE(DISH, kDish)                          \
  TABLE(GREMBAMACHINE, kGrembaMachine)        \
  TABLE(HIYOKOBIG, kHiyokoBig)                \
  TABLE(HIYOKORUSH, kHiyokoRush)              \
  TABLE(ICECREAM, kIceCream)                  \
  TABLE(INJECTION, kInjection)                \
  TABLE(IZIWARU, kIziwaru)                    \
  TABLE(KAERUSAN, kKaeruSan)                  \
  TABLE(KNUCKLE, kKnuckle)                    \
  TABLE(LAUNCHER, kLauncher)                  \
  TABLE(LAUNCHERBALL, kLauncherBall)          \
  TABLE(LION, kLion)                          \
  TABLE(MASTERBEAM, kMasterBeam)              \
  TABLE(MASTERBULLET, kMasterBullet)          \
  TABLE(MASTEREYES, kMasterEyes)              \
  TABLE(MERRYXMAS, kMerryXmas)                \
  NONE(ODEKUMBRELLA)                          \
  TABLE(PANDASAN, kPandaSan)                  \
  TABLE(PARTY, kParty)                        \
  TABLE(PINDRAHYPER, kPindraHyper)            \
  TABLE(PINDRAROBO, kPindraRobo)              \
  TABLE(PLASMA, kPlasma)                      \
  TABLE(PLASMAKNIFE, kPlasmaKnife)            \
  TABLE(PRESENT, kPresent)                    \
  TABLE(RABBIT, kRabbit)                      \
  TABLE(ROCK, kRock)                          \
  TABLE(ROSEPETAL, kRosePetal)                \
  TABLE(ROSETHORN, kRoseThorn)                \
  TABLE(SCALPEL, kScalpel)                    \
  TABLE(SCALPEL_HY, kScalpelHy)               \
  TABLE(SNOWRABBIT, kSnowRabbit)              \
  TABLE(TBEBALL, kTbeBall)                    \
  TABLE(TBEIMPACT, kTbeImpact)                \
  TABLE(TBEKNIFE, kTbeKnife)                  \
  TABLE(USAROOM, kUsaRoom)                    \
  TABLE(USHIKAERU, kUshiKaeru)                \
  TABLE(USHISAN, kUshiSan)                    \
  TABLE(VEGETABLECHOP, kVegetableChop)        \
  TABLE(WARUDAKUMI, kWarudakumi)              \
  TABLE(WHITEXMAS, kWhiteXmas)                \
  NONE(XMAS)                                  \
  TABLE(ZUBBICATAPULT, kZubbiCatapult)        \
  NONE(ZUBBICHAINSAW)                         \
  TABLE(ZUBBIFIRE, kZubbiFire)                \
  TABLE(ZUBBIFRONT, kZubbiFront)              \
  TABLE(ZUBBIGLOVE, kZubbiGlove)              \
  TABLE(ZUBBIGSHOT_N, kZubbiGShotN)           \
  TABLE(ZUBBIGSHOT_W, kZubbiGShotW)           \
  TABLE(ZUBBIORBIT, kZubbiOrbit)              \
  TABLE(ZUBBISUPPIN, kZubbiSuppin)            \
  TABLE(ZUBBISWORD, kZubbiSword)
// clang-format on

SKILL_GROUP_LIST(ZbiSkillScripts, ZBI_SKILLS)
