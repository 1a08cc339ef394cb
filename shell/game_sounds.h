// Every sound effect and piece of music the game's code plays, named once. The texts are data
// paths as the kit resolves them (".\\sound\\..." under the program's folder) and must match the
// baked tree's file names, full-width characters and the case of the extension included.
#pragma once

// ---- Music of the menus, the shop and the ending.
// The card shop, card mixing and the multiplayer screens.
inline constexpr const wchar_t* kBgmShop = L".\\bgm\\システム用\\BGM097（ショップ）.wav";
inline constexpr const wchar_t* kBgmEnding = L".\\bgm\\システム用\\BGM111-110228-KIZUNA-（エンディング）.mp3";

// ---- Music of the story's world maps.
inline constexpr const wchar_t* kBgmZubbiChapterTravel = L".\\bgm\\会話用\\ずび編移動パート.mp3";
inline constexpr const wchar_t* kBgmZummetChapter2 = L".\\bgm\\会話用\\ズメット編2.mp3";
inline constexpr const wchar_t* kBgmJuvessaChapter = L".\\bgm\\会話用\\ジュベッサ編.mp3";
inline constexpr const wchar_t* kBgmMixedWorld = L".\\bgm\\会話用\\ミックス世界.mp3";
inline constexpr const wchar_t* kBgmOpening = L".\\bgm\\会話用\\オープニング.mp3";

// ---- Music of a battle's end.
inline constexpr const wchar_t* kBgmVictoryFanfare = L".\\bgm\\戦闘用\\ME010-090610-fanfare01-wav.wav";
inline constexpr const wchar_t* kBgmDefeat = L".\\bgm\\戦闘用\\BGM162-140521-amakazenoaika-mp3.mp3";

// ---- Sounds of the menus and screens.
// The usual confirm of a menu choice.
inline constexpr const wchar_t* kSoundDecideSmall = L".\\sound\\システム用\\決定＿小決定（固い）2.wav";
inline constexpr const wchar_t* kSoundDecideSmallSciFi = L".\\sound\\システム用\\決定＿小決定（SF系）.wav";
inline constexpr const wchar_t* kSoundDecideCursor = L".\\sound\\システム用\\cursor33（決定）.wav";
inline constexpr const wchar_t* kSoundCancel = L".\\sound\\システム用\\pi61（キャンセル）.wav";
// A question or pause opening.
inline constexpr const wchar_t* kSoundSaveConfirm = L".\\sound\\システム用\\fm009（セーブ／確認用）.wav";
inline constexpr const wchar_t* kSoundCardGet = L".\\sound\\システム用\\A5_02036（カードゲット）.wav";
inline constexpr const wchar_t* kSoundMix = L".\\sound\\システム用\\A5_03060（合成）.WAV";
inline constexpr const wchar_t* kSoundMixSuccess = L".\\sound\\システム用\\A5_06181（合成成功）.wav";
// Also the sound of a failure on the online screens.
inline constexpr const wchar_t* kSoundMixFailure = L".\\sound\\システム用\\A5_04140（合成失敗）.wav";
inline constexpr const wchar_t* kSoundLevelUp = L".\\sound\\システム用\\A5_06172（レベルアップ）.wav";
inline constexpr const wchar_t* kSoundVersus = L".\\sound\\システム用\\A5_06173（ＶＳ）.WAV";
inline constexpr const wchar_t* kSoundEncounter = L".\\sound\\システム用\\A5_06174（エンカウント）.WAV";

// ---- Battle sounds: the "match" folder.
inline constexpr const wchar_t* kSoundMatchHit004 = L".\\sound\\戦闘用\\match\\vk4_hit004.wav";
inline constexpr const wchar_t* kSoundMatchHit005 = L".\\sound\\戦闘用\\match\\vk4_hit005.wav";
inline constexpr const wchar_t* kSoundMatchHit14b = L".\\sound\\戦闘用\\match\\hit14_b.wav";
// A card entering the field.
inline constexpr const wchar_t* kSoundMatchCardUse =
    L".\\sound\\戦闘用\\match\\vk4_power001（カード使用）.wav";
inline constexpr const wchar_t* kSoundMatchBeep = L".\\sound\\戦闘用\\match\\beep12.wav";
inline constexpr const wchar_t* kSoundMatchBomb34 = L".\\sound\\戦闘用\\match\\bom34.wav";
inline constexpr const wchar_t* kSoundMatchCoinSell = L".\\sound\\戦闘用\\match\\coin05（売却）.wav";
inline constexpr const wchar_t* kSoundMatchFire = L".\\sound\\戦闘用\\match\\fire02.wav";
inline constexpr const wchar_t* kSoundMatchJump = L".\\sound\\戦闘用\\match\\jump00.wav";
inline constexpr const wchar_t* kSoundMatchSmoke = L".\\sound\\戦闘用\\match\\smoke00.wav";
inline constexpr const wchar_t* kSoundMatchSwing30c = L".\\sound\\戦闘用\\match\\swing30_c.wav";
inline constexpr const wchar_t* kSoundMatchWhip = L".\\sound\\戦闘用\\match\\whip00.wav";

// ---- Battle sounds: the "etc" folder.
inline constexpr const wchar_t* kSoundEtcBomb06 = L".\\sound\\戦闘用\\etc\\bom06.wav";
inline constexpr const wchar_t* kSoundEtcBoom = L".\\sound\\戦闘用\\etc\\boom.wav";
inline constexpr const wchar_t* kSoundEtcSwing = L".\\sound\\戦闘用\\etc\\swing.wav";
inline constexpr const wchar_t* kSoundEtcSwingHard = L".\\sound\\戦闘用\\etc\\swing_h.wav";
inline constexpr const wchar_t* kSoundEtcSlashWeak = L".\\sound\\戦闘用\\etc\\hit_s（斬撃：弱）.wav";
inline constexpr const wchar_t* kSoundEtcSlashStrong = L".\\sound\\戦闘用\\etc\\hit_f（斬撃：強）.wav";
inline constexpr const wchar_t* kSoundEtcSmallBeamShot =
    L".\\sound\\戦闘用\\etc\\laser02（ビーム弾：小）.wav";
// The boss finisher's beam; the other strong beams are the vastelo one.
inline constexpr const wchar_t* kSoundEtcStrongBeamShot =
    L".\\sound\\戦闘用\\etc\\attack03（射撃：強ビーム）.mp3";
inline constexpr const wchar_t* kSoundEtcMachineGun = L".\\sound\\戦闘用\\etc\\gunshot5（機銃）.mp3";
inline constexpr const wchar_t* kSoundEtcFlamethrower = L".\\sound\\戦闘用\\etc\\jya05（火炎放射）.wav";
inline constexpr const wchar_t* kSoundEtcShield = L".\\sound\\戦闘用\\etc\\eco03（シールド）.wav";
inline constexpr const wchar_t* kSoundEtcHyper = L".\\sound\\戦闘用\\etc\\high_a（ハイパー）.wav";
inline constexpr const wchar_t* kSoundEtcHyperFlash = L".\\sound\\戦闘用\\etc\\fls（ハイパー）.wav";
inline constexpr const wchar_t* kSoundEtcBitCall = L".\\sound\\戦闘用\\etc\\power35（ビット呼び出し）.wav";
inline constexpr const wchar_t* kSoundEtcDashDodge = L".\\sound\\戦闘用\\etc\\power36（ダッシュ回避）.wav";
inline constexpr const wchar_t* kSoundEtcCharge = L".\\sound\\戦闘用\\etc\\synth-sweep2（チャージ）.wav";
inline constexpr const wchar_t* kSoundEtcArmsTransfer =
    L".\\sound\\戦闘用\\etc\\synth-sweep1（武装転送）.wav";
inline constexpr const wchar_t* kSoundEtcChain = L".\\sound\\戦闘用\\etc\\chain（鎖）.wav";
inline constexpr const wchar_t* kSoundEtcWingFlaps =
    L".\\sound\\戦闘用\\etc\\ani_ge_tori_habataki01（バサバサ）.wav";
inline constexpr const wchar_t* kSoundEtcBeastRoar = L".\\sound\\戦闘用\\etc\\ani_fa_mon02（獣の咆哮）.wav";
inline constexpr const wchar_t* kSoundEtcMonsterStomp =
    L".\\sound\\戦闘用\\etc\\ani_fa_kaibutu_foot_b01（どしん）.wav";
inline constexpr const wchar_t* kSoundEtcThud = L".\\sound\\戦闘用\\etc\\ta_ta_doron01（どしん）.wav";
inline constexpr const wchar_t* kSoundEtcBoing = L".\\sound\\戦闘用\\etc\\ta_ta_buyon01（びょーん）.wav";
inline constexpr const wchar_t* kSoundEtcEngine =
    L".\\sound\\戦闘用\\etc\\nori_ge_baiku_run01（エンジン音）.wav";
inline constexpr const wchar_t* kSoundEtcPropeller =
    L".\\sound\\戦闘用\\etc\\nori_ge_heri_r02L（プロペラ）.wav";
inline constexpr const wchar_t* kSoundEtcStealth = L".\\sound\\戦闘用\\etc\\vk4_sonic004（ステルス）.wav";
inline constexpr const wchar_t* kSoundEtcTornado = L".\\sound\\戦闘用\\etc\\WindF@11（竜巻）.wav";

// ---- Battle sounds: the "vastelo" folder.
inline constexpr const wchar_t* kSoundVasteloBomb = L".\\sound\\戦闘用\\vastelo\\bomb.mp3";
inline constexpr const wchar_t* kSoundVasteloExplosion = L".\\sound\\戦闘用\\vastelo\\explosion02.mp3";
inline constexpr const wchar_t* kSoundVasteloLaunch = L".\\sound\\戦闘用\\vastelo\\launch01.mp3";
inline constexpr const wchar_t* kSoundVasteloWeakShot = L".\\sound\\戦闘用\\vastelo\\shoot1（射撃：弱）.mp3";
inline constexpr const wchar_t* kSoundVasteloBeamShot =
    L".\\sound\\戦闘用\\vastelo\\attack02（射撃：ビーム）.mp3";
inline constexpr const wchar_t* kSoundVasteloStrongBeamShot =
    L".\\sound\\戦闘用\\vastelo\\attack03（射撃：強ビーム）.mp3";
inline constexpr const wchar_t* kSoundVasteloThinLaser =
    L".\\sound\\戦闘用\\vastelo\\laser_beam（細いレーザー）.mp3";
inline constexpr const wchar_t* kSoundVasteloElectricChain = L".\\sound\\戦闘用\\vastelo\\electric_chain.mp3";
inline constexpr const wchar_t* kSoundVasteloLightThrow = L".\\sound\\戦闘用\\vastelo\\swish1（投げ軽）.mp3";
inline constexpr const wchar_t* kSoundVasteloSwing = L".\\sound\\戦闘用\\vastelo\\swing3.mp3";
inline constexpr const wchar_t* kSoundVasteloBewilder = L".\\sound\\戦闘用\\vastelo\\Pyo!2（幻惑）.mp3";
// An ordinary hit.
inline constexpr const wchar_t* kSoundVasteloDamage = L".\\sound\\戦闘用\\vastelo\\damage1.mp3";
inline constexpr const wchar_t* kSoundVasteloCriticalDamage = L".\\sound\\戦闘用\\vastelo\\damage7.mp3";

// ---- Battle sounds: the "pelnofu" folder.
inline constexpr const wchar_t* kSoundPelnofuShot = L".\\sound\\戦闘用\\pelnofu\\A5_01002（ショット）.wav";
inline constexpr const wchar_t* kSoundPelnofuSet = L".\\sound\\戦闘用\\pelnofu\\A5_01027（セット）.wav";
// Also the die stopping.
inline constexpr const wchar_t* kSoundPelnofuItemGet =
    L".\\sound\\戦闘用\\pelnofu\\A5_02036（アイテムゲット）.wav";
// Also a player leaving an online game.
inline constexpr const wchar_t* kSoundPelnofuCardEject =
    L".\\sound\\戦闘用\\pelnofu\\A5_02038（カード排出）.wav";
inline constexpr const wchar_t* kSoundPelnofuMeteorShort =
    L".\\sound\\戦闘用\\pelnofu\\A5_02053（隕石短）.wav";
inline constexpr const wchar_t* kSoundPelnofuTwinkle =
    L".\\sound\\戦闘用\\pelnofu\\A5_03060（きゅぴーん）.WAV";
inline constexpr const wchar_t* kSoundPelnofuTwinkle2 =
    L".\\sound\\戦闘用\\pelnofu\\A5_03063（きゅぴーん２）.wav";
inline constexpr const wchar_t* kSoundPelnofuIceMagic = L".\\sound\\戦闘用\\pelnofu\\A5_03069（氷魔法）.wav";
inline constexpr const wchar_t* kSoundPelnofuFinisher = L".\\sound\\戦闘用\\pelnofu\\A5_03070（必殺）.WAV";
inline constexpr const wchar_t* kSoundPelnofuIceMagic2 = L".\\sound\\戦闘用\\pelnofu\\A5_03071（氷魔法）.wav";
inline constexpr const wchar_t* kSoundPelnofuRockfall = L".\\sound\\戦闘用\\pelnofu\\A5_03072（岩崩れ）.WAV";
inline constexpr const wchar_t* kSoundPelnofuRend = L".\\sound\\戦闘用\\pelnofu\\A5_03075（切り裂く）.WAV";
inline constexpr const wchar_t* kSoundPelnofuElectricShock =
    L".\\sound\\戦闘用\\pelnofu\\A5_03085（電撃）.wav";
inline constexpr const wchar_t* kSoundPelnofuHealMagic =
    L".\\sound\\戦闘用\\pelnofu\\A5_03092（回復魔法）.wav";
inline constexpr const wchar_t* kSoundPelnofuComicSparkle =
    L".\\sound\\戦闘用\\pelnofu\\A5_03093（コミカルキラキラ）.WAV";
inline constexpr const wchar_t* kSoundPelnofuStarGlitter =
    L".\\sound\\戦闘用\\pelnofu\\A5_03097（星キラキラ）.WAV";
inline constexpr const wchar_t* kSoundPelnofuWarp = L".\\sound\\戦闘用\\pelnofu\\A5_03099（ワープ）.wav";
inline constexpr const wchar_t* kSoundPelnofuThrow = L".\\sound\\戦闘用\\pelnofu\\A5_04102（投げる）.wav";
inline constexpr const wchar_t* kSoundPelnofuBoomerang =
    L".\\sound\\戦闘用\\pelnofu\\A5_04112（ブーメラン）.wav";
inline constexpr const wchar_t* kSoundPelnofuStab = L".\\sound\\戦闘用\\pelnofu\\A5_04116（刺さる）.wav";
inline constexpr const wchar_t* kSoundPelnofuDodge = L".\\sound\\戦闘用\\pelnofu\\A5_04125（回避）.wav";
inline constexpr const wchar_t* kSoundPelnofuKnockDown = L".\\sound\\戦闘用\\pelnofu\\A5_04140（ダウン）.wav";
inline constexpr const wchar_t* kSoundPelnofuWhoosh = L".\\sound\\戦闘用\\pelnofu\\A5_05165（ぴゅーん）.wav";
inline constexpr const wchar_t* kSoundPelnofuSnap = L".\\sound\\戦闘用\\pelnofu\\A5_05169（パチン）.wav";
inline constexpr const wchar_t* kSoundPelnofuDemon = L".\\sound\\戦闘用\\pelnofu\\A5_12365（悪魔）.wav";
inline constexpr const wchar_t* kSoundPelnofuSwellingAura =
    L".\\sound\\戦闘用\\pelnofu\\A5_12388（膨らむオーラ）.wav";
inline constexpr const wchar_t* kSoundPelnofuBlood = L".\\sound\\戦闘用\\pelnofu\\A5_13403（血）.wav";
inline constexpr const wchar_t* kSoundPelnofuSteam = L".\\sound\\戦闘用\\pelnofu\\A5_14440（蒸気）.wav";

// ---- Battle sounds: the "Keft" and "dreffin" folders.
inline constexpr const wchar_t* kSoundKeftLaser = L".\\sound\\戦闘用\\Keft\\web-beem（レーザー）.wav";
inline constexpr const wchar_t* kSoundKeftComicCannon =
    L".\\sound\\戦闘用\\Keft\\web-bom1（コミカル大砲）.wav";
// Also a card unlocked.
inline constexpr const wchar_t* kSoundKeftSparkle =
    L".\\sound\\戦闘用\\Keft\\web-kirarinkeft2（キラキラ）.wav";
// A fumbled action.
inline constexpr const wchar_t* kSoundDreffinConfusion = L".\\sound\\戦闘用\\dreffin\\混乱2.wav";

// ---- A battle sound outside the battle folder.
// The second sound of each hit of the double knuckle storm.
inline constexpr const wchar_t* kSoundOutsideBattleMatchHit004 = L".\\sound\\match\\vk4_hit004.wav";

// The music names of the online and local battles, under the battle music folder (a story battle's
// music is named by its battle script).
inline constexpr const wchar_t* kBattleBgmOnline = L"BGM084（通信対戦）.wav";
inline constexpr const wchar_t* kBattleBgmLocal = L"BGM157（雑魚戦）.mp3";

// ---- Folders joined to a name at run time. They stand last: a literal after a folder would
// read to the data check as a name joined to it.
// Battle music, joined to the setup's music name.
inline constexpr const wchar_t* kBgmBattleFolder = L".\\bgm\\戦闘用\\";
// A conversation's music, named by its script.
inline constexpr const wchar_t* kBgmConversationFolder = L".\\bgm\\会話用\\";
// A conversation's sounds, named by its script.
inline constexpr const wchar_t* kSoundConversationFolder = L".\\sound\\会話用\\";

// The constants above in lists, for the check that each names a file (or folder) of the baked
// tree: the full paths, the battle music names and the folders.
inline constexpr const wchar_t* kGameSoundFiles[] = {
    kBgmShop,
    kBgmEnding,
    kBgmZubbiChapterTravel,
    kBgmZummetChapter2,
    kBgmJuvessaChapter,
    kBgmMixedWorld,
    kBgmOpening,
    kBgmVictoryFanfare,
    kBgmDefeat,
    kSoundDecideSmall,
    kSoundDecideSmallSciFi,
    kSoundDecideCursor,
    kSoundCancel,
    kSoundSaveConfirm,
    kSoundCardGet,
    kSoundMix,
    kSoundMixSuccess,
    kSoundMixFailure,
    kSoundLevelUp,
    kSoundVersus,
    kSoundEncounter,
    kSoundMatchHit004,
    kSoundMatchHit005,
    kSoundMatchHit14b,
    kSoundMatchCardUse,
    kSoundMatchBeep,
    kSoundMatchBomb34,
    kSoundMatchCoinSell,
    kSoundMatchFire,
    kSoundMatchJump,
    kSoundMatchSmoke,
    kSoundMatchSwing30c,
    kSoundMatchWhip,
    kSoundEtcBomb06,
    kSoundEtcBoom,
    kSoundEtcSwing,
    kSoundEtcSwingHard,
    kSoundEtcSlashWeak,
    kSoundEtcSlashStrong,
    kSoundEtcSmallBeamShot,
    kSoundEtcStrongBeamShot,
    kSoundEtcMachineGun,
    kSoundEtcFlamethrower,
    kSoundEtcShield,
    kSoundEtcHyper,
    kSoundEtcHyperFlash,
    kSoundEtcBitCall,
    kSoundEtcDashDodge,
    kSoundEtcCharge,
    kSoundEtcArmsTransfer,
    kSoundEtcChain,
    kSoundEtcWingFlaps,
    kSoundEtcBeastRoar,
    kSoundEtcMonsterStomp,
    kSoundEtcThud,
    kSoundEtcBoing,
    kSoundEtcEngine,
    kSoundEtcPropeller,
    kSoundEtcStealth,
    kSoundEtcTornado,
    kSoundVasteloBomb,
    kSoundVasteloExplosion,
    kSoundVasteloLaunch,
    kSoundVasteloWeakShot,
    kSoundVasteloBeamShot,
    kSoundVasteloStrongBeamShot,
    kSoundVasteloThinLaser,
    kSoundVasteloElectricChain,
    kSoundVasteloLightThrow,
    kSoundVasteloSwing,
    kSoundVasteloBewilder,
    kSoundVasteloDamage,
    kSoundVasteloCriticalDamage,
    kSoundPelnofuShot,
    kSoundPelnofuSet,
    kSoundPelnofuItemGet,
    kSoundPelnofuCardEject,
    kSoundPelnofuMeteorShort,
    kSoundPelnofuTwinkle,
    kSoundPelnofuTwinkle2,
    kSoundPelnofuIceMagic,
    kSoundPelnofuFinisher,
    kSoundPelnofuIceMagic2,
    kSoundPelnofuRockfall,
    kSoundPelnofuRend,
    kSoundPelnofuElectricShock,
    kSoundPelnofuHealMagic,
    kSoundPelnofuComicSparkle,
    kSoundPelnofuStarGlitter,
    kSoundPelnofuWarp,
    kSoundPelnofuThrow,
    kSoundPelnofuBoomerang,
    kSoundPelnofuStab,
    kSoundPelnofuDodge,
    kSoundPelnofuKnockDown,
    kSoundPelnofuWhoosh,
    kSoundPelnofuSnap,
    kSoundPelnofuDemon,
    kSoundPelnofuSwellingAura,
    kSoundPelnofuBlood,
    kSoundPelnofuSteam,
    kSoundKeftLaser,
    kSoundKeftComicCannon,
    kSoundKeftSparkle,
    kSoundDreffinConfusion,
    kSoundOutsideBattleMatchHit004,
};
inline constexpr const wchar_t* kBattleBgmNames[] = {kBattleBgmOnline, kBattleBgmLocal};
inline constexpr const wchar_t* kSoundFolders[] = {kBgmBattleFolder, kBgmConversationFolder,
                                                   kSoundConversationFolder};
