// The "juvessa" skills on the common timeline: the act pose at f32, the presentation, the outcome
// at f128 and the rules gated on its result, busy to f192. Most are event tables; code only
// where a step is a script's own (the SP loss of IVDFLAME_B) and for the three forwarders.
#include "skills/jvs/jvs_scripts.h"

#include "battle/outcome.h"
#include "battle/banners.h"
#include "battle/battle_sides.h"
#include "shell/game_sounds.h"
#include "skills/cmn/script_rows.h"
#include "skills/cmn/skill_list.h"
#include "skills/effects/effect_movers.h"

using namespace script_rows;

namespace {

constexpr float kPi = 3.14159265f;

// The five-point star order: the k-th of five items at k * 4pi/5, so each jumps across the circle.
float Star(int k) {
  // The angles come out as 0, 144, 288, 432 and 576 degrees, which is 0, 144, 288, 72 and 216 on
  // the circle. Two fifths of a turn per step reaches all five points before any repeats, so k
  // must run 0 to 4 for a full star.
  return static_cast<float>(k) * 4.0f * kPi / 5.0f;
}

// Four missiles thrown from the own card, two curving down and two up.
CScriptTable MissileVolley(const wchar_t* image, int frames, EffectMover down, EffectMover up) {
  // The throws are 8 frames apart and each shares its frame with its launch sound. The first two
  // leave from the default place, the last two from 64 above and below it. There is no act pose
  // and no outcome row here; the callers join kActs in front and a Damage row behind.
  return {
      Obj(48, image, frames, down),
      Snd(48, kSoundVasteloLaunch),
      Obj(56, image, frames, up),
      Snd(56, kSoundVasteloLaunch),
      Obj(64, image, frames, down).At(-16.0f, 64.0f),
      Snd(64, kSoundVasteloLaunch),
      Obj(72, image, frames, up).At(-16.0f, -64.0f),
      Snd(72, kSoundVasteloLaunch),
  };
}

// Four aimed shots from (48, 0) at the angles written for side 0 (pi - a from side 1), each
// bursting by its mover; the burst sounds follow the shots.
CScriptTable SpreadShots(const wchar_t* image, EffectMover mover) {
  // An angle turned by the flag becomes pi - a, a left-right reflection. The rows are also
  // Unmirrored, so the angle given here and this flag decide the direction.
  const int flip = SCRIPT_ANGLE_FLIPPED_ON_SIDE1;
  // The angles are 10, -5, 10 and 5 degrees, which from side 1 become 170, 185, 170 and 175. Every
  // shot has its burst sound 16 frames later: 48 to 64, 56 to 72, 64 to 80, 72 to 88. The sounds
  // are separate rows, so a shot that is moved needs its burst sound moved by the same amount.
  return {
      Obj(48, image, 1, mover).At(48.0f, 0.0f).Unmirrored().Angle(kPi / 18.0f, flip),
      Snd(48, kSoundEtcSmallBeamShot),
      Obj(56, image, 1, mover).At(48.0f, 0.0f).Unmirrored().Angle(-kPi / 36.0f, flip),
      Snd(56, kSoundEtcSmallBeamShot),
      Obj(64, image, 1, mover).At(48.0f, 0.0f).Unmirrored().Angle(kPi / 18.0f, flip),
      Snd(64, kSoundEtcSmallBeamShot),
      Snd(64, kSoundEtcBomb06),
      Obj(72, image, 1, mover).At(48.0f, 0.0f).Unmirrored().Angle(kPi / 36.0f, flip),
      Snd(72, kSoundEtcSmallBeamShot),
      Snd(72, kSoundEtcBomb06),
      Snd(80, kSoundEtcBomb06),
      Snd(88, kSoundEtcBomb06),
  };
}

// Five ticking bombs on the foe in star order; each explodes by itself at its age 48.
CScriptTable TickingBombs(const wchar_t* image, EffectMover mover) {
  CScriptTable rows;
  for (int k = 0; k < 5; ++k) {
    // Bombs appear at f48, 56, 64, 72 and 80. With an explosion at age 48 the first goes off at
    // f96 and the last at f128, on the very frame of the outcome, so a later start or a wider
    // spacing would push explosions past the result.
    rows.push_back(Obj(48 + 8 * k, image, 4, mover).Foe().AtPolar(0.0f, 0.0f, 64.0f, Star(k)));
    rows.push_back(Snd(48 + 8 * k, kSoundEtcBitCall));
  }
  return rows;
}

// The mother ship slides in and fires a great beam, then three blasts on the foe.
CScriptTable MotherShipBeam(int beam, int blast) {
  // The beam and blast parameters are animation numbers, the only thing in which the two callers
  // differ. The ship shows for 16 frames before its beam, and the blasts follow from f96 at
  // 4-frame steps, moving across the foe from x = 64 to x = -64.
  return {
      Obj(48, L"juvessa\\iv_mother", 2, MoveSlideInFarAndBack),
      Snd(48, kSoundEtcArmsTransfer),
      Anim(64, beam, 7.0f).Foe().At(-192.0f, 32.0f),
      Snd(64, kSoundVasteloStrongBeamShot),
      Anim(96, blast, 1.5f).Foe().At(64.0f, 48.0f),
      Snd(96, kSoundEtcBomb06),
      Anim(100, blast, 1.5f).Foe().At(0.0f, -48.0f),
      Snd(100, kSoundEtcBomb06),
      Anim(104, blast, 1.5f).Foe().At(-64.0f, 48.0f),
      Snd(104, kSoundEtcBomb06),
  };
}

// A flame on the foe and its mirror image.
CScriptTable FlameBurst(int anim) {
  // The second flame starts 8 frames after the first at the same place and size; only the
  // reflection tells them apart.
  return {
      Anim(64, anim, 1.5f).Foe(),
      Snd(64, kSoundEtcFlamethrower),
      Anim(72, anim, 1.5f).Foe().Mirrored(),
      Snd(72, kSoundEtcFlamethrower),
  };
}

// Feathers thrown outward from the own card (red at r, blue at b) with the angles written for
// an acting side 1; from side 0 every angle is pi minus it.
CScriptTable FeatherPair(int frame, float r, float b) {
  // This is the opposite flag to the one in SpreadShots, because these angles are written for the
  // other side. Swapping the two flags would send the feathers the wrong way from both sides.
  const int flip = SCRIPT_ANGLE_FLIPPED_ON_SIDE0;
  // The callers pass r and b as reflections of each other. With r = pi/2 - 2 and b = pi/2 + 2, the
  // turn pi - r gives exactly b, so from side 0 red and blue trade directions while the shape of
  // the fan stays the same. The throw sound is left to the caller, who may start several pairs on
  // one frame.
  return {
      Obj(frame, L"juvessa\\hzl_featherR", 2, MoveBurstOutAccelerate).Unmirrored().Angle(r, flip),
      Obj(frame, L"juvessa\\hzl_featherB", 2, MoveBurstOutAccelerate).Unmirrored().Angle(b, flip),
  };
}

// A feather converging on the foe's card; its mover plays the slash.
CScriptRow FeatherStrike(int frame, const wchar_t* image, EffectMover mover, float a) {
  // This gives a single row and not a table, so callers list it inside a braced table next to
  // their sounds. It takes the same side flag as FeatherPair, so a strike given the angle of a
  // thrown feather is turned in the same way.
  return Obj(frame, image, 2, mover).Foe().Unmirrored().Angle(a, SCRIPT_ANGLE_FLIPPED_ON_SIDE0);
}

// The opening table for everything built with Join; tables written as one braced list start with
// their own Motion(32). It has to stay above the tables that use it, since objects in one source
// file are initialised in the order they are written and Join reads this one while they are being
// built.
const CScriptTable kActs = {Motion(32)};

// The lambda is called on the spot, so the loops run once, when the table is built, and playing
// the skill only reads finished rows.
const CScriptTable kUdrikMissile =
    Join({kActs, [] {
            CScriptTable rows;
            for (int i = 0; i < 5; ++i) {
              // The missiles leave at -90, -18, 54, 126 and 198 degrees, one fifth of a turn
              // apart. Reflected for side 0 they become 270, 198, 126, 54 and -18, the same five
              // directions in reverse order, so the ring looks alike from both sides.
              const float a = static_cast<float>(i) * 2.0f * kPi / 5.0f - kPi / 2.0f;
              rows.push_back(Obj(48, L"juvessa\\ud_missile", 2, MoveBurstPauseFly)
                                 .Unmirrored()
                                 .Angle(a, SCRIPT_ANGLE_FLIPPED_ON_SIDE0));
            }
            // One launch sound serves all five missiles, as they start on the same frame.
            rows.push_back(Snd(48, kSoundVasteloLaunch));
            // Five explosions and four sounds.
            for (int k = 0; k < 5; ++k) {
              // The explosions run from f96 to f112 in steps of 4 frames; the silent one is the
              // last.
              rows.push_back(Anim(96 + 4 * k, 14, 0.75f).Foe().AtPolar(0.0f, 0.0f, 72.0f, Star(k)));
              if (k < 4) rows.push_back(Snd(96 + 4 * k, kSoundVasteloBomb));
            }
            rows.push_back(Damage());
            return rows;
          }()});

// The Applier row stands ahead of the status and the banner because both are gated on the result
// it produces. Tables that end in an Applier test SUCCESS, while rows that follow a Damage test
// HIT; keep the gate in step with the kind of outcome when copying rows between tables.
const CScriptTable kDreamStar = {
    Motion(32),
    Anim(64, 26, 3.0f).Foe().At(0.0f, -64.0f),
    Snd(64, kSoundPelnofuStarGlitter),
    Applier(),
    Status(128, L"SKL_JVS_DREAMSTAR")
        .Foe()
        .Turns(4)
        .Stack(1)
        .If(SUCCESS)
        .Stat(ScriptStatDownDown(CARD_STAT_SPEED) | ScriptStatDownDown(CARD_STAT_DEXTERITY)),
    Banner(128, L"Charmed, lowering abilities!").Foe().If(SUCCESS),
};

const CScriptTable kDwarf = {
    Motion(32),
    Obj(48, L"juvessa\\dwarf", 2, MoveSlideInThenDash),
    Snd(48, kSoundEtcBitCall),
    Anim(96, 2, 1.5f).Foe(),
    Snd(96, kSoundMatchHit005),
    Damage(),
};

// Three smoke sounds, 16 frames apart, accompany a single animation. ENMAKU and ENMAKU_PT both
// play this table, so an edit here changes both skills.
const CScriptTable kEnmaku = {
    Motion(32),
    Anim(64, 31, 2.0f).Foe(),
    Snd(64, kSoundMatchSmoke),
    Snd(80, kSoundMatchSmoke),
    Snd(96, kSoundMatchSmoke),
    Applier(),
    Status(128, L"SKL_JVS_ENMAKU").Foe().Stat(ScriptStatDown(CARD_STAT_SPEED)).Turns(4).Stack(1).If(SUCCESS),
    Banner(128, L"Covered in smoke, speed down!").Foe().If(SUCCESS),
};

// The centres 64 + 48 cos c, 64 sin c take c = 0, 144, -72, 72, -144 as radians.
const CScriptTable kHeartMax =
    Join({kActs, [] {
            // std::cos and std::sin take these numbers as they stand. For 144 the centre is about
            // (105.8, -31.4) and for -144 about (105.8, 31.4), while 72 and -72 give (17.6, 16.2)
            // and (17.6, -16.2). Converting the values from degrees would move every shot but the
            // first.
            const float c[5] = {0.0f, 144.0f, -72.0f, 72.0f, -144.0f};
            CScriptTable rows;
            for (int k = 0; k < 5; ++k) {
              // A base angle of 0 points along the x axis; on side 1 the flag turns it into pi,
              // the opposite way. The shots start at f48, 56, 64, 72 and 80, each with its sound
              // in the next row.
              rows.push_back(Obj(48 + 8 * k, L"juvessa\\jvs_rifle", 1, MoveShotAimedHeartBurst)
                                 .At(64.0f + 48.0f * std::cos(c[k]), 64.0f * std::sin(c[k]))
                                 .Angle(0.0f, SCRIPT_ANGLE_FLIPPED_ON_SIDE1)
                                 .Unmirrored());
              rows.push_back(Snd(48 + 8 * k, kSoundEtcSmallBeamShot));
            }
            rows.push_back(Damage());
            return rows;
          }()});

// Every beam has its impact 24 frames later at the same height: y = 32 goes from f48 to f72, -64
// from f56 to f80, -32 from f64 to f88 and 64 from f72 to f96. Changing the order or a height in
// one half means changing the other half too.
const CScriptTable kHenyoriBeam = {
    Motion(32),
    Obj(48, L"juvessa\\gu_beam", 2, MoveShotStraightSlowGlow).At(48.0f, 32.0f),
    Snd(48, kSoundEtcSmallBeamShot),
    Obj(56, L"juvessa\\gu_beam", 2, MoveShotStraightSlowGlow).At(48.0f, -64.0f),
    Snd(56, kSoundEtcSmallBeamShot),
    Obj(64, L"juvessa\\gu_beam", 2, MoveShotStraightSlowGlow).At(48.0f, -32.0f),
    Snd(64, kSoundEtcSmallBeamShot),
    Obj(72, L"juvessa\\gu_beam", 2, MoveShotStraightSlowGlow).At(48.0f, 64.0f),
    Snd(72, kSoundEtcSmallBeamShot),
    Anim(72, 66, 1.0f).Foe().At(0.0f, 32.0f),
    Snd(72, kSoundEtcBomb06),
    Anim(80, 66, 1.0f).Foe().At(0.0f, -64.0f),
    Snd(80, kSoundEtcBomb06),
    Anim(88, 66, 1.0f).Foe().At(0.0f, -32.0f),
    Snd(88, kSoundEtcBomb06),
    Anim(96, 66, 1.0f).Foe().At(0.0f, 64.0f),
    Snd(96, kSoundEtcBomb06),
    Damage(),
};

// Five small sparkles go round the foe in star order, 10 frames apart from f64 to f104, and one of
// double size closes at the centre on f114. That leaves 14 frames before the outcome. Only the
// first and the closing sparkle have a sound.
const CScriptTable kIdol = {
    Motion(32),
    Anim(64, 25, 1.0f).Foe().AtPolar(0.0f, 0.0f, 64.0f, Star(0)),
    Anim(64, 26, 3.0f).Foe().At(0.0f, -64.0f),
    Snd(64, kSoundPelnofuStarGlitter),
    Anim(74, 25, 1.0f).Foe().AtPolar(0.0f, 0.0f, 64.0f, Star(1)),
    Anim(84, 25, 1.0f).Foe().AtPolar(0.0f, 0.0f, 64.0f, Star(2)),
    Anim(94, 25, 1.0f).Foe().AtPolar(0.0f, 0.0f, 64.0f, Star(3)),
    Anim(104, 25, 1.0f).Foe().AtPolar(0.0f, 0.0f, 64.0f, Star(4)),
    Anim(114, 25, 2.0f).Foe(),
    Snd(114, kSoundKeftSparkle),
    Damage(),
};

// Join takes whole tables, which is why the lone outcome row is wrapped in braces of its own.
const CScriptTable kLauncher = Join({
    kActs,
    MissileVolley(L"juvessa\\jvs_missile", 2, MoveMissileCurveDown, MoveMissileCurveUp),
    {Damage()},
});

// The two cards get statuses of different names because each name has its own rule in the list:
// LOVETOUCH_ME, on the acting card, takes off half of a blow and LOVETOUCH_YOU, on the foe, a
// quarter. The status rows hold just the duration and the stack, so the names must go on matching
// the HOOKS rows.
const CScriptTable kLoveTouch = {
    Motion(32),
    Anim(64, 25, 1.5f),
    Anim(64, 25, 1.5f).Foe(),
    Snd(64, kSoundKeftSparkle),
    Applier(),
    Status(128, L"SKL_JVS_LOVETOUCH_ME").Turns(4).Stack(1).If(SUCCESS),
    Banner(128, L"Something budded!").If(SUCCESS),
    Status(128, L"SKL_JVS_LOVETOUCH_YOU").Foe().Turns(4).Stack(1).If(SUCCESS),
    Banner(128, L"Something budded!").Foe().If(SUCCESS),
};

const CScriptTable kMachineGun = {
    Motion(32),
    Obj(48, L"juvessa\\udr_gun", 1, MoveStillFade).At(24.0f, 16.0f),
    Anim(64, 54, 1.5f).Foe(),
    Snd(64, kSoundEtcMachineGun),
    Damage(),
};

// The cubes stand on an arc of radius 128, half a radian apart, the outer two near (69, 108) and
// (69, -108). The outcome then works as a chain on f128: Damage gives the result, Chance draws
// only after a hit, and the status and banner need the draw to succeed. Each link reads the one
// before it, so their order matters. The status lasts one turn and seals the foe's action through
// its HOOKS row.
const CScriptTable kMysteriousCube = {
    Motion(32),
    Obj(48, L"juvessa\\cube", 3, MoveGlideThenBlast).AtPolar(0.0f, 0.0f, 128.0f, -1.0f),
    Obj(48, L"juvessa\\cube", 3, MoveGlideThenBlast).AtPolar(0.0f, 0.0f, 128.0f, -0.5f),
    Obj(48, L"juvessa\\cube", 3, MoveGlideThenBlast).AtPolar(0.0f, 0.0f, 128.0f, 0.0f),
    Obj(48, L"juvessa\\cube", 3, MoveGlideThenBlast).AtPolar(0.0f, 0.0f, 128.0f, 0.5f),
    Obj(48, L"juvessa\\cube", 3, MoveGlideThenBlast).AtPolar(0.0f, 0.0f, 128.0f, 1.0f),
    Snd(48, kSoundEtcBitCall),
    Damage(),
    Chance(128, 25).If(HIT),
    Status(128, L"SKL_JVS_MYSTERIOUSCUBE").Foe().Turns(1).Stack(1).If(CHANCE),
    // The banner stands over the acting card.
    Banner(128, L"Blocked by cubes, can't move!").If(CHANCE),
};

const CScriptTable kYvrekBakudousaku = Join({
    kActs,
    MissileVolley(L"juvessa\\yv_mis", 3, MoveWindupCurveDown, MoveWindupCurveUp),
    {Damage()},
});

// Each bit is followed 16 frames later by a beam at the same height and 200 further along x: the
// bit at (180, -32) on f48 has its beam at (380, -32) on f64, and the one at (212, 64) on f72 has
// its beam at (412, 64) on f88. The call sounds come 8 frames after their bits, the laser sounds
// together with the beams.
const CScriptTable kYvrekBit = {
    Motion(32),
    Obj(48, L"juvessa\\yv_bit", 3, MoveNudgeInAndBack).At(180.0f, -32.0f),
    Obj(56, L"juvessa\\yv_bit", 3, MoveNudgeInAndBack).At(180.0f, 32.0f),
    Snd(56, kSoundEtcBitCall),
    Obj(64, L"juvessa\\yv_bit", 3, MoveNudgeInAndBack).At(212.0f, -64.0f),
    Snd(64, kSoundEtcBitCall),
    Obj(64, L"juvessa\\hzl_beam\\emerald", 2, MoveFlashBurst).At(380.0f, -32.0f),
    Snd(64, kSoundVasteloThinLaser),
    Obj(72, L"juvessa\\yv_bit", 3, MoveNudgeInAndBack).At(212.0f, 64.0f),
    Snd(72, kSoundEtcBitCall),
    Obj(72, L"juvessa\\hzl_beam\\emerald", 2, MoveFlashBurst).At(380.0f, 32.0f),
    Snd(72, kSoundVasteloThinLaser),
    Snd(80, kSoundEtcBitCall),
    Obj(80, L"juvessa\\hzl_beam\\emerald", 2, MoveFlashBurst).At(412.0f, -64.0f),
    Snd(80, kSoundVasteloThinLaser),
    Obj(88, L"juvessa\\hzl_beam\\emerald", 2, MoveFlashBurst).At(412.0f, 64.0f),
    Snd(88, kSoundVasteloThinLaser),
    Damage(),
};

// The image and frame count are those of kYvrekBakudousaku; only the pair of movers differs.
const CScriptTable kYvrekBomb = Join({
    kActs,
    MissileVolley(L"juvessa\\yv_mis", 3, MoveWindupThrow, MoveWindupThrowUp),
    {Damage()},
});

// Animation 29 is also the one kYvrekRefractorHooks names for the deflection itself, so a new look
// has to be set in both places. The status row only sets the duration; the turning back of bullets
// comes from the hook.
const CScriptTable kYvrekRefractor = {
    Motion(32),
    Anim(64, 29, 1.5f),
    Snd(64, kSoundEtcShield),
    Applier(),
    Status(128, L"SKL_JVS_YVREKREFRACTOR").Turns(1).Stack(1).If(SUCCESS),
    Banner(128, L"Deflecting enemy bullet attacks!").If(SUCCESS),
};

const CScriptTable kYvrekShield = {
    Motion(32),
    Obj(48, L"juvessa\\yv_shield", 2, MoveSlideInFarAndBack),
    Anim(64, 84, 5.0f).Foe().At(-96.0f, 0.0f),
    Snd(64, kSoundVasteloStrongBeamShot),
    Damage(),
};

// Timing, angles and sounds come from SpreadShots and are shared with kSpread, which passes
// another image and burst mover.
const CScriptTable kYvrekSpread = Join({
    kActs,
    SpreadShots(L"juvessa\\yv_spread", MoveShotAimedGreenBurst),
    {Damage()},
});

const CScriptTable kPanel = {
    Motion(32),
    Obj(48, L"juvessa\\ud_panel", 2, MoveDropInAndRiseLowSlow),
    Snd(48, kSoundEtcBitCall),
    Anim(64, 20, 1.5f),
    Snd(64, kSoundPelnofuSet),
    Applier(),
    Status(128, L"SKL_JVS_PANEL").Stat(ScriptStatUpUp(CARD_STAT_DEXTERITY)).Turns(4).Stack(1).If(SUCCESS),
    Banner(128, L"Dexterity greatly increased!").If(SUCCESS),
};

// The act pose starts at f32 and once more at f48, the swing of the second throw.
const CScriptTable kRockHy = {
    Motion(32),
    Motion(48),
    Snd(48, kSoundVasteloSwing),
    Anim(64, 35, 3.0f).Foe().At(0.0f, -64.0f),
    Snd(64, kSoundPelnofuRockfall),
    Damage(),
};

// One wheel makes all three cuts, so there is one object row against three slash sounds 8 frames
// apart. They are placed by hand to suit the flight of the mover. SENRIN_PT plays this table as
// well.
const CScriptTable kSenrin = {
    Motion(32),
    Obj(48, L"juvessa\\tebbin_wheel", 1, MoveBoomerangReturn).Foe().At(32.0f, 0.0f),
    Snd(48, kSoundEtcSwingHard),
    Snd(88, kSoundEtcSlashWeak),
    Snd(96, kSoundEtcSlashWeak),
    Snd(104, kSoundEtcSlashWeak),
    Damage(),
};

// The status carries no stat change. Its effect is kSealHooks, tied to the name HZLZUMMET in the
// list, and here it holds for three turns against the single turn of the cubes.
const CScriptTable kHzlZummet = {
    Motion(32),
    Obj(48, L"juvessa\\hzl_zummet", 1, MoveDropOnFoe),
    Snd(48, kSoundPelnofuSnap),
    Snd(80, kSoundEtcMonsterStomp),
    Applier(),
    Status(128, L"SKL_JVS_HZLZUMMET").Foe().Turns(3).Stack(1).If(SUCCESS),
    // The banner stands over the acting card.
    Banner(128, L"Trapped in cage!").If(SUCCESS),
};

// The three pairs have the same frame and the same angles, so nothing in the rows tells them
// apart, and one sound covers all six feathers. The two strikes reuse the blue and the red
// throwing angle.
const CScriptTable kHzlFeather = Join({
    kActs,
    FeatherPair(48, kPi / 2.0f - 2.0f, kPi / 2.0f + 2.0f),
    FeatherPair(48, kPi / 2.0f - 2.0f, kPi / 2.0f + 2.0f),
    FeatherPair(48, kPi / 2.0f - 2.0f, kPi / 2.0f + 2.0f),
    {
        Snd(48, kSoundEtcBitCall),
        FeatherStrike(64, L"juvessa\\hzl_featherTB", MoveConvergeSlashStrong, kPi / 2.0f + 2.0f),
        FeatherStrike(66, L"juvessa\\hzl_featherTR", MoveConvergeSlash, kPi / 2.0f - 2.0f),
        Damage(),
    },
});

// The red and blue feather angles of the two fans: k steps outward from +-1.25 beside straight up.
float FanRed(float step, int k) {
  // With step 0.5 the red angles are about 0.32, -0.18 and -0.68 radians for k = 0, 1 and 2.
  // FanBlue with the same arguments is exactly pi minus this, which is what lets a pair reflect
  // onto itself when the side flag turns it; change the 1.25 in both functions or in neither.
  return kPi / 2.0f - 1.25f - step * static_cast<float>(k);
}
float FanBlue(float step, int k) {
  return kPi / 2.0f + 1.25f + step * static_cast<float>(k);
}

// Three pairs go out on f48, 56 and 64, and the six strikes run from f64 to f84, 4 frames apart,
// the first on the frame of the last throw. Each of the six thrown angles comes back exactly once,
// in mixed order, so another pair would call for two more strikes.
const CScriptTable kHzlFeatherAh = Join({
    kActs,
    FeatherPair(48, FanRed(0.5f, 0), FanBlue(0.5f, 0)),
    {Snd(48, kSoundEtcBitCall)},
    FeatherPair(56, FanRed(0.5f, 1), FanBlue(0.5f, 1)),
    {Snd(56, kSoundEtcBitCall)},
    FeatherPair(64, FanRed(0.5f, 2), FanBlue(0.5f, 2)),
    {
        Snd(64, kSoundEtcBitCall),
        FeatherStrike(64, L"juvessa\\hzl_featherTB", MoveConvergeSlashStrong, FanBlue(0.5f, 0)),
        FeatherStrike(68, L"juvessa\\hzl_featherTR", MoveConvergeSlashStrong, FanRed(0.5f, 2)),
        FeatherStrike(72, L"juvessa\\hzl_featherTR", MoveConvergeSlashStrong, FanRed(0.5f, 0)),
        FeatherStrike(76, L"juvessa\\hzl_featherTB", MoveConvergeSlashStrong, FanBlue(0.5f, 1)),
        FeatherStrike(80, L"juvessa\\hzl_featherTR", MoveConvergeSlashStrong, FanRed(0.5f, 1)),
        FeatherStrike(84, L"juvessa\\hzl_featherTB", MoveConvergeSlashStrong, FanBlue(0.5f, 2)),
        Damage(),
    },
});

const CScriptTable kHzlFeatherHy = Join({
    kActs,
    FeatherPair(48, FanRed(1.0f, 0), FanBlue(1.0f, 0)),
    {Snd(48, kSoundEtcBitCall)},
    FeatherPair(56, FanRed(1.0f, 1), FanBlue(1.0f, 1)),
    {
        Snd(56, kSoundEtcBitCall),
        FeatherStrike(64, L"juvessa\\hzl_featherTB", MoveConvergeSlashStrong, FanBlue(1.0f, 0)),
        FeatherStrike(68, L"juvessa\\hzl_featherTR", MoveConvergeSlash, FanRed(1.0f, 1)),
        FeatherStrike(72, L"juvessa\\hzl_featherTR", MoveConvergeSlash, FanRed(1.0f, 0)),
        FeatherStrike(76, L"juvessa\\hzl_featherTB", MoveConvergeSlashStrong, FanBlue(1.0f, 1)),
        Damage(),
    },
});

// All six beams start on the same frame with no place or angle of their own. What separates them
// is the phase built into each mover, so each row needs a different one; blue and red alternate
// from phase to phase.
const CScriptTable kHzlJustice = {
    Motion(32),
    Obj(48, L"juvessa\\hzl_beam\\blue", 2, MoveSpiralOut),
    Obj(48, L"juvessa\\hzl_beam\\red", 2, MoveSpiralOutPhase1),
    Obj(48, L"juvessa\\hzl_beam\\blue", 2, MoveSpiralOutPhase2),
    Obj(48, L"juvessa\\hzl_beam\\red", 2, MoveSpiralOutPhase3),
    Obj(48, L"juvessa\\hzl_beam\\blue", 2, MoveSpiralOutPhase4),
    Obj(48, L"juvessa\\hzl_beam\\red", 2, MoveSpiralOutPhase5),
    Snd(48, kSoundEtcHyper),
    Snd(48, kSoundVasteloBeamShot),
    Damage(),
};

// Each cut is drawn twice at one point, plain and mirrored, so that the strokes cross. The cuts
// follow their swords by 16 frames at the same height, f48 to f64 at -32 and f56 to f72 at 32.
const CScriptTable kHzlSword = {
    Motion(32),
    Obj(48, L"juvessa\\hzl_swordR", 1, MoveShotStraight).At(64.0f, -32.0f),
    Snd(48, kSoundPelnofuThrow),
    Obj(56, L"juvessa\\hzl_swordB", 1, MoveShotStraight).At(64.0f, 32.0f),
    Snd(56, kSoundPelnofuThrow),
    Anim(64, 7, 1.0f).Foe().At(0.0f, -32.0f),
    Anim(64, 7, 1.0f).Foe().At(0.0f, -32.0f).Mirrored(),
    Snd(64, kSoundEtcSlashWeak),
    Anim(72, 6, 1.0f).Foe().At(0.0f, 32.0f),
    Anim(72, 6, 1.0f).Foe().At(0.0f, 32.0f).Mirrored(),
    Snd(72, kSoundEtcSlashWeak),
    Damage(),
};

const CScriptTable kSpread = Join({
    kActs,
    SpreadShots(L"juvessa\\jvs_spread", MoveShotAimedLimeBurst),
    {Damage()},
});

// The sprites gather round the own card from f48 to f80 and the blasts hit the foe from f72 to
// f104, each blast 24 frames after the sprite with the same k and at the same point of the star.
const CScriptTable kSprite = Join(
    {kActs, [] {
       CScriptTable rows;
       for (int k = 0; k < 5; ++k) {
         rows.push_back(
             Obj(48 + 8 * k, L"juvessa\\sprite", 2, MoveStillFadeShort).AtPolar(0.0f, 0.0f, 64.0f, Star(k)));
         rows.push_back(Snd(48 + 8 * k, kSoundEtcBitCall));
       }
       // The two loops overlap in time: the first ends with rows for f80 and this one begins at
       // f72, so the rows of the table are not in order of frame.
       for (int k = 0; k < 5; ++k) {
         rows.push_back(Anim(72 + 8 * k, 67, 0.75f).Foe().AtPolar(0.0f, 0.0f, 64.0f, Star(k)));
         rows.push_back(Snd(72 + 8 * k, kSoundEtcBomb06));
       }
       rows.push_back(Damage());
       return rows;
     }()});

const CScriptTable kIvdBomb =
    Join({kActs, TickingBombs(L"juvessa\\iv_bomb", MoveTickingBombRed), {Damage()}});

// The defense loss and its banner hang on HIT, the result of the Damage row above them, so a miss
// leaves the foe with neither.
const CScriptTable kIvdFlame = Join({
    kActs,
    FlameBurst(49),
    {
        Damage(),
        Status(128, L"SKL_JVS_IVDFLAME")
            .Foe()
            .Stat(ScriptStatDown(CARD_STAT_DEFENSE))
            .Turns(3)
            .Stack(1)
            .If(HIT),
        Banner(128, L"Blazing, defense down!").Foe().If(HIT),
    },
});

// This table ends at the damage because the SP loss has no row. SkillScript_JVS_IVDFLAME_B plays
// it and adds that step, which is why the list enters the skill under CODE and not TABLE.
const CScriptTable kIvdFlameB = Join({kActs, FlameBurst(50), {Damage()}});

const CScriptTable kIvdKieru =
    Join({kActs, TickingBombs(L"juvessa\\iv_bombB", MoveTickingBombBlue), {Damage()}});

const CScriptTable kIvdLaser = Join({kActs, MotherShipBeam(81, 64), {Damage()}});

const CScriptTable kIvdUnmei = Join({kActs, MotherShipBeam(82, 66), {Damage()}});

const CScriptTable kIvdWasureru = {
    Motion(32),
    Anim(64, 72, 3.0f).At(0.0f, -48.0f),
    Snd(64, kSoundPelnofuSwellingAura),
    Applier(),
    Status(128, L"SKL_JVS_IVDWASURERU").SpPerTurn(2).Turns(4).Stack(1).If(SUCCESS),
    Banner(128, L"SP Bonus!").If(SUCCESS),
};

// Nothing in the status row touches the hit chance; that is the work of StealthHitChance, reached
// through the HOOKS row of the same name.
const CScriptTable kStealth = {
    Motion(32),
    Anim(64, 37, 1.5f),
    Snd(64, kSoundEtcStealth),
    Applier(),
    Status(128, L"SKL_JVS_STEALTH").Turns(4).Stack(1).If(SUCCESS),
    Banner(128, L"Melded into background!").If(SUCCESS),
};

// kZapper uses the same two animations on the same frames, drawn at 3.0 instead of 2.0 and with
// heavier sounds.
const CScriptTable kSword = {
    Motion(32),
    Anim(64, 52, 2.0f).Foe(),
    Snd(64, kSoundEtcSwing),
    Anim(96, 9, 2.0f).Foe(),
    Snd(96, kSoundEtcSlashWeak),
    Damage(),
};

const CScriptTable kTatumaki = {
    Motion(32),
    Anim(64, 44, 2.0f).Foe().At(0.0f, -40.0f),
    Snd(64, kSoundEtcTornado),
    Damage(),
};

const CScriptTable kUnlimitedCharge = {
    Motion(32), Anim(64, 58, 4.0f).Foe(), Snd(64, kSoundEtcHyper), Snd(80, kSoundVasteloExplosion), Damage(),
};

const CScriptTable kZapper = {
    Motion(32),
    Anim(64, 52, 3.0f).Foe(),
    Snd(64, kSoundEtcSwingHard),
    Anim(96, 9, 3.0f).Foe(),
    Snd(96, kSoundEtcSlashStrong),
    Damage(),
};

// After the damage, a hit also burns one SP of the foe (none below 0); the banner shows even
// when the foe had none left.
bool SkillScript_JVS_IVDFLAME_B(CActionContext* action) {
  // The table has to run first: on f128 its Damage row sets the result that the test below reads
  // in the same call.
  const bool busy = RunScriptTable(kIvdFlameB, action);
  // The script is entered again on later frames while the table is busy, so the test is for f128
  // exactly; with >= the foe would lose a point on every frame after the hit.
  if (ScriptFrame() == 128 && action->result == ACTION_RESULT_HIT) {
    // With sides numbered 0 and 1 this gives the other one: 0 becomes 1, and 1 becomes 0.
    const int foe = (action->side + 1) % 2;
    SubtractSkillPoints(foe, 1);
    ShowSideBanner(L"SP damaged!", foe);
  }
  return busy;
}

}  // namespace

// ---- the rules the group's skills add to the battle's (the HOOKS rows of the list) ----
namespace {

// The refractor on the defender turns a bullet rain back on its attacker.
constexpr CSkillHooks kYvrekRefractorHooks{.deflectAnimation = 29};

// Its status stops the side from acting.
constexpr CSkillHooks kSealHooks{.sealsAction = true};

// Stealth on the defender halves each single hit's chance.
int StealthHitChance(int chance, int kind) {
  // A single hit with a chance of 80 goes down to 40; skills of any other kind keep their chance
  // unchanged.
  return kind == SKILL_KIND_SINGLE_HIT ? ScaleAmount(chance, 0.5f) : chance;
}
// The love touch on the defender softens the blow: by a half for the one touched, by a quarter
// for the other.
int LoveTouchMeSoftens(int amount) {
  // The division drops the fraction of the part taken off, so an odd amount keeps the larger half:
  // 7 becomes 4, and a blow of 1 stays 1.
  return amount - amount / 2;
}
int LoveTouchYouSoftens(int amount) {
  // The rounding favours the blow here as well: 100 becomes 75, 7 becomes 6, and amounts of 1 to 3
  // pass unchanged because a quarter of them truncates to 0.
  return amount - amount / 4;
}

// Each of these sets names a single field and leaves the rest at their defaults, so a status
// brings in just the one rule. A set takes effect only through its HOOKS row in the list below.
constexpr CSkillHooks kStealthHooks{.hitChance = StealthHitChance};
constexpr CSkillHooks kLoveTouchMeHooks{.softenBlow = LoveTouchMeSoftens};
constexpr CSkillHooks kLoveTouchYouHooks{.softenBlow = LoveTouchYouSoftens};

}  // namespace

// Every identifier of the group and what runs it (skills/cmn/skill_list.h). The _PT skills play
// their base skill's table with their own action, so the outcome applier is chosen by their own
// skill kind and the statuses carry the base skill's name.
#define SKILL_GROUP JVS
// clang-format off
#define JVS_SKILLS(TABLE, CODE, SHARED, NONE, HOOKS) \
  TABLE(DREAMSTAR, kDreamStar)                       \
  TABLE(DWARF, kDwarf)                               \
  TABLE(ENMAKU, kEnmaku)                             \
  TABLE(ENMAKU_PT, kEnmaku)                          \
  TABLE(HEARTMAX, kHeartMax)                         \
  TABLE(HENYORIBEAM, kHenyoriBeam)                   \
  TABLE(HZLFEATHER, kHzlFeather)                     \
  TABLE(HZLFEATHER_AH, kHzlFeatherAh)                \
  TABLE(HZLFEATHER_HY, kHzlFeatherHy)                \
  TABLE(HZLJUSTICE, kHzlJustice)                     \
  TABLE(HZLSWORD, kHzlSword)                         \
  TABLE(HZLZUMMET, kHzlZummet)                       \
  HOOKS(HZLZUMMET, kSealHooks)                       \
  TABLE(IDOL, kIdol)                                 \
  TABLE(IVDBOMB, kIvdBomb)                           \
  NONE(IVDBOMB_HY)                                   \
  TABLE(IVDFLAME, kIvdFlame)                         \
  CODE(IVDFLAME_B)                                   \
  TABLE(IVDKIERU, kIvdKieru)                         \
  TABLE(IVDLASER, kIvdLaser)                         \
  TABLE(IVDUNMEI, kIvdUnmei)                         \
  TABLE(IVDWASURERU, kIvdWasureru)                   \
  TABLE(LAUNCHER, kLauncher)                         \
  TABLE(LOVETOUCH, kLoveTouch)                       \
  HOOKS(LOVETOUCH_ME, kLoveTouchMeHooks)             \
  HOOKS(LOVETOUCH_YOU, kLoveTouchYouHooks)           \
  TABLE(MACHINEGUN, kMachineGun)                     \
  TABLE(MYSTERIOUSCUBE, kMysteriousCube)             \
  HOOKS(MYSTERIOUSCUBE, kSealHooks)                  \
  TABLE(PANEL, kPanel)                               \
  TABLE(ROCK_HY, kRockHy)                            \
  TABLE(SENRIN, kSenrin)                             \
  TABLE(SENRIN_PT, kSenrin)                          \
  TABLE(SPREAD, kSpread)                             \
  TABLE(SPRITE, kSprite)                             \
  TABLE(STEALTH, kStealth)                           \
  HOOKS(STEALTH, kStealthHooks)                      \
  TABLE(SWORD, kSword)                               \
  TABLE(TATUMAKI, kTatumaki)                         \
  TABLE(TATUMAKI_PT, kTatumaki)                      \
  TABLE(UDRIKMISSILE, kUdrikMissile)                 \
  TABLE(UNLIMITEDCHARGE, kUnlimitedCharge)           \
  TABLE(YVREKBAKUDOUSAKU, kYvrekBakudousaku)         \
  TABLE(YVREKBIT, kYvrekBit)                         \
  TABLE(YVREKBOMB, kYvrekBomb)                       \
  TABLE(YVREKREFRACTOR, kYvrekRefractor)             \
  HOOKS(YVREKREFRACTOR, kYvrekRefractorHooks)        \
  TABLE(YVREKSHIELD, kYvrekShield)                   \
  TABLE(YVREKSPREAD, kYvrekSpread)                   \
  TABLE(ZAPPER, kZapper)
// clang-format on

SKILL_GROUP_LIST(JvsSkillScripts, JvsSkillHooks, JVS_SKILLS)
