// The skill scripts of the FNR group, one function per skill identifier.
#pragma once

#include "battle/battle_records.h"

bool SkillScript_FNR_ACCELERATOR(CActionContext* action);
bool SkillScript_FNR_AVALANCHE(CActionContext* action);
bool SkillScript_FNR_BIBANG(CActionContext* action);
bool SkillScript_FNR_BIBANG_BOOT(CActionContext* action);
bool SkillScript_FNR_DESTRUCTRAY(CActionContext* action);
bool SkillScript_FNR_EARTHLIGHT(CActionContext* action);
bool SkillScript_FNR_FORMING(CActionContext* action);
bool SkillScript_FNR_GIMMORABIT(CActionContext* action);
bool SkillScript_FNR_GODKNOWS(CActionContext* action);
bool SkillScript_FNR_ICEMIRROR(CActionContext* action);
bool SkillScript_FNR_ICICLE(CActionContext* action);
bool SkillScript_FNR_LAUNCHER(CActionContext* action);
bool SkillScript_FNR_LOCKON(CActionContext* action);
bool SkillScript_FNR_MEZZUNTOKKEN(CActionContext* action);
bool SkillScript_FNR_PHOTONRIFLE(CActionContext* action);
bool SkillScript_FNR_RIFLE(CActionContext* action);
bool SkillScript_FNR_RIFLE_H(CActionContext* action);
bool SkillScript_FNR_ROBOBALL(CActionContext* action);
bool SkillScript_FNR_ROBOFINGER(CActionContext* action);
bool SkillScript_FNR_ROBOKNUCKLE(CActionContext* action);
bool SkillScript_FNR_ROBONEEDLE(CActionContext* action);
bool SkillScript_FNR_ROBOPUNCH(CActionContext* action);
bool SkillScript_FNR_ROBOWHEEL(CActionContext* action);
bool SkillScript_FNR_SEAWIND(CActionContext* action);
bool SkillScript_FNR_SHINYRAIN(CActionContext* action);
bool SkillScript_FNR_SNOWTHAW(CActionContext* action);
bool SkillScript_FNR_SNOWTHAW_HOLD(CActionContext* action);
bool SkillScript_FNR_SNOWWHITE(CActionContext* action);
bool SkillScript_FNR_SPRINGSTORM(CActionContext* action);
bool SkillScript_FNR_STARBELL(CActionContext* action);
bool SkillScript_FNR_SUNLIGHT(CActionContext* action);
bool SkillScript_FNR_SWORD(CActionContext* action);
bool SkillScript_FNR_TENTACLE(CActionContext* action);
bool SkillScript_FNR_TUKKAMOR(CActionContext* action);
bool SkillScript_FNR_ULMINABEAM(CActionContext* action);
bool SkillScript_FNR_ULMINACHAIN(CActionContext* action);
bool SkillScript_FNR_ULMINALANCE(CActionContext* action);
bool SkillScript_FNR_ULMINALANCE_HY(CActionContext* action);
bool SkillScript_FNR_ZENKBEAM(CActionContext* action);
bool SkillScript_FNR_ZENKDIRECT_RG(CActionContext* action);
bool SkillScript_FNR_ZENKFLAME(CActionContext* action);
bool SkillScript_FNR_ZENKFLAME_RG(CActionContext* action);
bool SkillScript_FNR_ZENKRUSH(CActionContext* action);
bool SkillScript_FNR_ZENKRUSH_RG(CActionContext* action);
