// The achievement the resolution unlocks: a local side's finished "SKL_ETC_HEROCLASH", never a
// fumbled one and never the CPU's.
#include <memory>

#include "battle/battle_flow.h"
#include "battle/side_statuses.h"
#include "flow_fixture.h"
#include "online/services/steam_ach_stats.h"
#include "online/services/steam_manager.h"
#include "platform/steam_hub/steam_hub.h"

namespace {

// Runs a resolution with "SKL_ETC_HEROCLASH" against a live manager and reads the achievement
// table afterwards. The fixture builds the hub first, then the manager, which is initialized and
// published through g_SteamManager. Each case sets the acting side's kind and an optional sealing
// status before stepping to the end of the turn.
class HeroClashAchievement : public BattleFlowTest {
 protected:
  void SetUp() override {
    BattleFlowTest::SetUp();
    ResetSteamTables();
    hub = std::make_unique<CSteamHub>(1, std::vector<std::string>{"Player"});
    hub->Use(0);
    manager = std::make_unique<CSteamManager>();
    ASSERT_TRUE(manager->Initialize());
    manager->RunCallbacks();
    g_SteamManager = manager.get();
  }
  void TearDown() override {
    // Cleared before the manager is destroyed, so the global never points at a dead object.
    g_SteamManager = nullptr;
    manager.reset();
    hub.reset();
    BattleFlowTest::TearDown();
  }
  std::unique_ptr<CSteamHub> hub;
  std::unique_ptr<CSteamManager> manager;
};

TEST_F(HeroClashAchievement, OnlyALocalClashThatDidNotFumbleUnlocksIt) {
  struct Case {
    int kind;
    bool sealed;
    bool unlocked;
  };
  const Case cases[] = {
      {SIDE_KIND_LOCAL, false, true}, {SIDE_KIND_LOCAL, true, false}, {SIDE_KIND_CPU, false, false}};
  for (const Case& c : cases) {
    // The table outlives a pass of the loop. Without this, the first case's unlock would still
    // read as achieved in the two that expect false.
    ResetSteamTables();
    manager->RunCallbacks();
    StartResolution({{L"CHR_ZUBBI", 10}}, {{L"CHR_WIBBO", 10}}, L"SKL_ETC_HEROCLASH", L"SKL_CMN_GUARD");
    g_Battle.sides[0].kind = c.kind;
    g_Battle.sides[0].sp = 9;
    if (c.sealed) {
      CStatusEffect s;
      MakeStatusEffect(&s, L"SKL_FNR_ROBOFINGER");
      AddStatusEffect(0, s, 0);
    }
    StepUntilState(BATTLE_STATE_END_OF_TURN);
    EXPECT_EQ(g_Achievements[1].achieved, c.unlocked) << "kind " << c.kind << " sealed " << c.sealed;
  }
}

}  // namespace
