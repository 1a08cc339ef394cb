/*
 * Defines how one group of skills looks, sounds and takes effect in battle. Most skills are a
 * constant table of timed rows: motion, animations, objects and sounds first, then an outcome row,
 * then status and banner rows that depend on its result. Three skills are functions instead, which
 * run their table through RunScriptTable and add steps on chosen frames. Hook structures add rules
 * that reach beyond the script, such as priorities, damage cuts and queued actions. The list at
 * the end ties each identifier to its table, function or hooks, so a status name written in a
 * table must match the identifier its hooks are listed under.
 */
#include "skills/etc/etc_scripts.h"

#include <cmath>

#include "data/character_table.h"
#include "battle/outcome.h"
#include "battle/battle_results.h"
#include "battle/action_queue.h"
#include "battle/banners.h"
#include "battle/battle_sides.h"
#include "battle/card_motions.h"
#include "battle/popups.h"
#include "battle/side_statuses.h"
#include "shell/audio.h"
#include "shell/game_sounds.h"
#include "skills/cmn/script_rows.h"
#include "skills/cmn/skill_list.h"
#include "skills/cmn/skill_timeline.h"
#include "skills/effects/effect_services.h"

namespace {

using namespace script_rows;

// Each constant is one stat change as a bit, so several can be joined with | in a single Status
// row, as kOxmDbnPower does for defense and speed.
constexpr int DEFENSE_DOWN = ScriptStatBit(SCRIPT_STAT_DOWN, CARD_STAT_DEFENSE);
constexpr int DEFENSE_DOWNDOWN = ScriptStatBit(SCRIPT_STAT_DOWNDOWN, CARD_STAT_DEFENSE);
constexpr int SPEED_DOWNDOWN = ScriptStatBit(SCRIPT_STAT_DOWNDOWN, CARD_STAT_SPEED);
constexpr int DEXTERITY_UPUP = ScriptStatBit(SCRIPT_STAT_UPUP, CARD_STAT_DEXTERITY);
constexpr int DEXTERITY_DOWNDOWN = ScriptStatBit(SCRIPT_STAT_DOWNDOWN, CARD_STAT_DEXTERITY);

// These are path stems, not file names. SpawnEffectObject adds the texture folder, a two-digit
// frame number and .bmp, so kFeatherRed with 2 frames reads juvessa\hzl_featherTR00.bmp and
// juvessa\hzl_featherTR01.bmp. A frame count larger than the set of files leaves the extra frames
// without a picture.
const wchar_t kDice[] = L"etc\\dice";
const wchar_t kGonko[] = L"etc\\gonko";
const wchar_t kSeagull[] = L"etc\\seagull";
const wchar_t kHzlLaser[] = L"etc\\hzl_laser";
const wchar_t kStarGreen[] = L"etc\\starfall\\green";
const wchar_t kStarOrange[] = L"etc\\starfall\\orange";
const wchar_t kStarPink[] = L"etc\\starfall\\pink";
const wchar_t kStarBlue[] = L"etc\\starfall\\blue";
const wchar_t kDwarf[] = L"juvessa\\dwarf";
const wchar_t kFeatherRed[] = L"juvessa\\hzl_featherTR";
const wchar_t kFeatherBlue[] = L"juvessa\\hzl_featherTB";
const wchar_t kNubboYellow[] = L"zubbi\\nubboY";
const wchar_t kNubboGreen[] = L"zubbi\\nubboG";
const wchar_t kNubboPink[] = L"zubbi\\nubboP";
const wchar_t kNubboBlue[] = L"zubbi\\nubboB";

// Texts used by more than one skill or side: the two nubbo rushes share the first, kRunAbout and
// kYemmHero the second, and the stargazer shows the third for each card it brings down.
const wchar_t kDefenseTrampled[] = L"Trampled on, defense down!";
const wchar_t kActFirst[] = L"Pre-emptive attack!";
const wchar_t kHeavyDamage[] = L"Sustained heavy damage!";

// clang-format off

// Three strikes on the foe from three sides (also the plain attack of the little fighters).
const CScriptTable kThreeStrikes = {
    Motion(32),
    Anim(64, 2, 1.0f).Foe().At(32.0f, -32.0f),
    Snd(64, kSoundMatchHit004),
    Anim(72, 2, 1.0f).Foe(),
    Snd(72, kSoundMatchHit004),
    Anim(80, 2, 1.0f).Foe().At(-32.0f, 32.0f),
    Snd(80, kSoundMatchHit004),
    Damage(),
};

// The second sound follows the shot by 24 frames. kRoboBeam keeps the same timing and sounds and
// differs only in its animation number, so a change of rhythm here probably belongs there too.
const CScriptTable kBodrBullet = {
    Motion(32),
    Anim(64, 58, 1.0f).Foe(),
    Snd(64, kSoundEtcSmallBeamShot),
    Snd(88, kSoundEtcBomb06),
    Damage(),
};

const CScriptTable kBodrNubboAttack = {
    Motion(32),
    Anim(64, 2, 1.5f).Foe().At(48.0f, -48.0f),
    Snd(64, kSoundMatchHit14b),
    Anim(80, 2, 1.5f).Foe().At(-48.0f, 48.0f),
    Snd(80, kSoundMatchHit14b),
    Damage(),
};

// This is kNubboRush with a seagull beside each runner and a second, larger hit animation. The
// runners start at 48, 56, 64 and 72 and the hit sounds come at 72, 80, 88 and 96, so each sound
// falls 24 frames after its runner; move them together. The defense drop and its banner both wait
// for HIT, so an attack that does not land shows neither.
const CScriptTable kBodrNubboRush = {
    Motion(32),
    Obj(48, kNubboYellow, 2, MoveHopForward),
    Obj(48, kSeagull, 2, MoveSwoopAcrossFast),
    Snd(48, kSoundEtcWingFlaps),
    Obj(56, kNubboGreen, 2, MoveHopForward),
    Obj(56, kSeagull, 2, MoveSwoopAcrossFast),
    Obj(64, kNubboPink, 2, MoveHopForward),
    Obj(64, kSeagull, 2, MoveSwoopAcrossFast),
    Obj(72, kNubboBlue, 2, MoveHopForward),
    Obj(72, kSeagull, 2, MoveSwoopAcrossFast),
    Anim(72, 1, 2.0f).Foe().At(0.0f, -64.0f),
    Snd(72, kSoundMatchHit14b),
    Anim(80, 1, 2.0f).Foe(),
    Snd(80, kSoundMatchHit14b),
    Snd(88, kSoundMatchHit14b),
    Snd(96, kSoundMatchHit14b),
    Damage(),
    Status(128, L"SKL_ETC_BODRNUBBORUSH").Foe().Stat(DEFENSE_DOWN).Stack(1).If(HIT),
    Banner(128, kDefenseTrampled).Foe().If(HIT),
};

// Three quick blows come 8 frames apart, at 64, 72 and 80. The closing rockfall waits twice as
// long, until 96, which sets it off from the others.
const CScriptTable kClashStrike = {
    Motion(32),
    Anim(64, 13, 1.0f).Foe().At(16.0f, 0.0f),
    Snd(64, kSoundMatchHit004),
    Anim(72, 13, 1.0f).Foe().At(64.0f, -32.0f),
    Snd(72, kSoundMatchHit004),
    Anim(80, 13, 1.0f).Foe().At(56.0f, 32.0f),
    Snd(80, kSoundMatchHit004),
    Anim(96, 36, 2.0f).Foe().At(-32.0f, 0.0f),
    Snd(96, kSoundPelnofuRockfall),
    Damage(),
};

// Swing, blow and slash follow each other at 16-frame steps: 64, 80 and 96. kRabbitSlash is the
// same sequence without the middle blow.
const CScriptTable kCombination = {
    Motion(32),
    Anim(64, 51, 1.5f).Foe(),
    Snd(64, kSoundEtcSwing),
    Anim(80, 13, 1.0f).Foe().At(48.0f, 0.0f),
    Snd(80, kSoundMatchHit005),
    Anim(96, 8, 2.0f).Foe(),
    Snd(96, kSoundEtcSlashWeak),
    Damage(),
};

// The rending sound plays at 64 and again at 80, where it overlaps the second blow; that is why
// frame 80 has two sounds for one animation.
const CScriptTable kCombinationH = {
    Motion(32),
    Anim(64, 4, 1.5f).Foe(),
    Snd(64, kSoundPelnofuRend),
    Anim(72, 13, 1.0f).Foe().At(16.0f, 0.0f),
    Snd(72, kSoundMatchHit004),
    Anim(80, 13, 1.0f).Foe().At(64.0f, -32.0f),
    Snd(80, kSoundPelnofuRend),
    Snd(80, kSoundMatchHit004),
    Anim(88, 13, 1.0f).Foe().At(56.0f, 32.0f),
    Snd(88, kSoundMatchHit004),
    Damage(),
};

// The dwarfs start 8 frames apart at x 192, 128 and 64, so the first one out is also the furthest
// forward. Their hits at 88, 96 and 104 keep that spacing, each 56 frames after its dwarf appears.
// Shifting a start without its hit would break the match.
const CScriptTable kDwarfRush = {
    Motion(32),
    Obj(32, kDwarf, 2, MoveGlideThenCharge).At(192.0f, 0.0f),
    Snd(32, kSoundEtcBitCall),
    Obj(40, kDwarf, 2, MoveGlideThenCharge).At(128.0f, 0.0f),
    Snd(40, kSoundEtcBitCall),
    Obj(48, kDwarf, 2, MoveGlideThenCharge).At(64.0f, 0.0f),
    Snd(48, kSoundEtcBitCall),
    Anim(88, 2, 1.5f).Foe().At(-32.0f, 0.0f),
    Snd(88, kSoundMatchHit005),
    Anim(96, 2, 1.5f).Foe().At(32.0f, 0.0f),
    Snd(96, kSoundMatchHit005),
    Anim(104, 2, 1.5f).Foe().At(-32.0f, 0.0f),
    Snd(104, kSoundMatchHit005),
    Damage(),
};

const CScriptTable kDwarfTackle = {
    Motion(32),
    Anim(64, 2, 1.0f).Foe(),
    Snd(64, kSoundMatchHit005),
    Damage(),
};

// The status row names no stat, because the protection is not a stat change: FznAloneCuts supplies
// it through the hooks listed under the same identifier. It is limited by two uses rather than by
// turns.
const CScriptTable kFznAlone = {
    Motion(32),
    Anim(64, 29, 1.5f),
    Snd(64, kSoundEtcShield),
    Applier(),
    Status(128, L"SKL_ETC_FZNALONE").Stack(1).Uses(2).If(SUCCESS),
    Banner(128, L"Covered self in shell of solitude!").If(SUCCESS),
};

const CScriptTable kFznDriver = {
    Motion(32),
    Anim(64, 12, 1.5f).Foe(),
    Snd(64, kSoundMatchHit005),
    Damage(),
};

// The outcome row is Heal, with no rows after it that depend on the result, and the animation
// lacks Foe because it plays over the user.
const CScriptTable kFznGourmet = {
    Motion(32),
    Anim(64, 23, 2.0f).At(0.0f, -32.0f),
    Snd(64, kSoundPelnofuHealMagic),
    Heal(),
};

// The presentation of the magic that leaves the foe at 1 HP; the outcome is code.
const CScriptTable kFznPower = {
    Motion(32),
    Anim(64, 78, 3.0f).Foe(),
    Snd(64, kSoundPelnofuTwinkle),
    Snd(80, kSoundPelnofuFinisher),
};

// Stars fall by turns on the foe's card and on the user's; the outcome is code.
const CScriptTable kFznStargazer = {
    Motion(32),
    Obj(48, kStarOrange, 4, MoveFallingStarOrange).Foe().At(272.0f, -240.0f),
    Snd(48, kSoundPelnofuStarGlitter),
    Obj(52, kStarOrange, 4, MoveFallingStarOrange).At(272.0f, -240.0f),
    Obj(56, kStarOrange, 4, MoveFallingStarOrange).Foe().At(176.0f, -240.0f),
    Obj(60, kStarOrange, 4, MoveFallingStarOrange).At(176.0f, -240.0f),
    Obj(64, kStarOrange, 4, MoveFallingStarOrange).Foe().At(224.0f, -240.0f),
    Obj(68, kStarOrange, 4, MoveFallingStarOrange).At(224.0f, -240.0f),
    Obj(72, kStarOrange, 4, MoveFallingStarOrange).Foe().At(320.0f, -240.0f),
    Obj(76, kStarOrange, 4, MoveFallingStarOrange).At(320.0f, -240.0f),
};

// The slash lands 32 frames after the swing, at 96 against 64, leaving a pause before the larger
// blow.
const CScriptTable kFznZapper = {
    Motion(32),
    Anim(64, 53, 3.0f).Foe(),
    Snd(64, kSoundEtcSwingHard),
    Anim(96, 7, 3.0f).Foe(),
    Snd(96, kSoundEtcSlashStrong),
    Damage(),
};

// Each flash passes the same index and radius to ScriptStarX and ScriptStarY, so the two values
// describe one point; change them as a pair. Five points, 0 to 4, light up 8 frames apart from 48
// to 80. The status has no Foe, so the dexterity gain goes to the user, for 4 turns.
const CScriptTable kGonkoWarp = {
    Motion(32),
    Obj(48, kGonko, 1, MoveFlashSmall).At(ScriptStarX(0, 80.0f), ScriptStarY(0, 80.0f)),
    Snd(48, kSoundPelnofuWarp),
    Obj(56, kGonko, 1, MoveFlashSmall).At(ScriptStarX(1, 80.0f), ScriptStarY(1, 80.0f)),
    Snd(56, kSoundPelnofuWarp),
    Obj(64, kGonko, 1, MoveFlashSmall).At(ScriptStarX(2, 80.0f), ScriptStarY(2, 80.0f)),
    Snd(64, kSoundPelnofuWarp),
    Obj(72, kGonko, 1, MoveFlashSmall).At(ScriptStarX(3, 80.0f), ScriptStarY(3, 80.0f)),
    Snd(72, kSoundPelnofuWarp),
    Obj(80, kGonko, 1, MoveFlashSmall).At(ScriptStarX(4, 80.0f), ScriptStarY(4, 80.0f)),
    Snd(80, kSoundPelnofuWarp),
    Applier(),
    Banner(128, L"Extreme focus gained!").If(SUCCESS),
    Status(128, L"SKL_ETC_GONKOWARP").Turns(4).Stat(DEXTERITY_UPUP).Stack(1).If(SUCCESS),
};

// A single object makes the whole approach, with a swing sound every 16 frames from 48. The third
// swing shares frame 80 with the hit. The achievement tied to this skill is not a row here;
// HeroClashFinished grants it.
const CScriptTable kHeroClash = {
    Motion(32),
    Obj(48, kGonko, 1, MoveRollAndHopSpinning),
    Snd(48, kSoundMatchSwing30c),
    Snd(64, kSoundMatchSwing30c),
    Snd(80, kSoundMatchSwing30c),
    Anim(80, 2, 1.5f).Foe(),
    Snd(80, kSoundMatchHit14b),
    Damage(),
};

// HzlEndQueued queues this skill by its identifier string, so renaming the skill means changing
// that function and the list row as well.
const CScriptTable kHzlEnd = {
    Motion(32),
    Anim(64, 24, 2.0f).At(0.0f, -32.0f),
    Snd(64, kSoundPelnofuHealMagic),
    Heal(),
};

// The five smaller animations open 10 frames apart, from 64 to 104, around a centre raised by 32.
// The outcome then works in two stages: SUCCESS brings the defense drop and allows the roll of 30,
// and CHANCE brings the second status. That second status carries no stat; what it does comes from
// kSealHooks, listed under HZLFLOWER_STAN, so the two names must stay in step.
const CScriptTable kHzlFlower = {
    Motion(32),
    Anim(64, 74, 4.0f).Foe(),
    Anim(64, 73, 2.5f).Foe().At(ScriptStarX(0, 48.0f), ScriptStarY(0, 48.0f, -32.0f)),
    Snd(64, kSoundPelnofuSteam),
    Snd(64, kSoundPelnofuFinisher),
    Anim(74, 73, 2.5f).Foe().At(ScriptStarX(1, 48.0f), ScriptStarY(1, 48.0f, -32.0f)),
    Anim(84, 73, 2.5f).Foe().At(ScriptStarX(2, 48.0f), ScriptStarY(2, 48.0f, -32.0f)),
    Anim(94, 73, 2.5f).Foe().At(ScriptStarX(3, 48.0f), ScriptStarY(3, 48.0f, -32.0f)),
    Anim(104, 73, 2.5f).Foe().At(ScriptStarX(4, 48.0f), ScriptStarY(4, 48.0f, -32.0f)),
    Applier(),
    Status(128, L"SKL_ETC_HZLFLOWER").Foe().Turns(3).Stat(DEFENSE_DOWNDOWN).Stack(1).If(SUCCESS),
    Banner(128, L"Surprised by scent, defense down!").Foe().If(SUCCESS),
    Chance(128, 30).If(SUCCESS),
    Status(128, L"SKL_ETC_HZLFLOWER_STAN").Foe().Turns(3).Stack(1).If(CHANCE),
    Banner(128, L"Also fell asleep, immobilized!").Foe().If(CHANCE),
};

// Eight stars start 4 frames apart, from 48 to 76. Their y of -240 is the top edge of the stage,
// since the anchor line lies at 240. Each picture is paired with the mover of its own colour, so
// changing a star's colour means changing both arguments. One glitter sound serves the whole
// shower.
const CScriptTable kHzlStar = {
    Motion(32),
    Obj(48, kStarGreen, 4, MoveFallingStarGreen).Foe().At(192.0f, -240.0f),
    Snd(48, kSoundPelnofuStarGlitter),
    Obj(52, kStarOrange, 4, MoveFallingStarOrange).Foe().At(256.0f, -240.0f),
    Obj(56, kStarOrange, 4, MoveFallingStarOrange).Foe().At(128.0f, -240.0f),
    Obj(60, kStarPink, 4, MoveFallingStarPink).Foe().At(352.0f, -240.0f),
    Obj(64, kStarBlue, 4, MoveFallingStarBlue).Foe().At(160.0f, -240.0f),
    Obj(68, kStarBlue, 4, MoveFallingStarBlue).Foe().At(288.0f, -240.0f),
    Obj(72, kStarPink, 4, MoveFallingStarPink).Foe().At(224.0f, -240.0f),
    Obj(76, kStarGreen, 4, MoveFallingStarGreen).Foe().At(320.0f, -240.0f),
    Damage(),
};

// The boss's finisher after its ring of feathers (code): the beam, its sound and the damage.
const CScriptTable kJovuEnd = {
    Motion(32),
    Obj(64, kHzlLaser, 4, MoveBeamFlash).At(320.0f, 0.0f),
    Snd(64, kSoundEtcHyper),
    Snd(80, kSoundEtcStrongBeamShot),
    Damage(),
};

// The runners and hit sounds keep the timing of kBodrNubboRush, but there are no seagulls and one
// animation covers all four hits. The status has its own identifier, distinct from that of the
// other rush.
const CScriptTable kNubboRush = {
    Motion(32),
    Obj(48, kNubboYellow, 2, MoveHopForward),
    Obj(56, kNubboGreen, 2, MoveHopForward),
    Obj(64, kNubboPink, 2, MoveHopForward),
    Obj(72, kNubboBlue, 2, MoveHopForward),
    Anim(72, 1, 1.5f).Foe(),
    Snd(72, kSoundMatchHit004),
    Snd(80, kSoundMatchHit004),
    Snd(88, kSoundMatchHit004),
    Snd(96, kSoundMatchHit004),
    Damage(),
    Status(128, L"SKL_ETC_NUBBORUSH").Foe().Stat(DEFENSE_DOWN).Stack(1).If(HIT),
    Banner(128, kDefenseTrampled).Foe().If(HIT),
};

// One knuckle blow (two fighters share it).
const CScriptTable kKnuckle = {
    Motion(32),
    Anim(64, 13, 1.0f).Foe().At(48.0f, 0.0f),
    Snd(64, kSoundMatchHit005),
    Damage(),
};

// Five blows fall 4 frames apart, each pairing the usual hit sound with a second one. The last, at
// 80, also carries the large closing animation and the finisher sound. kOxmKnuckleHy uses the same
// five points and frames without these additions.
const CScriptTable kOxmDbnKnuckleHy = {
    Motion(32),
    Anim(64, 13, 0.75f).Foe().At(ScriptStarX(0, 48.0f, 32.0f), ScriptStarY(0, 48.0f)),
    Snd(64, kSoundMatchHit004),
    Snd(64, kSoundOutsideBattleMatchHit004),
    Anim(68, 13, 0.75f).Foe().At(ScriptStarX(1, 48.0f, 32.0f), ScriptStarY(1, 48.0f)),
    Snd(68, kSoundMatchHit004),
    Snd(68, kSoundOutsideBattleMatchHit004),
    Anim(72, 13, 0.75f).Foe().At(ScriptStarX(2, 48.0f, 32.0f), ScriptStarY(2, 48.0f)),
    Snd(72, kSoundMatchHit004),
    Snd(72, kSoundOutsideBattleMatchHit004),
    Anim(76, 13, 0.75f).Foe().At(ScriptStarX(3, 48.0f, 32.0f), ScriptStarY(3, 48.0f)),
    Snd(76, kSoundMatchHit004),
    Snd(76, kSoundOutsideBattleMatchHit004),
    Anim(80, 13, 0.75f).Foe().At(ScriptStarX(4, 48.0f, 32.0f), ScriptStarY(4, 48.0f)),
    Anim(80, 75, 4.0f).Foe(),
    Snd(80, kSoundMatchHit004),
    Snd(80, kSoundOutsideBattleMatchHit004),
    Snd(80, kSoundMatchHit004),
    Snd(80, kSoundPelnofuFinisher),
    Damage(),
};

// The animation plays on the user while the status and banner go to the foe, hence Foe on the last
// two rows alone. Both stat drops sit in one status, so they share the 4 turns and end together.
const CScriptTable kOxmDbnPower = {
    Motion(32),
    Anim(64, 96, 4.0f),
    Snd(64, kSoundEtcHyperFlash),
    Applier(),
    Status(128, L"SKL_ETC_OXMDBNPOWER").Foe().Turns(4).Stat(DEFENSE_DOWNDOWN | SPEED_DOWNDOWN).Stack(1).If(SUCCESS),
    Banner(128, L"Extreme pressure, abilities down!").Foe().If(SUCCESS),
};

// Here the animation too plays on the foe. The status lowers dexterity for 4 turns, the
// counterpart of the gain that kGonkoWarp gives its user for the same time.
const CScriptTable kOxmDrossamin = {
    Motion(32),
    Anim(64, 77, 2.0f).Foe(),
    Snd(64, kSoundVasteloElectricChain),
    Applier(),
    Status(128, L"SKL_ETC_OXMDROSSAMIN").Foe().Turns(4).Stat(DEXTERITY_DOWNDOWN).Stack(1).If(SUCCESS),
    Banner(128, L"Dazed and unable to focus!").Foe().If(SUCCESS),
};

// The index into the ring of points rises with the frame, 0 at 64 up to 4 at 80, so the blows go
// round the points in order.
const CScriptTable kOxmKnuckleHy = {
    Motion(32),
    Anim(64, 13, 0.75f).Foe().At(ScriptStarX(0, 48.0f, 32.0f), ScriptStarY(0, 48.0f)),
    Snd(64, kSoundMatchHit004),
    Anim(68, 13, 0.75f).Foe().At(ScriptStarX(1, 48.0f, 32.0f), ScriptStarY(1, 48.0f)),
    Snd(68, kSoundMatchHit004),
    Anim(72, 13, 0.75f).Foe().At(ScriptStarX(2, 48.0f, 32.0f), ScriptStarY(2, 48.0f)),
    Snd(72, kSoundMatchHit004),
    Anim(76, 13, 0.75f).Foe().At(ScriptStarX(3, 48.0f, 32.0f), ScriptStarY(3, 48.0f)),
    Snd(76, kSoundMatchHit004),
    Anim(80, 13, 0.75f).Foe().At(ScriptStarX(4, 48.0f, 32.0f), ScriptStarY(4, 48.0f)),
    Snd(80, kSoundMatchHit004),
    Damage(),
};

// One animation covers both rending sounds, the second coming 16 frames after the first.
const CScriptTable kPrettyRush = {
    Motion(32),
    Anim(64, 4, 1.5f).Foe(),
    Snd(64, kSoundPelnofuRend),
    Snd(80, kSoundPelnofuRend),
    Damage(),
};

const CScriptTable kRabbitSlash = {
    Motion(32),
    Anim(64, 51, 1.5f).Foe(),
    Snd(64, kSoundEtcSwing),
    Anim(96, 8, 2.0f).Foe(),
    Snd(96, kSoundEtcSlashWeak),
    Damage(),
};

const CScriptTable kRoboBeam = {
    Motion(32),
    Anim(64, 62, 1.0f).Foe(),
    Snd(64, kSoundEtcSmallBeamShot),
    Snd(88, kSoundEtcBomb06),
    Damage(),
};

// The recoil of the thunder punch is dealt by the damage itself, which flags it.
const CScriptTable kRoboThunder = {
    Motion(32),
    Anim(64, 2, 1.0f).Foe(),
    Snd(64, kSoundMatchHit004),
    Damage(),
    Banner(128, L"Parts detached!").If(SPECIAL),
};

// The status row only marks the user for 3 turns. Acting first comes from the priority bonus in
// kActFirstHooks, listed under this identifier; kYemmHero works the same way with its own.
const CScriptTable kRunAbout = {
    Motion(32),
    Anim(64, 39, 1.5f),
    Snd(64, kSoundEtcHyper),
    Applier(),
    Status(128, L"SKL_ETC_RUNABOUT").Turns(3).Stack(1).If(SUCCESS),
    Banner(128, kActFirst).If(SUCCESS),
};

// Opens with the same blow as kKnuckle and adds falling rock 16 frames later, before the damage.
const CScriptTable kStoneKnuckle = {
    Motion(32),
    Anim(64, 13, 1.0f).Foe().At(48.0f, 0.0f),
    Snd(64, kSoundMatchHit005),
    Anim(80, 35, 2.0f).Foe().At(-16.0f, -32.0f),
    Snd(80, kSoundPelnofuRockfall),
    Damage(),
};

// The third die is thrown without the throw sound; every die's bounces sound by themselves.
const CScriptTable kTripleDice = {
    Motion(32),
    Obj(48, kDice, 3, MoveBounceThrow),
    Snd(48, kSoundMatchJump),
    Obj(56, kDice, 3, MoveBounceThrow),
    Snd(56, kSoundMatchJump),
    Obj(64, kDice, 3, MoveBounceThrow),
    Anim(72, 2, 1.0f).Foe().At(0.0f, 24.0f),
    Snd(72, kSoundMatchHit004),
    Anim(80, 2, 1.0f).Foe().At(24.0f, -24.0f),
    Snd(80, kSoundMatchHit004),
    Anim(88, 2, 1.0f).Foe().At(-24.0f, -24.0f),
    Snd(88, kSoundMatchHit004),
    Damage(),
};

// The one-die form of kTripleDice: the hit comes 24 frames after the throw, the same delay each of
// the three dice has there.
const CScriptTable kYemmDice = {
    Motion(32),
    Obj(48, kDice, 3, MoveBounceThrow),
    Snd(48, kSoundMatchJump),
    Anim(72, 2, 1.0f).Foe(),
    Snd(72, kSoundMatchHit004),
    Damage(),
};

// As in kRunAbout, the priority comes from the hooks and not from this row, so the identifier must
// stay the one listed with kActFirstHooks.
const CScriptTable kYemmHero = {
    Motion(32),
    Anim(64, 38, 1.5f),
    Snd(64, kSoundEtcHyper),
    Applier(),
    Status(128, L"SKL_ETC_YEMMHERO").Turns(3).Stack(1).If(SUCCESS),
    Banner(128, kActFirst).If(SUCCESS),
};

const CScriptTable kYemmKnuckle = {
    Motion(32),
    Anim(64, 13, 1.5f).Foe().At(32.0f, 0.0f),
    Snd(64, kSoundMatchHit14b),
    Damage(),
};

// clang-format on

// Brings a side's active card down to 1 HP: the damage popup, the hurt pose, the HP. A side with
// no card in play is left alone and shows nothing; false then.
bool BringActiveCardToOneHp(int side) {
  // The result tells the caller whether a card was there to be hurt, which the stargazer uses to
  // decide on its banner.
  const CBattleCard* card = GetActiveCard(side);
  if (!card) return false;
  // The amount is what separates the card from 1 HP: 250 HP gives 249. At 1 HP or less it is 0,
  // which keeps it from going negative and healing the card; the popup and the hurt pose still
  // appear.
  const int amount = card->hp > 1 ? card->hp - 1 : 0;
  ShowBattlePopup(side, POPUP_DAMAGE, amount);
  SetCardMotion(side, CARD_MOTION_HURT);
  DamageActiveCard(side, amount);
  return true;
}

// The six feathers of the boss's ring: they start on a circle of 280 px around (128, 0) and are
// aimed outward; side 1 passes the mirrored screen angle.
void SpawnFeatherRing(int side) {
  // The angle grows by a sixth of a turn for each feather. For k = 0 the start is (408, 0); for k
  // = 1 it is about (268, 242), that is 128 + 280 * 0.5 and 280 * 0.866.
  for (int k = 0; k < 6; ++k) {
    const float a = static_cast<float>(k) * 3.14159265f / 3.0f;
    const float xy[2] = {128.0f + 280.0f * std::cos(a), 280.0f * std::sin(a)};
    // Even feathers are red and odd ones blue, so colours alternate around the ring. Picture and
    // mover are both chosen by this flag and so cannot disagree.
    const bool red = k % 2 == 0;
    // Drawing mirrors x for side 1 but leaves the angle alone, so the angle has to be mirrored
    // here. At a = 0 the feather points right on side 0 and, with pi, left on side 1. The smallest
    // value, about -2.09 for k = 5, is still a valid angle for the spawn.
    SpawnEffectObject(side, red ? kFeatherRed : kFeatherBlue, 2, false,
                      red ? MoveRecoilThenLaunchRed : MoveRecoilThenLaunchBlue, xy,
                      side == 0 ? a : 3.14159265f - a);
  }
  // Played once after the loop, so the six feathers share one sound.
  PlaySoundEffect(kSoundEtcBitCall);
}

// On SUCCESS the foe's card is left at 1 HP instead of the kind's outcome; whatever the result,
// the user pays with its skill-point penalty.
bool SkillScript_ETC_FZNPOWER(CActionContext* action) {
  // The table runs on every call so that its rows keep playing, and its return value is passed on
  // unchanged. The lines past the next check belong to frame 128 alone; without that check the HP
  // loss and the penalty would repeat on other frames.
  const bool busy = RunScriptTable(kFznPower, action);
  if (ScriptFrame() != 128) return busy;
  const int side = action->side;
  if (action->result == ACTION_RESULT_SUCCESS) {
    BringActiveCardToOneHp(OtherSide(side));
  } else {
    // Other results go through the ordinary applier outcome, which the success branch skips
    // because it supplies its own.
    RunScriptOutcome(APPLIER, action);
  }
  // The penalty bears the skill's own identifier, the one kFznPowerHooks is listed under with its
  // fixed SP gain of 1. The duration is set after MakeStatusEffect, so the 6 turns cannot be
  // overwritten by it. This part stands outside the branch above, which is what makes the user pay
  // on failure too.
  CStatusEffect penalty;
  MakeStatusEffect(&penalty, L"SKL_ETC_FZNPOWER");
  penalty.durationTurns = 6;
  AddStatusEffect(side, penalty, 1);
  ShowSideBanner(L"Cost of using magic! Penalty to SP!", side);
  return busy;
}

// On SUCCESS both active cards are left at 1 HP, the foe's first, each with its banner.
bool SkillScript_ETC_FZNSTARGAZER(CActionContext* action) {
  const bool busy = RunScriptTable(kFznStargazer, action);
  if (ScriptFrame() != 128) return busy;
  // Unlike the skill above, nothing is charged on failure: the ordinary outcome runs and neither
  // card is brought down.
  if (action->result != ACTION_RESULT_SUCCESS) {
    RunScriptOutcome(APPLIER, action);
    return busy;
  }
  // The user's own side is in the loop on purpose, as the second card to be hit.
  for (const int side : {OtherSide(action->side), action->side}) {
    // The banner depends on the return value, so a side with no active card does not announce
    // damage it never took.
    if (BringActiveCardToOneHp(side)) ShowSideBanner(kHeavyDamage, side);
  }
  return busy;
}

// The ring of feathers at f32 (after the act pose), then the table; the screen turns white from
// f72 to full strength on f128, the frame of the damage, and clears by f144.
bool SkillScript_ETC_JOVUEND(CActionContext* action) {
  const int frame = ScriptFrame();
  const bool busy = RunScriptTable(kJovuEnd, action);
  // An exact frame test spawns the ring once; a range here would add six more feathers on each
  // frame it covered.
  if (frame == 32) SpawnFeatherRing(action->side);
  // The rise takes 56 frames: 0 at 72, 0.5 at 100 and 1 at 128.
  if (frame >= 72 && frame <= 128) {
    g_Battle.screenFlash = static_cast<float>(frame - 72) / 56.0f;
  } else if (frame >= 129 && frame <= 144) {
    // The fall starts at 15/16 on frame 129 and writes 0 on 144. That last frame must stay in the
    // range, because nothing later in this function resets the flash; ending at 143 would leave
    // the screen at 1/16 white.
    g_Battle.screenFlash = static_cast<float>(144 - frame) / 16.0f;
  }
  return busy;
}

}  // namespace

// ---- the rules the group's skills add to the battle's (the HOOKS rows of the list) ----
namespace {

// The boss saves the ending for when its card is below half its HP.
bool JovuEndBossTakes(int side) {
  // With no active card the answer is no, and the HP is not read.
  const CBattleCard* own = GetActiveCard(side);
  // The maximum is worked out from character and level, then halved as an integer, and the
  // comparison is strict: with a maximum of 401 the limit is 200, so 199 HP qualifies and 200 does
  // not.
  return own && own->hp < GetCharacterHp(own->characterId, own->level) / 2;
}

constexpr CSkillHooks kJovuEndHooks{.bossTakes = JovuEndBossTakes};

// kRoboThunder has no row that deals recoil; this flag asks for it, and the table only shows a
// banner when the result is SPECIAL.
constexpr CSkillHooks kRoboThunderHooks{.recoil = true};

// The flower's stun status stops the side from acting.
constexpr CSkillHooks kSealHooks{.sealsAction = true};

// Alone on the defender: half of the damage after the attack's last word.
int FznAloneCuts(int amount) {
  // Subtracting the integer half rounds what remains upward: 8 becomes 4, 7 becomes 4, and 1 stays
  // 1, so this cut alone does not turn a hit into nothing.
  return amount - amount / 2;
}

constexpr CSkillHooks kFznAloneHooks{.cutDamage = FznAloneCuts};

// A hero clash of the local player that did not fumble earns the clash achievement.
void HeroClashFinished(const CActionContext& action) {
  // Only a fumble is ruled out, so every other result counts, whether or not the clash did what it
  // was meant to. Sides of another kind do not unlock anything.
  if (g_Battle.sides[action.side].kind == SIDE_KIND_LOCAL && action.result != ACTION_RESULT_FUMBLE) {
    UnlockBattleAchievement(1);
  }
}

// A card that knows the ending queues it every turn after the commands, at priority 100.
void HzlEndQueued(int side, const CBattleCard& card) {
  // The level is part of the test, so a card below the level at which it learns the skill queues
  // nothing.
  if (HasSkillAtLevel(card.characterId, card.level, L"SKL_ETC_HZLEND")) {
    // The card's key goes with the action, tying it to the card that knows the skill and not just
    // to its side.
    QueueBattleAction(100, side, L"SKL_ETC_HZLEND", -1, card.cardKey);
  }
}

// The two settings serve different parts of the skill: the limit of one use per battle concerns
// casting it, while the fixed SP gain belongs to the penalty status of the same name.
constexpr CSkillHooks kFznPowerHooks{.oncePerBattle = true, .fixedSpGain = 1};
// Higher priorities act earlier, as the bonus of 1000 below relies on, so 195 places this skill
// ahead of the ending that HzlEndQueued enters at 100.
constexpr CSkillHooks kFznStargazerHooks{.fixedPriority = 195};
constexpr CSkillHooks kHeroClashHooks{.actionFinished = HeroClashFinished};
// This hook is what gets the ending queued; the table kHzlEnd only describes how it plays once its
// turn comes.
constexpr CSkillHooks kHzlEndHooks{.commandsQueued = HzlEndQueued};
// Its status puts the side's attacks first.
constexpr CSkillHooks kActFirstHooks{.attackPriorityBonus = 1000};

}  // namespace

// Every identifier of the group and what runs it (skills/cmn/skill_list.h).
#define SKILL_GROUP ETC
// clang-format off
#define ETC_SKILLS(TABLE, CODE, SHARED, NONE, HOOKS) \
  TABLE(BODRATTACK, kThreeStrikes)                   \
  TABLE(BODRBULLET, kBodrBullet)                     \
  TABLE(BODRNUBBOATTACK, kBodrNubboAttack)           \
  TABLE(BODRNUBBORUSH, kBodrNubboRush)               \
  TABLE(CLASHSTRIKE, kClashStrike)                   \
  TABLE(COMBINATION, kCombination)                   \
  TABLE(COMBINATION_H, kCombinationH)                \
  TABLE(DWARFRUSH, kDwarfRush)                       \
  TABLE(DWARFTACKLE, kDwarfTackle)                   \
  TABLE(FZNALONE, kFznAlone)                         \
  HOOKS(FZNALONE, kFznAloneHooks)                    \
  TABLE(FZNDRIVER, kFznDriver)                       \
  TABLE(FZNGOURMET, kFznGourmet)                     \
  CODE(FZNPOWER)                                     \
  HOOKS(FZNPOWER, kFznPowerHooks)                    \
  CODE(FZNSTARGAZER)                                 \
  HOOKS(FZNSTARGAZER, kFznStargazerHooks)            \
  TABLE(FZNZAPPER, kFznZapper)                       \
  TABLE(GONKOWARP, kGonkoWarp)                       \
  TABLE(HEROCLASH, kHeroClash)                       \
  HOOKS(HEROCLASH, kHeroClashHooks)                  \
  TABLE(HZLEND, kHzlEnd)                             \
  HOOKS(HZLEND, kHzlEndHooks)                        \
  TABLE(HZLFLOWER, kHzlFlower)                       \
  HOOKS(HZLFLOWER_STAN, kSealHooks)                  \
  TABLE(HZLSTAR, kHzlStar)                           \
  CODE(JOVUEND)                                      \
  HOOKS(JOVUEND, kJovuEndHooks)                      \
  TABLE(NUBBOATTACK, kThreeStrikes)                  \
  TABLE(NUBBORUSH, kNubboRush)                       \
  TABLE(OXMDBNKNUCKLE, kKnuckle)                     \
  TABLE(OXMDBNKNUCKLE_HY, kOxmDbnKnuckleHy)          \
  TABLE(OXMDBNPOWER, kOxmDbnPower)                   \
  TABLE(OXMDROSSAMIN, kOxmDrossamin)                 \
  TABLE(OXMKNUCKLE, kKnuckle)                        \
  TABLE(OXMKNUCKLE_HY, kOxmKnuckleHy)                \
  TABLE(PRETTYRUSH, kPrettyRush)                     \
  TABLE(RABBITSLASH, kRabbitSlash)                   \
  TABLE(ROBOBEAM, kRoboBeam)                         \
  TABLE(ROBOTHUNDER, kRoboThunder)                   \
  HOOKS(ROBOTHUNDER, kRoboThunderHooks)              \
  TABLE(RUNABOUT, kRunAbout)                         \
  HOOKS(RUNABOUT, kActFirstHooks)                    \
  TABLE(STONELNUCKLE, kStoneKnuckle)                 \
  TABLE(TRIPLEDICE, kTripleDice)                     \
  TABLE(YEMMDICE, kYemmDice)                         \
  TABLE(YEMMHERO, kYemmHero)                         \
  HOOKS(YEMMHERO, kActFirstHooks)                    \
  TABLE(YEMMKNUCKLE, kYemmKnuckle)
// clang-format on

SKILL_GROUP_LIST(EtcSkillScripts, EtcSkillHooks, ETC_SKILLS)
