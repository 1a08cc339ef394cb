// The members whose rule is the battle's, played through the resolution with their scripts:
// the revive, the hold that comes with the thaw, the dash dodge and the once-only magic; and
// every skill of the two groups used in simulated battles.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "battle/action_queue.h"
#include "battle/battle_flow.h"
#include "battle/battle_sides.h"
#include "battle/popups.h"
#include "battle/side_statuses.h"
#include "battle/skill_registry.h"
#include "data/character_table.h"
#include "data/random_table.h"
#include "platform/os/os.h"
#include "skills/skill_scripts.h"
#include "script_fixture.h"

namespace {

std::vector<CActionContext> g_Finished;
void RecordFinished(int, const CActionContext& action) {
  g_Finished.push_back(action);
}

int g_ClockMs = 0;
int TestClock() {
  return g_ClockMs;
}

class ScriptBattles : public SkillScriptTest {
 protected:
  void SetUp() override {
    SkillScriptTest::SetUp();
    g_Finished.clear();
    g_ActionObserver = {};
    g_ActionObserver.finished = RecordFinished;
    SetBattleClock(TestClock);
  }
  void TearDown() override {
    g_ActionObserver = {};
    SetBattleClock(nullptr);
    SkillScriptTest::TearDown();
  }
  void SetCommand(int side, const wchar_t* skillId) {
    CBattleCommand& c = g_Battle.flow.command.commands[side];
    std::wcsncpy(c.skillId, skillId, 63);
    c.skillId[63] = L'\0';
    c.target = -1;
    const CBattleCard* card = GetActiveCard(side);
    c.cardKey = card ? card->cardKey : 0;
  }
  // Both cards in play with these commands, at the start of the resolution; the appliers are
  // the battle's own again.
  void StartResolution(const std::vector<CTestCard>& party0, const std::vector<CTestCard>& party1,
                       const wchar_t* command0, const wchar_t* command1) {
    StartBattle(party0, party1);
    RegisterSkillScripts();
    g_Finished.clear();
    g_Battle.turn = 1;
    for (int side = 0; side < 2; ++side) g_Battle.sides[side].turnsInPlay = 1;
    SetCommand(0, command0);
    SetCommand(1, command1);
    g_Battle.flow.state = BATTLE_STATE_RESOLUTION;
    g_Battle.flow.entered = 1;
  }
  void ResolveTurn() {
    for (int i = 0; i < 5000 && g_Battle.flow.state == BATTLE_STATE_RESOLUTION; ++i) StepBattle();
    EXPECT_NE(g_Battle.flow.state, BATTLE_STATE_RESOLUTION);
  }
  const CActionContext* Finished(const wchar_t* id) {
    for (const CActionContext& a : g_Finished) {
      if (std::wcscmp(a.skillId, id) == 0) return &a;
    }
    return nullptr;
  }
};

TEST_F(ScriptBattles, AReformingCardComesBackWithFullHpOnceAndFallsTheSecondTime) {
  StartResolution({{L"CHR_FENNORY_F", 25}, {L"CHR_FENNORY", 25}}, {{L"CHR_ROBO", 25}}, L"SKL_CMN_GUARD",
                  L"SKL_CMN_GUARD");
  CBattleSide& own = g_Battle.sides[0];
  const int maxHp = GetCharacterHp(L"CHR_FENNORY_F", 25);
  own.cards[0].hp = 0;
  own.displayedHp = 0;
  ResolveTurn();
  ASSERT_NE(Finished(L"SKL_FNR_FORMING"), nullptr);
  EXPECT_EQ(own.cards[0].hp, maxHp);
  EXPECT_EQ(own.knockedOut, 0);
  EXPECT_EQ(own.activeCard, 0);
  EXPECT_FALSE(IsSkillUnused(0, L"SKL_FNR_FORMING"));

  // Once used, the next fall is a knock-out.
  g_Finished.clear();
  SetCommand(0, L"SKL_CMN_GUARD");
  SetCommand(1, L"SKL_CMN_GUARD");
  own.cards[0].hp = 0;
  own.displayedHp = 0;
  g_Battle.flow.state = BATTLE_STATE_RESOLUTION;
  g_Battle.flow.entered = 1;
  ResolveTurn();
  EXPECT_EQ(Finished(L"SKL_FNR_FORMING"), nullptr);
  EXPECT_EQ(own.cards[0].hp, 0);
  EXPECT_EQ(own.activeCard, -1);
}

TEST_F(ScriptBattles, TheThawBringsItsHoldFirstWhichRaisesDefenseForTheTurn) {
  StartResolution({{L"CHR_FENNORY_F", 25}}, {{L"CHR_ROBO", 25}}, L"SKL_FNR_SNOWTHAW", L"SKL_CMN_GUARD");
  ResolveTurn();
  const CActionContext* hold = Finished(L"SKL_FNR_SNOWTHAW_HOLD");
  const CActionContext* thaw = Finished(L"SKL_FNR_SNOWTHAW");
  ASSERT_NE(hold, nullptr);
  ASSERT_NE(thaw, nullptr);
  EXPECT_LT(hold - g_Finished.data(), thaw - g_Finished.data());
  EXPECT_EQ(hold->priority, 500);
  if (hold->result == ACTION_RESULT_SUCCESS) {
    const CStatusEffect* s = FindStatus(0, L"FNR_SNOWTHAW_HOLD");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->upUp[CARD_STAT_DEFENSE]);
    EXPECT_EQ(s->durationTurns, 1);
  } else {
    EXPECT_EQ(FindStatus(0, L"FNR_SNOWTHAW_HOLD"), nullptr);
  }
}

TEST_F(ScriptBattles, ADashingCardThatSlipsTheMissilesTakesNoDamageFromTheScript) {
  // The same bullet rain against a guarded dasher from many points of the random table: a
  // dodge turns the hit into a miss before the script shows it, so the card keeps its HP.
  int dodged = 0, hit = 0;
  for (int cursor = 0; cursor < 200; cursor += 7) {
    StartResolution({{L"CHR_GIMMORA", 25}}, {{L"CHR_FENNORY", 25}}, L"SKL_FNR_LAUNCHER", L"SKL_CMN_GUARD");
    g_RandomCursor = cursor;
    const int hp = g_Battle.sides[1].cards[0].hp;
    ResolveTurn();
    const CActionContext* rain = Finished(L"SKL_FNR_LAUNCHER");
    ASSERT_NE(rain, nullptr);
    if (HasStatusEffect(1, L"SKL_FNR_DASH")) {
      ++dodged;
      EXPECT_EQ(rain->result, ACTION_RESULT_MISS) << "from " << cursor;
      EXPECT_EQ(g_Battle.sides[1].cards[0].hp, hp);
    } else if (rain->result == ACTION_RESULT_HIT) {
      ++hit;
      EXPECT_LT(g_Battle.sides[1].cards[0].hp, hp);
    }
  }
  EXPECT_GT(dodged, 0);
  EXPECT_GT(hit, 0);
}

TEST_F(ScriptBattles, AFumbledMagicalPowerStillSpendsItsOnceOnlyUse) {
  StartResolution({{L"CHR_FIZZANI_MC", 25}}, {{L"CHR_ROBO", 25}}, L"SKL_ETC_FZNPOWER", L"SKL_CMN_GUARD");
  g_Battle.sides[0].sp = 0;  // cannot pay: the action fumbles
  const int foeHp = g_Battle.sides[1].cards[0].hp;
  ResolveTurn();
  const CActionContext* power = Finished(L"SKL_ETC_FZNPOWER");
  ASSERT_NE(power, nullptr);
  EXPECT_EQ(power->result, ACTION_RESULT_FUMBLE);
  EXPECT_FALSE(IsSkillUnused(0, L"SKL_ETC_FZNPOWER"));
  EXPECT_EQ(g_Battle.sides[1].cards[0].hp, foeHp);
  EXPECT_EQ(FindStatus(0, L"SKL_ETC_FZNPOWER"), nullptr);
}

// ---- simulated battles ----------------------------------------------------------------

std::string RunSimulator(const std::string& args) {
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

// The value of a string field of a log line ("null" for a null).
std::string Field(const std::string& line, const std::string& key) {
  const std::string tag = "\"" + key + "\":";
  size_t at = line.find(tag);
  if (at == std::string::npos) return "";
  at += tag.size();
  if (line.compare(at, 4, "null") == 0) return "null";
  if (line[at] != '"') return "";
  const size_t end = line.find('"', at + 1);
  return line.substr(at + 1, end - at - 1);
}

TEST(ScriptSimulation, EverySkillOfBothGroupsRunsItsOwnScriptInSimulatedBattles) {
  InstallSkillScripts();  // the groups' lists, which the identifiers below are read from
  // Parties holding every card that knows a skill of the two groups, each card in front once;
  // the forgetful cards also at a low level, where they still know their early skills.
  const std::vector<std::pair<std::string, std::string>> matches = {
      {"CHR_FIZZANI_MC:25,CHR_OXAMBER:25,CHR_ZENK_RG:25", "CHR_HAZZELIND_BOSS:25,CHR_URVELLE:25,CHR_ROBO:25"},
      {"CHR_FENNORY_AC:12,CHR_ROBO:12,CHR_NONAME:12", "CHR_ULMINA:12,CHR_ZENK:12,CHR_FENNORY:12"},
      {"CHR_FIZZANI_MC:25,CHR_YEMM_TULVIGONKO:25,CHR_OXAMBER_DOLBERN:25",
       "CHR_VENDOL_KASBO:25,CHR_FIZZANI:25,CHR_BODRIGO_NUBBO:25"},
      {"CHR_HAZZELIND_BOSS:25,CHR_OXAMBER:25,CHR_NUBBO:25", "CHR_DWARF:25,CHR_YEMM:25,CHR_BODRIGO:25"},
      {"CHR_ROBO:25,CHR_ULMINA:25,CHR_NONAME:25", "CHR_FENNORY_F:25,CHR_FENNORY_ULMINA:25,CHR_ZENK_RG:25"},
      {"CHR_FENNORY:25,CHR_ZENK:25,CHR_FENNORY_AC:25", "CHR_URVELLE:25,CHR_ORVANE:25,CHR_GIMMORA:25"},
      {"CHR_ROBOBALL:25,CHR_VENDOL:25,CHR_KASBO:25",
       "CHR_FENNORY_FP:25,CHR_DOLBERN_D:25,CHR_HAZZELIND_BOSS:25"},
  };
  auto rotate = [](const std::string& list, int k) {
    std::vector<std::string> cards;
    std::stringstream in(list);
    for (std::string c; std::getline(in, c, ',');) cards.push_back(c);
    std::string out;
    for (size_t i = 0; i < cards.size(); ++i) out += (i ? "," : "") + cards[(i + k) % cards.size()];
    return out;
  };
  std::map<std::string, std::set<std::string>> scripts;  // skill -> the scripts it ran
  int run = 0;
  for (const auto& [a, b] : matches) {
    for (int k = 0; k < 3; ++k, ++run) {
      const std::string log = std::string(testing::TempDir()) + "etcfnr_sim_" + std::to_string(getpid()) +
                              "_" + std::to_string(run) + ".jsonl";
      RunSimulator("--party0 " + rotate(a, k) + " --party1 " + rotate(b, k) + " --battles 8 --start-ms " +
                   std::to_string(1000 * run) + " --log " + log);
      std::ifstream in(log);
      for (std::string line; std::getline(in, line);) {
        if (Field(line, "ev") != "action") continue;
        scripts[Field(line, "skill")].insert(Field(line, "script"));
      }
      std::remove(log.c_str());
    }
  }
  int checked = 0;
  for (const CSkillScriptBinding& binding : g_SkillScriptBindings) {
    const std::wstring id = binding.skillId;
    if (id.rfind(L"SKL_ETC_", 0) != 0 && id.rfind(L"SKL_FNR_", 0) != 0) continue;
    if (!binding.scriptName) continue;  // the dash is a rule of the resolver, with no script
    const std::string skill = WideToUtf8(id);
    ++checked;
    ASSERT_TRUE(scripts.count(skill)) << skill << " was never used";
    // Its own script ran; besides it only the fumble may have (an action that could not act).
    std::set<std::string> ran = scripts[skill];
    EXPECT_EQ(ran.erase(WideToUtf8(binding.scriptName)), 1u) << skill;
    ran.erase("SkillScript_CMN_FUMBLE");
    EXPECT_TRUE(ran.empty()) << skill << " ran " << *ran.begin();
  }
  EXPECT_EQ(checked, 39 + 44);
}

}  // namespace
