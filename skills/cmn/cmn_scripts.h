// The scripts of the common commands: defend, evade, switch, run away (also the command of a
// card that cannot move) and the fumble that every failed action plays, listed by identifier.
#pragma once

#include <span>

#include "battle/skill_registry.h"

// Every identifier of the group with the script that serves it, as the registry installs them.
std::span<const CSkillScriptBinding> CmnSkillScripts();
// The rules the group's skills add to the battle's, as the registry takes them.
std::span<const CSkillHookBinding> CmnSkillHooks();
