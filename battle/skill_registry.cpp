/*
 * Finds a skill's script or hooks by identifier, from lists installed beforehand. Each list is
 * held as a vector in installation order, for walking, and as a map, for lookup. Scripts take a
 * second step: RegisterSkillScripts must run after SetInstalledSkillScripts to fill the map that
 * FindSkillScript reads, while installed hooks can be found at once.
 */
#include "battle/skill_registry.h"

#include <cwchar>
#include <vector>

#include "battle/outcome.h"

std::vector<CSkillScriptBinding> g_SkillScriptBindings;
std::map<std::wstring, SkillScript> g_SkillScripts;

namespace {
std::map<std::wstring, SkillScript>& InstalledScripts() {
  static std::map<std::wstring, SkillScript> installed;
  return installed;
}
std::map<std::wstring, const CSkillHooks*>& InstalledHooks() {
  static std::map<std::wstring, const CSkillHooks*> installed;
  return installed;
}
}  // namespace

std::vector<CSkillHookBinding> g_SkillHookBindings;

void SetInstalledSkillHooks(const CSkillHookBinding* bindings, int count) {
  std::map<std::wstring, const CSkillHooks*>& installed = InstalledHooks();
  installed.clear();
  g_SkillHookBindings.clear();
  for (int i = 0; bindings && i < count; ++i) {
    // Entries without an identifier or hooks are dropped here, so code that walks
    // g_SkillHookBindings, such as ComputeSkillPointGain, can dereference hooks without a check.
    if (!bindings[i].skillId || !bindings[i].hooks) continue;
    // A repeated identifier stays out of the vector too, so a walk meets each skill's hooks once.
    if (!installed.emplace(bindings[i].skillId, bindings[i].hooks).second) continue;
    g_SkillHookBindings.push_back(bindings[i]);
  }
}

const CSkillHooks& SkillHooksOf(const wchar_t* skillId) {
  static const CSkillHooks kNone{};
  if (!skillId) return kNone;
  const std::map<std::wstring, const CSkillHooks*>& installed = InstalledHooks();
  auto it = installed.find(skillId);
  return it == installed.end() ? kNone : *it->second;
}

void SetInstalledSkillScripts(const CSkillScriptBinding* bindings, int count) {
  std::map<std::wstring, SkillScript>& installed = InstalledScripts();
  installed.clear();
  g_SkillScriptBindings.clear();
  for (int i = 0; bindings && i < count; ++i) {
    g_SkillScriptBindings.push_back(bindings[i]);
    if (bindings[i].scriptName) installed.emplace(bindings[i].scriptName, bindings[i].script);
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
  RegisterSkillKinds();
  for (const CSkillScriptBinding& binding : g_SkillScriptBindings) {
    // The script is looked up by name: two bindings that share a name but carry different scripts
    // both get the first one's. A null name still makes an entry, holding null.
    g_SkillScripts.emplace(binding.skillId, FindInstalledSkillScript(binding.scriptName));
  }
}

SkillScript FindSkillScript(const wchar_t* skillId) {
  if (!skillId) return nullptr;
  auto it = g_SkillScripts.find(skillId);
  return it == g_SkillScripts.end() ? nullptr : it->second;
}
