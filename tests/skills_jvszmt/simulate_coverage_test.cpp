// Every juvessa and zummet skill played in whole battles: CPU-vs-CPU battles of the cards that
// have them, and, for the two entry attacks (the CPU never switches), a battle whose side 0
// switches the card in. Each action must run its own script, never the placeholder.
#include <cstdio>
#include <cwchar>
#include <regex>
#include <set>
#include <string>

#include "battle/action_queue.h"
#include "battle/battle_flow.h"
#include "battle/outcome.h"
#include "battle/skill_registry.h"
#include "platform/os/os.h"
#include "script_fixture.h"
#include "skills/skill_scripts.h"
#include "tools/simulate/simulate_run.h"

namespace {

const wchar_t* const kCards[] = {
    L"CHR_JUVESSA",
    L"CHR_UDRIK",
    L"CHR_YVREK",
    L"CHR_HODDIVONDREL",
    L"CHR_JUVESSA_F",
    L"CHR_TEBBIN_P",
    L"CHR_JUVESSA_KIVVA",
    L"CHR_YVREK_FA",
    L"CHR_IVRAVONDREL",
    L"CHR_IVRAVONDREL_FA",
    L"CHR_IVRAVONDREL_OSSENA",
    L"CHR_HAZZELIND",
    L"CHR_HAZZELIND_FH",
    L"CHR_TARVIK",
    L"CHR_TEBBIN",
    L"CHR_KIVVA",
    L"CHR_DWARF",
    L"CHR_PROSK",
    L"CHR_PROSK_OZ",
    L"CHR_PROSK_PK",
    L"CHR_UMBEK_ZV",
    L"CHR_UMBEK_PK",
    L"CHR_ZANDOVAR_PLENNA",
    L"CHR_ZANDOVAR_PLENNA_PK",
    L"CHR_VROXA",
    L"CHR_YELBIN",
    L"CHR_VROXA_YELBIN",
    L"CHR_PROSK_VROXA_YELBIN",
    L"CHR_GRIBBET",
    L"CHR_BREKKON",
    L"CHR_IKKADU",
    L"CHR_MOTORIST",
    L"CHR_VODD_CL",
    L"CHR_VODD_YI",
    L"CHR_UMBEK",
    L"CHR_ZANDOVAR",
    L"CHR_MERCHANT",
};
constexpr int kCardCount = static_cast<int>(sizeof(kCards) / sizeof(kCards[0]));

bool IsOurs(const std::wstring& id) {
  return id.rfind(L"SKL_JVS_", 0) == 0 || id.rfind(L"SKL_ZMT_", 0) == 0;
}

std::wstring ScriptNameFor(const std::wstring& id) {
  return L"SkillScript_" + id.substr(4);
}

// Runs the battles with a log and adds the skills they used; fails on an action of ours that
// ran without its script.
void CollectFromLog(const CSimOptions& options, std::set<std::wstring>* used) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  RunSimulation(options, log);
  std::rewind(log);
  const std::regex action("\"ev\":\"action\".*\"skill\":\"(SKL_[A-Z_]+)\".*\"script\":(null|\"[A-Za-z_]+\")");
  char line[8192];
  while (std::fgets(line, sizeof line, log)) {
    std::cmatch m;
    if (!std::regex_search(line, m, action)) continue;
    const std::wstring id = Utf8ToWide(m[1].str());
    // A fumbled action plays the fumble instead of its own script.
    if (!IsOurs(id) || m[2].str() == "\"SkillScript_CMN_FUMBLE\"") continue;
    used->insert(id);
    EXPECT_EQ(m[2].str(), "\"" + WideToUtf8(ScriptNameFor(id)) + "\"") << m[1].str();
  }
  std::fclose(log);
}

class SimulatedBattles : public SkillScriptTest {};

std::vector<std::wstring> s_Finished;
void RecordFinished(int, const CActionContext& action) {
  s_Finished.emplace_back(action.skillId);
}

TEST_F(SimulatedBattles, EverySkillOfBothGroupsIsPlayedWithItsOwnScript) {
  PrepareSimulation();
  std::set<std::wstring> used;
  // Six-card parties of every card at level 30 against the parties of the others.
  for (int first = 0; first < kCardCount; first += 6) {
    CSimOptions options;
    for (int k = 0; k < 6; ++k) {
      options.party[0].push_back({kCards[(first + k) % kCardCount], 30});
      options.party[1].push_back({kCards[(first + k + 18) % kCardCount], 30});
    }
    options.battles = 20;
    CollectFromLog(options, &used);
  }
  // The weakest guns are chosen while the cards are new.
  CSimOptions young;
  young.party[0] = {{L"CHR_KIVVA", 1}, {L"CHR_UMBEK", 1}};
  young.party[1] = young.party[0];
  young.battles = 10;
  CollectFromLog(young, &used);

  // The entry attacks: side 0 switches the surprise card in, the turn plays to its end.
  InstallSkillScripts();
  for (const wchar_t* card : {L"CHR_IKKADU", L"CHR_BREKKON"}) {
    StartBattle(L"CHR_PROSK", L"CHR_JUVESSA");
    CBattleSide& own = g_Battle.sides[0];
    own.cards[1] = own.cards[0];
    std::wcsncpy(own.cards[1].characterId, card, 63);
    own.cards[1].cardKey = 11;
    own.cardCount = 2;
    g_Battle.turn = 1;
    CBattleCommand* commands = g_Battle.flow.command.commands;
    std::wcscpy(commands[0].skillId, L"SKL_CMN_CHANGE");
    commands[0].target = 1;
    commands[0].cardKey = own.cards[0].cardKey;
    std::wcscpy(commands[1].skillId, L"SKL_CMN_GUARD");
    commands[1].target = -1;
    commands[1].cardKey = g_Battle.sides[1].cards[0].cardKey;
    g_Battle.flow.state = BATTLE_STATE_RESOLUTION;
    g_Battle.flow.entered = 1;
    s_Finished.clear();
    const CActionObserver before = g_ActionObserver;
    g_ActionObserver = {nullptr, nullptr, RecordFinished};
    for (int i = 0; i < 3000 && g_Battle.flow.state == BATTLE_STATE_RESOLUTION; ++i) StepBattle();
    g_ActionObserver = before;
    for (const std::wstring& id : s_Finished) {
      if (!IsOurs(id)) continue;
      used.insert(id);
      EXPECT_NE(FindSkillScript(id.c_str()), nullptr);
      EXPECT_NE(FindSkillScript(id.c_str()), &UnimplementedSkillScript);
    }
  }

  for (const CSkillScriptBinding& b : g_SkillScriptBindings) {
    if (!IsOurs(b.skillId) || !b.scriptName) continue;
    EXPECT_TRUE(used.count(b.skillId)) << WideToUtf8(b.skillId) << " was never played";
  }
}

}  // namespace
