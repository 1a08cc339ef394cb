#include "skills/skill_scripts.h"

#include <iterator>

#include "battle/skill_registry.h"
#include "skills/cmn/cmn_scripts.h"

namespace {

const CSkillScriptEntry kScripts[] = {
    {L"SkillScript_CMN_AVOID", SkillScript_CMN_AVOID},
    {L"SkillScript_CMN_CHANGE", SkillScript_CMN_CHANGE},
    {L"SkillScript_CMN_FUMBLE", SkillScript_CMN_FUMBLE},
    {L"SkillScript_CMN_GUARD", SkillScript_CMN_GUARD},
    {L"SkillScript_CMN_RUNAWAY", SkillScript_CMN_RUNAWAY},
};

}  // namespace

void InstallSkillScripts() {
  SetInstalledSkillScripts(kScripts, static_cast<int>(std::size(kScripts)));
}
