// The skill scripts of the FNR group ("fennory" cards), listed by identifier.
#pragma once

#include <span>

#include "battle/skill_registry.h"

// Every identifier of the group with the script that serves it, as the registry installs them.
std::span<const CSkillScriptBinding> FnrSkillScripts();
// The rules the group's skills add to the battle's, as the registry takes them.
std::span<const CSkillHookBinding> FnrSkillHooks();
