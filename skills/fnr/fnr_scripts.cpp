#include "skills/fnr/fnr_scripts.h"

#include "shell/audio.h"
#include "skills/cmn/skill_list.h"
#include "skills/cmn/skill_timeline.h"
#include "skills/effects/effect_services.h"

namespace {

using namespace script_rows;

constexpr int ATTACK_UPUP = ScriptStatBit(SCRIPT_STAT_UPUP, CARD_STAT_ATTACK);
constexpr int DEFENSE_UPUP = ScriptStatBit(SCRIPT_STAT_UPUP, CARD_STAT_DEFENSE);
constexpr int SPEED_UPUP = ScriptStatBit(SCRIPT_STAT_UPUP, CARD_STAT_SPEED);
constexpr int DEXTERITY_UPUP = ScriptStatBit(SCRIPT_STAT_UPUP, CARD_STAT_DEXTERITY);
constexpr int DEFENSE_DOWN = ScriptStatBit(SCRIPT_STAT_DOWN, CARD_STAT_DEFENSE);
constexpr int DEFENSE_DOWNDOWN = ScriptStatBit(SCRIPT_STAT_DOWNDOWN, CARD_STAT_DEFENSE);
constexpr int SPEED_DOWN = ScriptStatBit(SCRIPT_STAT_DOWN, CARD_STAT_SPEED);

constexpr float kPi = 3.14159265f;

const wchar_t kHit004[] = L".\\sound\\戦闘用\\match\\vk4_hit004.wav";
const wchar_t kHit005[] = L".\\sound\\戦闘用\\match\\vk4_hit005.wav";
const wchar_t kHit14b[] = L".\\sound\\戦闘用\\match\\hit14_b.wav";
const wchar_t kFire[] = L".\\sound\\戦闘用\\match\\fire02.wav";
const wchar_t kSwing30c[] = L".\\sound\\戦闘用\\match\\swing30_c.wav";
const wchar_t kHyper[] = L".\\sound\\戦闘用\\etc\\high_a（ハイパー）.wav";
const wchar_t kCharge[] = L".\\sound\\戦闘用\\etc\\synth-sweep2（チャージ）.wav";
const wchar_t kBom06[] = L".\\sound\\戦闘用\\etc\\bom06.wav";
const wchar_t kSlashWeak[] = L".\\sound\\戦闘用\\etc\\hit_s（斬撃：弱）.wav";
const wchar_t kSlashStrong[] = L".\\sound\\戦闘用\\etc\\hit_f（斬撃：強）.wav";
const wchar_t kChain[] = L".\\sound\\戦闘用\\etc\\chain（鎖）.wav";
const wchar_t kShield[] = L".\\sound\\戦闘用\\etc\\eco03（シールド）.wav";
const wchar_t kLaser02[] = L".\\sound\\戦闘用\\etc\\laser02（ビーム弾：小）.wav";
const wchar_t kBitCall[] = L".\\sound\\戦闘用\\etc\\power35（ビット呼び出し）.wav";
const wchar_t kSwing[] = L".\\sound\\戦闘用\\etc\\swing.wav";
const wchar_t kSwingHard[] = L".\\sound\\戦闘用\\etc\\swing_h.wav";
const wchar_t kIceA[] = L".\\sound\\戦闘用\\pelnofu\\A5_03069（氷魔法）.wav";
const wchar_t kIceB[] = L".\\sound\\戦闘用\\pelnofu\\A5_03071（氷魔法）.wav";
const wchar_t kTwinkle[] = L".\\sound\\戦闘用\\pelnofu\\A5_03060（きゅぴーん）.WAV";
const wchar_t kHealMagic[] = L".\\sound\\戦闘用\\pelnofu\\A5_03092（回復魔法）.wav";
const wchar_t kThrow[] = L".\\sound\\戦闘用\\pelnofu\\A5_04102（投げる）.wav";
const wchar_t kSet[] = L".\\sound\\戦闘用\\pelnofu\\A5_01027（セット）.wav";
const wchar_t kSnap[] = L".\\sound\\戦闘用\\pelnofu\\A5_05169（パチン）.wav";
const wchar_t kExplosion[] = L".\\sound\\戦闘用\\vastelo\\explosion02.mp3";
const wchar_t kStrongBeam[] = L".\\sound\\戦闘用\\vastelo\\attack03（射撃：強ビーム）.mp3";
const wchar_t kBeam[] = L".\\sound\\戦闘用\\vastelo\\attack02（射撃：ビーム）.mp3";
const wchar_t kBomb[] = L".\\sound\\戦闘用\\vastelo\\bomb.mp3";
const wchar_t kLaunch[] = L".\\sound\\戦闘用\\vastelo\\launch01.mp3";
const wchar_t kShot[] = L".\\sound\\戦闘用\\vastelo\\shoot1（射撃：弱）.mp3";
const wchar_t kElectricChain[] = L".\\sound\\戦闘用\\vastelo\\electric_chain.mp3";

const wchar_t kUlminaWingImage[] = L"fennory\\ulmina_wing";
const wchar_t kUlminaChainImage[] = L"fennory\\ulmina_chain";
const wchar_t kLanceRedImage[] = L"fennory\\ulmina_lanceR";
const wchar_t kLanceBlueImage[] = L"fennory\\ulmina_lanceB";
const wchar_t kZenkBoomImage[] = L"fennory\\zenk_boom";
const wchar_t kMissileImage[] = L"fennory\\fnr_missile";
const wchar_t kGimmoraBitImage[] = L"fennory\\gmr_bit";
const wchar_t kObbinRifleImage[] = L"fennory\\obbin_rifle";
const wchar_t kRifleImage[] = L"fennory\\fnr_rifle";
const wchar_t kHyperRifleImage[] = L"fennory\\fnr_hyprifle";
const wchar_t kSunlightImage[] = L"fennory\\fnr_sunlight";
const wchar_t kRoboBallImage[] = L"fennory\\robo_ball";
const wchar_t kRoboPunchImage[] = L"fennory\\robo_punch";
const wchar_t kRoboStingImage[] = L"fennory\\robo_sting";
const wchar_t kRoboWheelImage[] = L"fennory\\robo_wheel";
const wchar_t kPindraRoboImage[] = L"zubbi\\pindra_robo";

// clang-format off

// The act pose and the damage of an attack whose presentation is a table of its own.
const CScriptEvent kAttackFrame[] = {
    ScriptAct(32),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kAccelerator[] = {
    ScriptAct(32),
    ScriptAnim(64, OWN, 37, 1.5f),
    ScriptSound(64, kHyper),
    ScriptOutcome(128, APPLIER),
    ScriptStatus(128, SUCCESS, OWN, L"SKL_FNR_ACCELERATOR", 4, NONE, 1),
    ScriptBanner(128, SUCCESS, OWN, L"Pre-emptive attack!"),
};

const CScriptEvent kAvalanche[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 43, 2.0f),
    ScriptSound(64, kIceB),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kBigBang[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 46, 2.5f),
    ScriptSound(64, kCharge),
    ScriptSound(80, kExplosion),
    ScriptOutcome(128, DAMAGE),
};

// Charging only: no outcome popup, the status makes next turn's command the big bang.
const CScriptEvent kBigBangBoot[] = {
    ScriptAct(32),
    ScriptAnim(64, OWN, 18, 1.5f),
    ScriptSound(64, kCharge),
    ScriptStatus(128, SUCCESS, OWN, L"SKL_FNR_BIBANG_BOOT", 2, NONE, 1),
    ScriptBanner(128, SUCCESS, OWN, L"Tremendous energy gathers!"),
};

const CScriptEvent kDestructRay[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 83, 5.0f, 96.0f, 0.0f),
    ScriptSound(64, kStrongBeam),
    ScriptAnim(96, FOE, 65, 1.5f, 64.0f, 48.0f),
    ScriptSound(96, kBom06),
    ScriptAnim(100, FOE, 65, 1.5f, 0.0f, -48.0f),
    ScriptSound(100, kBom06),
    ScriptAnim(104, FOE, 65, 1.5f, -64.0f, 48.0f),
    ScriptSound(104, kBom06),
    ScriptOutcome(128, DAMAGE),
};

// The banner comes before the status here.
const CScriptEvent kEarthLight[] = {
    ScriptAct(32),
    ScriptAnim(64, OWN, 89, 3.0f),
    ScriptSound(64, kTwinkle),
    ScriptOutcome(128, APPLIER),
    ScriptBanner(128, SUCCESS, OWN, L"Planet's energy increases abilities!"),
    ScriptStatus(128, SUCCESS, OWN, L"SKL_FNR_EARTHLIGHT", 6, ATTACK_UPUP | DEFENSE_UPUP | SPEED_UPUP, 1),
};

// The revive itself is the engine's: it queues this skill in place of the knock-out.
const CScriptEvent kForming[] = {
    ScriptAct(32),
    ScriptAnim(64, OWN, 91, 3.0f),
    ScriptSound(64, kHealMagic),
    ScriptOutcome(128, HEAL),
};

const CScriptEvent kGodKnows[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kUlminaWingImage, 1, MoveGrowGlow),
    ScriptSound(48, kHyper),
    // Five slashes in star order, starting from the top: (64 cos b, 64 sin b), b = pi/2 + k*4pi/5.
    ScriptAnim(64, FOE, 7, 2.0f, -64.0f * kScriptStarSin[0], 64.0f * kScriptStarCos[0]),
    ScriptAnim(64, FOE, 7, 2.0f, -64.0f * kScriptStarSin[0], 64.0f * kScriptStarCos[0], true),
    ScriptSound(64, kSlashWeak),
    ScriptAnim(72, FOE, 6, 2.0f, -64.0f * kScriptStarSin[1], 64.0f * kScriptStarCos[1]),
    ScriptAnim(72, FOE, 6, 2.0f, -64.0f * kScriptStarSin[1], 64.0f * kScriptStarCos[1], true),
    ScriptSound(72, kSlashWeak),
    ScriptAnim(80, FOE, 7, 2.0f, -64.0f * kScriptStarSin[2], 64.0f * kScriptStarCos[2]),
    ScriptAnim(80, FOE, 7, 2.0f, -64.0f * kScriptStarSin[2], 64.0f * kScriptStarCos[2], true),
    ScriptSound(80, kSlashWeak),
    ScriptAnim(88, FOE, 6, 2.0f, -64.0f * kScriptStarSin[3], 64.0f * kScriptStarCos[3]),
    ScriptAnim(88, FOE, 6, 2.0f, -64.0f * kScriptStarSin[3], 64.0f * kScriptStarCos[3], true),
    ScriptSound(88, kSlashWeak),
    ScriptAnim(96, FOE, 7, 2.0f, -64.0f * kScriptStarSin[4], 64.0f * kScriptStarCos[4]),
    ScriptAnim(96, FOE, 7, 2.0f, -64.0f * kScriptStarSin[4], 64.0f * kScriptStarCos[4], true),
    ScriptSound(96, kSlashWeak),
    ScriptOutcome(128, DAMAGE),
    ScriptChance(128, HIT, 50),
    ScriptStatus(128, CHANCE, FOE, L"SKL_FNR_GODKNOWS", NO_LIMIT, DEFENSE_DOWN, 1),
    ScriptBanner(128, CHANCE, FOE, L"Took a hard beating, defense down!"),
};

const CScriptEvent kUlminaBeam[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 87, 5.0f, 96.0f, 0.0f),
    ScriptSound(64, kStrongBeam),
    ScriptOutcome(128, DAMAGE),
};

// Everything but the chains, whose tilt depends on the acting side (code).
const CScriptEvent kUlminaChain[] = {
    ScriptAct(32),
    ScriptOutcome(128, APPLIER),
    ScriptStatus(128, SUCCESS, FOE, L"SKL_FNR_ULMINACHAIN", 3, NONE, 1),
    ScriptBanner(128, SUCCESS, FOE, L"Chained!"),
};

const CScriptEvent kUlminaLanceShow[] = {
    ScriptObject(48, OWN, kLanceRedImage, 1, MoveShotStraight, 64.0f, -32.0f),
    ScriptSound(48, kThrow),
    ScriptObject(56, OWN, kLanceBlueImage, 1, MoveShotStraight, 64.0f, 32.0f),
    ScriptSound(56, kThrow),
    ScriptAnim(64, FOE, 7, 1.0f, 0.0f, -32.0f),
    ScriptAnim(64, FOE, 7, 1.0f, 0.0f, -32.0f, true),
    ScriptSound(64, kSlashWeak),
    ScriptAnim(72, FOE, 6, 1.0f, 0.0f, 32.0f),
    ScriptAnim(72, FOE, 6, 1.0f, 0.0f, 32.0f, true),
    ScriptSound(72, kSlashWeak),
};

const CScriptEvent kUlminaLanceHy[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kLanceRedImage, 1, MoveShotStraight, ScriptStarX(0, 64.0f, 32.0f), ScriptStarY(0, 32.0f)),
    ScriptSound(48, kThrow),
    ScriptObject(56, OWN, kLanceRedImage, 1, MoveShotStraight, ScriptStarX(1, 64.0f, 32.0f), ScriptStarY(1, 32.0f)),
    ScriptSound(56, kThrow),
    ScriptObject(64, OWN, kLanceBlueImage, 1, MoveShotStraight, ScriptStarX(2, 64.0f, 32.0f), ScriptStarY(2, 32.0f)),
    ScriptSound(64, kThrow),
    ScriptObject(72, OWN, kLanceBlueImage, 1, MoveShotStraight, ScriptStarX(3, 64.0f, 32.0f), ScriptStarY(3, 32.0f)),
    ScriptSound(72, kThrow),
    ScriptObject(80, OWN, kLanceRedImage, 1, MoveShotStraight, ScriptStarX(4, 64.0f, 32.0f), ScriptStarY(4, 32.0f)),
    ScriptSound(80, kThrow),
    ScriptAnim(64, FOE, 7, 1.0f, ScriptStarX(0, 64.0f), ScriptStarY(0, 32.0f)),
    ScriptAnim(64, FOE, 7, 1.0f, ScriptStarX(0, 64.0f), ScriptStarY(0, 32.0f), true),
    ScriptSound(64, kSlashWeak),
    ScriptAnim(72, FOE, 7, 1.0f, ScriptStarX(1, 64.0f), ScriptStarY(1, 32.0f)),
    ScriptAnim(72, FOE, 7, 1.0f, ScriptStarX(1, 64.0f), ScriptStarY(1, 32.0f), true),
    ScriptSound(72, kSlashWeak),
    ScriptAnim(80, FOE, 6, 1.0f, ScriptStarX(2, 64.0f), ScriptStarY(2, 32.0f)),
    ScriptAnim(80, FOE, 6, 1.0f, ScriptStarX(2, 64.0f), ScriptStarY(2, 32.0f), true),
    ScriptSound(80, kSlashWeak),
    ScriptAnim(88, FOE, 6, 1.0f, ScriptStarX(3, 64.0f), ScriptStarY(3, 32.0f)),
    ScriptAnim(88, FOE, 6, 1.0f, ScriptStarX(3, 64.0f), ScriptStarY(3, 32.0f), true),
    ScriptSound(88, kSlashWeak),
    ScriptAnim(96, FOE, 7, 1.0f, ScriptStarX(4, 64.0f), ScriptStarY(4, 32.0f)),
    ScriptAnim(96, FOE, 7, 1.0f, ScriptStarX(4, 64.0f), ScriptStarY(4, 32.0f), true),
    ScriptSound(96, kSlashWeak),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kIceMirror[] = {
    ScriptAct(32),
    ScriptAnim(64, OWN, 28, 1.5f),
    ScriptSound(64, kShield),
    ScriptOutcome(128, APPLIER),
    ScriptStatus(128, SUCCESS, OWN, L"SKL_FNR_ICEMIRROR", 1, NONE, 1),
    ScriptBanner(128, SUCCESS, OWN, L"Deflecting enemy's bullet attacks!"),
};

const CScriptEvent kIcicle[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 42, 2.0f),
    ScriptSound(64, kIceA),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kZenkBeam[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kZenkBoomImage, 1, MoveShotStraightGlow, 64.0f, 0.0f),
    ScriptSound(48, kLaser02),
    ScriptObject(56, OWN, kZenkBoomImage, 1, MoveShotStraightGlow, 64.0f, 0.0f),
    ScriptSound(56, kLaser02),
    ScriptObject(64, OWN, kZenkBoomImage, 1, MoveShotStraightGlow, 64.0f, 0.0f),
    ScriptSound(64, kLaser02),
    ScriptObject(72, OWN, kZenkBoomImage, 1, MoveShotStraightGlow, 64.0f, 0.0f),
    ScriptSound(72, kLaser02),
    ScriptAnim(64, FOE, 7, 1.0f),
    ScriptSound(64, kSlashWeak),
    ScriptAnim(72, FOE, 7, 1.0f, 0.0f, 0.0f, true),
    ScriptSound(72, kSlashWeak),
    ScriptAnim(80, FOE, 7, 1.0f),
    ScriptSound(80, kSlashWeak),
    ScriptAnim(88, FOE, 7, 1.0f, 0.0f, 0.0f, true),
    ScriptSound(88, kSlashWeak),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kZenkDirectRg[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 2, 1.25f, 64.0f, 0.0f),
    ScriptSound(64, kHit005),
    ScriptAnim(80, FOE, 2, 1.25f),
    ScriptSound(80, kHit005),
    ScriptAnim(96, FOE, 14, 2.0f, -64.0f, 0.0f),
    ScriptSound(96, kBomb),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kZenkFlame[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 47, 2.0f, 0.0f, -32.0f),
    ScriptSound(64, kFire),
    ScriptOutcome(128, APPLIER),
    ScriptStatus(128, SUCCESS, FOE, L"SKL_FNR_ZENKFLAME", 4, DEFENSE_DOWN, 1),
    ScriptBanner(128, SUCCESS, FOE, L"Heat! Defense decreased!"),
};

// The user always burns itself; only a success burns the foe.
const CScriptEvent kZenkFlameRg[] = {
    ScriptAct(32),
    ScriptAnim(64, OWN, 47, 1.5f, 0.0f, 16.0f),
    ScriptAnim(64, FOE, 47, 1.5f, 0.0f, 16.0f),
    ScriptSound(64, kFire),
    ScriptAnim(80, OWN, 47, 1.5f, 32.0f, -16.0f),
    ScriptAnim(80, FOE, 47, 1.5f, 32.0f, -16.0f),
    ScriptSound(88, kFire),
    ScriptAnim(96, OWN, 47, 1.5f, -32.0f, -48.0f),
    ScriptAnim(96, FOE, 47, 1.5f, -32.0f, -48.0f),
    ScriptOutcome(128, APPLIER),
    ScriptStatus(128, ALWAYS, OWN, L"SKL_FNR_ZENKFLAME_RG_ME", 4, DEFENSE_DOWN, 1),
    ScriptBanner(128, ALWAYS, OWN, L"Self heat!"),
    ScriptStatus(128, SUCCESS, FOE, L"SKL_FNR_ZENKFLAME_RG_YOU", 4, DEFENSE_DOWNDOWN, 1),
    ScriptBanner(128, SUCCESS, FOE, L"Enemy heat!"),
};

const CScriptEvent kZenkRush[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 1, 1.5f),
    ScriptSound(64, kHit004),
    ScriptSound(80, kHit004),
    ScriptSound(96, kHit004),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kZenkRushRg[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 2, 1.5f, 64.0f, 0.0f),
    ScriptSound(64, kHit005),
    ScriptAnim(80, FOE, 2, 1.5f, 0.0f, 0.0f),
    ScriptSound(80, kHit005),
    ScriptAnim(96, FOE, 2, 1.5f, -64.0f, 0.0f),
    ScriptSound(96, kHit005),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kLauncherShow[] = {
    ScriptObject(48, OWN, kMissileImage, 2, MoveMissileCurveDown),
    ScriptSound(48, kLaunch),
    ScriptObject(56, OWN, kMissileImage, 2, MoveMissileCurveUp),
    ScriptSound(56, kLaunch),
    ScriptObject(64, OWN, kMissileImage, 2, MoveMissileCurveDown, -16.0f, 64.0f),
    ScriptSound(64, kLaunch),
    ScriptObject(72, OWN, kMissileImage, 2, MoveMissileCurveUp, -16.0f, -64.0f),
    ScriptSound(72, kLaunch),
};

const CScriptEvent kLockOn[] = {
    ScriptAct(32),
    ScriptAnim(64, OWN, 17, 1.5f),
    ScriptSound(64, kSet),
    ScriptOutcome(128, APPLIER),
    ScriptStatus(128, SUCCESS, OWN, L"SKL_FNR_LOCKON", 4, DEXTERITY_UPUP, 1),
    ScriptBanner(128, SUCCESS, OWN, L"Dexterity increased!"),
};

const CScriptEvent kTukkamor[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 2, 1.0f, 32.0f, 0.0f),
    ScriptSound(64, kHit004),
    ScriptAnim(72, FOE, 14, 1.5f),
    ScriptSound(72, kBomb),
    ScriptOutcome(128, DAMAGE),
};

// Everything but the seven bits, whose angles depend on the acting side (code).
const CScriptEvent kGimmoraBit[] = {
    ScriptAct(32),
    ScriptAnim(64, OWN, 20, 1.5f),
    ScriptSound(64, kSet),
    ScriptOutcome(128, APPLIER),
    ScriptStatus(128, SUCCESS, OWN, L"SKL_FNR_GIMMORABIT", 4, DEXTERITY_UPUP | DEFENSE_DOWN, 1),
    ScriptBanner(128, SUCCESS, OWN, L"Traded defense for dexterity!"),
};

const CScriptEvent kPhotonRifle[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kObbinRifleImage, 1, MoveShotStraightGlow, 48.0f, 0.0f),
    ScriptSound(48, kShot),
    ScriptAnim(64, FOE, 65, 1.5f),
    ScriptSound(64, kBom06),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kRifle[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kRifleImage, 1, MoveShotStraightGlow, 48.0f, 0.0f),
    ScriptSound(48, kShot),
    ScriptAnim(64, FOE, 66, 1.5f),
    ScriptSound(64, kBom06),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kRifleH[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kHyperRifleImage, 1, MoveStripGlow, 280.0f, 0.0f),
    ScriptSound(48, kBeam),
    ScriptAnim(72, FOE, 66, 2.0f),
    ScriptSound(72, kBom06),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kRoboBall[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kRoboBallImage, 2, MoveDropInAndRiseLow),
    ScriptSound(48, kSnap),
    ScriptAnim(64, FOE, 62, 1.0f),
    ScriptSound(64, kLaser02),
    ScriptSound(84, kBom06),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kRoboFinger[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kPindraRoboImage, 1, MoveSlideInFarBehind),
    ScriptObject(48, OWN, kRoboPunchImage, 1, MoveDropAndStay),
    ScriptSound(48, kSnap),
    ScriptSound(64, kSwingHard),
    ScriptAnim(76, FOE, 12, 2.0f, 0.0f, -32.0f),
    ScriptSound(76, kHit14b),
    ScriptOutcome(128, DAMAGE),
    ScriptChance(128, HIT, 25),
    ScriptStatus(128, CHANCE, FOE, L"SKL_FNR_ROBOFINGER", 3, NONE, 1),
    ScriptBanner(128, CHANCE, FOE, L"Staggered and immobilized!"),
};

const CScriptEvent kRoboKnuckle[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kPindraRoboImage, 1, MoveSlideInFarBehind),
    ScriptObject(48, OWN, kRoboPunchImage, 1, MoveLungeForward),
    ScriptSound(48, kSnap),
    ScriptSound(64, kSwingHard),
    ScriptAnim(76, FOE, 13, 2.0f, 64.0f, 0.0f),
    ScriptSound(76, kHit14b),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kRoboNeedle[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kRoboStingImage, 4, MoveSlideInThenCharge),
    ScriptSound(48, kSnap),
    ScriptAnim(96, FOE, 2, 1.0f, 64.0f, 0.0f),
    ScriptSound(96, kHit004),
    ScriptAnim(102, FOE, 2, 1.0f, 0.0f, 0.0f),
    ScriptSound(102, kHit004),
    ScriptAnim(108, FOE, 2, 1.0f, -64.0f, 0.0f),
    ScriptSound(108, kHit004),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kRoboPunch[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kRoboPunchImage, 1, MoveLungeForwardShort),
    ScriptSound(64, kSwingHard),
    ScriptAnim(76, FOE, 13, 2.0f, 64.0f, 0.0f),
    ScriptSound(76, kHit14b),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kRoboWheel[] = {
    ScriptAct(32),
    ScriptObject(64, OWN, kRoboWheelImage, 2, MoveRollAndHopSlow),
    ScriptSound(64, kSwing30c),
    ScriptSound(80, kSwing30c),
    ScriptSound(96, kSwing30c),
    ScriptAnim(96, FOE, 2, 1.5f),
    ScriptSound(96, kHit005),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kSeaWind[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 82, 8.0f, -64.0f, 0.0f),
    ScriptSound(64, kStrongBeam),
    ScriptAnim(96, FOE, 66, 3.0f, 64.0f, 48.0f),
    ScriptSound(96, kBom06),
    ScriptAnim(100, FOE, 66, 3.0f, 0.0f, -48.0f),
    ScriptSound(100, kBom06),
    ScriptAnim(104, FOE, 66, 3.0f, -64.0f, 48.0f),
    ScriptSound(104, kBom06),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kMezzunTokken[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 33, 3.0f),
    ScriptSound(64, kElectricChain),
    ScriptOutcome(128, APPLIER),
    ScriptStatus(128, SUCCESS, FOE, L"SKL_FNR_MEZZUNTOKKEN", 3, NONE, 1),
    ScriptBanner(128, SUCCESS, FOE, L"Actions sealed!"),
};

const CScriptEvent kSnowThaw[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 51, 3.0f),
    ScriptSound(64, kSwingHard),
    ScriptAnim(96, FOE, 8, 3.0f),
    ScriptAnim(96, FOE, 8, 3.0f, 0.0f, 0.0f, true),
    ScriptSound(96, kSlashStrong),
    ScriptOutcome(128, DAMAGE),
};

// Queued by the engine beside a thaw; the status is named without the skill's prefix.
const CScriptEvent kSnowThawHold[] = {
    ScriptAct(32),
    ScriptAnim(64, OWN, 16, 1.5f),
    ScriptSound(64, kSet),
    ScriptOutcome(128, APPLIER),
    ScriptStatus(128, SUCCESS, OWN, L"FNR_SNOWTHAW_HOLD", 1, DEFENSE_UPUP, 1),
};

const CScriptEvent kSnowWhite[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 51, 2.0f),
    ScriptSound(64, kSwing),
    ScriptAnim(72, FOE, 51, 2.0f, 0.0f, 0.0f, true),
    ScriptSound(72, kSwing),
    ScriptAnim(96, FOE, 8, 2.0f),
    ScriptSound(96, kSlashWeak),
    ScriptAnim(108, FOE, 8, 2.0f, 0.0f, 0.0f, true),
    ScriptSound(108, kSlashWeak),
    ScriptOutcome(128, DAMAGE),
};

// Everything but the seven bits (code).
const CScriptEvent kSpringStorm[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 74, 4.0f),
    ScriptSound(64, kHyper),
    ScriptAnim(64, FOE, 59, 1.0f, ScriptStarX(0, 64.0f), ScriptStarY(0, 64.0f)),
    ScriptAnim(68, FOE, 59, 0.75f, ScriptStarX(1, 64.0f), ScriptStarY(1, 64.0f)),
    ScriptAnim(72, FOE, 59, 1.0f, ScriptStarX(2, 64.0f), ScriptStarY(2, 64.0f)),
    ScriptAnim(76, FOE, 59, 0.75f, ScriptStarX(3, 64.0f), ScriptStarY(3, 64.0f)),
    ScriptAnim(80, FOE, 59, 1.0f, ScriptStarX(4, 64.0f), ScriptStarY(4, 64.0f)),
    ScriptSound(72, kBom06),
    ScriptSound(80, kBom06),
    ScriptSound(88, kBom06),
    ScriptSound(96, kBom06),
    ScriptSound(104, kBom06),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kStarBell[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 62, 1.0f, ScriptStarX(0, 48.0f), ScriptStarY(0, 48.0f)),
    ScriptSound(64, kLaser02),
    ScriptAnim(74, FOE, 62, 1.0f, ScriptStarX(1, 48.0f), ScriptStarY(1, 48.0f)),
    ScriptSound(74, kLaser02),
    ScriptAnim(84, FOE, 60, 1.0f, ScriptStarX(2, 48.0f), ScriptStarY(2, 48.0f)),
    ScriptSound(84, kLaser02),
    ScriptAnim(94, FOE, 60, 1.0f, ScriptStarX(3, 48.0f), ScriptStarY(3, 48.0f)),
    ScriptSound(94, kLaser02),
    ScriptAnim(104, FOE, 62, 1.0f, ScriptStarX(4, 48.0f), ScriptStarY(4, 48.0f)),
    ScriptSound(104, kLaser02),
    ScriptSound(84, kBom06),
    ScriptSound(94, kBom06),
    ScriptSound(104, kBom06),
    ScriptSound(114, kBom06),
    ScriptSound(124, kBom06),
    ScriptOutcome(128, DAMAGE),
};

const CScriptEvent kSunlight[] = {
    ScriptAct(32),
    ScriptObject(48, OWN, kSunlightImage, 1, MoveStripGlowFour, 280.0f, 0.0f),
    ScriptSound(48, kHyper),
    ScriptSound(48, kBeam),
    ScriptAnim(72, FOE, 65, 2.0f, 128.0f, 16.0f),
    ScriptSound(72, kBom06),
    ScriptAnim(80, FOE, 67, 2.25f, 64.0f, -24.0f),
    ScriptSound(80, kBom06),
    ScriptAnim(88, FOE, 68, 2.5f, 0.0f, 32.0f),
    ScriptSound(88, kBom06),
    ScriptAnim(96, FOE, 66, 2.75f, -64.0f, -48.0f),
    ScriptSound(96, kBom06),
    ScriptOutcome(128, DAMAGE),
    ScriptChance(128, HIT, 50),
    ScriptStatus(128, CHANCE, FOE, L"SKL_FNR_SUNLIGHT", NO_LIMIT, SPEED_DOWN, 1),
    ScriptBanner(128, CHANCE, FOE, L"Movement slowed!"),
};

const CScriptEvent kSword[] = {
    ScriptAct(32),
    ScriptAnim(64, FOE, 51, 2.0f),
    ScriptSound(64, kSwing),
    ScriptAnim(96, FOE, 8, 2.0f),
    ScriptSound(96, kSlashWeak),
    ScriptOutcome(128, DAMAGE),
};

// Everything but the seven bits (code).
const CScriptEvent kTentacle[] = {
    ScriptAct(32),
    ScriptAnim(72, FOE, 67, 0.75f, ScriptStarX(0, 64.0f), ScriptStarY(0, 64.0f)),
    ScriptSound(72, kBom06),
    ScriptAnim(80, FOE, 67, 0.75f, ScriptStarX(1, 64.0f), ScriptStarY(1, 64.0f)),
    ScriptSound(80, kBom06),
    ScriptAnim(88, FOE, 67, 0.75f, ScriptStarX(2, 64.0f), ScriptStarY(2, 64.0f)),
    ScriptSound(88, kBom06),
    ScriptAnim(96, FOE, 67, 0.75f, ScriptStarX(3, 64.0f), ScriptStarY(3, 64.0f)),
    ScriptSound(96, kBom06),
    ScriptAnim(104, FOE, 67, 0.75f, ScriptStarX(4, 64.0f), ScriptStarY(4, 64.0f)),
    ScriptSound(104, kBom06),
    ScriptOutcome(128, DAMAGE),
};

// clang-format on

// Seven bits leave the user in a fan: the i-th at base + step*i (screen angles), mirrored as
// pi - a when the acting side is 0.
void SpawnSevenBits(int side, EffectMover mover, float base, float step) {
  for (int i = 0; i < 7; ++i) {
    const float a = base + step * static_cast<float>(i);
    SpawnEffectObject(side, kGimmoraBitImage, 2, false, mover, nullptr, side == 0 ? kPi - a : a);
  }
  PlaySoundEffect(kBitCall);
}

// The bits of the storm and the tentacles.
void SpawnStormBits(int side) {
  SpawnSevenBits(side, MoveSpreadThenAim, -kPi / 2.0f, -2.0f * kPi / 7.0f);
}

bool SkillScript_FNR_GIMMORABIT(CActionContext* action) {
  if (ScriptFrame() == 48) SpawnSevenBits(action->side, MoveSpreadOut, -kPi / 2.0f, 2.0f * kPi / 7.0f);
  return RunScriptTable(kGimmoraBit, action);
}

bool SkillScript_FNR_LAUNCHER(CActionContext* action) {
  RunScriptTable(kLauncherShow, action);
  return RunScriptTable(kAttackFrame, action);
}

// The lances and the missiles together, on the same frames.
bool SkillScript_FNR_SHINYRAIN(CActionContext* action) {
  RunScriptTable(kUlminaLanceShow, action);
  RunScriptTable(kLauncherShow, action);
  return RunScriptTable(kAttackFrame, action);
}

bool SkillScript_FNR_SPRINGSTORM(CActionContext* action) {
  if (ScriptFrame() == 48) SpawnStormBits(action->side);
  return RunScriptTable(kSpringStorm, action);
}

bool SkillScript_FNR_TENTACLE(CActionContext* action) {
  if (ScriptFrame() == 48) SpawnStormBits(action->side);
  return RunScriptTable(kTentacle, action);
}

// Four chains stand up on the foe's card, each tilted from upright by its own small angle; the
// tilts are mirrored for side 1 so the picture is the same from either side.
bool SkillScript_FNR_ULMINACHAIN(CActionContext* action) {
  static const float kOffsets[4] = {64.0f, -32.0f, -64.0f, 32.0f};
  static const float kTilts[4] = {-0.2f, 0.1f, 0.2f, -0.1f};
  const int frame = ScriptFrame();
  const bool busy = RunScriptTable(kUlminaChain, action);
  for (int i = 0; i < 4; ++i) {
    if (frame != 48 + 8 * i) continue;
    const float xy[2] = {kOffsets[i], 0.0f};
    const float tilt = action->side == 0 ? kTilts[i] : -kTilts[i];
    SpawnEffectObject(OtherSide(action->side), kUlminaChainImage, 6, false, MovePlayOnceHold, xy,
                      kPi / 2.0f + tilt);
    PlaySoundEffect(kChain);
  }
  return busy;
}

bool SkillScript_FNR_ULMINALANCE(CActionContext* action) {
  RunScriptTable(kUlminaLanceShow, action);
  return RunScriptTable(kAttackFrame, action);
}

}  // namespace

// Every identifier of the group and what runs it (skills/cmn/skill_list.h).
#define SKILL_GROUP FNR
// clang-format off
#define FNR_SKILLS(TABLE, CODE, SHARED, NONE) \
  TABLE(ACCELERATOR, kAccelerator)            \
  TABLE(AVALANCHE, kAvalanche)                \
  TABLE(BIBANG, kBigBang)                     \
  TABLE(BIBANG_BOOT, kBigBangBoot)            \
  NONE(DASH)                                  \
  TABLE(DESTRUCTRAY, kDestructRay)            \
  TABLE(EARTHLIGHT, kEarthLight)              \
  TABLE(FORMING, kForming)                    \
  CODE(GIMMORABIT)                            \
  TABLE(GODKNOWS, kGodKnows)                  \
  TABLE(ICEMIRROR, kIceMirror)                \
  TABLE(ICICLE, kIcicle)                      \
  CODE(LAUNCHER)                              \
  TABLE(LOCKON, kLockOn)                      \
  TABLE(MEZZUNTOKKEN, kMezzunTokken)          \
  TABLE(PHOTONRIFLE, kPhotonRifle)            \
  TABLE(RIFLE, kRifle)                        \
  TABLE(RIFLE_H, kRifleH)                     \
  TABLE(ROBOBALL, kRoboBall)                  \
  TABLE(ROBOFINGER, kRoboFinger)              \
  TABLE(ROBOKNUCKLE, kRoboKnuckle)            \
  TABLE(ROBONEEDLE, kRoboNeedle)              \
  TABLE(ROBOPUNCH, kRoboPunch)                \
  TABLE(ROBOWHEEL, kRoboWheel)                \
  TABLE(SEAWIND, kSeaWind)                    \
  CODE(SHINYRAIN)                             \
  TABLE(SNOWTHAW, kSnowThaw)                  \
  TABLE(SNOWTHAW_HOLD, kSnowThawHold)         \
  TABLE(SNOWWHITE, kSnowWhite)                \
  CODE(SPRINGSTORM)                           \
  TABLE(STARBELL, kStarBell)                  \
  TABLE(SUNLIGHT, kSunlight)                  \
  TABLE(SWORD, kSword)                        \
  CODE(TENTACLE)                              \
  TABLE(TUKKAMOR, kTukkamor)                  \
  TABLE(ULMINABEAM, kUlminaBeam)              \
  CODE(ULMINACHAIN)                           \
  CODE(ULMINALANCE)                           \
  TABLE(ULMINALANCE_HY, kUlminaLanceHy)       \
  TABLE(ZENKBEAM, kZenkBeam)                  \
  TABLE(ZENKDIRECT_RG, kZenkDirectRg)         \
  TABLE(ZENKFLAME, kZenkFlame)                \
  TABLE(ZENKFLAME_RG, kZenkFlameRg)           \
  TABLE(ZENKRUSH, kZenkRush)                  \
  TABLE(ZENKRUSH_RG, kZenkRushRg)
// clang-format on

SKILL_GROUP_LIST(FnrSkillScripts, FNR_SKILLS)
