// The scripts of the common commands: defend, evade, switch, run away (also the command of a
// card that cannot move) and the fumble that every failed action plays.
#pragma once

#include "battle/battle_records.h"

bool SkillScript_CMN_GUARD(CActionContext* action);
bool SkillScript_CMN_AVOID(CActionContext* action);
bool SkillScript_CMN_CHANGE(CActionContext* action);
bool SkillScript_CMN_RUNAWAY(CActionContext* action);
bool SkillScript_CMN_FUMBLE(CActionContext* action);
