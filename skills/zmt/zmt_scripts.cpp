// The "zummet" skills on the common timeline: the act pose at f32, the vehicle entering at f48,
// shots and hits after it, the outcome at f128 and the rules gated on its result, busy to f192.
// The vehicles, gun bursts, rocket salvos and bombing runs that many skills share are tables of
// their own, joined into each script's table. Code only for the two scripts that change SP and HP
// directly (MERCHANTHEART, MILITARYBALANCE).
#include "skills/zmt/zmt_scripts.h"

#include <cwchar>

#include "data/character_table.h"
#include "data/skill_table.h"
#include "battle/side_statuses.h"
#include "battle/banners.h"
#include "battle/battle_sides.h"
#include "battle/card_motions.h"
#include "battle/popups.h"
#include "shell/game_sounds.h"
#include "skills/cmn/script_rows.h"
#include "skills/cmn/skill_list.h"
#include "skills/effects/effect_movers.h"

using namespace script_rows;

namespace {

// Plays each skill from a table of rows, each tied to a frame and some to a side and a gate. Small
// builders return partial tables, and Join strings them together with the act pose and the outcome
// rows. Hooks work beside the timeline: they change power, amount, SP or queue order, and some set
// action->special, which the SPECIAL gates read. The list at the end ties identifiers to tables,
// code and hooks, so a skill's behaviour is often split between two places. Shared tables must
// stand above the tables that join them, because they are initialised in order of definition.
constexpr float kPi = 3.14159265f;

// The three launch points and their blasts: a = 2pi/3, 0, -2pi/3.
const float kSalvo[3] = {2.0f * kPi / 3.0f, 0.0f, -2.0f * kPi / 3.0f};

// Both rows start on frame 48, so the sound comes with the picture; an entry that needs a second
// sound on that frame, such as kYbkBit's, spells out its rows instead.
CScriptTable Vehicle(const wchar_t* image, int frames, EffectMover mover, const wchar_t* sound) {
  return {Obj(48, image, frames, mover), Snd(48, sound)};
}

// Fixes two picture frames and the propeller sound, and leaves the picture and the flight path
// open. A caller that names no mover gets MoveDropInAndRise; kIkdBomb, for one, passes
// MoveSwoopAcrossWide instead.
CScriptTable Aircraft(const wchar_t* image, EffectMover mover = MoveDropInAndRise) {
  return Vehicle(image, 2, mover, kSoundEtcPropeller);
}

// Two bursts of gunfire, in front of the foe's card and behind it.
const CScriptTable kTwinGuns = {
    Anim(64, 54, 1.5f).Foe().At(32.0f, 0.0f),
    Snd(64, kSoundEtcMachineGun),
    Anim(80, 54, 1.5f).Foe().At(-32.0f, 0.0f),
    Snd(80, kSoundEtcMachineGun),
};

// Three bursts walking across the foe's card.
CScriptTable TripleGuns(float scale) {
  // Each burst is a picture and its sound on the same frame, 16 frames and 48 units after the
  // last. Callers choose only the size: 2.0 for the squadron skills, 1.5 for kZdvGunHy.
  return {
      Anim(64, 54, scale).Foe().At(48.0f, 0.0f),  Snd(64, kSoundEtcMachineGun),
      Anim(80, 54, scale).Foe().At(0.0f, 0.0f),   Snd(80, kSoundEtcMachineGun),
      Anim(96, 54, scale).Foe().At(-48.0f, 0.0f), Snd(96, kSoundEtcMachineGun),
  };
}

// Three aircraft in formation: ahead, in the middle and behind.
const CScriptTable kSquadron = {
    Obj(48, L"zummet\\kobbelfast", 2, MoveDropInAndRiseForward),
    Snd(48, kSoundEtcPropeller),
    Obj(56, L"zummet\\ossiczummt", 2, MoveDropInAndRise),
    Obj(64, L"zummet\\gundlefer", 2, MoveDropInAndRiseBackward),
};

// Two aircraft together, one ahead and one behind.
const CScriptTable kPair = {
    Obj(48, L"zummet\\kobbelfast", 2, MoveDropInAndRiseForward),
    Obj(48, L"zummet\\gundlefer", 2, MoveDropInAndRiseBackward),
    Snd(48, kSoundEtcPropeller),
};

// Three rockets launched from points on a circle of radius r before the vehicle.
CScriptTable SalvoLaunches(const wchar_t* image, EffectMover mover, float r) {
  CScriptTable rows;
  // Launch i comes at 64 + 8 * i, so 64, 72 and 80, and takes its angle from kSalvo[i].
  // SalvoBlasts uses the same index and the same spacing from 96 on, which leaves 32 frames
  // between each launch and its blast.
  for (int i = 0; i < 3; ++i) {
    // The circle's centre is (64, 0), the point from which OneShot launches, and r is the distance
    // of each rocket from it.
    rows.push_back(Obj(64 + 8 * i, image, 2, mover).AtPolar(64.0f, 0.0f, r, kSalvo[i]));
    rows.push_back(Snd(64 + 8 * i, kSoundKeftComicCannon));
  }
  return rows;
}

// Their three blasts on the foe, on the same circle.
CScriptTable SalvoBlasts(float r, float scale, const wchar_t* sound) {
  // Nothing links a blast to its rocket except matching time and angle, so a skill must pass the
  // same r here as to SalvoLaunches: 64 and 64 in kBkoFire, 48 and 48 in kYlbMissile. This circle
  // is centred on (0, 0) of the foe's card, not on (64, 0).
  CScriptTable rows;
  for (int i = 0; i < 3; ++i) {
    rows.push_back(Anim(96 + 8 * i, 14, scale).Foe().AtPolar(0.0f, 0.0f, r, kSalvo[i]));
    rows.push_back(Snd(96 + 8 * i, sound));
  }
  return rows;
}

// One shell or rocket launched at f64 that blows up on the foe at f96.
CScriptTable OneShot(const wchar_t* image, EffectMover mover, float scale, const wchar_t* sound) {
  // The blast does not wait for the shot to arrive; it simply follows 32 frames after the launch.
  // A mover with a different flight time would need that gap changed. The scale applies to the
  // blast, not to the shot.
  return {
      Obj(64, image, 2, mover).At(64.0f, 0.0f),
      Snd(64, kSoundKeftComicCannon),
      Anim(96, 14, scale).Foe(),
      Snd(96, sound),
  };
}

// Three bombs dropped along the foe's card by a passing aircraft.
CScriptTable BombingRun(const wchar_t* sound) {
  // The drops step 64 units along x every 16 frames, 72, 8 and -56, at a fixed y of 32. The last
  // blast at 96 leaves 32 frames before the outcome.
  return {
      Anim(64, 14, 1.25f).Foe().At(72.0f, 32.0f),  Snd(64, sound),
      Anim(80, 14, 1.25f).Foe().At(8.0f, 32.0f),   Snd(80, sound),
      Anim(96, 14, 1.25f).Foe().At(-56.0f, 32.0f), Snd(96, sound),
  };
}

// Five growing flames rolling over the foe's card.
const CScriptTable kFlames = [] {
  // The lambda runs once while the constant is initialised, so the skills join a finished table
  // rather than building the flames each time.
  CScriptTable rows;
  for (int i = 0; i < 5; ++i) {
    const float fi = static_cast<float>(i);
    // Size, place and time all advance with i: the first flame is size 1.5 at (50, 20) on frame
    // 64, the last size 3.5 at (-46, -20) on frame 96.
    rows.push_back(Anim(64 + 8 * i, 47, 1.5f + 0.5f * fi).Foe().At(50.0f - 24.0f * fi, 20.0f - 10.0f * fi));
    // One sound covers the whole roll; without this test a new one would start with each flame.
    if (i == 0) rows.push_back(Snd(64, kSoundEtcFlamethrower));
  }
  return rows;
}();

// Three wrenches thrown from a circle of radius r before the aircraft.
CScriptTable Wrenches(int frame, float r) {
  // The starting frame is a parameter so that two rings can overlap: kSpannerHy throws one at 64,
  // 68 and 72 and a wider one at 74, 78 and 82. Sounds and hits are not included; the skill's own
  // rows must supply them.
  CScriptTable rows;
  for (int i = 0; i < 3; ++i) {
    rows.push_back(
        Obj(frame + 4 * i, L"zummet\\spana", 1, MoveShotSpinning).AtPolar(64.0f, 0.0f, r, kSalvo[i]));
  }
  return rows;
}

// A one-row table, so that the act pose can stand in a Join list beside the larger shared tables.
const CScriptTable kActs = {Motion(32)};
// Damage as a table of its own, for skills that end with it and need no rows gated on its result.
const CScriptTable kDamage = {Damage()};
const CScriptTable kApplier = {Applier()};

// Flags for different statistics combine in one int, so a single status can raise attack and lower
// speed, as kArms does. An empty list gives 0, no flag at all.
int Stats(std::initializer_list<int> flags) {
  int all = 0;
  for (int f : flags) all |= f;
  return all;
}

// ---- the scripts' tables -----------------------------------------------------------------------

const CScriptTable kArms =
    Join({kActs,
          Aircraft(L"zummet\\zobraveltin"),
          {
              Anim(64, 16, 2.0f).At(64.0f, -96.0f),
              Snd(64, kSoundPelnofuSet),
              Applier(),
              Status(128, L"SKL_ZMT_ARMS")
                  .Stack(1)
                  .If(SUCCESS)
                  .Stat(Stats({ScriptStatUpUp(CARD_STAT_ATTACK), ScriptStatUp(CARD_STAT_DEFENSE),
                               ScriptStatDownDown(CARD_STAT_SPEED)})),
              Banner(128, L"Heavy weapon arsenal equipped!").If(SUCCESS),
          }});

const CScriptTable kAssaultWheel =
    Join({kActs, Vehicle(L"zummet\\train", 2, MoveSlideInAndBack, kSoundEtcEngine),
          [] {
            CScriptTable rows;
            for (int i = 0; i < 5; ++i) {
              const int f = 64 + 8 * i;
              rows.push_back(Obj(f, L"zummet\\trainwheel", 2, MoveRollAndHop));
              // Five wheels leave at 64, 72, 80, 88 and 96, but only the first, third and fifth
              // bring a swing sound.
              if (f == 64 || f == 80 || f == 96) rows.push_back(Snd(f, kSoundMatchSwing30c));
            }
            for (int i = 0; i < 5; ++i) {
              // The hits begin 32 frames after the wheels and keep the same step of 8, so the last
              // one lands on 128, the frame of the damage.
              const int f = 96 + 8 * i;
              rows.push_back(Anim(f, 2, 1.0f).Foe());
              // Sounds go with the hits at 96, 104 and 112 only; those at 120 and 128 are shown in
              // silence.
              if (f <= 112) rows.push_back(Snd(f, kSoundMatchHit004));
            }
            return rows;
          }(),
          kDamage});

const CScriptTable kHobbelinChild = Join({kActs, Aircraft(L"zummet\\hobbelin_ch"), kTwinGuns, kDamage});

// Status and banner both ask for CHANCE, the one roll made above them, so they come together or
// not at all, and the Chance row must stay ahead of both. The roll itself is gated on HIT, so a
// miss never burns.
const CScriptTable kHobbelinFire = Join({kActs,
                                         Aircraft(L"zummet\\hobbelin"),
                                         kFlames,
                                         {
                                             Damage(),
                                             Chance(128, 50).If(HIT),
                                             Status(128, L"SKL_ZMT_HOBBELIN_FIRE")
                                                 .Foe()
                                                 .Stat(ScriptStatDown(CARD_STAT_DEFENSE))
                                                 .Turns(4)
                                                 .Stack(1)
                                                 .If(CHANCE),
                                             Banner(128, L"Burned by flames, defense down!").Foe().If(CHANCE),
                                         }});

const CScriptTable kGrtGun = Join({kActs, Aircraft(L"zummet\\sarnbow"), kTwinGuns, kDamage});

// SPECIAL is set by GrtRocketHit, the skill's attackHit hook, when a status was really removed. A
// hit on a foe that has none therefore does its damage without the banner.
const CScriptTable kGrtRocket =
    Join({kActs,
          Aircraft(L"zummet\\sarnbow"),
          OneShot(L"zummet\\magnum", MoveLaunchWithSmoke, 2.0f, kSoundMatchBomb34),
          {
              Damage(),
              Banner(128, L"Effect dispelled!").Foe().If(SPECIAL),
          }});

// The banner comes with the blast, before the damage, on the flag the resolver set.
const CScriptTable kBigMagnum =
    Join({kActs,
          Aircraft(L"zummet\\pirate"),
          OneShot(L"zummet\\magnum", MoveLaunchWithSmoke, 2.0f, kSoundMatchBomb34),
          {
              Banner(96, L"Power increases from damage!").If(SPECIAL),
              Damage(),
          }});

// Stack(3) allows three of these drops to stand on the foe at once, and no Turns call limits them
// here.
const CScriptTable kBigRocket = Join(
    {kActs,
     Aircraft(L"zummet\\ossiczummt"),
     OneShot(L"zummet\\rocket", MoveLaunchWithSmoke, 1.5f, kSoundMatchBomb34),
     {
         Damage(),
         Status(128, L"SKL_ZMT_BIGROCKET").Foe().Stat(ScriptStatDown(CARD_STAT_DEFENSE)).Stack(3).If(HIT),
         Banner(128, L"Destroyed part, lowering defense!").Foe().If(HIT),
     }});

// The same shot as in kBigMagnum, without its banner; the skill's other special trait, a fixed
// place in the queue, comes from kCslCannonHooks.
const CScriptTable kCslCannon =
    Join({kActs, Vehicle(L"zummet\\cstl_cannon", 2, MoveSlideInAndBack, kSoundEtcPropeller),
          OneShot(L"zummet\\magnum", MoveLaunchWithSmoke, 2.0f, kSoundMatchBomb34), kDamage});

// A five-pointed star of blasts drawn point by point; the battery then needs two turns to
// reload, hit or miss.
const CScriptTable kCslCannonHy =
    Join({kActs,
          Vehicle(L"zummet\\cstl_battery", 1, MoveSlideInBehind, kSoundEtcPropeller),
          [] {
            // Each angle lies 144 degrees on from the one before: 0, 144, 288 (written as -72),
            // 72, then 216 (written as -144). Stepping by two fifths of a circle is what makes the
            // order trace a star; sorted angles would trace a pentagon.
            const float a[5] = {0.0f, 4.0f * kPi / 5.0f, -2.0f * kPi / 5.0f, 2.0f * kPi / 5.0f,
                                -4.0f * kPi / 5.0f};
            // Radius and size go by the same index as the angle, so the three arrays must keep
            // equal length and order.
            const float r[5] = {96.0f, 96.0f, 96.0f, 96.0f, 64.0f};
            const float scale[5] = {2.0f, 1.5f, 2.0f, 1.5f, 2.0f};
            CScriptTable rows;
            for (int i = 0; i < 5; ++i) {
              // The points come 4 frames apart, from 64 to 80, so the star is complete well before
              // the outcome at 128.
              rows.push_back(Anim(64 + 4 * i, 14, scale[i]).Foe().AtPolar(0.0f, 0.0f, r[i], a[i]));
              rows.push_back(Snd(64 + 4 * i, kSoundMatchBomb34));
            }
            return rows;
          }(),
          {
              Damage(),
              Status(128, L"SKL_ZMT_CSLCANNON_HY").Turns(2).Stack(1),
              Banner(128, L"Can't move until reloaded!"),
          }});

// Vehicle is called directly because Aircraft would force two picture frames, and this picture is
// given one.
const CScriptTable kCslGun = Join(
    {kActs, Vehicle(L"zummet\\cstl_gun", 1, MoveSlideInAndBackLow, kSoundEtcPropeller), kTwinGuns, kDamage});

// The three flashes pass along the formation, (128, -128), (64, -96), (0, -64), each 8 frames
// after the last. All four rises sit in one status, so they run out together after 4 turns.
const CScriptTable kFormationFlight =
    Join({kActs,
          kSquadron,
          {
              Anim(64, 16, 2.0f).At(128.0f, -128.0f),
              Snd(64, kSoundPelnofuSet),
              Anim(72, 16, 2.0f).At(64.0f, -96.0f),
              Snd(72, kSoundPelnofuSet),
              Anim(80, 16, 2.0f).At(0.0f, -64.0f),
              Snd(80, kSoundPelnofuSet),
              Applier(),
              Status(128, L"SKL_ZMT_FORMATIONFLIGHT")
                  .Turns(4)
                  .Stack(1)
                  .If(SUCCESS)
                  .Stat(Stats({ScriptStatUpUp(CARD_STAT_ATTACK), ScriptStatUpUp(CARD_STAT_DEFENSE),
                               ScriptStatUpUp(CARD_STAT_SPEED), ScriptStatUpUp(CARD_STAT_DEXTERITY)})),
              Banner(128, L"Formation flight increases abilities!").If(SUCCESS),
          }});

// Also serves IKDSURPRISE in the list below, so a change here shows in both skills; of the two,
// only the surprise has the entry-attack hook.
const CScriptTable kIkdBomb =
    Join({kActs, Aircraft(L"zummet\\airship", MoveSwoopAcrossWide), BombingRun(kSoundVasteloBomb), kDamage});

// The recoil itself is asked for by kIkdClashHooks; this table only reports it. The banner has to
// stay below Damage(), or it would test the flag too early.
const CScriptTable kIkdClash = Join({kActs,
                                     Aircraft(L"zummet\\airship", MoveSwoopAcross),
                                     {
                                         Anim(64, 2, 1.5f).Foe(),
                                         Snd(64, kSoundMatchHit14b),
                                         Damage(),
                                         // ApplyDamage sets the flag when the recoil hurt the attacker.
                                         Banner(128, L"A part of the aircraft broke!").If(SPECIAL),
                                     }});

// Every SP goes into the volley only when a hit lands, so the banner follows the hit: on a miss
// the SP stay and nothing says otherwise.
const CScriptTable kFullBurst = Join({kActs,
                                      kSquadron,
                                      SalvoLaunches(L"zummet\\rocket", MoveLaunchWithSmokeSmall, 64.0f),
                                      TripleGuns(2.0f),
                                      {
                                          Obj(88, L"zummet\\rocket", 2, MoveLaunchWithSmoke).At(64.0f, 0.0f),
                                          Snd(88, kSoundKeftComicCannon),
                                      },
                                      SalvoBlasts(64.0f, 1.0f, kSoundVasteloBomb),
                                      {
                                          Anim(120, 14, 2.0f).Foe(),
                                          Snd(120, kSoundMatchBomb34),
                                          Damage(),
                                          Banner(128, L"Used all SP!").If(HIT),
                                      }});

// The status and banner carry no gate, so the attack rise comes on a miss too. Stack(99) lets
// repeated use pile up, where kYbkBomb's status stops at 1.
const CScriptTable kYbkBit =
    Join({kActs,
          {
              Obj(48, L"zummet\\yorrelibak_ch", 2, MoveDropInAndRise),
              Snd(48, kSoundEtcBitCall),
              Snd(48, kSoundEtcPropeller),
          },
          kTwinGuns,
          {
              Damage(),
              Status(128, L"SKL_ZMT_YBKBIT").Stat(ScriptStatUp(CARD_STAT_ATTACK)).Turns(3).Stack(99),
              Banner(128, L"Reinforcements, attack up!"),
          }});

// The status has no Foe() call, so the attack drop falls on the bomber's own side. It is the price
// of a hit; after a miss the side keeps its attack.
const CScriptTable kYbkBomb = Join(
    {kActs,
     Aircraft(L"zummet\\yorrelibak", MoveSwoopAcrossWide),
     [] {
       CScriptTable rows;
       for (int i = 0; i < 5; ++i) {
         // The blasts fall at x = 144, 80, 16, -48 and -112 on frames 64 to 112, and i % 2 sets y
         // to 32 or 48 in turn, which makes the line a zigzag.
         rows.push_back(
             Anim(64 + 12 * i, 14, 1.5f)
                 .Foe()
                 .At(144.0f - 64.0f * static_cast<float>(i), 32.0f + 16.0f * static_cast<float>(i % 2)));
         rows.push_back(Snd(64 + 12 * i, kSoundMatchBomb34));
       }
       return rows;
     }(),
     {
         Damage(),
         Status(128, L"SKL_ZMT_YBKBOMB").Stat(ScriptStatDownDown(CARD_STAT_ATTACK)).Turns(3).Stack(1).If(HIT),
         Banner(128, L"Out of ammo, power greatly down!").If(HIT),
     }});

// The table only places the one-turn status on the foe; what stops the foe from acting is the
// kSealHooks line for YBKWINDER in the list. Without that line the status would stand but not
// seal.
const CScriptTable kYbkWinder = Join(
    {kActs,
     Aircraft(L"zummet\\yorrelibak"),
     [] {
       CScriptTable rows;
       for (int i = 0; i < 5; ++i) {
         // The bursts sweep from x = 64 to -64 in steps of 32, one every 8 frames from 64 to 96,
         // each with its sound.
         rows.push_back(Anim(64 + 8 * i, 54, 1.5f).Foe().At(64.0f - 32.0f * static_cast<float>(i), 0.0f));
         rows.push_back(Snd(64 + 8 * i, kSoundEtcMachineGun));
       }
       return rows;
     }(),
     {
         Damage(),
         Chance(128, 25).If(HIT),
         Status(128, L"SKL_ZMT_YBKWINDER").Foe().Turns(1).Stack(1).If(CHANCE),
         Banner(128, L"Bullet rain prevents approach!").Foe().If(CHANCE),
     }});

// No outcome is applied, so no success or failure popup shows.
const CScriptTable kBkoEmbrasure = {
    Motion(32),
    Anim(64, 16, 1.5f),
    Snd(64, kSoundPelnofuSet),
    Status(128, L"SKL_ZMT_BKOEMBRASURE").Turns(2).Stack(1).If(SUCCESS),
    Banner(128, L"Prepared to blast full fire!").If(SUCCESS),
};

// kBkoEmbrasureHooks queues this skill by its text name, so a rename in the list must be repeated
// there. The same radius, 64, goes to both salvo halves so that each blast answers its launch.
const CScriptTable kBkoFire = Join({kActs, Aircraft(L"zummet\\pudwinnorp"),
                                    SalvoLaunches(L"zummet\\magnum", MoveLaunchWithSmoke, 64.0f),
                                    SalvoBlasts(64.0f, 2.0f, kSoundMatchBomb34), kDamage});

// The same run as kIkdBomb with its own aircraft and bomb sound. The attack on entry comes from
// the kSurpriseHooks line, not from anything in this table.
const CScriptTable kBkoSurprise = Join(
    {kActs, Aircraft(L"zummet\\pudwinnorp", MoveSwoopAcrossWide), BombingRun(kSoundMatchBomb34), kDamage});

// Applier() brings the outcome's popup and the gated rows follow it, so after a failure the flight
// and the sparkle are seen, but no status or banner comes.
const CScriptTable kHeartLoop =
    Join({kActs,
          Aircraft(L"zummet\\gundlefer"),
          {
              Anim(64, 25, 2.0f).At(64.0f, -96.0f),
              Snd(64, kSoundKeftSparkle),
              Applier(),
              Status(128, L"SKL_ZMT_HEARTLOOP")
                  .Turns(3)
                  .Stack(1)
                  .If(SUCCESS)
                  .Stat(Stats({ScriptStatUp(CARD_STAT_SPEED), ScriptStatUp(CARD_STAT_DEXTERITY),
                               ScriptStatUp(CARD_STAT_LUCK)})),
              Banner(128, L"Acrobatic flight increases abilities!").If(SUCCESS),
          }});

// The banner has no gate and shows on a miss as well. The defence rise of this skill is not here:
// VrxStanceQueued gives it when the command is queued, before this table runs.
const CScriptTable kVrxGun = Join({kActs,
                                   Aircraft(L"zummet\\kobbelfast"),
                                   kTwinGuns,
                                   {
                                       Damage(),
                                       Banner(128, L"Long range barrage!"),
                                   }});

// No launch is drawn: the blast at 96 stands alone, 48 frames after the aircraft enters. The
// skill's speed rise comes from VrxStanceQueued.
const CScriptTable kVrxMissile = Join({kActs,
                                       Aircraft(L"zummet\\kobbelfast", MoveSwoopAcrossWide),
                                       {
                                           Anim(96, 14, 1.5f).Foe(),
                                           Snd(96, kSoundVasteloBomb),
                                           Damage(),
                                           Banner(128, L"High speed hit and run!"),
                                       }});

// The two statuses have separate gates. The attacker's own defence drop comes with every hit,
// while the foe's status also needs the Chance row to pass, so a hit can cost the attacker without
// holding the foe. The name ending in _YOU has a HOOKS line but no TABLE line in the list: there
// it names the status that seals the foe.
const CScriptTable kVrxYlbClash =
    Join({kActs,
          Aircraft(L"zummet\\gundlefer", MoveSwoopAcross),
          {
              Anim(64, 2, 1.5f).Foe(),
              Snd(64, kSoundMatchHit004),
              Damage(),
              Status(128, L"SKL_ZMT_VRXYLBCLASH_ME")
                  .Stat(ScriptStatDown(CARD_STAT_DEFENSE))
                  .Turns(4)
                  .Stack(1)
                  .If(HIT),
              Banner(128, L"A part of the aircraft broke!").If(HIT),
              Chance(128, 25).If(HIT),
              Status(128, L"SKL_ZMT_VRXYLBCLASH_YOU").Foe().Turns(3).Stack(1).If(CHANCE),
              Banner(128, L"Immobilized from shock of impact!").Foe().If(CHANCE),
          }});

// One propeller sound serves both aircraft of kPair, since they enter on the same frame.
const CScriptTable kVrxYlbGun = Join({kActs, kPair, kTwinGuns, kDamage});

const CScriptTable kVrxYlbMissile =
    Join({kActs, kPair, SalvoLaunches(L"zummet\\rocket", MoveLaunchWithSmokeSmall, 48.0f),
          SalvoBlasts(48.0f, 1.0f, kSoundVasteloBomb), kDamage});

// A type change of the foe's card by suggestion (the card type rule reads the status).
CScriptTable TypeChange(const wchar_t* status, int anim) {
  // No aircraft enters here. The table does not change the type itself: it only places a status by
  // name, with no statistic and no length, so the name passed in must be one the card type rule
  // looks for.
  return {
      Motion(32),
      Anim(64, anim, 2.0f).Foe(),
      Snd(64, kSoundVasteloBewilder),
      Applier(),
      Status(128, status).Foe().Stack(1).If(SUCCESS),
      Banner(128, L"Type changed from self-suggestion!").Foe().If(SUCCESS),
  };
}

const CScriptTable kItsBird = TypeChange(L"SKL_ZMT_ITSBIRD", 55);
const CScriptTable kItsPlane = TypeChange(L"SKL_ZMT_ITSPLANE", 56);

// The second sound, at 80, has no picture of its own; it goes with the animation begun at 64.
const CScriptTable kKnifeEdge =
    Join({kActs,
          Aircraft(L"zummet\\kobbelfast"),
          {
              Anim(64, 4, 2.0f).At(64.0f, -96.0f),
              Snd(64, kSoundPelnofuRend),
              Snd(80, kSoundPelnofuRend),
              Applier(),
              Status(128, L"SKL_ZMT_KNIFEEDGE")
                  .Turns(3)
                  .Stack(1)
                  .If(SUCCESS)
                  .Stat(Stats({ScriptStatUp(CARD_STAT_ATTACK), ScriptStatUp(CARD_STAT_DEFENSE),
                               ScriptStatUp(CARD_STAT_SPEED)})),
              Banner(128, L"Trick flying increases abilities!").If(SUCCESS),
          }});

// The SP arrive through the status, one a turn for six turns, and Stack(1) keeps repeated use from
// adding a second stream.
const CScriptTable kLady = {
    Motion(32),
    Snd(48, kSoundPelnofuTwinkle),
    Anim(64, 40, 3.0f).At(0.0f, -64.0f),
    Applier(),
    Status(128, L"SKL_ZMT_LADY").Turns(6).SpPerTurn(1).Stack(1).If(SUCCESS),
    Banner(128, L"SP Bonus!").If(SUCCESS),
};

// The status lasts 4 turns at most: kMeralMonocockHooks ends it sooner when a close-combat attack
// hits.
const CScriptTable kMeralMonocock = Join({kActs,
                                          Aircraft(L"zummet\\sarnbow"),
                                          {
                                              Anim(64, 30, 3.0f).At(64.0f, -96.0f),
                                              Snd(64, kSoundEtcShield),
                                              Applier(),
                                              Status(128, L"SKL_ZMT_MERALMONOCOCK")
                                                  .Stat(ScriptStatUpUp(CARD_STAT_DEFENSE))
                                                  .Turns(4)
                                                  .Stack(1)
                                                  .If(SUCCESS),
                                              Banner(128, L"Extreme durability!").If(SUCCESS),
                                          }});

// Only the show. SkillScript_ZMT_MERCHANTHEART makes the trade and raises the banner on frame 128,
// so a banner row added here would come on top of that one.
const CScriptTable kMerchantHeart = {
    Motion(32),
    Anim(64, 57, 2.5f).At(0.0f, -32.0f),
    Snd(64, kSoundMatchFire),
    Snd(72, kSoundPelnofuDemon),
};

// Only the show, as with kMerchantHeart; the script function levels the SP on frame 128.
const CScriptTable kMilitaryBalance = {
    Motion(32),
    Anim(64, 79, 4.0f).At(210.0f, 0.0f),
    Snd(64, kSoundPelnofuTwinkle),
    Snd(64, kSoundEtcCharge),
};

// A trade held in a single status: attack up and defence down come and go together, with no turn
// limit set here.
const CScriptTable kModeChange =
    Join({kActs,
          Aircraft(L"zummet\\hobbelin"),
          {
              Anim(64, 16, 2.0f).At(64.0f, -96.0f),
              Snd(64, kSoundPelnofuSet),
              Applier(),
              Status(128, L"SKL_ZMT_MODECHANGE")
                  .Stack(1)
                  .If(SUCCESS)
                  .Stat(Stats({ScriptStatUp(CARD_STAT_ATTACK), ScriptStatDown(CARD_STAT_DEFENSE)})),
              Banner(128, L"Type change! Giant Bird mode!").If(SUCCESS),
          }});

// Shared by kPskGun and kUbGun, the plain versions; their HY versions take kTwinGuns instead.
const CScriptTable kOneGunBurst = {
    Anim(64, 54, 1.5f).Foe(),
    Snd(64, kSoundEtcMachineGun),
};

const CScriptTable kPskGun = Join({kActs, Aircraft(L"zummet\\ossiczummt"), kOneGunBurst, kDamage});
const CScriptTable kPskGunHy = Join({kActs, Aircraft(L"zummet\\ossiczummt"), kTwinGuns, kDamage});
// kSquadron brings its own entries and propeller sound, so no Aircraft() call is needed.
const CScriptTable kPskVrxYlbGun = Join({kActs, kSquadron, TripleGuns(2.0f), kDamage});

// A rocket that earns one SP a turn on a hit, up to three at once.
CScriptTable SpRocket(const wchar_t* status) {
  // The status name is the only thing a caller supplies, so PSKVRXYLBGUNROCKET and ROCKET look and
  // pay the same but keep their statuses under different names. With three of one status standing,
  // the side gains 3 SP a turn.
  return Join({kActs,
               Aircraft(L"zummet\\ossiczummt"),
               OneShot(L"zummet\\rocket", MoveLaunchWithSmokeSmall, 1.0f, kSoundVasteloBomb),
               {
                   Damage(),
                   Status(128, status).SpPerTurn(1).Stack(3).If(HIT),
                   Banner(128, L"Multiplier gives SP bonus!").If(HIT),
               }});
}

const CScriptTable kPskVrxYlbGunRocket = SpRocket(L"SKL_ZMT_PSKVRXYLBGUNROCKET");
const CScriptTable kRocket = SpRocket(L"SKL_ZMT_ROCKET");

// The flag comes from MtrFireTotal, which sets it only when the action's result is a hit, so that
// hook never brings the banner on a miss.
const CScriptTable kMtrFire = Join({kActs,
                                    Vehicle(L"zummet\\hotrod", 2, MoveSlideInAndBack, kSoundEtcEngine),
                                    kFlames,
                                    {
                                        Damage(),
                                        Banner(128, L"HP halved!").If(SPECIAL),
                                    }});

const CScriptTable kMtrGun =
    Join({kActs, Vehicle(L"zummet\\hotrod", 2, MoveSlideInAndBack, kSoundEtcEngine), kTwinGuns, kDamage});

// Three rams at (64, 0), (0, 0), (-64, 0) from frame `from` on, `step` apart.
CScriptTable Rams(int from, int step) {
  // Time and place advance together. Rams(96, 6) in kMtrVehicle gives frames 96, 102 and 108;
  // Rams(112, 8) in kTrainRuch gives 112, 120 and 128. A later start or a longer step there would
  // push the last ram past the damage.
  CScriptTable rows;
  for (int i = 0; i < 3; ++i) {
    rows.push_back(Anim(from + step * i, 2, 1.5f).Foe().At(64.0f - 64.0f * static_cast<float>(i), 0.0f));
    rows.push_back(Snd(from + step * i, kSoundMatchHit14b));
  }
  return rows;
}

// The status raises speed while the banner speaks of attack. MtrVehicleBase is the link, since it
// adds half the attacker's speed to the base power. Up to three rises can stand together.
const CScriptTable kMtrVehicle =
    Join({kActs,
          Vehicle(L"zummet\\hotrod", 2, MoveSlideInThenRush, kSoundEtcEngine),
          Rams(96, 6),
          {
              Damage(),
              Status(128, L"SKL_ZMT_MTRVEHICLE").Stat(ScriptStatUp(CARD_STAT_SPEED)).Stack(3).If(HIT),
              Banner(128, L"Acceleration increases attack!").If(HIT),
          }});

// Unlike kIkdClash, this skill has no recoil hook: its cost is the attacker's own defence, gated
// on HIT rather than SPECIAL.
const CScriptTable kUbClash =
    Join({kActs,
          Aircraft(L"zummet\\zobraveltin", MoveSwoopAcross),
          {
              Snd(48, kSoundMatchHit004),
              Anim(64, 2, 1.5f).Foe(),
              Damage(),
              Status(128, L"SKL_ZMT_UBCLASH").Stat(ScriptStatDown(CARD_STAT_DEFENSE)).Stack(1).If(HIT),
              Banner(128, L"A part of the aircraft broke!").If(HIT),
          }});

const CScriptTable kUbGun = Join({kActs, Aircraft(L"zummet\\zobraveltin"), kOneGunBurst, kDamage});
const CScriptTable kUbGunHy = Join({kActs, Aircraft(L"zummet\\zobraveltin"), kTwinGuns, kDamage});

// All five drops sit in one status on the foe, so they come and go together, and Stack(1) keeps a
// second scan from doubling them.
const CScriptTable kSeeker = {
    Motion(32),
    Anim(64, 80, 2.0f).Foe(),
    Snd(64, kSoundPelnofuTwinkle),
    Applier(),
    Status(128, L"SKL_ZMT_SEEKER")
        .Foe()
        .Stack(1)
        .If(SUCCESS)
        .Stat(Stats({ScriptStatDown(CARD_STAT_ATTACK), ScriptStatDown(CARD_STAT_DEFENSE),
                     ScriptStatDown(CARD_STAT_SPEED), ScriptStatDown(CARD_STAT_DEXTERITY),
                     ScriptStatDown(CARD_STAT_LUCK)})),
    Banner(128, L"Scan complete! All stats down!").Foe().If(SUCCESS),
};

// The wrench banner comes at f96, before the damage, on the flag the resolver set when the
// foe's command was a bullet-rain skill.
const CScriptTable kSpanner = Join({kActs,
                                    Aircraft(L"zummet\\pirate"),
                                    Wrenches(64, 48.0f),
                                    {
                                        Snd(64, kSoundPelnofuBoomerang),
                                        Snd(72, kSoundPelnofuBoomerang),
                                        Anim(80, 1, 1.5f).Foe(),
                                        Snd(80, kSoundMatchHit004),
                                        Snd(88, kSoundMatchHit004),
                                        Snd(96, kSoundMatchHit004),
                                        Banner(96, L"Wrench broke!").If(SPECIAL),
                                        Damage(),
                                    }});

// The second ring starts at 74 on a radius of 64, so it overlaps the first, and each ring has its
// own flash, at 80 and at 90. The banner at 96 depends on SpannerBase, the hook this skill shares
// with kSpanner.
const CScriptTable kSpannerHy = Join({kActs,
                                      Aircraft(L"zummet\\pirate"),
                                      Wrenches(64, 48.0f),
                                      Wrenches(74, 64.0f),
                                      {
                                          Anim(80, 1, 1.0f).Foe(),
                                          Anim(90, 1, 2.0f).Foe(),
                                          Snd(64, kSoundPelnofuBoomerang),
                                          Snd(72, kSoundPelnofuBoomerang),
                                          Snd(80, kSoundPelnofuBoomerang),
                                          Snd(80, kSoundMatchHit004),
                                          Snd(88, kSoundMatchHit004),
                                          Snd(96, kSoundMatchHit004),
                                          Snd(104, kSoundMatchHit004),
                                          Snd(112, kSoundMatchHit004),
                                          Banner(96, L"Wrench broke!").If(SPECIAL),
                                          Damage(),
                                      }});

const CScriptTable kYlbGun =
    Join({kActs, Aircraft(L"zummet\\gundlefer"),
          [] {
            // The same star order as in kCslCannonHy, but with a fixed radius of 64 and a fixed
            // size of 1.5, so only the angles need an array.
            const float a[5] = {0.0f, 4.0f * kPi / 5.0f, -2.0f * kPi / 5.0f, 2.0f * kPi / 5.0f,
                                -4.0f * kPi / 5.0f};
            CScriptTable rows;
            for (int i = 0; i < 5; ++i) {
              const int f = 64 + 10 * i;
              rows.push_back(Anim(f, 54, 1.5f).Foe().AtPolar(0.0f, 0.0f, 64.0f, a[i]));
            }
            // The sounds keep their own step of 12, at 64, 76, 88 and 100, against bursts at 64,
            // 74, 84, 94 and 104. They need a separate loop because they do not pair up with the
            // bursts after the first.
            for (int f = 64; f <= 100; f += 12) rows.push_back(Snd(f, kSoundEtcMachineGun));
            return rows;
          }(),
          kDamage});

// Differs from kVrxYlbMissile only in what flies: one aircraft here, kPair there, with the same
// salvo.
const CScriptTable kYlbMissile = Join({kActs, Aircraft(L"zummet\\gundlefer"),
                                       SalvoLaunches(L"zummet\\rocket", MoveLaunchWithSmokeSmall, 48.0f),
                                       SalvoBlasts(48.0f, 1.0f, kSoundVasteloBomb), kDamage});

const CScriptTable kZdvGun = Join({kActs, Aircraft(L"zummet\\pirate"), kTwinGuns, kDamage});
const CScriptTable kZdvGunHy = Join({kActs, Aircraft(L"zummet\\pirate_ch"), TripleGuns(1.5f), kDamage});

// The last ram at f128 lands just before the damage.
const CScriptTable kTrainRuch =
    Join({kActs,
          Vehicle(L"zummet\\train", 2, MoveSlideInThenRush, kSoundEtcEngine),
          Rams(112, 8),
          {
              Damage(),
              Chance(128, 25).If(HIT),
              Status(128, L"SKL_ZMT_TRAINRUCH").Foe().Turns(3).Stack(1).If(CHANCE),
              Banner(128, L"Paralyzed and unable to move!").Foe().If(CHANCE),
          }});

// One status name on both sides, each side's record on its own.
const CScriptTable kVerticalCupid =
    Join({kActs,
          kPair,
          {
              Anim(64, 25, 2.0f).At(64.0f, -96.0f),
              Snd(64, kSoundKeftSparkle),
              Applier(),
              Status(128, L"SKL_ZMT_VERTICALCUPID")
                  .Turns(3)
                  .Stack(1)
                  .If(SUCCESS)
                  .Stat(Stats({ScriptStatUp(CARD_STAT_ATTACK), ScriptStatUp(CARD_STAT_SPEED),
                               ScriptStatUp(CARD_STAT_DEXTERITY), ScriptStatUp(CARD_STAT_LUCK)})),
              Banner(128, L"Trick flying increases abilities!").If(SUCCESS),
              Status(128, L"SKL_ZMT_VERTICALCUPID")
                  .Foe()
                  .Turns(3)
                  .Stack(1)
                  .If(SUCCESS)
                  .Stat(Stats({ScriptStatDown(CARD_STAT_DEXTERITY), ScriptStatDown(CARD_STAT_LUCK)})),
              Banner(128, L"Tricky movements lowers abilities!").Foe().If(SUCCESS),
          }});

// The entry attack plays the bombing run's whole timeline.
// SP for HP: on success the side's SP double (AddSkillPoints caps them at 99) and its card takes
// 999 damage outside ApplyDamage, so nothing deflects or reduces it. No outcome applier runs,
// so a failure shows nothing.
bool SkillScript_ZMT_MERCHANTHEART(CActionContext* action) {
  // The table runs first on every call and its answer is returned untouched, so the code below
  // cannot shorten or lengthen the script.
  const bool busy = RunScriptTable(kMerchantHeart, action);
  // The test is for equality so that the trade belongs to frame 128 alone; with >= it would be
  // repeated on later frames until the script ends.
  if (ScriptFrame() == 128 && action->result == ACTION_RESULT_SUCCESS) {
    const int side = action->side;
    // Adding the side's own SP doubles them: 30 becomes 60, while 60 would make 120 and stops at
    // 99. With 0 SP nothing is gained, though the card still pays.
    AddSkillPoints(side, g_Battle.sides[side].sp);
    // The number in the popup and the one given to DamageActiveCard are separate literals, so they
    // must be changed together.
    ShowBattlePopup(side, POPUP_DAMAGE, 999);
    SetCardMotion(side, CARD_MOTION_HURT);
    DamageActiveCard(side, 999);
    ShowSideBanner(L"Money is worth more than one's life!", side);
  }
  return busy;
}

// Both sides' SP become the integer half of their sum (which keeps them within 0..99).
bool SkillScript_ZMT_MILITARYBALANCE(CActionContext* action) {
  const bool busy = RunScriptTable(kMilitaryBalance, action);
  if (ScriptFrame() == 128 && action->result == ACTION_RESULT_SUCCESS) {
    // The sum is taken before either side is written; setting one side first would spoil the
    // other's half. The division drops the remainder: 45 and 20 give 32 each, and one point
    // vanishes.
    const int half = (g_Battle.sides[0].sp + g_Battle.sides[1].sp) / 2;
    // Written straight into the sides, because this sets a value where AddSkillPoints adds one.
    g_Battle.sides[0].sp = half;
    g_Battle.sides[1].sp = half;
    // Both sides change, but the banner is shown only for the side that acted.
    ShowSideBanner(L"SP equalized!", action->side);
  }
  return busy;
}

}  // namespace

// ---- the rules the group's skills add to the battle's (the HOOKS rows of the list) ----
namespace {

// Only the named member is set; the rest keep their defaults, so a skill gets this one rule and no
// other. The hook records below work the same way.
constexpr CSkillHooks kIkdClashHooks{.recoil = true};
// An entering card that knows it attacks at once. A card knowing both surprises queues them in
// the order of their HOOKS lines, so both lines sit together under IKDSURPRISE, whose attack
// comes first.
constexpr CSkillHooks kSurpriseHooks{.entryAttack = true};

// The embrasure's charge: the side's next command is the fire.
constexpr CSkillHooks kBkoEmbrasureHooks{.forcedCommand = L"SKL_ZMT_BKOFIRE"};

// Its status stops the side from acting.
constexpr CSkillHooks kSealHooks{.sealsAction = true};

// Full burst spends every SP the attacker has left, 2 power each (the first hit takes them all).
int FullBurstBase(CActionContext*, const CAttackParties& parties, int base) {
  // The SP must be read before the next line clears them. With a base of 30 and 12 SP the first
  // hit gets 54; a later hit of the same volley finds 0 SP and keeps 30.
  base += 2 * g_Battle.sides[parties.attacker].sp;
  g_Battle.sides[parties.attacker].sp = 0;
  return base;
}

// The vehicle adds half the attacker's speed.
int MtrVehicleBase(CActionContext*, const CAttackParties& parties, int base) {
  // Whole-number halving: a speed of 41 adds 20, and a speed of 1 adds nothing.
  return base + parties.speedA / 2;
}

// The spanner halves itself against a foe that chose a bullet rain, and says so.
int SpannerBase(CActionContext* action, const CAttackParties& parties, int base) {
  // The defender's side number indexes the commands, so the test is on what the foe chose, not on
  // anything its card merely knows.
  const CBattleCommand& foeCommand = g_Battle.flow.command.commands[parties.defender];
  if (GetSkillKind(foeCommand.skillId) == SKILL_KIND_BULLET_RAIN) {
    // Taking away the rounded-down half leaves the larger one: 31 becomes 16 and 1 stays 1, so a
    // positive base never drops to 0 here.
    base = base - base / 2;
    // Set only in this branch, since the "Wrench broke!" banners of both spanner tables gate on
    // it.
    action->special = 1;
  }
  return base;
}

// The big magnum grows by the share of HP the attacker has lost.
int BigMagnumBase(CActionContext* action, const CAttackParties& parties, int base) {
  // The maximum is looked up from the character and its level, so the share lost is measured
  // against the card's present level.
  const int maxHpA = GetCharacterHp(parties.cardA->characterId, parties.cardA->level);
  // A card without a maximum HP gets no bonus rather than a division by zero.
  if (maxHpA != 0) {
    // Both numbers become float before the division; whole-number division would give 0 for any
    // card below full HP and so count its HP as all lost. With a base of 40 and 25 of 100 HP, lost
    // is 0.75 and the base becomes 70.
    const float lost = 1.0f - static_cast<float>(parties.cardA->hp) / static_cast<float>(maxHpA);
    base = base + static_cast<int>(static_cast<float>(base) * lost);
  }
  action->special = 1;
  return base;
}

// The fire's hit takes half the defender's HP, whatever the hits summed to.
void MtrFireTotal(CActionContext* action, const CAttackParties& parties) {
  // Without this test a miss would be given an amount and the "HP halved!" banner.
  if (action->result != ACTION_RESULT_HIT) return;
  // The summed damage is replaced, not added to. Halving rounds down, so 101 HP give 50 and 1 HP
  // gives 0: the amount set here is always less than a living card has left.
  action->amount = parties.cardD->hp / 2;
  action->special = 1;
}

// The rocket's hit takes one of the defender's statuses away, drawn at random.
void GrtRocketHit(CActionContext* action, const CAttackParties& parties) {
  // The flag is written either way, so it tells what this call did and cannot keep an older 1.
  action->special = RemoveRandomStatusEffect(parties.defender) ? 1 : 0;
}

// The slot decides when a function acts: attackBase turns one base power into another, attackTotal
// rewrites the summed amount, attackHit acts on a hit that landed. MtrFireTotal and GrtRocketHit
// have the same signature, so the compiler cannot be relied on to catch a swap of the last two
// slots.
constexpr CSkillHooks kFullBurstHooks{.attackBase = FullBurstBase};
constexpr CSkillHooks kMtrVehicleHooks{.attackBase = MtrVehicleBase};
// One record for both spanner skills, so a change in SpannerBase changes the two.
constexpr CSkillHooks kSpannerHooks{.attackBase = SpannerBase};
constexpr CSkillHooks kBigMagnumHooks{.attackBase = BigMagnumBase};
constexpr CSkillHooks kMtrFireHooks{.attackTotal = MtrFireTotal};
constexpr CSkillHooks kGrtRocketHooks{.attackHit = GrtRocketHit};
// The monocoque breaks when a close-combat attack hits.
constexpr CSkillHooks kMeralMonocockHooks{.endsOnCloseCombatHit = true};

// The vehicle stances: queuing the command gives the side a one-turn status of the skill's name,
// speed up for the missile, defence up for the gun.
void VrxStanceQueued(int side, const CBattleCommand& command) {
  // MakeStatusEffect fills the record from the skill's identifier, so the length and the rise are
  // set after it, where it cannot overwrite them.
  CStatusEffect status;
  MakeStatusEffect(&status, command.skillId);
  status.durationTurns = 1;
  if (std::wcscmp(command.skillId, L"SKL_ZMT_VRXMISSILE") == 0) {
    status.up[CARD_STAT_SPEED] = true;
  } else {
    // This branch means VRXGUN, the only other skill whose HOOKS line names kVrxStanceHooks. A
    // third skill given the same hook would land here and get defence unless it had a test of its
    // own.
    status.up[CARD_STAT_DEFENSE] = true;
  }
  // The status is added at queuing, so the stance does not depend on whether the attack later
  // hits.
  AddStatusEffect(side, status, 1);
}

// Fixed queue priorities; the statuses of the heavy cannon and of the train also stop the side
// that holds them from acting.
constexpr CSkillHooks kCslGunHooks{.fixedPriority = 200};
constexpr CSkillHooks kCslCannonHooks{.fixedPriority = 200};
// The seal works on whichever side holds the status. kCslCannonHy puts it on the firing side for
// two turns, which is how the reload keeps the battery still.
constexpr CSkillHooks kCslCannonHyHooks{.fixedPriority = 200, .sealsAction = true};
// Distinct from 200, so this skill does not tie with the cannons or the train in the queue.
constexpr CSkillHooks kMerchantHeartHooks{.fixedPriority = 190};
// The same seal as the battery's, but here it is the foe that is stopped, because kTrainRuch gives
// the status with Foe().
constexpr CSkillHooks kTrainRuchHooks{.fixedPriority = 200, .sealsAction = true};
// One record for both stances; VrxStanceQueued tells them apart by the command's identifier.
constexpr CSkillHooks kVrxStanceHooks{.commandQueued = VrxStanceQueued};

}  // namespace

// Every identifier of the group and what runs it (skills/cmn/skill_list.h).
#define SKILL_GROUP ZMT
// clang-format off
#define ZMT_SKILLS(TABLE, CODE, SHARED, NONE, HOOKS)    \
  TABLE(ARMS, kArms)                                    \
  TABLE(ASSAULTWHEEL, kAssaultWheel)                    \
  TABLE(BIGMAGNUM, kBigMagnum)                          \
  HOOKS(BIGMAGNUM, kBigMagnumHooks)                     \
  TABLE(BIGROCKET, kBigRocket)                          \
  TABLE(BKOEMBRASURE, kBkoEmbrasure)                    \
  HOOKS(BKOEMBRASURE, kBkoEmbrasureHooks)               \
  TABLE(BKOFIRE, kBkoFire)                              \
  TABLE(BKOSURPRISE, kBkoSurprise)                      \
  TABLE(CSLCANNON, kCslCannon)                          \
  HOOKS(CSLCANNON, kCslCannonHooks)                     \
  TABLE(CSLCANNON_HY, kCslCannonHy)                     \
  HOOKS(CSLCANNON_HY, kCslCannonHyHooks)                \
  TABLE(CSLGUN, kCslGun)                                \
  HOOKS(CSLGUN, kCslGunHooks)                           \
  TABLE(FORMATIONFLIGHT, kFormationFlight)              \
  TABLE(FULLBURST, kFullBurst)                          \
  HOOKS(FULLBURST, kFullBurstHooks)                     \
  TABLE(GRTGUN, kGrtGun)                                \
  TABLE(GRTROCKET, kGrtRocket)                          \
  HOOKS(GRTROCKET, kGrtRocketHooks)                     \
  TABLE(HEARTLOOP, kHeartLoop)                          \
  TABLE(HOBBELIN_CHILD, kHobbelinChild)                 \
  TABLE(HOBBELIN_FIRE, kHobbelinFire)                   \
  TABLE(IKDBOMB, kIkdBomb)                              \
  TABLE(IKDCLASH, kIkdClash)                            \
  HOOKS(IKDCLASH, kIkdClashHooks)                       \
  TABLE(IKDSURPRISE, kIkdBomb)                          \
  HOOKS(IKDSURPRISE, kSurpriseHooks)                    \
  HOOKS(BKOSURPRISE, kSurpriseHooks)                    \
  TABLE(ITSBIRD, kItsBird)                              \
  TABLE(ITSPLANE, kItsPlane)                            \
  TABLE(KNIFEEDGE, kKnifeEdge)                          \
  TABLE(LADY, kLady)                                    \
  TABLE(MERALMONOCOCK, kMeralMonocock)                  \
  HOOKS(MERALMONOCOCK, kMeralMonocockHooks)             \
  CODE(MERCHANTHEART)                                   \
  HOOKS(MERCHANTHEART, kMerchantHeartHooks)             \
  CODE(MILITARYBALANCE)                                 \
  TABLE(MODECHANGE, kModeChange)                        \
  TABLE(MTRFIRE, kMtrFire)                              \
  HOOKS(MTRFIRE, kMtrFireHooks)                         \
  TABLE(MTRGUN, kMtrGun)                                \
  TABLE(MTRVEHICLE, kMtrVehicle)                        \
  HOOKS(MTRVEHICLE, kMtrVehicleHooks)                   \
  TABLE(PSKGUN, kPskGun)                                \
  TABLE(PSKGUN_HY, kPskGunHy)                           \
  TABLE(PSKVRXYLBGUN, kPskVrxYlbGun)                    \
  TABLE(PSKVRXYLBGUNROCKET, kPskVrxYlbGunRocket)        \
  TABLE(ROCKET, kRocket)                                \
  TABLE(SEEKER, kSeeker)                                \
  TABLE(SPANNER, kSpanner)                              \
  HOOKS(SPANNER, kSpannerHooks)                         \
  TABLE(SPANNER_HY, kSpannerHy)                         \
  HOOKS(SPANNER_HY, kSpannerHooks)                      \
  TABLE(TRAINRUCH, kTrainRuch)                          \
  HOOKS(TRAINRUCH, kTrainRuchHooks)                     \
  TABLE(UBCLASH, kUbClash)                              \
  TABLE(UBGUN, kUbGun)                                  \
  TABLE(UBGUN_HY, kUbGunHy)                             \
  TABLE(VERTICALCUPID, kVerticalCupid)                  \
  TABLE(VRXGUN, kVrxGun)                                \
  HOOKS(VRXGUN, kVrxStanceHooks)                        \
  TABLE(VRXMISSILE, kVrxMissile)                        \
  HOOKS(VRXMISSILE, kVrxStanceHooks)                    \
  TABLE(VRXYLBCLASH, kVrxYlbClash)                      \
  HOOKS(VRXYLBCLASH_YOU, kSealHooks)                    \
  TABLE(VRXYLBGUN, kVrxYlbGun)                          \
  TABLE(VRXYLBMISSILE, kVrxYlbMissile)                  \
  TABLE(YBKBIT, kYbkBit)                                \
  TABLE(YBKBOMB, kYbkBomb)                              \
  TABLE(YBKWINDER, kYbkWinder)                          \
  HOOKS(YBKWINDER, kSealHooks)                          \
  TABLE(YLBGUN, kYlbGun)                                \
  TABLE(YLBMISSILE, kYlbMissile)                        \
  TABLE(ZDVGUN, kZdvGun)                                \
  TABLE(ZDVGUN_HY, kZdvGunHy)
// clang-format on

SKILL_GROUP_LIST(ZmtSkillScripts, ZmtSkillHooks, ZMT_SKILLS)
