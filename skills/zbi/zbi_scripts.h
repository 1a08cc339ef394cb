// The skill scripts of the group ZBI, listed by identifier: every one a table of rows, busy through frame
// 192.
#pragma once

#include <span>

#include "battle/skill_registry.h"

// Every identifier of the group with the script that serves it, as the registry installs them.
std::span<const CSkillScriptBinding> ZbiSkillScripts();
// The rules the group's skills add to the battle's, as the registry takes them.
std::span<const CSkillHookBinding> ZbiSkillHooks();
