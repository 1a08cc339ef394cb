#include "skills/skill_scripts.h"

#include <iterator>

#include "battle/skill_registry.h"
#include "skills/cmn/cmn_scripts.h"
#include "skills/zbi/zbi_scripts.h"

namespace {

const CSkillScriptEntry kScripts[] = {
    {L"SkillScript_CMN_AVOID", SkillScript_CMN_AVOID},
    {L"SkillScript_CMN_CHANGE", SkillScript_CMN_CHANGE},
    {L"SkillScript_CMN_FUMBLE", SkillScript_CMN_FUMBLE},
    {L"SkillScript_CMN_GUARD", SkillScript_CMN_GUARD},
    {L"SkillScript_CMN_RUNAWAY", SkillScript_CMN_RUNAWAY},
    {L"SkillScript_ZBI_AOAKACRASH", SkillScript_ZBI_AOAKACRASH},
    {L"SkillScript_ZBI_AOAKAROLL", SkillScript_ZBI_AOAKAROLL},
    {L"SkillScript_ZBI_AOAKARUSH", SkillScript_ZBI_AOAKARUSH},
    {L"SkillScript_ZBI_BATOU", SkillScript_ZBI_BATOU},
    {L"SkillScript_ZBI_CAGE", SkillScript_ZBI_CAGE},
    {L"SkillScript_ZBI_CANDY", SkillScript_ZBI_CANDY},
    {L"SkillScript_ZBI_CANDY_HY", SkillScript_ZBI_CANDY_HY},
    {L"SkillScript_ZBI_CASTOFF", SkillScript_ZBI_CASTOFF},
    {L"SkillScript_ZBI_CD", SkillScript_ZBI_CD},
    {L"SkillScript_ZBI_CDBOX", SkillScript_ZBI_CDBOX},
    {L"SkillScript_ZBI_COOK", SkillScript_ZBI_COOK},
    {L"SkillScript_ZBI_DARTS", SkillScript_ZBI_DARTS},
    {L"SkillScript_ZBI_DISH", SkillScript_ZBI_DISH},
    {L"SkillScript_ZBI_GREMBAMACHINE", SkillScript_ZBI_GREMBAMACHINE},
    {L"SkillScript_ZBI_HIYOKOBIG", SkillScript_ZBI_HIYOKOBIG},
    {L"SkillScript_ZBI_HIYOKORUSH", SkillScript_ZBI_HIYOKORUSH},
    {L"SkillScript_ZBI_ICECREAM", SkillScript_ZBI_ICECREAM},
    {L"SkillScript_ZBI_INJECTION", SkillScript_ZBI_INJECTION},
    {L"SkillScript_ZBI_IZIWARU", SkillScript_ZBI_IZIWARU},
    {L"SkillScript_ZBI_KAERUSAN", SkillScript_ZBI_KAERUSAN},
    {L"SkillScript_ZBI_KNUCKLE", SkillScript_ZBI_KNUCKLE},
    {L"SkillScript_ZBI_LAUNCHER", SkillScript_ZBI_LAUNCHER},
    {L"SkillScript_ZBI_LAUNCHERBALL", SkillScript_ZBI_LAUNCHERBALL},
    {L"SkillScript_ZBI_LION", SkillScript_ZBI_LION},
    {L"SkillScript_ZBI_MASTERBEAM", SkillScript_ZBI_MASTERBEAM},
    {L"SkillScript_ZBI_MASTERBULLET", SkillScript_ZBI_MASTERBULLET},
    {L"SkillScript_ZBI_MASTEREYES", SkillScript_ZBI_MASTEREYES},
    {L"SkillScript_ZBI_MERRYXMAS", SkillScript_ZBI_MERRYXMAS},
    {L"SkillScript_ZBI_PANDASAN", SkillScript_ZBI_PANDASAN},
    {L"SkillScript_ZBI_PARTY", SkillScript_ZBI_PARTY},
    {L"SkillScript_ZBI_PINDRAHYPER", SkillScript_ZBI_PINDRAHYPER},
    {L"SkillScript_ZBI_PINDRAROBO", SkillScript_ZBI_PINDRAROBO},
    {L"SkillScript_ZBI_PLASMA", SkillScript_ZBI_PLASMA},
    {L"SkillScript_ZBI_PLASMAKNIFE", SkillScript_ZBI_PLASMAKNIFE},
    {L"SkillScript_ZBI_PRESENT", SkillScript_ZBI_PRESENT},
    {L"SkillScript_ZBI_RABBIT", SkillScript_ZBI_RABBIT},
    {L"SkillScript_ZBI_ROCK", SkillScript_ZBI_ROCK},
    {L"SkillScript_ZBI_ROSEPETAL", SkillScript_ZBI_ROSEPETAL},
    {L"SkillScript_ZBI_ROSETHORN", SkillScript_ZBI_ROSETHORN},
    {L"SkillScript_ZBI_SCALPEL", SkillScript_ZBI_SCALPEL},
    {L"SkillScript_ZBI_SCALPEL_HY", SkillScript_ZBI_SCALPEL_HY},
    {L"SkillScript_ZBI_SNOWRABBIT", SkillScript_ZBI_SNOWRABBIT},
    {L"SkillScript_ZBI_TBEBALL", SkillScript_ZBI_TBEBALL},
    {L"SkillScript_ZBI_TBEIMPACT", SkillScript_ZBI_TBEIMPACT},
    {L"SkillScript_ZBI_TBEKNIFE", SkillScript_ZBI_TBEKNIFE},
    {L"SkillScript_ZBI_USAROOM", SkillScript_ZBI_USAROOM},
    {L"SkillScript_ZBI_USHIKAERU", SkillScript_ZBI_USHIKAERU},
    {L"SkillScript_ZBI_USHISAN", SkillScript_ZBI_USHISAN},
    {L"SkillScript_ZBI_VEGETABLECHOP", SkillScript_ZBI_VEGETABLECHOP},
    {L"SkillScript_ZBI_WARUDAKUMI", SkillScript_ZBI_WARUDAKUMI},
    {L"SkillScript_ZBI_WHITEXMAS", SkillScript_ZBI_WHITEXMAS},
    {L"SkillScript_ZBI_ZUBBICATAPULT", SkillScript_ZBI_ZUBBICATAPULT},
    {L"SkillScript_ZBI_ZUBBIFIRE", SkillScript_ZBI_ZUBBIFIRE},
    {L"SkillScript_ZBI_ZUBBIFRONT", SkillScript_ZBI_ZUBBIFRONT},
    {L"SkillScript_ZBI_ZUBBIGLOVE", SkillScript_ZBI_ZUBBIGLOVE},
    {L"SkillScript_ZBI_ZUBBIGSHOT_N", SkillScript_ZBI_ZUBBIGSHOT_N},
    {L"SkillScript_ZBI_ZUBBIGSHOT_W", SkillScript_ZBI_ZUBBIGSHOT_W},
    {L"SkillScript_ZBI_ZUBBIORBIT", SkillScript_ZBI_ZUBBIORBIT},
    {L"SkillScript_ZBI_ZUBBISUPPIN", SkillScript_ZBI_ZUBBISUPPIN},
    {L"SkillScript_ZBI_ZUBBISWORD", SkillScript_ZBI_ZUBBISWORD},
};

}  // namespace

void InstallSkillScripts() {
  SetInstalledSkillScripts(kScripts, static_cast<int>(std::size(kScripts)));
}
