// The skill-script registry: 253 identifiers, the script named for each, the shared run-away
// script, the identifiers that run the placeholder, and the appliers by kind.
#include "battle/skill_registry.h"

#include <set>
#include <string>

#include "battle/outcome.h"
#include "battle_fixture.h"

namespace {

bool RunAway(CActionContext*) { return false; }
bool Guard(CActionContext*) { return false; }
bool Sword(CActionContext*) { return false; }
bool Xmas(CActionContext*) { return false; }

class Registry : public BattleRules {
 protected:
  void SetUp() override {
    BattleRules::SetUp();
    static const CSkillScriptEntry installed[] = {
        {L"SkillScript_CMN_RUNAWAY", RunAway},
        {L"SkillScript_CMN_GUARD", Guard},
        {L"SkillScript_FNR_SWORD", Sword},
        // A script under the name of an identifier registered without one is not used.
        {L"SkillScript_ZBI_XMAS", Xmas},
    };
    SetInstalledSkillScripts(installed, 4);
  }
  void TearDown() override {
    SetInstalledSkillScripts(nullptr, 0);
    BattleRules::TearDown();
  }
};

TEST_F(Registry, EveryBattleStartRegistersTheSame253Entries) {
  RegisterSkillScripts();
  RegisterSkillScripts();
  EXPECT_EQ(g_SkillScripts.size(), 253u);
  EXPECT_EQ(FindSkillScript(L"SKL_CMN_RUNAWAY"), RunAway);
  EXPECT_EQ(FindSkillScript(L"SKL_CMN_STAN"), RunAway);
  EXPECT_EQ(FindSkillScript(L"SKL_CMN_GUARD"), Guard);
  EXPECT_EQ(FindSkillScript(L"SKL_FNR_SWORD"), Sword);
}

TEST_F(Registry, IdentifiersWithoutAScriptRunThePlaceholder) {
  RegisterSkillScripts();
  for (const wchar_t* id : {L"SKL_FNR_DASH", L"SKL_JVS_IVDBOMB_HY", L"SKL_ZBI_ZUBBICHAINSAW", L"SKL_ZBI_ODEKUMBRELLA",
                            L"SKL_ZBI_XMAS"}) {
    EXPECT_EQ(g_SkillScripts.count(id), 1u) << Narrow(id);
    EXPECT_EQ(FindSkillScript(id), nullptr) << Narrow(id);
  }
  EXPECT_EQ(g_SkillScripts.count(L"SKL_ZBI_NIAGARA"), 0u);
  EXPECT_EQ(g_SkillScripts.count(L"ID_NONE"), 0u);
  EXPECT_EQ(FindSkillScript(L"SKL_ZBI_NIAGARA"), nullptr);
  // Installed scripts can be found by name for the engine's own use.
  EXPECT_EQ(FindInstalledSkillScript(L"SkillScript_CMN_GUARD"), Guard);
  EXPECT_EQ(FindInstalledSkillScript(L"SkillScript_CMN_FUMBLE"), nullptr);
}

TEST_F(Registry, TableMatchesTheSkillTable) {
  // 247 distinct scripts serve the identifiers; every identifier but one is a skill, and the
  // only skill left out is SKL_ZBI_NIAGARA.
  std::set<std::wstring> scripts, ids;
  for (const CSkillScriptBinding& b : g_SkillScriptBindings) {
    EXPECT_TRUE(ids.insert(b.skillId).second) << Narrow(b.skillId);
    if (b.scriptName) scripts.insert(b.scriptName);
    if (std::wstring(b.skillId) != L"SKL_ZBI_ZUBBICHAINSAW") {
      EXPECT_EQ(g_SkillTable.count(b.skillId), 1u) << Narrow(b.skillId);
    }
  }
  EXPECT_EQ(scripts.size(), 247u);
  for (const auto& [id, record] : g_SkillTable) {
    if (id.rfind(L"SKL_", 0) == 0 && id != L"SKL_ZBI_NIAGARA") {
      EXPECT_EQ(ids.count(id), 1u) << Narrow(id);
    }
  }
  EXPECT_EQ(ids.count(L"SKL_ZBI_NIAGARA"), 0u);
}

TEST_F(Registry, AppliersByKind) {
  RegisterSkillScripts();
  for (int kind = 0; kind <= SKILL_KIND_EVADE; ++kind) EXPECT_EQ(g_OutcomeAppliers[kind], nullptr) << kind;
  EXPECT_EQ(g_OutcomeAppliers[SKILL_KIND_BOOST], ShowSelfSupportResult);
  EXPECT_EQ(g_OutcomeAppliers[SKILL_KIND_SUPPORT], ShowSelfSupportResult);
  EXPECT_EQ(g_OutcomeAppliers[SKILL_KIND_DEBUFF], ShowFoeSupportResult);
  EXPECT_EQ(g_OutcomeAppliers[SKILL_KIND_DISRUPT], ShowFoeSupportResult);
  EXPECT_EQ(g_OutcomeAppliers[SKILL_KIND_RECOVER], ApplyHeal);
  for (int kind = SKILL_KIND_SINGLE_HIT; kind <= SKILL_KIND_CLOSE_COMBAT; ++kind) {
    EXPECT_EQ(g_OutcomeAppliers[kind], ApplyDamage) << kind;
  }
}

}  // namespace
