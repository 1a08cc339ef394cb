// The group's scripts as the battle finds them: registered under their identifiers, and every
// one of them used by a card in CPU battles of the simulator.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "battle/outcome.h"
#include "battle/skill_registry.h"
#include "data/character_table.h"
#include "platform/os/os.h"
#include "zbi_fixture.h"

namespace {

namespace fs = std::filesystem;

// The identifiers the registry leaves without a script, and the one it does not hold at all.
const std::set<std::wstring> kWithoutScript = {L"SKL_FNR_DASH", L"SKL_JVS_IVDBOMB_HY",
                                               L"SKL_ZBI_ZUBBICHAINSAW", L"SKL_ZBI_ODEKUMBRELLA",
                                               L"SKL_ZBI_XMAS"};
const wchar_t* const kUnregistered = L"SKL_ZBI_NIAGARA";

std::wstring GroupOf(const std::wstring& id) {
  return id.substr(4, 3);
}

class ZbiRegistry : public ZbiScriptTest {};

// Every identifier of a group whose scripts are installed finds its script; this group's and the
// common ones always are. Once every group is in, that is the whole table.
TEST_F(ZbiRegistry, EveryIdentifierOfAnInstalledGroupIsRegisteredWithItsScript) {
  StartBattle();
  RegisterSkillScripts();
  EXPECT_EQ(g_SkillScripts.size(), 253u);
  std::set<std::wstring> installed = {L"CMN", L"ZBI"};
  for (const CSkillScriptBinding& b : g_SkillScriptBindings)
    if (b.scriptName && FindInstalledSkillScript(b.scriptName)) installed.insert(GroupOf(b.skillId));
  int zbi = 0;
  for (const CSkillScriptBinding& b : g_SkillScriptBindings) {
    const std::wstring id = b.skillId;
    if (kWithoutScript.count(id)) {
      EXPECT_EQ(b.scriptName, nullptr) << WideToUtf8(id);
      EXPECT_EQ(FindSkillScript(b.skillId), nullptr) << WideToUtf8(id);
      continue;
    }
    ASSERT_NE(b.scriptName, nullptr) << WideToUtf8(id);
    if (!installed.count(GroupOf(id))) continue;
    const SkillScript script = FindSkillScript(b.skillId);
    EXPECT_NE(script, nullptr) << WideToUtf8(id) << " has no script installed";
    EXPECT_EQ(script, FindInstalledSkillScript(b.scriptName)) << WideToUtf8(id);
    if (GroupOf(id) == L"ZBI") {
      ++zbi;
      // A ZBI identifier is served by the script of its own name.
      EXPECT_EQ(std::wstring(b.scriptName), L"SkillScript_ZBI_" + id.substr(8));
    }
  }
  EXPECT_EQ(zbi, 60);
  EXPECT_EQ(g_SkillScripts.count(kUnregistered), 0u);
  EXPECT_EQ(FindSkillScript(kUnregistered), nullptr);
}

std::string Simulate(const std::string& args) {
  const std::string command = std::string(VELLAMOR_BIN_DIR) + "/vellamor-simulate " + args + " 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  EXPECT_EQ(pclose(pipe), 0) << out;
  return out;
}

// Each card with skills of the group fights its own double at a low, a middle and a high level,
// so every skill it learns or forgets on the way is in some list; the CPU's choices then use
// every one of them.
TEST_F(ZbiRegistry, CpuBattlesUseEverySkillOfTheGroupThroughItsOwnScript) {
  std::set<std::string> cards, listed;
  const std::regex zbiSkill("SKL_ZBI_[A-Z_]+");
  for (int i = 0; i < BUILT_IN_CHARACTER_COUNT; ++i) {
    const CCharacterRow& row = GetCharacterRow(i);
    for (const std::wstring& skill : row.skills) {
      const std::string s = WideToUtf8(skill);
      if (!std::regex_match(s, zbiSkill)) continue;
      cards.insert(WideToUtf8(row.id));
      listed.insert(s);
    }
  }
  const fs::path log = fs::temp_directory_path() / ("zbi_battles_" + std::to_string(getpid()) + ".jsonl");
  std::map<std::string, std::set<std::string>> scriptsBySkill;
  const std::regex action("\"skill\":\"(SKL_ZBI_[A-Z_]+)\".*\"script\":(null|\"[A-Za-z_]+\")");
  for (const std::string& card : cards) {
    for (int level : {1, 15, 30}) {
      const std::string party = card + ":" + std::to_string(level);
      Simulate("--party0 " + party + " --party1 " + party + " --battles 4 --log " + log.string());
      std::ifstream in(log);
      std::string line;
      std::smatch m;
      while (std::getline(in, line))
        if (std::regex_search(line, m, action) && m[2] != "\"SkillScript_CMN_FUMBLE\"")
          scriptsBySkill[m[1]].insert(m[2]);
    }
  }
  fs::remove(log);
  for (const std::string& skill : listed) {
    const std::wstring id = Utf8ToWide(skill);
    const bool placeholder = kWithoutScript.count(id) || id == kUnregistered;
    // A fumbled action runs the fumble script instead; every other use runs the skill's own.
    ASSERT_TRUE(scriptsBySkill.count(skill)) << skill << " was never used without fumbling";
    const std::string expected = placeholder ? "null" : "\"SkillScript_ZBI_" + skill.substr(8) + "\"";
    EXPECT_EQ(scriptsBySkill[skill], std::set<std::string>{expected}) << skill;
  }
  EXPECT_EQ(listed.size(), 63u);  // the 60 with scripts and the three the registry leaves without
}

}  // namespace
