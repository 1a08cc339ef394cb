#include "battle/skill_registry.h"

#include <cwchar>
#include <vector>

#include "battle/outcome.h"

// Every identifier that gets a map entry, with the script that serves it. A script is named
// like its identifier with SKL replaced by SkillScript; SKL_CMN_STAN shares the run-away
// script, and the identifiers without a script of their own (an automatic skill whose effect
// lives in the attack calculation, and entries whose scripts were never made) run the
// placeholder. SKL_ZBI_NIAGARA of the skill table has no entry at all.
const CSkillScriptBinding g_SkillScriptBindings[SKILL_SCRIPT_BINDING_COUNT] = {
    // CMN
    {L"SKL_CMN_AVOID", L"SkillScript_CMN_AVOID"},
    {L"SKL_CMN_CHANGE", L"SkillScript_CMN_CHANGE"},
    {L"SKL_CMN_FUMBLE", L"SkillScript_CMN_FUMBLE"},
    {L"SKL_CMN_GUARD", L"SkillScript_CMN_GUARD"},
    {L"SKL_CMN_RUNAWAY", L"SkillScript_CMN_RUNAWAY"},
    {L"SKL_CMN_STAN", L"SkillScript_CMN_RUNAWAY"},
    // ETC
    {L"SKL_ETC_BODRATTACK", L"SkillScript_ETC_BODRATTACK"},
    {L"SKL_ETC_BODRBULLET", L"SkillScript_ETC_BODRBULLET"},
    {L"SKL_ETC_BODRNUBBOATTACK", L"SkillScript_ETC_BODRNUBBOATTACK"},
    {L"SKL_ETC_BODRNUBBORUSH", L"SkillScript_ETC_BODRNUBBORUSH"},
    {L"SKL_ETC_CLASHSTRIKE", L"SkillScript_ETC_CLASHSTRIKE"},
    {L"SKL_ETC_COMBINATION", L"SkillScript_ETC_COMBINATION"},
    {L"SKL_ETC_COMBINATION_H", L"SkillScript_ETC_COMBINATION_H"},
    {L"SKL_ETC_DWARFRUSH", L"SkillScript_ETC_DWARFRUSH"},
    {L"SKL_ETC_DWARFTACKLE", L"SkillScript_ETC_DWARFTACKLE"},
    {L"SKL_ETC_FZNALONE", L"SkillScript_ETC_FZNALONE"},
    {L"SKL_ETC_FZNDRIVER", L"SkillScript_ETC_FZNDRIVER"},
    {L"SKL_ETC_FZNGOURMET", L"SkillScript_ETC_FZNGOURMET"},
    {L"SKL_ETC_FZNPOWER", L"SkillScript_ETC_FZNPOWER"},
    {L"SKL_ETC_FZNSTARGAZER", L"SkillScript_ETC_FZNSTARGAZER"},
    {L"SKL_ETC_FZNZAPPER", L"SkillScript_ETC_FZNZAPPER"},
    {L"SKL_ETC_GONKOWARP", L"SkillScript_ETC_GONKOWARP"},
    {L"SKL_ETC_HEROCLASH", L"SkillScript_ETC_HEROCLASH"},
    {L"SKL_ETC_HZLEND", L"SkillScript_ETC_HZLEND"},
    {L"SKL_ETC_HZLFLOWER", L"SkillScript_ETC_HZLFLOWER"},
    {L"SKL_ETC_HZLSTAR", L"SkillScript_ETC_HZLSTAR"},
    {L"SKL_ETC_JOVUEND", L"SkillScript_ETC_JOVUEND"},
    {L"SKL_ETC_NUBBOATTACK", L"SkillScript_ETC_NUBBOATTACK"},
    {L"SKL_ETC_NUBBORUSH", L"SkillScript_ETC_NUBBORUSH"},
    {L"SKL_ETC_OXMDBNKNUCKLE", L"SkillScript_ETC_OXMDBNKNUCKLE"},
    {L"SKL_ETC_OXMDBNKNUCKLE_HY", L"SkillScript_ETC_OXMDBNKNUCKLE_HY"},
    {L"SKL_ETC_OXMDBNPOWER", L"SkillScript_ETC_OXMDBNPOWER"},
    {L"SKL_ETC_OXMDROSSAMIN", L"SkillScript_ETC_OXMDROSSAMIN"},
    {L"SKL_ETC_OXMKNUCKLE", L"SkillScript_ETC_OXMKNUCKLE"},
    {L"SKL_ETC_OXMKNUCKLE_HY", L"SkillScript_ETC_OXMKNUCKLE_HY"},
    {L"SKL_ETC_PRETTYRUSH", L"SkillScript_ETC_PRETTYRUSH"},
    {L"SKL_ETC_RABBITSLASH", L"SkillScript_ETC_RABBITSLASH"},
    {L"SKL_ETC_ROBOBEAM", L"SkillScript_ETC_ROBOBEAM"},
    {L"SKL_ETC_ROBOTHUNDER", L"SkillScript_ETC_ROBOTHUNDER"},
    {L"SKL_ETC_RUNABOUT", L"SkillScript_ETC_RUNABOUT"},
    {L"SKL_ETC_STONELNUCKLE", L"SkillScript_ETC_STONELNUCKLE"},
    {L"SKL_ETC_TRIPLEDICE", L"SkillScript_ETC_TRIPLEDICE"},
    {L"SKL_ETC_YEMMDICE", L"SkillScript_ETC_YEMMDICE"},
    {L"SKL_ETC_YEMMHERO", L"SkillScript_ETC_YEMMHERO"},
    {L"SKL_ETC_YEMMKNUCKLE", L"SkillScript_ETC_YEMMKNUCKLE"},
    // FNR
    {L"SKL_FNR_ACCELERATOR", L"SkillScript_FNR_ACCELERATOR"},
    {L"SKL_FNR_AVALANCHE", L"SkillScript_FNR_AVALANCHE"},
    {L"SKL_FNR_BIBANG", L"SkillScript_FNR_BIBANG"},
    {L"SKL_FNR_BIBANG_BOOT", L"SkillScript_FNR_BIBANG_BOOT"},
    {L"SKL_FNR_DASH", nullptr},
    {L"SKL_FNR_DESTRUCTRAY", L"SkillScript_FNR_DESTRUCTRAY"},
    {L"SKL_FNR_EARTHLIGHT", L"SkillScript_FNR_EARTHLIGHT"},
    {L"SKL_FNR_FORMING", L"SkillScript_FNR_FORMING"},
    {L"SKL_FNR_GIMMORABIT", L"SkillScript_FNR_GIMMORABIT"},
    {L"SKL_FNR_GODKNOWS", L"SkillScript_FNR_GODKNOWS"},
    {L"SKL_FNR_ICEMIRROR", L"SkillScript_FNR_ICEMIRROR"},
    {L"SKL_FNR_ICICLE", L"SkillScript_FNR_ICICLE"},
    {L"SKL_FNR_LAUNCHER", L"SkillScript_FNR_LAUNCHER"},
    {L"SKL_FNR_LOCKON", L"SkillScript_FNR_LOCKON"},
    {L"SKL_FNR_MEZZUNTOKKEN", L"SkillScript_FNR_MEZZUNTOKKEN"},
    {L"SKL_FNR_PHOTONRIFLE", L"SkillScript_FNR_PHOTONRIFLE"},
    {L"SKL_FNR_RIFLE", L"SkillScript_FNR_RIFLE"},
    {L"SKL_FNR_RIFLE_H", L"SkillScript_FNR_RIFLE_H"},
    {L"SKL_FNR_ROBOBALL", L"SkillScript_FNR_ROBOBALL"},
    {L"SKL_FNR_ROBOFINGER", L"SkillScript_FNR_ROBOFINGER"},
    {L"SKL_FNR_ROBOKNUCKLE", L"SkillScript_FNR_ROBOKNUCKLE"},
    {L"SKL_FNR_ROBONEEDLE", L"SkillScript_FNR_ROBONEEDLE"},
    {L"SKL_FNR_ROBOPUNCH", L"SkillScript_FNR_ROBOPUNCH"},
    {L"SKL_FNR_ROBOWHEEL", L"SkillScript_FNR_ROBOWHEEL"},
    {L"SKL_FNR_SEAWIND", L"SkillScript_FNR_SEAWIND"},
    {L"SKL_FNR_SHINYRAIN", L"SkillScript_FNR_SHINYRAIN"},
    {L"SKL_FNR_SNOWTHAW", L"SkillScript_FNR_SNOWTHAW"},
    {L"SKL_FNR_SNOWTHAW_HOLD", L"SkillScript_FNR_SNOWTHAW_HOLD"},
    {L"SKL_FNR_SNOWWHITE", L"SkillScript_FNR_SNOWWHITE"},
    {L"SKL_FNR_SPRINGSTORM", L"SkillScript_FNR_SPRINGSTORM"},
    {L"SKL_FNR_STARBELL", L"SkillScript_FNR_STARBELL"},
    {L"SKL_FNR_SUNLIGHT", L"SkillScript_FNR_SUNLIGHT"},
    {L"SKL_FNR_SWORD", L"SkillScript_FNR_SWORD"},
    {L"SKL_FNR_TENTACLE", L"SkillScript_FNR_TENTACLE"},
    {L"SKL_FNR_TUKKAMOR", L"SkillScript_FNR_TUKKAMOR"},
    {L"SKL_FNR_ULMINABEAM", L"SkillScript_FNR_ULMINABEAM"},
    {L"SKL_FNR_ULMINACHAIN", L"SkillScript_FNR_ULMINACHAIN"},
    {L"SKL_FNR_ULMINALANCE", L"SkillScript_FNR_ULMINALANCE"},
    {L"SKL_FNR_ULMINALANCE_HY", L"SkillScript_FNR_ULMINALANCE_HY"},
    {L"SKL_FNR_ZENKBEAM", L"SkillScript_FNR_ZENKBEAM"},
    {L"SKL_FNR_ZENKDIRECT_RG", L"SkillScript_FNR_ZENKDIRECT_RG"},
    {L"SKL_FNR_ZENKFLAME", L"SkillScript_FNR_ZENKFLAME"},
    {L"SKL_FNR_ZENKFLAME_RG", L"SkillScript_FNR_ZENKFLAME_RG"},
    {L"SKL_FNR_ZENKRUSH", L"SkillScript_FNR_ZENKRUSH"},
    {L"SKL_FNR_ZENKRUSH_RG", L"SkillScript_FNR_ZENKRUSH_RG"},
    // JVS
    {L"SKL_JVS_DREAMSTAR", L"SkillScript_JVS_DREAMSTAR"},
    {L"SKL_JVS_DWARF", L"SkillScript_JVS_DWARF"},
    {L"SKL_JVS_ENMAKU", L"SkillScript_JVS_ENMAKU"},
    {L"SKL_JVS_ENMAKU_PT", L"SkillScript_JVS_ENMAKU_PT"},
    {L"SKL_JVS_HEARTMAX", L"SkillScript_JVS_HEARTMAX"},
    {L"SKL_JVS_HENYORIBEAM", L"SkillScript_JVS_HENYORIBEAM"},
    {L"SKL_JVS_HZLFEATHER", L"SkillScript_JVS_HZLFEATHER"},
    {L"SKL_JVS_HZLFEATHER_AH", L"SkillScript_JVS_HZLFEATHER_AH"},
    {L"SKL_JVS_HZLFEATHER_HY", L"SkillScript_JVS_HZLFEATHER_HY"},
    {L"SKL_JVS_HZLJUSTICE", L"SkillScript_JVS_HZLJUSTICE"},
    {L"SKL_JVS_HZLSWORD", L"SkillScript_JVS_HZLSWORD"},
    {L"SKL_JVS_HZLZUMMET", L"SkillScript_JVS_HZLZUMMET"},
    {L"SKL_JVS_IDOL", L"SkillScript_JVS_IDOL"},
    {L"SKL_JVS_IVDBOMB", L"SkillScript_JVS_IVDBOMB"},
    {L"SKL_JVS_IVDBOMB_HY", nullptr},
    {L"SKL_JVS_IVDFLAME", L"SkillScript_JVS_IVDFLAME"},
    {L"SKL_JVS_IVDFLAME_B", L"SkillScript_JVS_IVDFLAME_B"},
    {L"SKL_JVS_IVDKIERU", L"SkillScript_JVS_IVDKIERU"},
    {L"SKL_JVS_IVDLASER", L"SkillScript_JVS_IVDLASER"},
    {L"SKL_JVS_IVDUNMEI", L"SkillScript_JVS_IVDUNMEI"},
    {L"SKL_JVS_IVDWASURERU", L"SkillScript_JVS_IVDWASURERU"},
    {L"SKL_JVS_LAUNCHER", L"SkillScript_JVS_LAUNCHER"},
    {L"SKL_JVS_LOVETOUCH", L"SkillScript_JVS_LOVETOUCH"},
    {L"SKL_JVS_MACHINEGUN", L"SkillScript_JVS_MACHINEGUN"},
    {L"SKL_JVS_MYSTERIOUSCUBE", L"SkillScript_JVS_MYSTERIOUSCUBE"},
    {L"SKL_JVS_PANEL", L"SkillScript_JVS_PANEL"},
    {L"SKL_JVS_ROCK_HY", L"SkillScript_JVS_ROCK_HY"},
    {L"SKL_JVS_SENRIN", L"SkillScript_JVS_SENRIN"},
    {L"SKL_JVS_SENRIN_PT", L"SkillScript_JVS_SENRIN_PT"},
    {L"SKL_JVS_SPREAD", L"SkillScript_JVS_SPREAD"},
    {L"SKL_JVS_SPRITE", L"SkillScript_JVS_SPRITE"},
    {L"SKL_JVS_STEALTH", L"SkillScript_JVS_STEALTH"},
    {L"SKL_JVS_SWORD", L"SkillScript_JVS_SWORD"},
    {L"SKL_JVS_TATUMAKI", L"SkillScript_JVS_TATUMAKI"},
    {L"SKL_JVS_TATUMAKI_PT", L"SkillScript_JVS_TATUMAKI_PT"},
    {L"SKL_JVS_UDRIKMISSILE", L"SkillScript_JVS_UDRIKMISSILE"},
    {L"SKL_JVS_UNLIMITEDCHARGE", L"SkillScript_JVS_UNLIMITEDCHARGE"},
    {L"SKL_JVS_YVREKBAKUDOUSAKU", L"SkillScript_JVS_YVREKBAKUDOUSAKU"},
    {L"SKL_JVS_YVREKBIT", L"SkillScript_JVS_YVREKBIT"},
    {L"SKL_JVS_YVREKBOMB", L"SkillScript_JVS_YVREKBOMB"},
    {L"SKL_JVS_YVREKREFRACTOR", L"SkillScript_JVS_YVREKREFRACTOR"},
    {L"SKL_JVS_YVREKSHIELD", L"SkillScript_JVS_YVREKSHIELD"},
    {L"SKL_JVS_YVREKSPREAD", L"SkillScript_JVS_YVREKSPREAD"},
    {L"SKL_JVS_ZAPPER", L"SkillScript_JVS_ZAPPER"},
    // ZMT
    {L"SKL_ZMT_ARMS", L"SkillScript_ZMT_ARMS"},
    {L"SKL_ZMT_ASSAULTWHEEL", L"SkillScript_ZMT_ASSAULTWHEEL"},
    {L"SKL_ZMT_BIGMAGNUM", L"SkillScript_ZMT_BIGMAGNUM"},
    {L"SKL_ZMT_BIGROCKET", L"SkillScript_ZMT_BIGROCKET"},
    {L"SKL_ZMT_BKOEMBRASURE", L"SkillScript_ZMT_BKOEMBRASURE"},
    {L"SKL_ZMT_BKOFIRE", L"SkillScript_ZMT_BKOFIRE"},
    {L"SKL_ZMT_BKOSURPRISE", L"SkillScript_ZMT_BKOSURPRISE"},
    {L"SKL_ZMT_CSLCANNON", L"SkillScript_ZMT_CSLCANNON"},
    {L"SKL_ZMT_CSLCANNON_HY", L"SkillScript_ZMT_CSLCANNON_HY"},
    {L"SKL_ZMT_CSLGUN", L"SkillScript_ZMT_CSLGUN"},
    {L"SKL_ZMT_FORMATIONFLIGHT", L"SkillScript_ZMT_FORMATIONFLIGHT"},
    {L"SKL_ZMT_FULLBURST", L"SkillScript_ZMT_FULLBURST"},
    {L"SKL_ZMT_GRTGUN", L"SkillScript_ZMT_GRTGUN"},
    {L"SKL_ZMT_GRTROCKET", L"SkillScript_ZMT_GRTROCKET"},
    {L"SKL_ZMT_HEARTLOOP", L"SkillScript_ZMT_HEARTLOOP"},
    {L"SKL_ZMT_HOBBELIN_CHILD", L"SkillScript_ZMT_HOBBELIN_CHILD"},
    {L"SKL_ZMT_HOBBELIN_FIRE", L"SkillScript_ZMT_HOBBELIN_FIRE"},
    {L"SKL_ZMT_IKDBOMB", L"SkillScript_ZMT_IKDBOMB"},
    {L"SKL_ZMT_IKDCLASH", L"SkillScript_ZMT_IKDCLASH"},
    {L"SKL_ZMT_IKDSURPRISE", L"SkillScript_ZMT_IKDSURPRISE"},
    {L"SKL_ZMT_ITSBIRD", L"SkillScript_ZMT_ITSBIRD"},
    {L"SKL_ZMT_ITSPLANE", L"SkillScript_ZMT_ITSPLANE"},
    {L"SKL_ZMT_KNIFEEDGE", L"SkillScript_ZMT_KNIFEEDGE"},
    {L"SKL_ZMT_LADY", L"SkillScript_ZMT_LADY"},
    {L"SKL_ZMT_MERALMONOCOCK", L"SkillScript_ZMT_MERALMONOCOCK"},
    {L"SKL_ZMT_MERCHANTHEART", L"SkillScript_ZMT_MERCHANTHEART"},
    {L"SKL_ZMT_MILITARYBALANCE", L"SkillScript_ZMT_MILITARYBALANCE"},
    {L"SKL_ZMT_MODECHANGE", L"SkillScript_ZMT_MODECHANGE"},
    {L"SKL_ZMT_MTRFIRE", L"SkillScript_ZMT_MTRFIRE"},
    {L"SKL_ZMT_MTRGUN", L"SkillScript_ZMT_MTRGUN"},
    {L"SKL_ZMT_MTRVEHICLE", L"SkillScript_ZMT_MTRVEHICLE"},
    {L"SKL_ZMT_PSKGUN", L"SkillScript_ZMT_PSKGUN"},
    {L"SKL_ZMT_PSKGUN_HY", L"SkillScript_ZMT_PSKGUN_HY"},
    {L"SKL_ZMT_PSKVRXYLBGUN", L"SkillScript_ZMT_PSKVRXYLBGUN"},
    {L"SKL_ZMT_PSKVRXYLBGUNROCKET", L"SkillScript_ZMT_PSKVRXYLBGUNROCKET"},
    {L"SKL_ZMT_ROCKET", L"SkillScript_ZMT_ROCKET"},
    {L"SKL_ZMT_SEEKER", L"SkillScript_ZMT_SEEKER"},
    {L"SKL_ZMT_SPANNER", L"SkillScript_ZMT_SPANNER"},
    {L"SKL_ZMT_SPANNER_HY", L"SkillScript_ZMT_SPANNER_HY"},
    {L"SKL_ZMT_TRAINRUCH", L"SkillScript_ZMT_TRAINRUCH"},
    {L"SKL_ZMT_UBCLASH", L"SkillScript_ZMT_UBCLASH"},
    {L"SKL_ZMT_UBGUN", L"SkillScript_ZMT_UBGUN"},
    {L"SKL_ZMT_UBGUN_HY", L"SkillScript_ZMT_UBGUN_HY"},
    {L"SKL_ZMT_VERTICALCUPID", L"SkillScript_ZMT_VERTICALCUPID"},
    {L"SKL_ZMT_VRXGUN", L"SkillScript_ZMT_VRXGUN"},
    {L"SKL_ZMT_VRXMISSILE", L"SkillScript_ZMT_VRXMISSILE"},
    {L"SKL_ZMT_VRXYLBCLASH", L"SkillScript_ZMT_VRXYLBCLASH"},
    {L"SKL_ZMT_VRXYLBGUN", L"SkillScript_ZMT_VRXYLBGUN"},
    {L"SKL_ZMT_VRXYLBMISSILE", L"SkillScript_ZMT_VRXYLBMISSILE"},
    {L"SKL_ZMT_YBKBIT", L"SkillScript_ZMT_YBKBIT"},
    {L"SKL_ZMT_YBKBOMB", L"SkillScript_ZMT_YBKBOMB"},
    {L"SKL_ZMT_YBKWINDER", L"SkillScript_ZMT_YBKWINDER"},
    {L"SKL_ZMT_YLBGUN", L"SkillScript_ZMT_YLBGUN"},
    {L"SKL_ZMT_YLBMISSILE", L"SkillScript_ZMT_YLBMISSILE"},
    {L"SKL_ZMT_ZDVGUN", L"SkillScript_ZMT_ZDVGUN"},
    {L"SKL_ZMT_ZDVGUN_HY", L"SkillScript_ZMT_ZDVGUN_HY"},
    // ZBI
    {L"SKL_ZBI_AOAKACRASH", L"SkillScript_ZBI_AOAKACRASH"},
    {L"SKL_ZBI_AOAKAROLL", L"SkillScript_ZBI_AOAKAROLL"},
    {L"SKL_ZBI_AOAKARUSH", L"SkillScript_ZBI_AOAKARUSH"},
    {L"SKL_ZBI_BATOU", L"SkillScript_ZBI_BATOU"},
    {L"SKL_ZBI_CAGE", L"SkillScript_ZBI_CAGE"},
    {L"SKL_ZBI_CANDY", L"SkillScript_ZBI_CANDY"},
    {L"SKL_ZBI_CANDY_HY", L"SkillScript_ZBI_CANDY_HY"},
    {L"SKL_ZBI_CASTOFF", L"SkillScript_ZBI_CASTOFF"},
    {L"SKL_ZBI_CD", L"SkillScript_ZBI_CD"},
    {L"SKL_ZBI_CDBOX", L"SkillScript_ZBI_CDBOX"},
    {L"SKL_ZBI_COOK", L"SkillScript_ZBI_COOK"},
    {L"SKL_ZBI_DARTS", L"SkillScript_ZBI_DARTS"},
    {L"SKL_ZBI_DISH", L"SkillScript_ZBI_DISH"},
    {L"SKL_ZBI_GREMBAMACHINE", L"SkillScript_ZBI_GREMBAMACHINE"},
    {L"SKL_ZBI_HIYOKOBIG", L"SkillScript_ZBI_HIYOKOBIG"},
    {L"SKL_ZBI_HIYOKORUSH", L"SkillScript_ZBI_HIYOKORUSH"},
    {L"SKL_ZBI_ICECREAM", L"SkillScript_ZBI_ICECREAM"},
    {L"SKL_ZBI_INJECTION", L"SkillScript_ZBI_INJECTION"},
    {L"SKL_ZBI_IZIWARU", L"SkillScript_ZBI_IZIWARU"},
    {L"SKL_ZBI_KAERUSAN", L"SkillScript_ZBI_KAERUSAN"},
    {L"SKL_ZBI_KNUCKLE", L"SkillScript_ZBI_KNUCKLE"},
    {L"SKL_ZBI_LAUNCHER", L"SkillScript_ZBI_LAUNCHER"},
    {L"SKL_ZBI_LAUNCHERBALL", L"SkillScript_ZBI_LAUNCHERBALL"},
    {L"SKL_ZBI_LION", L"SkillScript_ZBI_LION"},
    {L"SKL_ZBI_MASTERBEAM", L"SkillScript_ZBI_MASTERBEAM"},
    {L"SKL_ZBI_MASTERBULLET", L"SkillScript_ZBI_MASTERBULLET"},
    {L"SKL_ZBI_MASTEREYES", L"SkillScript_ZBI_MASTEREYES"},
    {L"SKL_ZBI_MERRYXMAS", L"SkillScript_ZBI_MERRYXMAS"},
    {L"SKL_ZBI_ODEKUMBRELLA", nullptr},
    {L"SKL_ZBI_PANDASAN", L"SkillScript_ZBI_PANDASAN"},
    {L"SKL_ZBI_PARTY", L"SkillScript_ZBI_PARTY"},
    {L"SKL_ZBI_PINDRAHYPER", L"SkillScript_ZBI_PINDRAHYPER"},
    {L"SKL_ZBI_PINDRAROBO", L"SkillScript_ZBI_PINDRAROBO"},
    {L"SKL_ZBI_PLASMA", L"SkillScript_ZBI_PLASMA"},
    {L"SKL_ZBI_PLASMAKNIFE", L"SkillScript_ZBI_PLASMAKNIFE"},
    {L"SKL_ZBI_PRESENT", L"SkillScript_ZBI_PRESENT"},
    {L"SKL_ZBI_RABBIT", L"SkillScript_ZBI_RABBIT"},
    {L"SKL_ZBI_ROCK", L"SkillScript_ZBI_ROCK"},
    {L"SKL_ZBI_ROSEPETAL", L"SkillScript_ZBI_ROSEPETAL"},
    {L"SKL_ZBI_ROSETHORN", L"SkillScript_ZBI_ROSETHORN"},
    {L"SKL_ZBI_SCALPEL", L"SkillScript_ZBI_SCALPEL"},
    {L"SKL_ZBI_SCALPEL_HY", L"SkillScript_ZBI_SCALPEL_HY"},
    {L"SKL_ZBI_SNOWRABBIT", L"SkillScript_ZBI_SNOWRABBIT"},
    {L"SKL_ZBI_TBEBALL", L"SkillScript_ZBI_TBEBALL"},
    {L"SKL_ZBI_TBEIMPACT", L"SkillScript_ZBI_TBEIMPACT"},
    {L"SKL_ZBI_TBEKNIFE", L"SkillScript_ZBI_TBEKNIFE"},
    {L"SKL_ZBI_USAROOM", L"SkillScript_ZBI_USAROOM"},
    {L"SKL_ZBI_USHIKAERU", L"SkillScript_ZBI_USHIKAERU"},
    {L"SKL_ZBI_USHISAN", L"SkillScript_ZBI_USHISAN"},
    {L"SKL_ZBI_VEGETABLECHOP", L"SkillScript_ZBI_VEGETABLECHOP"},
    {L"SKL_ZBI_WARUDAKUMI", L"SkillScript_ZBI_WARUDAKUMI"},
    {L"SKL_ZBI_WHITEXMAS", L"SkillScript_ZBI_WHITEXMAS"},
    {L"SKL_ZBI_XMAS", nullptr},
    {L"SKL_ZBI_ZUBBICATAPULT", L"SkillScript_ZBI_ZUBBICATAPULT"},
    {L"SKL_ZBI_ZUBBICHAINSAW", nullptr},
    {L"SKL_ZBI_ZUBBIFIRE", L"SkillScript_ZBI_ZUBBIFIRE"},
    {L"SKL_ZBI_ZUBBIFRONT", L"SkillScript_ZBI_ZUBBIFRONT"},
    {L"SKL_ZBI_ZUBBIGLOVE", L"SkillScript_ZBI_ZUBBIGLOVE"},
    {L"SKL_ZBI_ZUBBIGSHOT_N", L"SkillScript_ZBI_ZUBBIGSHOT_N"},
    {L"SKL_ZBI_ZUBBIGSHOT_W", L"SkillScript_ZBI_ZUBBIGSHOT_W"},
    {L"SKL_ZBI_ZUBBIORBIT", L"SkillScript_ZBI_ZUBBIORBIT"},
    {L"SKL_ZBI_ZUBBISUPPIN", L"SkillScript_ZBI_ZUBBISUPPIN"},
    {L"SKL_ZBI_ZUBBISWORD", L"SkillScript_ZBI_ZUBBISWORD"},
};

std::map<std::wstring, SkillScript> g_SkillScripts;
OutcomeApplier g_OutcomeAppliers[SKILL_KIND_COUNT];

namespace {
std::map<std::wstring, SkillScript>& InstalledScripts() {
  static std::map<std::wstring, SkillScript> installed;
  return installed;
}
}  // namespace

void SetInstalledSkillScripts(const CSkillScriptEntry* entries, int count) {
  std::map<std::wstring, SkillScript>& installed = InstalledScripts();
  installed.clear();
  for (int i = 0; entries && i < count; ++i) {
    if (entries[i].name) installed.emplace(entries[i].name, entries[i].script);
  }
}

SkillScript FindInstalledSkillScript(const wchar_t* name) {
  if (!name) return nullptr;
  const std::map<std::wstring, SkillScript>& installed = InstalledScripts();
  auto it = installed.find(name);
  return it == installed.end() ? nullptr : it->second;
}

void RegisterSkillScripts() {
  g_SkillScripts.clear();
  for (int kind = 0; kind < SKILL_KIND_COUNT; ++kind) g_OutcomeAppliers[kind] = nullptr;
  g_OutcomeAppliers[SKILL_KIND_BOOST] = ShowSelfSupportResult;
  g_OutcomeAppliers[SKILL_KIND_DEBUFF] = ShowFoeSupportResult;
  g_OutcomeAppliers[SKILL_KIND_SUPPORT] = ShowSelfSupportResult;
  g_OutcomeAppliers[SKILL_KIND_DISRUPT] = ShowFoeSupportResult;
  g_OutcomeAppliers[SKILL_KIND_RECOVER] = ApplyHeal;
  g_OutcomeAppliers[SKILL_KIND_SINGLE_HIT] = ApplyDamage;
  g_OutcomeAppliers[SKILL_KIND_BULLET_RAIN] = ApplyDamage;
  g_OutcomeAppliers[SKILL_KIND_CLOSE_COMBAT] = ApplyDamage;
  for (const CSkillScriptBinding& binding : g_SkillScriptBindings) {
    g_SkillScripts.emplace(binding.skillId, FindInstalledSkillScript(binding.scriptName));
  }
}

SkillScript FindSkillScript(const wchar_t* skillId) {
  if (!skillId) return nullptr;
  auto it = g_SkillScripts.find(skillId);
  return it == g_SkillScripts.end() ? nullptr : it->second;
}
