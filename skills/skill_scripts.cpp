/*
 * Flattens the script bindings of six groups into one array, does the same for their hook
 * bindings, and hands both to the battle's registry. A group has to appear in both loops for its
 * scripts and hooks to be installed.
 */
#include "skills/skill_scripts.h"

#include <span>
#include <vector>

#include "battle/skill_registry.h"
#include "skills/cmn/cmn_scripts.h"
#include "skills/etc/etc_scripts.h"
#include "skills/fnr/fnr_scripts.h"
#include "skills/jvs/jvs_scripts.h"
#include "skills/zbi/zbi_scripts.h"
#include "skills/zmt/zmt_scripts.h"

void InstallSkillScripts() {
  std::vector<CSkillScriptBinding> all;
  for (const std::span<const CSkillScriptBinding> group :
       {CmnSkillScripts(), EtcSkillScripts(), FnrSkillScripts(), JvsSkillScripts(), ZbiSkillScripts(),
        ZmtSkillScripts()}) {
    all.insert(all.end(), group.begin(), group.end());
  }
  // The array belongs to this function and ends with it, so the pointer holds no longer than that.
  SetInstalledSkillScripts(all.data(), static_cast<int>(all.size()));
  std::vector<CSkillHookBinding> hooks;
  for (const std::span<const CSkillHookBinding> group : {CmnSkillHooks(), EtcSkillHooks(), FnrSkillHooks(),
                                                         JvsSkillHooks(), ZbiSkillHooks(), ZmtSkillHooks()}) {
    hooks.insert(hooks.end(), group.begin(), group.end());
  }
  SetInstalledSkillHooks(hooks.data(), static_cast<int>(hooks.size()));
}
