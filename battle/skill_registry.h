// The skill-script registry: the map that finds a skill's frame-timed script by its identifier.
//
// The skills and their scripts live above the battle engine: each group lists its identifiers
// with the name of the script that serves each and that script, and the lists are installed
// before the first battle (SetInstalledSkillScripts), so the engine never links to them
// directly. A battle start registers every installed identifier, finding its script by name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "battle/battle_records.h"
#include "data/skill_table.h"

// One update of an executing action; true while it is still busy.
using SkillScript = bool (*)(CActionContext*);
// Makes an action's decided outcome happen on the field.
using OutcomeApplier = void (*)(CActionContext*);

// An identifier as its group lists it: the name of the script that serves it (null: registered
// with no script, the placeholder runs) and that script.
struct CSkillScriptBinding {
  const wchar_t* skillId;
  const wchar_t* scriptName;
  SkillScript script;
};

// The installed bindings, in the order they were given.
extern std::vector<CSkillScriptBinding> g_SkillScriptBindings;
extern std::map<std::wstring, SkillScript> g_SkillScripts;

// Replaces the installed bindings (the list is copied) and with them the scripts by name; a name
// bound more than once keeps its first script. Identifiers not listed get no map entry.
void SetInstalledSkillScripts(const CSkillScriptBinding* bindings, int count);
// The installed script of that name, null when there is none.
SkillScript FindInstalledSkillScript(const wchar_t* name);
// Refills g_SkillScripts from the installed bindings and rewrites the rules by kind (g_SkillKinds).
void RegisterSkillScripts();
// The script registered for the identifier; null when it is missing or registered with none.
SkillScript FindSkillScript(const wchar_t* skillId);
