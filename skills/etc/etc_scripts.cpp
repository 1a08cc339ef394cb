#include "skills/etc/etc_scripts.h"

#include <cmath>

#include "battle/banners.h"
#include "battle/battle_sides.h"
#include "battle/card_motions.h"
#include "battle/popups.h"
#include "battle/side_statuses.h"
#include "shell/audio.h"
#include "skills/cmn/skill_list.h"
#include "skills/cmn/skill_timeline.h"
#include "skills/effects/effect_services.h"

namespace {

using namespace script_rows;

constexpr int DEFENSE_DOWN = ScriptStatBit(SCRIPT_STAT_DOWN, CARD_STAT_DEFENSE);
constexpr int DEFENSE_DOWNDOWN = ScriptStatBit(SCRIPT_STAT_DOWNDOWN, CARD_STAT_DEFENSE);
constexpr int SPEED_DOWNDOWN = ScriptStatBit(SCRIPT_STAT_DOWNDOWN, CARD_STAT_SPEED);
constexpr int DEXTERITY_UPUP = ScriptStatBit(SCRIPT_STAT_UPUP, CARD_STAT_DEXTERITY);
constexpr int DEXTERITY_DOWNDOWN = ScriptStatBit(SCRIPT_STAT_DOWNDOWN, CARD_STAT_DEXTERITY);

const wchar_t kHit004[] = L".\\sound\\戦闘用\\match\\vk4_hit004.wav";
const wchar_t kHit005[] = L".\\sound\\戦闘用\\match\\vk4_hit005.wav";
const wchar_t kHit14b[] = L".\\sound\\戦闘用\\match\\hit14_b.wav";
const wchar_t kJump[] = L".\\sound\\戦闘用\\match\\jump00.wav";
const wchar_t kSwing30c[] = L".\\sound\\戦闘用\\match\\swing30_c.wav";
const wchar_t kLaser02[] = L".\\sound\\戦闘用\\etc\\laser02（ビーム弾：小）.wav";
const wchar_t kBom06[] = L".\\sound\\戦闘用\\etc\\bom06.wav";
const wchar_t kFlutter[] = L".\\sound\\戦闘用\\etc\\ani_ge_tori_habataki01（バサバサ）.wav";
const wchar_t kSwing[] = L".\\sound\\戦闘用\\etc\\swing.wav";
const wchar_t kSwingHard[] = L".\\sound\\戦闘用\\etc\\swing_h.wav";
const wchar_t kSlashWeak[] = L".\\sound\\戦闘用\\etc\\hit_s（斬撃：弱）.wav";
const wchar_t kSlashStrong[] = L".\\sound\\戦闘用\\etc\\hit_f（斬撃：強）.wav";
const wchar_t kBitCall[] = L".\\sound\\戦闘用\\etc\\power35（ビット呼び出し）.wav";
const wchar_t kShield[] = L".\\sound\\戦闘用\\etc\\eco03（シールド）.wav";
const wchar_t kHyper[] = L".\\sound\\戦闘用\\etc\\high_a（ハイパー）.wav";
const wchar_t kHyperFlash[] = L".\\sound\\戦闘用\\etc\\fls（ハイパー）.wav";
// The strong beam of the boss's finisher lies in the "etc" folder, not in "vastelo" as the
// other strong beams do.
const wchar_t kBossBeam[] = L".\\sound\\戦闘用\\etc\\attack03（射撃：強ビーム）.mp3";
const wchar_t kRockfall[] = L".\\sound\\戦闘用\\pelnofu\\A5_03072（岩崩れ）.WAV";
const wchar_t kRend[] = L".\\sound\\戦闘用\\pelnofu\\A5_03075（切り裂く）.WAV";
const wchar_t kHealMagic[] = L".\\sound\\戦闘用\\pelnofu\\A5_03092（回復魔法）.wav";
const wchar_t kTwinkle[] = L".\\sound\\戦闘用\\pelnofu\\A5_03060（きゅぴーん）.WAV";
const wchar_t kFinisher[] = L".\\sound\\戦闘用\\pelnofu\\A5_03070（必殺）.WAV";
const wchar_t kStarGlitter[] = L".\\sound\\戦闘用\\pelnofu\\A5_03097（星キラキラ）.WAV";
const wchar_t kWarp[] = L".\\sound\\戦闘用\\pelnofu\\A5_03099（ワープ）.wav";
const wchar_t kSteam[] = L".\\sound\\戦闘用\\pelnofu\\A5_14440（蒸気）.wav";
const wchar_t kElectricChain[] = L".\\sound\\戦闘用\\vastelo\\electric_chain.mp3";
// The second sound of each hit of the double knuckle storm lies outside the battle folder.
const wchar_t kHit004Outside[] = L".\\sound\\match\\vk4_hit004.wav";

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

const wchar_t kDefenseTrampled[] = L"Trampled on, defense down!";
const wchar_t kActFirst[] = L"Pre-emptive attack!";
const wchar_t kHeavyDamage[] = L"Sustained heavy damage!";

// clang-format off

// Three strikes on the foe from three sides (also the plain attack of the little fighters).
const CScriptEvent kThreeStrikes[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 2, 1.0f, 32.0f, -32.0f),
    ScriptSound(64, kHit004),
    ScriptAnim(72, FOE, 2, 1.0f),
    ScriptSound(72, kHit004),
    ScriptAnim(80, FOE, 2, 1.0f, -32.0f, 32.0f),
    ScriptSound(80, kHit004),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kBodrBullet[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 58, 1.0f),
    ScriptSound(64, kLaser02),
    ScriptSound(88, kBom06),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kBodrNubboAttack[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 2, 1.5f, 48.0f, -48.0f),
    ScriptSound(64, kHit14b),
    ScriptAnim(80, FOE, 2, 1.5f, -48.0f, 48.0f),
    ScriptSound(80, kHit14b),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kBodrNubboRush[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kNubboYellow, 2, MoveHopForward),
    ScriptObject(48, OWN, kSeagull, 2, MoveSwoopAcrossFast),
    ScriptSound(48, kFlutter),
    ScriptObject(56, OWN, kNubboGreen, 2, MoveHopForward),
    ScriptObject(56, OWN, kSeagull, 2, MoveSwoopAcrossFast),
    ScriptObject(64, OWN, kNubboPink, 2, MoveHopForward),
    ScriptObject(64, OWN, kSeagull, 2, MoveSwoopAcrossFast),
    ScriptObject(72, OWN, kNubboBlue, 2, MoveHopForward),
    ScriptObject(72, OWN, kSeagull, 2, MoveSwoopAcrossFast),
    ScriptAnim(72, FOE, 1, 2.0f, 0.0f, -64.0f),
    ScriptSound(72, kHit14b),
    ScriptAnim(80, FOE, 1, 2.0f),
    ScriptSound(80, kHit14b),
    ScriptSound(88, kHit14b),
    ScriptSound(96, kHit14b),
    ScriptOutcome(128, DAMAGE),
    ScriptStatus(128, HIT, FOE, L"SKL_ETC_BODRNUBBORUSH", NO_LIMIT, DEFENSE_DOWN, 1),
    ScriptBanner(128, HIT, FOE, kDefenseTrampled),
};

const CScriptEvent kClashStrike[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 13, 1.0f, 16.0f, 0.0f),
    ScriptSound(64, kHit004),
    ScriptAnim(72, FOE, 13, 1.0f, 64.0f, -32.0f),
    ScriptSound(72, kHit004),
    ScriptAnim(80, FOE, 13, 1.0f, 56.0f, 32.0f),
    ScriptSound(80, kHit004),
    ScriptAnim(96, FOE, 36, 2.0f, -32.0f, 0.0f),
    ScriptSound(96, kRockfall),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kCombination[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 51, 1.5f),
    ScriptSound(64, kSwing),
    ScriptAnim(80, FOE, 13, 1.0f, 48.0f, 0.0f),
    ScriptSound(80, kHit005),
    ScriptAnim(96, FOE, 8, 2.0f),
    ScriptSound(96, kSlashWeak),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kCombinationH[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 4, 1.5f),
    ScriptSound(64, kRend),
    ScriptAnim(72, FOE, 13, 1.0f, 16.0f, 0.0f),
    ScriptSound(72, kHit004),
    ScriptAnim(80, FOE, 13, 1.0f, 64.0f, -32.0f),
    ScriptSound(80, kRend),
    ScriptSound(80, kHit004),
    ScriptAnim(88, FOE, 13, 1.0f, 56.0f, 32.0f),
    ScriptSound(88, kHit004),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kDwarfRush[] = {
    ScriptAct(32),
    ScriptObject(32, OWN, kDwarf, 2, MoveGlideThenCharge, 192.0f, 0.0f),
    ScriptSound(32, kBitCall),
    ScriptObject(40, OWN, kDwarf, 2, MoveGlideThenCharge, 128.0f, 0.0f),
    ScriptSound(40, kBitCall),
    ScriptObject(48, OWN, kDwarf, 2, MoveGlideThenCharge, 64.0f, 0.0f),
    ScriptSound(48, kBitCall),
    ScriptAnim(88, FOE, 2, 1.5f, -32.0f, 0.0f),
    ScriptSound(88, kHit005),
    ScriptAnim(96, FOE, 2, 1.5f, 32.0f, 0.0f),
    ScriptSound(96, kHit005),
    ScriptAnim(104, FOE, 2, 1.5f, -32.0f, 0.0f),
    ScriptSound(104, kHit005),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kDwarfTackle[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 2, 1.0f),
    ScriptSound(64, kHit005),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kFznAlone[] = {
    ScriptAct(32),
    ScriptAnim(64, OWN, 29, 1.5f),
    ScriptSound(64, kShield),
    ScriptOutcome(128, APPLIER),
    ScriptStatus(128, SUCCESS, OWN, L"SKL_ETC_FZNALONE", NO_LIMIT, NONE, 1, 2),
    ScriptBanner(128, SUCCESS, OWN, L"Covered self in shell of solitude!"),
};

const CScriptEvent kFznDriver[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 12, 1.5f),
    ScriptSound(64, kHit005),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kFznGourmet[] = {
    ScriptAct(32),
    ScriptAnim(64, OWN, 23, 2.0f, 0.0f, -32.0f),
    ScriptSound(64, kHealMagic),
    ScriptOutcome(128, HEAL),
};

// The presentation of the magic that leaves the foe at 1 HP; the outcome is code.
const CScriptEvent kFznPower[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 78, 3.0f),
    ScriptSound(64, kTwinkle),
    ScriptSound(80, kFinisher),
};

// Stars fall by turns on the foe's card and on the user's; the outcome is code.
const CScriptEvent kFznStargazer[] = {
    ScriptAct(32),
    ScriptObject(48, FOE, kStarOrange, 4, MoveFallingStarOrange, 272.0f, -240.0f),
    ScriptSound(48, kStarGlitter),
    ScriptObject(52, OWN, kStarOrange, 4, MoveFallingStarOrange, 272.0f, -240.0f),
    ScriptObject(56, FOE, kStarOrange, 4, MoveFallingStarOrange, 176.0f, -240.0f),
    ScriptObject(60, OWN, kStarOrange, 4, MoveFallingStarOrange, 176.0f, -240.0f),
    ScriptObject(64, FOE, kStarOrange, 4, MoveFallingStarOrange, 224.0f, -240.0f),
    ScriptObject(68, OWN, kStarOrange, 4, MoveFallingStarOrange, 224.0f, -240.0f),
    ScriptObject(72, FOE, kStarOrange, 4, MoveFallingStarOrange, 320.0f, -240.0f),
    ScriptObject(76, OWN, kStarOrange, 4, MoveFallingStarOrange, 320.0f, -240.0f),
};

const CScriptEvent kFznZapper[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 53, 3.0f),
    ScriptSound(64, kSwingHard),
    ScriptAnim(96, FOE, 7, 3.0f),
    ScriptSound(96, kSlashStrong),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kGonkoWarp[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kGonko, 1, MoveFlashSmall, ScriptStarX(0, 80.0f), ScriptStarY(0, 80.0f)),
    ScriptSound(48, kWarp),
    ScriptObject(56, OWN, kGonko, 1, MoveFlashSmall, ScriptStarX(1, 80.0f), ScriptStarY(1, 80.0f)),
    ScriptSound(56, kWarp),
    ScriptObject(64, OWN, kGonko, 1, MoveFlashSmall, ScriptStarX(2, 80.0f), ScriptStarY(2, 80.0f)),
    ScriptSound(64, kWarp),
    ScriptObject(72, OWN, kGonko, 1, MoveFlashSmall, ScriptStarX(3, 80.0f), ScriptStarY(3, 80.0f)),
    ScriptSound(72, kWarp),
    ScriptObject(80, OWN, kGonko, 1, MoveFlashSmall, ScriptStarX(4, 80.0f), ScriptStarY(4, 80.0f)),
    ScriptSound(80, kWarp),
    ScriptOutcome(128, APPLIER),
    ScriptBanner(128, SUCCESS, OWN, L"Extreme focus gained!"),
    ScriptStatus(128, SUCCESS, OWN, L"SKL_ETC_GONKOWARP", 4, DEXTERITY_UPUP, 1),
};

const CScriptEvent kHeroClash[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kGonko, 1, MoveRollAndHopSpinning),
    ScriptSound(48, kSwing30c),
    ScriptSound(64, kSwing30c),
    ScriptSound(80, kSwing30c),
    ScriptAnim(80, FOE, 2, 1.5f),
    ScriptSound(80, kHit14b),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kHzlEnd[] = {
    ScriptAct(32),
    ScriptAnim(64, OWN, 24, 2.0f, 0.0f, -32.0f),
    ScriptSound(64, kHealMagic),
    ScriptOutcome(128, HEAL),
};

const CScriptEvent kHzlFlower[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 74, 4.0f),
    ScriptAnim(64, FOE, 73, 2.5f, ScriptStarX(0, 48.0f), ScriptStarY(0, 48.0f, -32.0f)),
    ScriptSound(64, kSteam),
    ScriptSound(64, kFinisher),
    ScriptAnim(74, FOE, 73, 2.5f, ScriptStarX(1, 48.0f), ScriptStarY(1, 48.0f, -32.0f)),
    ScriptAnim(84, FOE, 73, 2.5f, ScriptStarX(2, 48.0f), ScriptStarY(2, 48.0f, -32.0f)),
    ScriptAnim(94, FOE, 73, 2.5f, ScriptStarX(3, 48.0f), ScriptStarY(3, 48.0f, -32.0f)),
    ScriptAnim(104, FOE, 73, 2.5f, ScriptStarX(4, 48.0f), ScriptStarY(4, 48.0f, -32.0f)),
    ScriptOutcome(128, APPLIER),
    ScriptStatus(128, SUCCESS, FOE, L"SKL_ETC_HZLFLOWER", 3, DEFENSE_DOWNDOWN, 1),
    ScriptBanner(128, SUCCESS, FOE, L"Surprised by scent, defense down!"),
    ScriptChance(128, SUCCESS, 30),
    ScriptStatus(128, CHANCE, FOE, L"SKL_ETC_HZLFLOWER_STAN", 3, NONE, 1),
    ScriptBanner(128, CHANCE, FOE, L"Also fell asleep, immobilized!"),
};

const CScriptEvent kHzlStar[] = {
    ScriptAct(32),
    ScriptObject(48, FOE, kStarGreen, 4, MoveFallingStarGreen, 192.0f, -240.0f),
    ScriptSound(48, kStarGlitter),
    ScriptObject(52, FOE, kStarOrange, 4, MoveFallingStarOrange, 256.0f, -240.0f),
    ScriptObject(56, FOE, kStarOrange, 4, MoveFallingStarOrange, 128.0f, -240.0f),
    ScriptObject(60, FOE, kStarPink, 4, MoveFallingStarPink, 352.0f, -240.0f),
    ScriptObject(64, FOE, kStarBlue, 4, MoveFallingStarBlue, 160.0f, -240.0f),
    ScriptObject(68, FOE, kStarBlue, 4, MoveFallingStarBlue, 288.0f, -240.0f),
    ScriptObject(72, FOE, kStarPink, 4, MoveFallingStarPink, 224.0f, -240.0f),
    ScriptObject(76, FOE, kStarGreen, 4, MoveFallingStarGreen, 320.0f, -240.0f),
    ScriptOutcome(128, DAMAGE),
};

// The boss's finisher after its ring of feathers (code): the beam, its sound and the damage.
const CScriptEvent kJovuEnd[] = {
    ScriptAct(32),
    ScriptObject(64, OWN, kHzlLaser, 4, MoveBeamFlash, 320.0f, 0.0f),
    ScriptSound(64, kHyper),
    ScriptSound(80, kBossBeam),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kNubboRush[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kNubboYellow, 2, MoveHopForward),
    ScriptObject(56, OWN, kNubboGreen, 2, MoveHopForward),
    ScriptObject(64, OWN, kNubboPink, 2, MoveHopForward),
    ScriptObject(72, OWN, kNubboBlue, 2, MoveHopForward),
    ScriptAnim(72, FOE, 1, 1.5f),
    ScriptSound(72, kHit004),
    ScriptSound(80, kHit004),
    ScriptSound(88, kHit004),
    ScriptSound(96, kHit004),
    ScriptOutcome(128, DAMAGE),
    ScriptStatus(128, HIT, FOE, L"SKL_ETC_NUBBORUSH", NO_LIMIT, DEFENSE_DOWN, 1),
    ScriptBanner(128, HIT, FOE, kDefenseTrampled),
};

// One knuckle blow (two fighters share it).
const CScriptEvent kKnuckle[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 13, 1.0f, 48.0f, 0.0f),
    ScriptSound(64, kHit005),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kOxmDbnKnuckleHy[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 13, 0.75f, ScriptStarX(0, 48.0f, 32.0f), ScriptStarY(0, 48.0f)),
    ScriptSound(64, kHit004),
    ScriptSound(64, kHit004Outside),
    ScriptAnim(68, FOE, 13, 0.75f, ScriptStarX(1, 48.0f, 32.0f), ScriptStarY(1, 48.0f)),
    ScriptSound(68, kHit004),
    ScriptSound(68, kHit004Outside),
    ScriptAnim(72, FOE, 13, 0.75f, ScriptStarX(2, 48.0f, 32.0f), ScriptStarY(2, 48.0f)),
    ScriptSound(72, kHit004),
    ScriptSound(72, kHit004Outside),
    ScriptAnim(76, FOE, 13, 0.75f, ScriptStarX(3, 48.0f, 32.0f), ScriptStarY(3, 48.0f)),
    ScriptSound(76, kHit004),
    ScriptSound(76, kHit004Outside),
    ScriptAnim(80, FOE, 13, 0.75f, ScriptStarX(4, 48.0f, 32.0f), ScriptStarY(4, 48.0f)),
    ScriptAnim(80, FOE, 75, 4.0f),
    ScriptSound(80, kHit004),
    ScriptSound(80, kHit004Outside),
    ScriptSound(80, kHit004),
    ScriptSound(80, kFinisher),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kOxmDbnPower[] = {
    ScriptAct(32),
    ScriptAnim(64, OWN, 96, 4.0f),
    ScriptSound(64, kHyperFlash),
    ScriptOutcome(128, APPLIER),
    ScriptStatus(128, SUCCESS, FOE, L"SKL_ETC_OXMDBNPOWER", 4, DEFENSE_DOWNDOWN | SPEED_DOWNDOWN, 1),
    ScriptBanner(128, SUCCESS, FOE, L"Extreme pressure, abilities down!"),
};

const CScriptEvent kOxmDrossamin[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 77, 2.0f),
    ScriptSound(64, kElectricChain),
    ScriptOutcome(128, APPLIER),
    ScriptStatus(128, SUCCESS, FOE, L"SKL_ETC_OXMDROSSAMIN", 4, DEXTERITY_DOWNDOWN, 1),
    ScriptBanner(128, SUCCESS, FOE, L"Dazed and unable to focus!"),
};

const CScriptEvent kOxmKnuckleHy[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 13, 0.75f, ScriptStarX(0, 48.0f, 32.0f), ScriptStarY(0, 48.0f)),
    ScriptSound(64, kHit004),
    ScriptAnim(68, FOE, 13, 0.75f, ScriptStarX(1, 48.0f, 32.0f), ScriptStarY(1, 48.0f)),
    ScriptSound(68, kHit004),
    ScriptAnim(72, FOE, 13, 0.75f, ScriptStarX(2, 48.0f, 32.0f), ScriptStarY(2, 48.0f)),
    ScriptSound(72, kHit004),
    ScriptAnim(76, FOE, 13, 0.75f, ScriptStarX(3, 48.0f, 32.0f), ScriptStarY(3, 48.0f)),
    ScriptSound(76, kHit004),
    ScriptAnim(80, FOE, 13, 0.75f, ScriptStarX(4, 48.0f, 32.0f), ScriptStarY(4, 48.0f)),
    ScriptSound(80, kHit004),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kPrettyRush[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 4, 1.5f),
    ScriptSound(64, kRend),
    ScriptSound(80, kRend),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kRabbitSlash[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 51, 1.5f),
    ScriptSound(64, kSwing),
    ScriptAnim(96, FOE, 8, 2.0f),
    ScriptSound(96, kSlashWeak),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kRoboBeam[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 62, 1.0f),
    ScriptSound(64, kLaser02),
    ScriptSound(88, kBom06),
    ScriptOutcome(128, DAMAGE),
};

// The recoil of the thunder punch is dealt by the damage itself, which flags it.
const CScriptEvent kRoboThunder[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 2, 1.0f),
    ScriptSound(64, kHit004),
    ScriptOutcome(128, DAMAGE),
    ScriptBanner(128, SPECIAL, OWN, L"Parts detached!"),
};

const CScriptEvent kRunAbout[] = {
    ScriptAct(32),
    ScriptAnim(64, OWN, 39, 1.5f),
    ScriptSound(64, kHyper),
    ScriptOutcome(128, APPLIER),
    ScriptStatus(128, SUCCESS, OWN, L"SKL_ETC_RUNABOUT", 3, NONE, 1),
    ScriptBanner(128, SUCCESS, OWN, kActFirst),
};

const CScriptEvent kStoneKnuckle[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 13, 1.0f, 48.0f, 0.0f),
    ScriptSound(64, kHit005),
    ScriptAnim(80, FOE, 35, 2.0f, -16.0f, -32.0f),
    ScriptSound(80, kRockfall),
    ScriptOutcome(128, DAMAGE),
};

// The third die is thrown without the throw sound; every die's bounces sound by themselves.
const CScriptEvent kTripleDice[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kDice, 3, MoveBounceThrow),
    ScriptSound(48, kJump),
    ScriptObject(56, OWN, kDice, 3, MoveBounceThrow),
    ScriptSound(56, kJump),
    ScriptObject(64, OWN, kDice, 3, MoveBounceThrow),
    ScriptAnim(72, FOE, 2, 1.0f, 0.0f, 24.0f),
    ScriptSound(72, kHit004),
    ScriptAnim(80, FOE, 2, 1.0f, 24.0f, -24.0f),
    ScriptSound(80, kHit004),
    ScriptAnim(88, FOE, 2, 1.0f, -24.0f, -24.0f),
    ScriptSound(88, kHit004),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kYemmDice[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kDice, 3, MoveBounceThrow),
    ScriptSound(48, kJump),
    ScriptAnim(72, FOE, 2, 1.0f),
    ScriptSound(72, kHit004),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kYemmHero[] = {
    ScriptAct(32),
    ScriptAnim(64, OWN, 38, 1.5f),
    ScriptSound(64, kHyper),
    ScriptOutcome(128, APPLIER),
    ScriptStatus(128, SUCCESS, OWN, L"SKL_ETC_YEMMHERO", 3, NONE, 1),
    ScriptBanner(128, SUCCESS, OWN, kActFirst),
};

const CScriptEvent kYemmKnuckle[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 13, 1.5f, 32.0f, 0.0f),
    ScriptSound(64, kHit14b),
    ScriptOutcome(128, DAMAGE),
};

// clang-format on

// Brings a side's active card down to 1 HP: the damage popup, the hurt pose, the HP. A side with
// no card in play is left alone and shows nothing; false then.
bool BringActiveCardToOneHp(int side) {
  const CBattleCard* card = GetActiveCard(side);
  if (!card) return false;
  const int amount = card->hp > 1 ? card->hp - 1 : 0;
  ShowBattlePopup(side, POPUP_DAMAGE, amount);
  SetCardMotion(side, CARD_MOTION_HURT);
  DamageActiveCard(side, amount);
  return true;
}

// The six feathers of the boss's ring: they start on a circle of 280 px around (128, 0) and are
// aimed outward; side 1 passes the mirrored screen angle.
void SpawnFeatherRing(int side) {
  for (int k = 0; k < 6; ++k) {
    const float a = static_cast<float>(k) * 3.14159265f / 3.0f;
    const float xy[2] = {128.0f + 280.0f * std::cos(a), 280.0f * std::sin(a)};
    const bool red = k % 2 == 0;
    SpawnEffectObject(side, red ? kFeatherRed : kFeatherBlue, 2, false,
                      red ? MoveRecoilThenLaunchRed : MoveRecoilThenLaunchBlue, xy,
                      side == 0 ? a : 3.14159265f - a);
  }
  PlaySoundEffect(kBitCall);
}

// On SUCCESS the foe's card is left at 1 HP instead of the kind's outcome; whatever the result,
// the user pays with its skill-point penalty.
bool SkillScript_ETC_FZNPOWER(CActionContext* action) {
  const bool busy = RunScriptTable(kFznPower, action);
  if (ScriptFrame() != 128) return busy;
  const int side = action->side;
  if (action->result == ACTION_RESULT_SUCCESS) {
    BringActiveCardToOneHp(OtherSide(side));
  } else {
    RunScriptOutcome(APPLIER, action);
  }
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
  if (action->result != ACTION_RESULT_SUCCESS) {
    RunScriptOutcome(APPLIER, action);
    return busy;
  }
  for (const int side : {OtherSide(action->side), action->side}) {
    if (BringActiveCardToOneHp(side)) ShowSideBanner(kHeavyDamage, side);
  }
  return busy;
}

// The ring of feathers at f32 (after the act pose), then the table; the screen turns white from
// f72 to full strength on f128, the frame of the damage, and clears by f144.
bool SkillScript_ETC_JOVUEND(CActionContext* action) {
  const int frame = ScriptFrame();
  const bool busy = RunScriptTable(kJovuEnd, action);
  if (frame == 32) SpawnFeatherRing(action->side);
  if (frame >= 72 && frame <= 128) {
    g_Battle.screenFlash = static_cast<float>(frame - 72) / 56.0f;
  } else if (frame >= 129 && frame <= 144) {
    g_Battle.screenFlash = static_cast<float>(144 - frame) / 16.0f;
  }
  return busy;
}

}  // namespace

// Every identifier of the group and what runs it (skills/cmn/skill_list.h).
#define SKILL_GROUP ETC
// clang-format off
#define ETC_SKILLS(TABLE, CODE, SHARED, NONE) \
  TABLE(BODRATTACK, kThreeStrikes)            \
  TABLE(BODRBULLET, kBodrBullet)              \
  TABLE(BODRNUBBOATTACK, kBodrNubboAttack)    \
  TABLE(BODRNUBBORUSH, kBodrNubboRush)        \
  TABLE(CLASHSTRIKE, kClashStrike)            \
  TABLE(COMBINATION, kCombination)            \
  TABLE(COMBINATION_H, kCombinationH)         \
  TABLE(DWARFRUSH, kDwarfRush)                \
  TABLE(DWARFTACKLE, kDwarfTackle)            \
  TABLE(FZNALONE, kFznAlone)                  \
  TABLE(FZNDRIVER, kFznDriver)                \
  TABLE(FZNGOURMET, kFznGourmet)              \
  CODE(FZNPOWER)                              \
  CODE(FZNSTARGAZER)                          \
  TABLE(FZNZAPPER, kFznZapper)                \
  TABLE(GONKOWARP, kGonkoWarp)                \
  TABLE(HEROCLASH, kHeroClash)                \
  TABLE(HZLEND, kHzlEnd)                      \
  TABLE(HZLFLOWER, kHzlFlower)                \
  TABLE(HZLSTAR, kHzlStar)                    \
  CODE(JOVUEND)                               \
  TABLE(NUBBOATTACK, kThreeStrikes)           \
  TABLE(NUBBORUSH, kNubboRush)                \
  TABLE(OXMDBNKNUCKLE, kKnuckle)              \
  TABLE(OXMDBNKNUCKLE_HY, kOxmDbnKnuckleHy)   \
  TABLE(OXMDBNPOWER, kOxmDbnPower)            \
  TABLE(OXMDROSSAMIN, kOxmDrossamin)          \
  TABLE(OXMKNUCKLE, kKnuckle)                 \
  TABLE(OXMKNUCKLE_HY, kOxmKnuckleHy)         \
  TABLE(PRETTYRUSH, kPrettyRush)              \
  TABLE(RABBITSLASH, kRabbitSlash)            \
  TABLE(ROBOBEAM, kRoboBeam)                  \
  TABLE(ROBOTHUNDER, kRoboThunder)            \
  TABLE(RUNABOUT, kRunAbout)                  \
  TABLE(STONELNUCKLE, kStoneKnuckle)          \
  TABLE(TRIPLEDICE, kTripleDice)              \
  TABLE(YEMMDICE, kYemmDice)                  \
  TABLE(YEMMHERO, kYemmHero)                  \
  TABLE(YEMMKNUCKLE, kYemmKnuckle)
// clang-format on

SKILL_GROUP_LIST(EtcSkillScripts, ETC_SKILLS)
