// The skill-script registry: the map that finds a skill's frame-timed script by its identifier
// and the table of outcome appliers by skill kind that the scripts call at their apply frame.
//
// The registry knows the 253 identifiers and which script serves each (by the script's name);
// the scripts themselves live above the battle engine and are installed by name before the
// first battle (SetInstalledSkillScripts), so the engine never links to them directly.
#pragma once

#include <map>
#include <string>

#include "battle/battle_records.h"
#include "data/skill_table.h"

// One update of an executing action; true while it is still busy.
using SkillScript = bool (*)(CActionContext*);
// Makes an action's decided outcome happen on the field.
using OutcomeApplier = void (*)(CActionContext*);

// A script as the higher layer installs it: its name ("SkillScript_FNR_SWORD") and function.
struct CSkillScriptEntry {
  const wchar_t* name;
  SkillScript script;
};

// An identifier of the registration table and the name of the script that serves it (null:
// registered with no script).
struct CSkillScriptBinding {
  const wchar_t* skillId;
  const wchar_t* scriptName;
};

constexpr int SKILL_SCRIPT_BINDING_COUNT = 253;
extern const CSkillScriptBinding g_SkillScriptBindings[SKILL_SCRIPT_BINDING_COUNT];

extern std::map<std::wstring, SkillScript> g_SkillScripts;
extern OutcomeApplier g_OutcomeAppliers[SKILL_KIND_COUNT];

// Replaces the installed scripts (the table is copied). Scripts not installed are registered
// with no script and run UnimplementedSkillScript.
void SetInstalledSkillScripts(const CSkillScriptEntry* entries, int count);
// The installed script of that name, null when there is none.
SkillScript FindInstalledSkillScript(const wchar_t* name);
// Refills g_SkillScripts from the registration table and rewrites g_OutcomeAppliers.
void RegisterSkillScripts();
// The script registered for the identifier; null when it is missing or registered with none.
SkillScript FindSkillScript(const wchar_t* skillId);
