/*
 * Plays the skills of the FNR group and adds their special rules to the battle. Most skills are a
 * constant table of rows: the act pose at frame 32, pictures, animations and sounds from frame 48
 * on, and statuses and banners at frame 128. Where part of the show depends on the acting side or
 * is shared between skills, a function adds that part and returns the result of RunScriptTable.
 * The hook structs change battle rules, such as dodging an attack or sealing actions. FNR_SKILLS
 * at the end ties each identifier to its table, function and hooks, so a new skill needs a row
 * there.
 */
#include "skills/fnr/fnr_scripts.h"

#include <cwchar>

#include "data/character_table.h"
#include "data/random_table.h"
#include "battle/side_statuses.h"
#include "battle/banners.h"
#include "battle/battle_sides.h"
#include "battle/action_queue.h"
#include "shell/audio.h"
#include "shell/game_sounds.h"
#include "skills/cmn/script_rows.h"
#include "skills/cmn/skill_list.h"
#include "skills/cmn/skill_timeline.h"
#include "skills/effects/effect_services.h"

namespace {

using namespace script_rows;

// Each constant pairs one step of change with one card stat. They are joined with | inside a
// single Stat() call, so one status can move several stats at once, as kEarthLight does with
// attack, defense and speed.
constexpr int ATTACK_UPUP = ScriptStatBit(SCRIPT_STAT_UPUP, CARD_STAT_ATTACK);
constexpr int DEFENSE_UPUP = ScriptStatBit(SCRIPT_STAT_UPUP, CARD_STAT_DEFENSE);
constexpr int SPEED_UPUP = ScriptStatBit(SCRIPT_STAT_UPUP, CARD_STAT_SPEED);
constexpr int DEXTERITY_UPUP = ScriptStatBit(SCRIPT_STAT_UPUP, CARD_STAT_DEXTERITY);
// A DOWN bit weakens whoever receives the status. With .Foe() that is the enemy; without it the
// user pays the price, as in kGimmoraBit and the first status of kZenkFlameRg.
constexpr int DEFENSE_DOWN = ScriptStatBit(SCRIPT_STAT_DOWN, CARD_STAT_DEFENSE);
constexpr int DEFENSE_DOWNDOWN = ScriptStatBit(SCRIPT_STAT_DOWNDOWN, CARD_STAT_DEFENSE);
constexpr int SPEED_DOWN = ScriptStatBit(SCRIPT_STAT_DOWN, CARD_STAT_SPEED);

// Angles are float radians. The half turn serves to mirror the bits (kPi - a) and to stand the
// chains upright (kPi / 2).
constexpr float kPi = 3.14159265f;

const wchar_t kUlminaWingImage[] = L"fennory\\ulmina_wing";
const wchar_t kUlminaChainImage[] = L"fennory\\ulmina_chain";
// In both lance tables the red lance goes with slash animation 7 and the blue one with animation
// 6, so a change of image has to keep that pairing.
const wchar_t kLanceRedImage[] = L"fennory\\ulmina_lanceR";
const wchar_t kLanceBlueImage[] = L"fennory\\ulmina_lanceB";
const wchar_t kZenkBoomImage[] = L"fennory\\zenk_boom";
const wchar_t kMissileImage[] = L"fennory\\fnr_missile";
// Shared by three skills through SpawnSevenBits, so replacing this picture alters GIMMORABIT,
// SPRINGSTORM and TENTACLE together.
const wchar_t kGimmoraBitImage[] = L"fennory\\gmr_bit";
const wchar_t kObbinRifleImage[] = L"fennory\\obbin_rifle";
const wchar_t kRifleImage[] = L"fennory\\fnr_rifle";
const wchar_t kHyperRifleImage[] = L"fennory\\fnr_hyprifle";
const wchar_t kSunlightImage[] = L"fennory\\fnr_sunlight";
const wchar_t kRoboBallImage[] = L"fennory\\robo_ball";
// One picture serves kRoboFinger, kRoboKnuckle and kRoboPunch; each gives it a different mover.
const wchar_t kRoboPunchImage[] = L"fennory\\robo_punch";
const wchar_t kRoboStingImage[] = L"fennory\\robo_sting";
const wchar_t kRoboWheelImage[] = L"fennory\\robo_wheel";
const wchar_t kPindraRoboImage[] = L"zubbi\\pindra_robo";

// clang-format off

// The act pose and the damage of an attack whose presentation is a table of its own.
const CScriptTable kAttackFrame = {
    Motion(32),
    Damage(),
};

// The table only places the status. The gain itself comes from kAcceleratorHooks, which is tied to
// the same identifier in FNR_SKILLS, so the status string and the list row must be renamed
// together. Both closing rows need SUCCESS, so a failed use shows neither.
const CScriptTable kAccelerator = {
    Motion(32),
    Anim(64, 37, 1.5f),
    Snd(64, kSoundEtcHyper),
    Applier(),
    Status(128, L"SKL_FNR_ACCELERATOR").Turns(4).Stack(1).If(SUCCESS),
    Banner(128, L"Pre-emptive attack!").If(SUCCESS),
};

const CScriptTable kAvalanche = {
    Motion(32),
    Anim(64, 43, 2.0f).Foe(),
    Snd(64, kSoundPelnofuIceMagic2),
    Damage(),
};

// Besides being chosen directly, this skill is forced as a command by kBigBangBootHooks, which
// names its full identifier. The charge sound at 64 and the explosion at 80 accompany one and the
// same animation.
const CScriptTable kBigBang = {
    Motion(32),
    Anim(64, 46, 2.5f).Foe(),
    Snd(64, kSoundEtcCharge),
    Snd(80, kSoundVasteloExplosion),
    Damage(),
};

// Charging only: no outcome popup, the status makes next turn's command the big bang.
const CScriptTable kBigBangBoot = {
    Motion(32),
    Anim(64, 18, 1.5f),
    Snd(64, kSoundEtcCharge),
    Status(128, L"SKL_FNR_BIBANG_BOOT").Turns(2).Stack(1).If(SUCCESS),
    Banner(128, L"Tremendous energy gathers!").If(SUCCESS),
};

// The beam starts at 64 and three blasts follow at 96, 100 and 104, each with its sound on the
// same frame. Their offsets (64, 48), (0, -48) and (-64, 48) form a triangle over the foe.
// kSeaWind repeats these frames and offsets with other animations and sizes.
const CScriptTable kDestructRay = {
    Motion(32),
    Anim(64, 83, 5.0f).Foe().At(96.0f, 0.0f),
    Snd(64, kSoundVasteloStrongBeamShot),
    Anim(96, 65, 1.5f).Foe().At(64.0f, 48.0f),
    Snd(96, kSoundEtcBomb06),
    Anim(100, 65, 1.5f).Foe().At(0.0f, -48.0f),
    Snd(100, kSoundEtcBomb06),
    Anim(104, 65, 1.5f).Foe().At(-64.0f, 48.0f),
    Snd(104, kSoundEtcBomb06),
    Damage(),
};

// The banner comes before the status here.
const CScriptTable kEarthLight = {
    Motion(32),
    Anim(64, 89, 3.0f),
    Snd(64, kSoundPelnofuTwinkle),
    Applier(),
    Banner(128, L"Planet's energy increases abilities!").If(SUCCESS),
    Status(128, L"SKL_FNR_EARTHLIGHT").Turns(6).Stat(ATTACK_UPUP | DEFENSE_UPUP | SPEED_UPUP).Stack(1).If(SUCCESS),
};

// The revive itself is the engine's: it queues this skill in place of the knock-out.
const CScriptTable kForming = {
    Motion(32),
    Anim(64, 91, 3.0f),
    Snd(64, kSoundPelnofuHealMagic),
    Heal(),
};

// The pair (-sin, cos) turns the star's angle by a quarter circle: k = 1 is 144 degrees, which
// gives about (-37.6, -51.8). Each point gets a slash and its mirror image on the same frame, and
// the points follow 8 frames apart from 64 to 96. The Chance row has to stay ahead of the rows
// that test CHANCE: one draw of 50 in 100, made only on a hit, decides both the status and its
// banner, so they appear together or not at all.
const CScriptTable kGodKnows = {
    Motion(32),
    Obj(48, kUlminaWingImage, 1, MoveGrowGlow),
    Snd(48, kSoundEtcHyper),
    // Five slashes in star order, starting from the top: (64 cos b, 64 sin b), b = pi/2 + k*4pi/5.
    Anim(64, 7, 2.0f).Foe().At(-64.0f * kScriptStarSin[0], 64.0f * kScriptStarCos[0]),
    Anim(64, 7, 2.0f).Foe().At(-64.0f * kScriptStarSin[0], 64.0f * kScriptStarCos[0]).Mirrored(),
    Snd(64, kSoundEtcSlashWeak),
    Anim(72, 6, 2.0f).Foe().At(-64.0f * kScriptStarSin[1], 64.0f * kScriptStarCos[1]),
    Anim(72, 6, 2.0f).Foe().At(-64.0f * kScriptStarSin[1], 64.0f * kScriptStarCos[1]).Mirrored(),
    Snd(72, kSoundEtcSlashWeak),
    Anim(80, 7, 2.0f).Foe().At(-64.0f * kScriptStarSin[2], 64.0f * kScriptStarCos[2]),
    Anim(80, 7, 2.0f).Foe().At(-64.0f * kScriptStarSin[2], 64.0f * kScriptStarCos[2]).Mirrored(),
    Snd(80, kSoundEtcSlashWeak),
    Anim(88, 6, 2.0f).Foe().At(-64.0f * kScriptStarSin[3], 64.0f * kScriptStarCos[3]),
    Anim(88, 6, 2.0f).Foe().At(-64.0f * kScriptStarSin[3], 64.0f * kScriptStarCos[3]).Mirrored(),
    Snd(88, kSoundEtcSlashWeak),
    Anim(96, 7, 2.0f).Foe().At(-64.0f * kScriptStarSin[4], 64.0f * kScriptStarCos[4]),
    Anim(96, 7, 2.0f).Foe().At(-64.0f * kScriptStarSin[4], 64.0f * kScriptStarCos[4]).Mirrored(),
    Snd(96, kSoundEtcSlashWeak),
    Damage(),
    Chance(128, 50).If(HIT),
    Status(128, L"SKL_FNR_GODKNOWS").Foe().Stat(DEFENSE_DOWN).Stack(1).If(CHANCE),
    Banner(128, L"Took a hard beating, defense down!").Foe().If(CHANCE),
};

const CScriptTable kUlminaBeam = {
    Motion(32),
    Anim(64, 87, 5.0f).Foe().At(96.0f, 0.0f),
    Snd(64, kSoundVasteloStrongBeamShot),
    Damage(),
};

// Everything but the chains, whose tilt depends on the acting side (code).
const CScriptTable kUlminaChain = {
    Motion(32),
    Applier(),
    Status(128, L"SKL_FNR_ULMINACHAIN").Foe().Turns(3).Stack(1).If(SUCCESS),
    Banner(128, L"Chained!").Foe().If(SUCCESS),
};

// Holds pictures and sounds but no Motion or Damage, because its callers run kAttackFrame beside
// it to supply both. A Damage row here would give ULMINALANCE and SHINYRAIN a second one. Each
// lance is answered 16 frames later by a crossed slash at its own height: red leaves at 48 and
// strikes at 64 on y -32, blue leaves at 56 and strikes at 72 on y 32.
const CScriptTable kUlminaLanceShow = {
    Obj(48, kLanceRedImage, 1, MoveShotStraight).At(64.0f, -32.0f),
    Snd(48, kSoundPelnofuThrow),
    Obj(56, kLanceBlueImage, 1, MoveShotStraight).At(64.0f, 32.0f),
    Snd(56, kSoundPelnofuThrow),
    Anim(64, 7, 1.0f).Foe().At(0.0f, -32.0f),
    Anim(64, 7, 1.0f).Foe().At(0.0f, -32.0f).Mirrored(),
    Snd(64, kSoundEtcSlashWeak),
    Anim(72, 6, 1.0f).Foe().At(0.0f, 32.0f),
    Anim(72, 6, 1.0f).Foe().At(0.0f, 32.0f).Mirrored(),
    Snd(72, kSoundEtcSlashWeak),
};

// Rows are grouped into throws and then hits, not sorted by frame: the throw at 80 stands before
// the hit at 64. Lance k leaves at 48 + 8k and strikes at 64 + 8k, so k = 3 leaves at 72 and
// strikes at 88. A throw and its hit must be moved by the same amount to keep that gap. Unlike
// kUlminaLanceShow, this table carries its own pose and damage and needs no kAttackFrame.
const CScriptTable kUlminaLanceHy = {
    Motion(32),
    Obj(48, kLanceRedImage, 1, MoveShotStraight).At(ScriptStarX(0, 64.0f, 32.0f), ScriptStarY(0, 32.0f)),
    Snd(48, kSoundPelnofuThrow),
    Obj(56, kLanceRedImage, 1, MoveShotStraight).At(ScriptStarX(1, 64.0f, 32.0f), ScriptStarY(1, 32.0f)),
    Snd(56, kSoundPelnofuThrow),
    Obj(64, kLanceBlueImage, 1, MoveShotStraight).At(ScriptStarX(2, 64.0f, 32.0f), ScriptStarY(2, 32.0f)),
    Snd(64, kSoundPelnofuThrow),
    Obj(72, kLanceBlueImage, 1, MoveShotStraight).At(ScriptStarX(3, 64.0f, 32.0f), ScriptStarY(3, 32.0f)),
    Snd(72, kSoundPelnofuThrow),
    Obj(80, kLanceRedImage, 1, MoveShotStraight).At(ScriptStarX(4, 64.0f, 32.0f), ScriptStarY(4, 32.0f)),
    Snd(80, kSoundPelnofuThrow),
    Anim(64, 7, 1.0f).Foe().At(ScriptStarX(0, 64.0f), ScriptStarY(0, 32.0f)),
    Anim(64, 7, 1.0f).Foe().At(ScriptStarX(0, 64.0f), ScriptStarY(0, 32.0f)).Mirrored(),
    Snd(64, kSoundEtcSlashWeak),
    Anim(72, 7, 1.0f).Foe().At(ScriptStarX(1, 64.0f), ScriptStarY(1, 32.0f)),
    Anim(72, 7, 1.0f).Foe().At(ScriptStarX(1, 64.0f), ScriptStarY(1, 32.0f)).Mirrored(),
    Snd(72, kSoundEtcSlashWeak),
    Anim(80, 6, 1.0f).Foe().At(ScriptStarX(2, 64.0f), ScriptStarY(2, 32.0f)),
    Anim(80, 6, 1.0f).Foe().At(ScriptStarX(2, 64.0f), ScriptStarY(2, 32.0f)).Mirrored(),
    Snd(80, kSoundEtcSlashWeak),
    Anim(88, 6, 1.0f).Foe().At(ScriptStarX(3, 64.0f), ScriptStarY(3, 32.0f)),
    Anim(88, 6, 1.0f).Foe().At(ScriptStarX(3, 64.0f), ScriptStarY(3, 32.0f)).Mirrored(),
    Snd(88, kSoundEtcSlashWeak),
    Anim(96, 7, 1.0f).Foe().At(ScriptStarX(4, 64.0f), ScriptStarY(4, 32.0f)),
    Anim(96, 7, 1.0f).Foe().At(ScriptStarX(4, 64.0f), ScriptStarY(4, 32.0f)).Mirrored(),
    Snd(96, kSoundEtcSlashWeak),
    Damage(),
};

// The status lasts a single turn, and the deflecting is done by kIceMirrorHooks. That hook names
// animation 28 as well, so raising the mirror and deflecting with it look alike only while both
// numbers agree.
const CScriptTable kIceMirror = {
    Motion(32),
    Anim(64, 28, 1.5f),
    Snd(64, kSoundEtcShield),
    Applier(),
    Status(128, L"SKL_FNR_ICEMIRROR").Turns(1).Stack(1).If(SUCCESS),
    Banner(128, L"Deflecting enemy's bullet attacks!").If(SUCCESS),
};

const CScriptTable kIcicle = {
    Motion(32),
    Anim(64, 42, 2.0f).Foe(),
    Snd(64, kSoundPelnofuIceMagic),
    Damage(),
};

// Four shots leave at 48, 56, 64 and 72, and each lands 16 frames later, at 64, 72, 80 and 88, so
// the last two shots leave while the first hits already show. Every second hit is mirrored, which
// varies the one slash animation used for all four.
const CScriptTable kZenkBeam = {
    Motion(32),
    Obj(48, kZenkBoomImage, 1, MoveShotStraightGlow).At(64.0f, 0.0f),
    Snd(48, kSoundEtcSmallBeamShot),
    Obj(56, kZenkBoomImage, 1, MoveShotStraightGlow).At(64.0f, 0.0f),
    Snd(56, kSoundEtcSmallBeamShot),
    Obj(64, kZenkBoomImage, 1, MoveShotStraightGlow).At(64.0f, 0.0f),
    Snd(64, kSoundEtcSmallBeamShot),
    Obj(72, kZenkBoomImage, 1, MoveShotStraightGlow).At(64.0f, 0.0f),
    Snd(72, kSoundEtcSmallBeamShot),
    Anim(64, 7, 1.0f).Foe(),
    Snd(64, kSoundEtcSlashWeak),
    Anim(72, 7, 1.0f).Foe().Mirrored(),
    Snd(72, kSoundEtcSlashWeak),
    Anim(80, 7, 1.0f).Foe(),
    Snd(80, kSoundEtcSlashWeak),
    Anim(88, 7, 1.0f).Foe().Mirrored(),
    Snd(88, kSoundEtcSlashWeak),
    Damage(),
};

// Three blows cross the card at 64, 80 and 96, from x 64 over the middle to -64. kZenkRushRg has
// the same rhythm, but here the last blow switches to a larger animation with a bomb sound.
const CScriptTable kZenkDirectRg = {
    Motion(32),
    Anim(64, 2, 1.25f).Foe().At(64.0f, 0.0f),
    Snd(64, kSoundMatchHit005),
    Anim(80, 2, 1.25f).Foe(),
    Snd(80, kSoundMatchHit005),
    Anim(96, 14, 2.0f).Foe().At(-64.0f, 0.0f),
    Snd(96, kSoundVasteloBomb),
    Damage(),
};

// The loss of defense is part of the status, so it needs no row of its own and is bound to the
// status's four turns.
const CScriptTable kZenkFlame = {
    Motion(32),
    Anim(64, 47, 2.0f).Foe().At(0.0f, -32.0f),
    Snd(64, kSoundMatchFire),
    Applier(),
    Status(128, L"SKL_FNR_ZENKFLAME").Foe().Turns(4).Stat(DEFENSE_DOWN).Stack(1).If(SUCCESS),
    Banner(128, L"Heat! Defense decreased!").Foe().If(SUCCESS),
};

// The user always burns itself; only a success burns the foe.
const CScriptTable kZenkFlameRg = {
    Motion(32),
    Anim(64, 47, 1.5f).At(0.0f, 16.0f),
    Anim(64, 47, 1.5f).Foe().At(0.0f, 16.0f),
    Snd(64, kSoundMatchFire),
    Anim(80, 47, 1.5f).At(32.0f, -16.0f),
    Anim(80, 47, 1.5f).Foe().At(32.0f, -16.0f),
    Snd(88, kSoundMatchFire),
    Anim(96, 47, 1.5f).At(-32.0f, -48.0f),
    Anim(96, 47, 1.5f).Foe().At(-32.0f, -48.0f),
    Applier(),
    Status(128, L"SKL_FNR_ZENKFLAME_RG_ME").Turns(4).Stat(DEFENSE_DOWN).Stack(1),
    Banner(128, L"Self heat!"),
    Status(128, L"SKL_FNR_ZENKFLAME_RG_YOU").Foe().Turns(4).Stat(DEFENSE_DOWNDOWN).Stack(1).If(SUCCESS),
    Banner(128, L"Enemy heat!").Foe().If(SUCCESS),
};

// One animation stands for the whole rush; repeating the hit sound at 80 and 96 suggests the
// further blows.
const CScriptTable kZenkRush = {
    Motion(32),
    Anim(64, 1, 1.5f).Foe(),
    Snd(64, kSoundMatchHit004),
    Snd(80, kSoundMatchHit004),
    Snd(96, kSoundMatchHit004),
    Damage(),
};

const CScriptTable kZenkRushRg = {
    Motion(32),
    Anim(64, 2, 1.5f).Foe().At(64.0f, 0.0f),
    Snd(64, kSoundMatchHit005),
    Anim(80, 2, 1.5f).Foe(),
    Snd(80, kSoundMatchHit005),
    Anim(96, 2, 1.5f).Foe().At(-64.0f, 0.0f),
    Snd(96, kSoundMatchHit005),
    Damage(),
};

// Carries no Motion or Damage, so a script that plays it must also run kAttackFrame. Four missiles
// leave 8 frames apart, alternating between the two curve movers, and the later two start from y
// 64 and y -64. No impact animation is listed.
const CScriptTable kLauncherShow = {
    Obj(48, kMissileImage, 2, MoveMissileCurveDown),
    Snd(48, kSoundVasteloLaunch),
    Obj(56, kMissileImage, 2, MoveMissileCurveUp),
    Snd(56, kSoundVasteloLaunch),
    Obj(64, kMissileImage, 2, MoveMissileCurveDown).At(-16.0f, 64.0f),
    Snd(64, kSoundVasteloLaunch),
    Obj(72, kMissileImage, 2, MoveMissileCurveUp).At(-16.0f, -64.0f),
    Snd(72, kSoundVasteloLaunch),
};

// Gives the same dexterity gain for the same four turns as kGimmoraBit, but without that skill's
// loss of defense.
const CScriptTable kLockOn = {
    Motion(32),
    Anim(64, 17, 1.5f),
    Snd(64, kSoundPelnofuSet),
    Applier(),
    Status(128, L"SKL_FNR_LOCKON").Turns(4).Stat(DEXTERITY_UPUP).Stack(1).If(SUCCESS),
    Banner(128, L"Dexterity increased!").If(SUCCESS),
};

const CScriptTable kTukkamor = {
    Motion(32),
    Anim(64, 2, 1.0f).Foe().At(32.0f, 0.0f),
    Snd(64, kSoundMatchHit004),
    Anim(72, 14, 1.5f).Foe(),
    Snd(72, kSoundVasteloBomb),
    Damage(),
};

// Everything but the seven bits, whose angles depend on the acting side (code).
const CScriptTable kGimmoraBit = {
    Motion(32),
    Anim(64, 20, 1.5f),
    Snd(64, kSoundPelnofuSet),
    Applier(),
    Status(128, L"SKL_FNR_GIMMORABIT").Turns(4).Stat(DEXTERITY_UPUP | DEFENSE_DOWN).Stack(1).If(SUCCESS),
    Banner(128, L"Traded defense for dexterity!").If(SUCCESS),
};

const CScriptTable kPhotonRifle = {
    Motion(32),
    Obj(48, kObbinRifleImage, 1, MoveShotStraightGlow).At(48.0f, 0.0f),
    Snd(48, kSoundVasteloWeakShot),
    Anim(64, 65, 1.5f).Foe(),
    Snd(64, kSoundEtcBomb06),
    Damage(),
};

const CScriptTable kRifle = {
    Motion(32),
    Obj(48, kRifleImage, 1, MoveShotStraightGlow).At(48.0f, 0.0f),
    Snd(48, kSoundVasteloWeakShot),
    Anim(64, 66, 1.5f).Foe(),
    Snd(64, kSoundEtcBomb06),
    Damage(),
};

// The blast comes 24 frames after the shot (48 to 72), against 16 frames in kRifle and
// kPhotonRifle (48 to 64).
const CScriptTable kRifleH = {
    Motion(32),
    Obj(48, kHyperRifleImage, 1, MoveStripGlow).At(280.0f, 0.0f),
    Snd(48, kSoundVasteloBeamShot),
    Anim(72, 66, 2.0f).Foe(),
    Snd(72, kSoundEtcBomb06),
    Damage(),
};

// The explosion sound at 84 follows the shot at 64 by 20 frames; kStarBell keeps the same gap for
// each of its five points.
const CScriptTable kRoboBall = {
    Motion(32),
    Obj(48, kRoboBallImage, 2, MoveDropInAndRiseLow),
    Snd(48, kSoundPelnofuSnap),
    Anim(64, 62, 1.0f).Foe(),
    Snd(64, kSoundEtcSmallBeamShot),
    Snd(84, kSoundEtcBomb06),
    Damage(),
};

// The damage does not depend on the Chance row; only the status and its banner do, with 25 in 100
// after a hit. The status has no stat bits because its effect is the sealed action from
// kSealHooks, found under this same identifier in FNR_SKILLS.
const CScriptTable kRoboFinger = {
    Motion(32),
    Obj(48, kPindraRoboImage, 1, MoveSlideInFarBehind),
    Obj(48, kRoboPunchImage, 1, MoveDropAndStay),
    Snd(48, kSoundPelnofuSnap),
    Snd(64, kSoundEtcSwingHard),
    Anim(76, 12, 2.0f).Foe().At(0.0f, -32.0f),
    Snd(76, kSoundMatchHit14b),
    Damage(),
    Chance(128, 25).If(HIT),
    Status(128, L"SKL_FNR_ROBOFINGER").Foe().Turns(3).Stack(1).If(CHANCE),
    Banner(128, L"Staggered and immobilized!").Foe().If(CHANCE),
};

// Swing sound at 64 and impact at 76 are common to kRoboFinger, kRoboKnuckle and kRoboPunch, so a
// change of rhythm in one makes it differ from the other two.
const CScriptTable kRoboKnuckle = {
    Motion(32),
    Obj(48, kPindraRoboImage, 1, MoveSlideInFarBehind),
    Obj(48, kRoboPunchImage, 1, MoveLungeForward),
    Snd(48, kSoundPelnofuSnap),
    Snd(64, kSoundEtcSwingHard),
    Anim(76, 13, 2.0f).Foe().At(64.0f, 0.0f),
    Snd(76, kSoundMatchHit14b),
    Damage(),
};

// The hits begin as late as 96 and then come every 6 frames, at 96, 102 and 108, passing from x 64
// over the middle to -64.
const CScriptTable kRoboNeedle = {
    Motion(32),
    Obj(48, kRoboStingImage, 4, MoveSlideInThenCharge),
    Snd(48, kSoundPelnofuSnap),
    Anim(96, 2, 1.0f).Foe().At(64.0f, 0.0f),
    Snd(96, kSoundMatchHit004),
    Anim(102, 2, 1.0f).Foe(),
    Snd(102, kSoundMatchHit004),
    Anim(108, 2, 1.0f).Foe().At(-64.0f, 0.0f),
    Snd(108, kSoundMatchHit004),
    Damage(),
};

const CScriptTable kRoboPunch = {
    Motion(32),
    Obj(48, kRoboPunchImage, 1, MoveLungeForwardShort),
    Snd(64, kSoundEtcSwingHard),
    Anim(76, 13, 2.0f).Foe().At(64.0f, 0.0f),
    Snd(76, kSoundMatchHit14b),
    Damage(),
};

// The swing sound repeats every 16 frames, and its third one shares frame 96 with the hit.
const CScriptTable kRoboWheel = {
    Motion(32),
    Obj(64, kRoboWheelImage, 2, MoveRollAndHopSlow),
    Snd(64, kSoundMatchSwing30c),
    Snd(80, kSoundMatchSwing30c),
    Snd(96, kSoundMatchSwing30c),
    Anim(96, 2, 1.5f).Foe(),
    Snd(96, kSoundMatchHit005),
    Damage(),
};

const CScriptTable kSeaWind = {
    Motion(32),
    Anim(64, 82, 8.0f).Foe().At(-64.0f, 0.0f),
    Snd(64, kSoundVasteloStrongBeamShot),
    Anim(96, 66, 3.0f).Foe().At(64.0f, 48.0f),
    Snd(96, kSoundEtcBomb06),
    Anim(100, 66, 3.0f).Foe().At(0.0f, -48.0f),
    Snd(100, kSoundEtcBomb06),
    Anim(104, 66, 3.0f).Foe().At(-64.0f, 48.0f),
    Snd(104, kSoundEtcBomb06),
    Damage(),
};

// The status has no stat bits: it only carries the rule of kSealHooks for three turns.
const CScriptTable kMezzunTokken = {
    Motion(32),
    Anim(64, 33, 3.0f).Foe(),
    Snd(64, kSoundVasteloElectricChain),
    Applier(),
    Status(128, L"SKL_FNR_MEZZUNTOKKEN").Foe().Turns(3).Stack(1).If(SUCCESS),
    Banner(128, L"Actions sealed!").Foe().If(SUCCESS),
};

// The slash and its mirror image share frame 96 and so cross each other, whereas the two slashes
// of kSnowWhite fall at 96 and 108. The gain in defense is not in this table; it comes from
// kSnowThawHold, a second action that SnowThawQueued adds.
const CScriptTable kSnowThaw = {
    Motion(32),
    Anim(64, 51, 3.0f).Foe(),
    Snd(64, kSoundEtcSwingHard),
    Anim(96, 8, 3.0f).Foe(),
    Anim(96, 8, 3.0f).Foe().Mirrored(),
    Snd(96, kSoundEtcSlashStrong),
    Damage(),
};

// Queued by the engine beside a thaw; the status is named without the skill's prefix.
const CScriptTable kSnowThawHold = {
    Motion(32),
    Anim(64, 16, 1.5f),
    Snd(64, kSoundPelnofuSet),
    Applier(),
    Status(128, L"FNR_SNOWTHAW_HOLD").Turns(1).Stat(DEFENSE_UPUP).Stack(1).If(SUCCESS),
};

const CScriptTable kSnowWhite = {
    Motion(32),
    Anim(64, 51, 2.0f).Foe(),
    Snd(64, kSoundEtcSwing),
    Anim(72, 51, 2.0f).Foe().Mirrored(),
    Snd(72, kSoundEtcSwing),
    Anim(96, 8, 2.0f).Foe(),
    Snd(96, kSoundEtcSlashWeak),
    Anim(108, 8, 2.0f).Foe().Mirrored(),
    Snd(108, kSoundEtcSlashWeak),
    Damage(),
};

// Everything but the seven bits (code).
const CScriptTable kSpringStorm = {
    Motion(32),
    Anim(64, 74, 4.0f).Foe(),
    Snd(64, kSoundEtcHyper),
    Anim(64, 59, 1.0f).Foe().At(ScriptStarX(0, 64.0f), ScriptStarY(0, 64.0f)),
    Anim(68, 59, 0.75f).Foe().At(ScriptStarX(1, 64.0f), ScriptStarY(1, 64.0f)),
    Anim(72, 59, 1.0f).Foe().At(ScriptStarX(2, 64.0f), ScriptStarY(2, 64.0f)),
    Anim(76, 59, 0.75f).Foe().At(ScriptStarX(3, 64.0f), ScriptStarY(3, 64.0f)),
    Anim(80, 59, 1.0f).Foe().At(ScriptStarX(4, 64.0f), ScriptStarY(4, 64.0f)),
    Snd(72, kSoundEtcBomb06),
    Snd(80, kSoundEtcBomb06),
    Snd(88, kSoundEtcBomb06),
    Snd(96, kSoundEtcBomb06),
    Snd(104, kSoundEtcBomb06),
    Damage(),
};

// Point k of the star flashes at 64 + 10k and its explosion sounds 20 frames later, so k = 4
// flashes at 104 and sounds at 124. The explosion sounds stand in a block after the flashes, so
// retiming one point means changing rows in two places.
const CScriptTable kStarBell = {
    Motion(32),
    Anim(64, 62, 1.0f).Foe().At(ScriptStarX(0, 48.0f), ScriptStarY(0, 48.0f)),
    Snd(64, kSoundEtcSmallBeamShot),
    Anim(74, 62, 1.0f).Foe().At(ScriptStarX(1, 48.0f), ScriptStarY(1, 48.0f)),
    Snd(74, kSoundEtcSmallBeamShot),
    Anim(84, 60, 1.0f).Foe().At(ScriptStarX(2, 48.0f), ScriptStarY(2, 48.0f)),
    Snd(84, kSoundEtcSmallBeamShot),
    Anim(94, 60, 1.0f).Foe().At(ScriptStarX(3, 48.0f), ScriptStarY(3, 48.0f)),
    Snd(94, kSoundEtcSmallBeamShot),
    Anim(104, 62, 1.0f).Foe().At(ScriptStarX(4, 48.0f), ScriptStarY(4, 48.0f)),
    Snd(104, kSoundEtcSmallBeamShot),
    Snd(84, kSoundEtcBomb06),
    Snd(94, kSoundEtcBomb06),
    Snd(104, kSoundEtcBomb06),
    Snd(114, kSoundEtcBomb06),
    Snd(124, kSoundEtcBomb06),
    Damage(),
};

// Four blasts come 8 frames apart from 72 to 96, with x falling by 64 each time (128, 64, 0, -64)
// and the size growing from 2.0 to 2.75. As in kGodKnows, the status is given no Turns(), so the
// table sets no length for it, and one draw after a hit decides both status and banner.
const CScriptTable kSunlight = {
    Motion(32),
    Obj(48, kSunlightImage, 1, MoveStripGlowFour).At(280.0f, 0.0f),
    Snd(48, kSoundEtcHyper),
    Snd(48, kSoundVasteloBeamShot),
    Anim(72, 65, 2.0f).Foe().At(128.0f, 16.0f),
    Snd(72, kSoundEtcBomb06),
    Anim(80, 67, 2.25f).Foe().At(64.0f, -24.0f),
    Snd(80, kSoundEtcBomb06),
    Anim(88, 68, 2.5f).Foe().At(0.0f, 32.0f),
    Snd(88, kSoundEtcBomb06),
    Anim(96, 66, 2.75f).Foe().At(-64.0f, -48.0f),
    Snd(96, kSoundEtcBomb06),
    Damage(),
    Chance(128, 50).If(HIT),
    Status(128, L"SKL_FNR_SUNLIGHT").Foe().Stat(SPEED_DOWN).Stack(1).If(CHANCE),
    Banner(128, L"Movement slowed!").Foe().If(CHANCE),
};

const CScriptTable kSword = {
    Motion(32),
    Anim(64, 51, 2.0f).Foe(),
    Snd(64, kSoundEtcSwing),
    Anim(96, 8, 2.0f).Foe(),
    Snd(96, kSoundEtcSlashWeak),
    Damage(),
};

// Everything but the seven bits (code).
const CScriptTable kTentacle = {
    Motion(32),
    Anim(72, 67, 0.75f).Foe().At(ScriptStarX(0, 64.0f), ScriptStarY(0, 64.0f)),
    Snd(72, kSoundEtcBomb06),
    Anim(80, 67, 0.75f).Foe().At(ScriptStarX(1, 64.0f), ScriptStarY(1, 64.0f)),
    Snd(80, kSoundEtcBomb06),
    Anim(88, 67, 0.75f).Foe().At(ScriptStarX(2, 64.0f), ScriptStarY(2, 64.0f)),
    Snd(88, kSoundEtcBomb06),
    Anim(96, 67, 0.75f).Foe().At(ScriptStarX(3, 64.0f), ScriptStarY(3, 64.0f)),
    Snd(96, kSoundEtcBomb06),
    Anim(104, 67, 0.75f).Foe().At(ScriptStarX(4, 64.0f), ScriptStarY(4, 64.0f)),
    Snd(104, kSoundEtcBomb06),
    Damage(),
};

// clang-format on

// Seven bits leave the user in a fan: the i-th at base + step*i (screen angles), mirrored as
// pi - a when the acting side is 0.
void SpawnSevenBits(int side, EffectMover mover, float base, float step) {
  // With a step of 2 pi / 7 the seven angles divide the full circle: from -90 degrees the next are
  // about -38.6 and 12.9, and an eighth would fall on the first again. The count here and the step
  // passed by the callers therefore have to change together.
  for (int i = 0; i < 7; ++i) {
    const float a = base + step * static_cast<float>(i);
    // kPi - a flips the angle about the vertical: -38.6 degrees becomes 218.6, while the first
    // bit's -90 becomes 270, which is the same direction. Both sides thus begin with the same bit
    // and go round opposite ways. No offset is passed, unlike for the chains.
    SpawnEffectObject(side, kGimmoraBitImage, 2, false, mover, nullptr, side == 0 ? kPi - a : a);
  }
  // Stands after the loop so that seven bits make one call sound, not seven at once.
  PlaySoundEffect(kSoundEtcBitCall);
}

// The bits of the storm and the tentacles.
void SpawnStormBits(int side) {
  // The negative step goes round the other way from GIMMORABIT: the second bit is at about -141.4
  // degrees instead of -38.6. Over the full circle the seven directions are the same; only their
  // order changes.
  SpawnSevenBits(side, MoveSpreadThenAim, -kPi / 2.0f, -2.0f * kPi / 7.0f);
}

bool SkillScript_FNR_GIMMORABIT(CActionContext* action) {
  // The test for exactly 48 keeps the launch to one frame; with >= later calls would send out
  // seven more bits each time. The table's own animation and sound follow at 64.
  if (ScriptFrame() == 48) SpawnSevenBits(action->side, MoveSpreadOut, -kPi / 2.0f, 2.0f * kPi / 7.0f);
  return RunScriptTable(kGimmoraBit, action);
}

bool SkillScript_FNR_LAUNCHER(CActionContext* action) {
  // The result of the show is dropped. What the caller gets comes from kAttackFrame, the table
  // that holds the damage, so the show alone cannot keep the action going.
  RunScriptTable(kLauncherShow, action);
  return RunScriptTable(kAttackFrame, action);
}

// The lances and the missiles together, on the same frames.
bool SkillScript_FNR_SHINYRAIN(CActionContext* action) {
  // On frames 48 and 56 a lance and a missile leave together; at 64 and 72 missiles leave while
  // the lances strike. kAttackFrame is run once for both shows, so the combined skill still has
  // one pose and one damage row.
  RunScriptTable(kUlminaLanceShow, action);
  RunScriptTable(kLauncherShow, action);
  return RunScriptTable(kAttackFrame, action);
}

bool SkillScript_FNR_SPRINGSTORM(CActionContext* action) {
  if (ScriptFrame() == 48) SpawnStormBits(action->side);
  return RunScriptTable(kSpringStorm, action);
}

bool SkillScript_FNR_TENTACLE(CActionContext* action) {
  // The same launch as in the storm, but the first blast waits until 72, 24 frames after the bits,
  // against 16 in kSpringStorm.
  if (ScriptFrame() == 48) SpawnStormBits(action->side);
  return RunScriptTable(kTentacle, action);
}

// Four chains stand up on the foe's card, each tilted from upright by its own small angle; the
// tilts are mirrored for side 1 so the picture is the same from either side.
bool SkillScript_FNR_ULMINACHAIN(CActionContext* action) {
  // Position across the card and tilt of each chain, read with the same index. A further chain
  // needs an entry in both arrays and a higher loop limit; raising the limit alone would read past
  // their ends.
  static const float kOffsets[4] = {64.0f, -32.0f, -64.0f, 32.0f};
  static const float kTilts[4] = {-0.2f, 0.1f, 0.2f, -0.1f};
  // Read before the table runs, so the chains are judged by the frame on which this call began.
  const int frame = ScriptFrame();
  const bool busy = RunScriptTable(kUlminaChain, action);
  for (int i = 0; i < 4; ++i) {
    // Chain i appears on frame 48 + 8i, which is 48, 56, 64 and 72. On other frames the loop
    // spawns nothing.
    if (frame != 48 + 8 * i) continue;
    const float xy[2] = {kOffsets[i], 0.0f};
    // Chain 0 stands at pi/2 - 0.2, about 1.37 radians, when side 0 acts, and at pi/2 + 0.2, about
    // 1.77, when side 1 acts.
    const float tilt = action->side == 0 ? kTilts[i] : -kTilts[i];
    // The chain is placed on the side opposite the actor, while its tilt was chosen by the acting
    // side; mixing up the two would put it on the user's own card.
    SpawnEffectObject(OtherSide(action->side), kUlminaChainImage, 6, false, MovePlayOnceHold, xy,
                      kPi / 2.0f + tilt);
    PlaySoundEffect(kSoundEtcChain);
  }
  // The table's result is passed on unchanged, so the chains do not lengthen the action.
  return busy;
}

bool SkillScript_FNR_ULMINALANCE(CActionContext* action) {
  RunScriptTable(kUlminaLanceShow, action);
  return RunScriptTable(kAttackFrame, action);
}

}  // namespace

// ---- the rules the group's skills add to the battle's (the HOOKS rows of the list) ----
namespace {

// The mirror on the defender turns a bullet rain back on its attacker.
constexpr CSkillHooks kIceMirrorHooks{.deflectAnimation = 28};

// The boot's charge: the side's next command is the big bang.
constexpr CSkillHooks kBigBangBootHooks{.forcedCommand = L"SKL_FNR_BIBANG"};

// Its status stops the side from acting.
constexpr CSkillHooks kSealHooks{.sealsAction = true};

// The dash dodge: a defender that knows the dash and braced itself (Defend or Evade) may slip a
// bullet rain that hit, one draw of 20 in 100; the dodge costs it defence for three turns.
bool DashDodge(CActionContext* action, int kind, int defender, const CBattleCard& cardD) {
  // Each early return leaves the action and the defender untouched, so a false result means that
  // the hit stands. Changes begin only after the last check.
  if (kind != SKILL_KIND_BULLET_RAIN) return false;
  if (action->result != ACTION_RESULT_HIT) return false;
  if (!HasSkillAtLevel(cardD.characterId, cardD.level, L"SKL_FNR_DASH")) return false;
  // Either stance is enough; the dodge is refused only when both are absent.
  if (!HasStatusEffect(defender, L"SKL_CMN_GUARD") && !HasStatusEffect(defender, L"SKL_CMN_AVOID")) {
    return false;
  }
  // Comes last so that a random draw is spent only on a hit that can be dodged. Moved further up,
  // it would also draw for attacks that have no use for the result.
  if (!RollPercent(20)) return false;
  // Amount and result change as a pair: a HIT without damage could still satisfy steps that ask
  // for a hit, and a MISS must not keep an amount.
  action->amount = 0;
  action->result = ACTION_RESULT_MISS;
  CStatusEffect dash;
  // The effect is first set up from its identifier; the length and the stat mark follow, so that
  // the setup cannot overwrite them.
  MakeStatusEffect(&dash, L"SKL_FNR_DASH");
  dash.durationTurns = 3;
  dash.down[CARD_STAT_DEFENSE] = true;
  AddStatusEffect(defender, dash, 99);
  // Banner, animation and status all go to the defender, although the action belongs to the
  // attacker.
  ShowSideBanner(L"Dash!", defender);
  const float origin[2] = {0.0f, 0.0f};
  SpawnEffectAnimation(90, defender, origin, 4.0f, 0, false);
  PlaySoundEffect(kSoundEtcDashDodge, true, false);
  return true;
}

// DASH has a NONE row in FNR_SKILLS, with neither table nor function, so this hook is all that the
// skill does.
constexpr CSkillHooks kDashHooks{.dodgeAttack = DashDodge};

// A snow thaw holds on: its second action follows at priority 500.
void SnowThawQueued(int side, const CBattleCard& card) {
  // Knowing the skill is not enough: the side must have chosen it as its command, otherwise
  // nothing is added. The thaw's outcome is not consulted here, so a miss does not take the hold
  // back.
  if (std::wcscmp(g_Battle.flow.command.commands[side].skillId, L"SKL_FNR_SNOWTHAW") == 0) {
    QueueBattleAction(500, side, L"SKL_FNR_SNOWTHAW_HOLD", -1, card.cardKey);
  }
}

// A card that knows the forming and has not used it yet forms instead of being knocked out:
// the forming is queued at the level being run.
bool FormingSaves(int side, const CBattleCard& card) {
  // Both conditions are needed: the character has the skill at its present level, and the side has
  // not used it yet. Without the second, the same card could be restored at every knock-out. False
  // lets the knock-out take its course.
  if (!HasSkillAtLevel(card.characterId, card.level, L"SKL_FNR_FORMING") ||
      !IsSkillUnused(side, L"SKL_FNR_FORMING")) {
    return false;
  }
  // The queueing comes before the true result because true stands in for the knock-out: without
  // the queued action the card would be spared but never healed by kForming.
  QueueBattleAction(g_Battle.flow.resolution.priorityLevel, side, L"SKL_FNR_FORMING", -1, card.cardKey);
  return true;
}

// Its status puts the side's attacks first.
constexpr CSkillHooks kAcceleratorHooks{.attackPriorityBonus = 1000};
// The two settings belong together: oncePerBattle limits the skill, and FormingSaves asks
// IsSkillUnused whether that one use is still open.
constexpr CSkillHooks kFormingHooks{.oncePerBattle = true, .knockedOut = FormingSaves};
// Tied to SNOWTHAW and not to SNOWTHAW_HOLD, since the thaw is the command that the hook looks for
// and the hold is the action it queues.
constexpr CSkillHooks kSnowThawHooks{.commandsQueued = SnowThawQueued};

}  // namespace

// Every identifier of the group and what runs it (skills/cmn/skill_list.h).
#define SKILL_GROUP FNR
// clang-format off
#define FNR_SKILLS(TABLE, CODE, SHARED, NONE, HOOKS) \
  TABLE(ACCELERATOR, kAccelerator)                   \
  HOOKS(ACCELERATOR, kAcceleratorHooks)              \
  TABLE(AVALANCHE, kAvalanche)                       \
  TABLE(BIBANG, kBigBang)                            \
  TABLE(BIBANG_BOOT, kBigBangBoot)                   \
  HOOKS(BIBANG_BOOT, kBigBangBootHooks)              \
  NONE(DASH)                                         \
  HOOKS(DASH, kDashHooks)                            \
  TABLE(DESTRUCTRAY, kDestructRay)                   \
  TABLE(EARTHLIGHT, kEarthLight)                     \
  TABLE(FORMING, kForming)                           \
  HOOKS(FORMING, kFormingHooks)                      \
  CODE(GIMMORABIT)                                   \
  TABLE(GODKNOWS, kGodKnows)                         \
  TABLE(ICEMIRROR, kIceMirror)                       \
  HOOKS(ICEMIRROR, kIceMirrorHooks)                  \
  TABLE(ICICLE, kIcicle)                             \
  CODE(LAUNCHER)                                     \
  TABLE(LOCKON, kLockOn)                             \
  TABLE(MEZZUNTOKKEN, kMezzunTokken)                 \
  HOOKS(MEZZUNTOKKEN, kSealHooks)                    \
  TABLE(PHOTONRIFLE, kPhotonRifle)                   \
  TABLE(RIFLE, kRifle)                               \
  TABLE(RIFLE_H, kRifleH)                            \
  TABLE(ROBOBALL, kRoboBall)                         \
  TABLE(ROBOFINGER, kRoboFinger)                     \
  HOOKS(ROBOFINGER, kSealHooks)                      \
  TABLE(ROBOKNUCKLE, kRoboKnuckle)                   \
  TABLE(ROBONEEDLE, kRoboNeedle)                     \
  TABLE(ROBOPUNCH, kRoboPunch)                       \
  TABLE(ROBOWHEEL, kRoboWheel)                       \
  TABLE(SEAWIND, kSeaWind)                           \
  CODE(SHINYRAIN)                                    \
  TABLE(SNOWTHAW, kSnowThaw)                         \
  HOOKS(SNOWTHAW, kSnowThawHooks)                    \
  TABLE(SNOWTHAW_HOLD, kSnowThawHold)                \
  TABLE(SNOWWHITE, kSnowWhite)                       \
  CODE(SPRINGSTORM)                                  \
  TABLE(STARBELL, kStarBell)                         \
  TABLE(SUNLIGHT, kSunlight)                         \
  TABLE(SWORD, kSword)                               \
  CODE(TENTACLE)                                     \
  TABLE(TUKKAMOR, kTukkamor)                         \
  TABLE(ULMINABEAM, kUlminaBeam)                     \
  CODE(ULMINACHAIN)                                  \
  HOOKS(ULMINACHAIN, kSealHooks)                     \
  CODE(ULMINALANCE)                                  \
  TABLE(ULMINALANCE_HY, kUlminaLanceHy)              \
  TABLE(ZENKBEAM, kZenkBeam)                         \
  TABLE(ZENKDIRECT_RG, kZenkDirectRg)                \
  TABLE(ZENKFLAME, kZenkFlame)                       \
  TABLE(ZENKFLAME_RG, kZenkFlameRg)                  \
  TABLE(ZENKRUSH, kZenkRush)                         \
  TABLE(ZENKRUSH_RG, kZenkRushRg)
// clang-format on

SKILL_GROUP_LIST(FnrSkillScripts, FnrSkillHooks, FNR_SKILLS)
