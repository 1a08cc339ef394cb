// The battle names no skill of a group: a skill's own rules are hooks on its group's list. The
// only skill identifiers battle/ may spell are the common commands its README lists with the
// reason the battle implements them itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "policy/layer_rules.h"

namespace fs = std::filesystem;

namespace {

// Every skill identifier spelled in the text (a value name like VLE_SKL_POWER is not one).
std::set<std::string> SkillIds(const std::string& text) {
  static const std::regex kId(R"(\bSKL_[A-Z0-9]+_[A-Z0-9_]+)");
  std::set<std::string> ids;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kId); it != std::sregex_iterator(); ++it) {
    ids.insert(it->str());
  }
  return ids;
}

// The identifiers in the first column of the README's table of the battle's own commands.
std::set<std::string> ListedCommands(const std::string& readme) {
  std::set<std::string> ids;
  std::istringstream lines(readme);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("| `SKL_")) continue;
    const std::string first = line.substr(0, line.find('|', 1));
    for (const std::string& id : SkillIds(first)) ids.insert(id);
  }
  return ids;
}

TEST(BattleSkillIds, TheScannerSeesIdentifiersButNotValueNames) {
  EXPECT_EQ(SkillIds("if (IdIs(id, L\"SKL_ZMT_VRXGUN\")) GetValue(L\"VLE_SKL_POWER\"); // SKL_CMN_STAN"),
            (std::set<std::string>{"SKL_CMN_STAN", "SKL_ZMT_VRXGUN"}));
  EXPECT_EQ(ListedCommands("| identifier | why |\n|---|---|\n| `SKL_CMN_GUARD`, `SKL_CMN_AVOID` | Defend and "
                           "Evade, not `SKL_CMN_STAN` |\n| `SKL_CMN_CHANGE` | the switch |\n"),
            (std::set<std::string>{"SKL_CMN_AVOID", "SKL_CMN_CHANGE", "SKL_CMN_GUARD"}));
}

TEST(BattleSkillIds, BattleSpellsOnlyTheCommandsItsReadmeLists) {
  const fs::path battle = fs::path(VELLAMOR_SOURCE_DIR) / "battle";
  const std::set<std::string> listed = ListedCommands(ReadText(battle / "README.md"));
  ASSERT_FALSE(listed.empty()) << "battle/README.md lists no command identifier";
  for (const std::string& id : listed)
    EXPECT_TRUE(id.starts_with("SKL_CMN_")) << id << " is not a common command";
  std::set<std::string> spelled;
  for (const fs::directory_entry& entry : fs::directory_iterator(battle)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    for (const std::string& id : SkillIds(ReadText(entry.path()))) {
      spelled.insert(id);
      EXPECT_TRUE(listed.count(id)) << entry.path().filename().string() << " names " << id
                                    << ": give the skill a hook on its group's list instead";
    }
  }
  // A listed command the battle no longer names is a stale line of the README.
  for (const std::string& id : listed) EXPECT_TRUE(spelled.count(id)) << id << " is listed but not named";
}

}  // namespace
