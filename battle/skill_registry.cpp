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
}  // namespace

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
    g_SkillScripts.emplace(binding.skillId, FindInstalledSkillScript(binding.scriptName));
  }
}

SkillScript FindSkillScript(const wchar_t* skillId) {
  if (!skillId) return nullptr;
  auto it = g_SkillScripts.find(skillId);
  return it == g_SkillScripts.end() ? nullptr : it->second;
}
