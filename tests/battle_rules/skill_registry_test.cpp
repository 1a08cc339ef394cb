// The skill-script registry: the installed bindings registered by identifier with the script
// found by name, the identifiers that run the placeholder, the appliers by kind, and the groups'
// lists that bind every identifier of the skill table once.
#include "battle/skill_registry.h"

#include <map>
#include <set>
#include <string>

#include "battle/outcome.h"
#include "battle_fixture.h"
#include "skills/skill_scripts.h"

namespace {

bool RunAway(CActionContext*) {
  return false;
}
bool Guard(CActionContext*) {
  return false;
}
bool Sword(CActionContext*) {
  return false;
}
bool Xmas(CActionContext*) {
  return false;
}
bool OtherSword(CActionContext*) {
  return false;
}

class Registry : public BattleRules {
 protected:
  void SetUp() override {
    BattleRules::SetUp();
    static const CSkillScriptBinding installed[] = {
        {L"SKL_CMN_RUNAWAY", L"SkillScript_CMN_RUNAWAY", RunAway},
        {L"SKL_CMN_STAN", L"SkillScript_CMN_RUNAWAY", RunAway},
        {L"SKL_CMN_GUARD", L"SkillScript_CMN_GUARD", Guard},
        {L"SKL_FNR_SWORD", L"SkillScript_FNR_SWORD", Sword},
        // A name bound twice keeps the script it was first bound with.
        {L"SKL_JVS_SWORD", L"SkillScript_FNR_SWORD", OtherSword},
        {L"SKL_FNR_DASH", nullptr, nullptr},
        // Scripts are found by name: one bound without a name is not used.
        {L"SKL_ZBI_XMAS", nullptr, Xmas},
    };
    SetInstalledSkillScripts(installed, 7);
  }
  void TearDown() override {
    SetInstalledSkillScripts(nullptr, 0);
    BattleRules::TearDown();
  }
};

TEST_F(Registry, EveryBattleStartRegistersTheSameEntries) {
  RegisterSkillScripts();
  RegisterSkillScripts();
  EXPECT_EQ(g_SkillScripts.size(), 7u);
  EXPECT_EQ(FindSkillScript(L"SKL_CMN_RUNAWAY"), RunAway);
  EXPECT_EQ(FindSkillScript(L"SKL_CMN_STAN"), RunAway);
  EXPECT_EQ(FindSkillScript(L"SKL_CMN_GUARD"), Guard);
  EXPECT_EQ(FindSkillScript(L"SKL_FNR_SWORD"), Sword);
  EXPECT_EQ(FindSkillScript(L"SKL_JVS_SWORD"), Sword);
}

TEST_F(Registry, IdentifiersWithoutAScriptRunThePlaceholder) {
  RegisterSkillScripts();
  for (const wchar_t* id : {L"SKL_FNR_DASH", L"SKL_ZBI_XMAS"}) {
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

// The game's own lists: every skill of the skill table but SKL_ZBI_NIAGARA has exactly one
// binding, none is bound twice, 247 distinct scripts serve them, each installed under its name,
// and the placeholder serves the five identifiers without a script.
TEST_F(Registry, TheGroupListsBindEveryIdentifierOfTheSkillTableOnce) {
  InstallSkillScripts();
  RegisterSkillScripts();
  std::map<std::wstring, int> bound;
  std::set<std::wstring> scripts, placeholders;
  for (const CSkillScriptBinding& b : g_SkillScriptBindings) {
    ++bound[b.skillId];
    if (!b.scriptName) {
      EXPECT_EQ(b.script, nullptr) << Narrow(b.skillId);
      placeholders.insert(b.skillId);
      continue;
    }
    scripts.insert(b.scriptName);
    ASSERT_NE(b.script, nullptr) << Narrow(b.skillId);
    EXPECT_EQ(FindInstalledSkillScript(b.scriptName), b.script) << Narrow(b.skillId);
    EXPECT_EQ(FindSkillScript(b.skillId), b.script) << Narrow(b.skillId);
    // A script is named after its identifier, but for the one command that borrows another's.
    const std::wstring expected = L"SkillScript_" + std::wstring(b.skillId).substr(4);
    if (std::wstring(b.skillId) != L"SKL_CMN_STAN") {
      EXPECT_EQ(b.scriptName, expected);
    }
  }
  EXPECT_EQ(g_SkillScriptBindings.size(), 253u);
  EXPECT_EQ(scripts.size(), 247u);
  EXPECT_EQ(FindSkillScript(L"SKL_CMN_STAN"), FindSkillScript(L"SKL_CMN_RUNAWAY"));
  EXPECT_EQ(placeholders,
            (std::set<std::wstring>{L"SKL_FNR_DASH", L"SKL_JVS_IVDBOMB_HY", L"SKL_ZBI_ZUBBICHAINSAW",
                                    L"SKL_ZBI_ODEKUMBRELLA", L"SKL_ZBI_XMAS"}));
  for (const auto& [id, count] : bound) {
    EXPECT_EQ(count, 1) << Narrow(id) << " is bound more than once";
    if (id != L"SKL_ZBI_ZUBBICHAINSAW") {
      EXPECT_EQ(g_SkillTable.count(id), 1u) << Narrow(id);
    }
  }
  for (const auto& [id, record] : g_SkillTable) {
    if (id.rfind(L"SKL_", 0) == 0 && id != L"SKL_ZBI_NIAGARA") {
      EXPECT_EQ(bound.count(id), 1u) << Narrow(id);
    }
  }
  EXPECT_EQ(bound.count(L"SKL_ZBI_NIAGARA"), 0u);
}

// A skill's hooks are found by its identifier; the first hooks given for an identifier stay, the
// bindings keep their order (the order several hooks at one point run in), and an identifier
// without hooks answers hooks with nothing set.
TEST_F(Registry, HooksAreFoundByIdentifierInTheOrderGiven) {
  static const CSkillHooks kTen{.fixedPriority = 10};
  static const CSkillHooks kTwenty{.fixedPriority = 20};
  static const CSkillHooks kSeal{.sealsAction = true};
  const CSkillHookBinding given[] = {
      {L"SKL_T_B", &kTwenty}, {L"SKL_T_A", &kTen},   {L"SKL_T_B", &kSeal},
      {nullptr, &kTen},       {L"SKL_T_C", nullptr},
  };
  SetInstalledSkillHooks(given, 5);
  ASSERT_EQ(g_SkillHookBindings.size(), 2u);
  EXPECT_STREQ(g_SkillHookBindings[0].skillId, L"SKL_T_B");
  EXPECT_STREQ(g_SkillHookBindings[1].skillId, L"SKL_T_A");
  EXPECT_EQ(&SkillHooksOf(L"SKL_T_B"), &kTwenty);
  EXPECT_EQ(&SkillHooksOf(L"SKL_T_A"), &kTen);
  for (const wchar_t* none : {L"SKL_T_C", L"SKL_T_UNKNOWN", static_cast<const wchar_t*>(nullptr)}) {
    const CSkillHooks& hooks = SkillHooksOf(none);
    EXPECT_EQ(hooks.fixedPriority, 0);
    EXPECT_EQ(hooks.deflectAnimation, -1);
    EXPECT_FALSE(hooks.sealsAction);
    EXPECT_EQ(hooks.forcedCommand, nullptr);
    EXPECT_EQ(hooks.attackBase, nullptr);
  }
  InstallSkillScripts();
}

// One table by kind: each kind's resolver beside its applier, rewritten at every registration
// (a test's stand-in does not outlive the next battle start).
TEST_F(Registry, ResolversAndAppliersByKind) {
  g_SkillKinds[SKILL_KIND_SUPPORT] = {nullptr, nullptr};
  RegisterSkillScripts();
  for (int kind = 0; kind <= SKILL_KIND_EVADE; ++kind) {
    EXPECT_EQ(g_SkillKinds[kind].resolve, nullptr) << kind;
    EXPECT_EQ(g_SkillKinds[kind].apply, nullptr) << kind;
  }
  const struct {
    int kind;
    SkillResolver resolve;
    OutcomeApplier apply;
  } kRules[] = {
      {SKILL_KIND_BOOST, ResolveBoostSkill, ShowSelfSupportResult},
      {SKILL_KIND_DEBUFF, ResolveDebuffSkill, ShowFoeSupportResult},
      {SKILL_KIND_SUPPORT, ResolveSupportSkill, ShowSelfSupportResult},
      {SKILL_KIND_DISRUPT, ResolveDisruptSkill, ShowFoeSupportResult},
      {SKILL_KIND_RECOVER, ResolveRecoverSkill, ApplyHeal},
      {SKILL_KIND_SINGLE_HIT, ResolveAttackSkill, ApplyDamage},
      {SKILL_KIND_BULLET_RAIN, ResolveAttackSkill, ApplyDamage},
      {SKILL_KIND_CLOSE_COMBAT, ResolveAttackSkill, ApplyDamage},
  };
  for (const auto& rules : kRules) {
    EXPECT_EQ(g_SkillKinds[rules.kind].resolve, rules.resolve) << rules.kind;
    EXPECT_EQ(g_SkillKinds[rules.kind].apply, rules.apply) << rules.kind;
  }
}

}  // namespace
