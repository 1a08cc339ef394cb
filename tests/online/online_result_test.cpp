// The end of an online battle begun in the multiplayer scene: the network profile's counters of
// the battle's game type, saved to "network.sav", the exit kind the scene branches on, and the
// direct connection closed at the end of every online battle.
#include "battle/battle_records.h"
#include "battle/battle_scene.h"
#include "battle/battle_setup.h"
#include "battle/online_supervision.h"
#include "support/battle_support.h"
#include "multiplayer_fixture.h"
#include "online/direct_connection.h"

namespace {

class OnlineResultTest : public MultiplayerTest {
 protected:
  void SetUp() override {
    MultiplayerTest::SetUp();
    SaveProfile(L"Mira");
    LoadNetworkProfile();
    g_NetworkProfile.onlineGames[GAME_TYPE_LV10] = 4;
    g_NetworkProfile.onlineWins[GAME_TYPE_LV10] = 2;
    g_NetworkProfile.onlineDraws[GAME_TYPE_LV10] = 1;
    test_support::ForgetBattleHandles();
    g_Battle.mode = BATTLE_MODE_ONLINE;
    g_Battle.sides[0].kind = SIDE_KIND_REMOTE;
    g_Battle.sides[1].kind = SIDE_KIND_LOCAL;
    g_Battle.finished = 1;
    g_Battle.exitMessage.clear();
    g_BattleSetup.category = GAME_TYPE_LV10;
    g_AppState.previousScene = SCENE_MULTIPLAYER;
    g_AppState.sceneInitPending = 0;
  }
  void TearDown() override {
    g_BattleEndLink = CBattleEndLink{nullptr};
    MultiplayerTest::TearDown();
  }
};

TEST_F(OnlineResultTest, TheCountersOfTheGameTypeAreCountedAndSaved) {
  struct Case {
    int exitReason;
    int winner;
    int games, wins, draws;
    int exitKind;
  };
  const Case cases[] = {
      {0, 1, 5, 3, 1, 0},   // the local side won
      {0, 0, 5, 2, 1, 0},   // the other side won
      {0, -1, 5, 2, 2, 0},  // both sides out
      {1, 1, 5, 2, 1, 1},   // quit: a game, never a win
      {2, 1, 5, 2, 1, 2},   // Steam failed
  };
  const CNetworkProfile start = g_NetworkProfile;
  for (const Case& c : cases) {
    g_NetworkProfile = start;
    g_AppState.previousScene = SCENE_MULTIPLAYER;
    g_AppState.battleExitKind = 0;
    g_AppState.battleExitMessage.clear();
    g_Battle.exitReason = c.exitReason;
    g_Battle.winner = c.winner;
    g_Battle.exitMessage = c.exitReason == 2 ? L"Not logged on to the lobby service." : L"";
    EndBattle();
    EXPECT_EQ(g_AppState.scene, SCENE_MULTIPLAYER);
    EXPECT_EQ(g_AppState.previousScene, SCENE_BATTLE);
    EXPECT_EQ(g_AppState.sceneInitPending, 1);
    EXPECT_EQ(g_AppState.battleExitKind, c.exitKind);
    EXPECT_EQ(g_AppState.battleExitMessage, c.exitReason == 2 ? L"Not logged on to the lobby service." : L"");
    const CNetworkProfile disk = ProfileOnDisk();
    EXPECT_EQ(disk.onlineGames[GAME_TYPE_LV10], c.games) << c.exitReason << " " << c.winner;
    EXPECT_EQ(disk.onlineWins[GAME_TYPE_LV10], c.wins) << c.exitReason << " " << c.winner;
    EXPECT_EQ(disk.onlineDraws[GAME_TYPE_LV10], c.draws) << c.exitReason << " " << c.winner;
    EXPECT_EQ(disk.onlineGames[GAME_TYPE_LV5], 0);
    EXPECT_STREQ(disk.playerName, L"Mira");
    g_AppState.sceneInitPending = 0;
  }
}

TEST_F(OnlineResultTest, EveryOnlineBattleClosesTheDirectConnectionAtItsEnd) {
  InstallBattleEndLink();
  // A versus test from the battle-test screen.
  OpenDirectConnection(12345);
  g_AppState.previousScene = SCENE_BATTLE_TEST;
  EndBattle();
  EXPECT_EQ(g_DirectConnectionOpen, 0);
  EXPECT_EQ(g_DirectConnection, -1);
  EXPECT_EQ(g_AppState.scene, SCENE_BATTLE_TEST);

  static int closes;
  closes = 0;
  g_BattleEndLink = CBattleEndLink{[] { ++closes; }};
  g_AppState.previousScene = SCENE_MULTIPLAYER;
  EndBattle();
  EXPECT_EQ(closes, 1);
  // A story battle has no connection to close.
  g_Battle.mode = BATTLE_MODE_STORY;
  g_AppState.previousScene = SCENE_STORY;
  EndBattle();
  EXPECT_EQ(closes, 1);
}

TEST_F(OnlineResultTest, AnOnlineBattleCountsItsGameOnceBothMachinesAreInIt) {
  CBattleParty party{};
  party.cardCount = 1;
  CopyCardId(party.characterIds[0], L"CHR_ZUBBI");
  party.levels[0] = 5;
  const int before = manager.GetStat(STAT_INDEX_ONLINE_GAMES);
  SetupLocalBattle(1, &party, &party);
  g_AppState.sceneInitPending = 1;
  BeginBattle();
  EndBattle();
  EXPECT_EQ(manager.GetStat(STAT_INDEX_ONLINE_GAMES), before) << "a local battle is no online game";
  SetupOnlineBattle(1, GAME_TYPE_LV10, &party, &party, 0);
  g_AppState.sceneInitPending = 1;
  BeginBattle();
  EXPECT_EQ(manager.GetStat(STAT_INDEX_ONLINE_GAMES), before + 1);
  g_AppState.previousScene = SCENE_MULTIPLAYER;
  EndBattle();
  EXPECT_EQ(manager.GetStat(STAT_INDEX_ONLINE_GAMES), before + 1) << "counted once, at the beginning";

  // While the other machine may still call the start off, the game waits to be counted: a battle
  // called off counts nowhere; one left before the other machine came counts at its end.
  g_BattleSupervisionLink.startStatus = [] { return static_cast<int>(BATTLE_START_OPEN); };
  const CNetworkProfile saved = ProfileOnDisk();
  struct Case {
    int exitReason;
    int stat;
    int games;
  } const cases[] = {{3, before + 1, saved.onlineGames[GAME_TYPE_LV10]},
                     {1, before + 2, saved.onlineGames[GAME_TYPE_LV10] + 1}};
  for (const Case& c : cases) {
    g_AppState.sceneInitPending = 1;
    BeginBattle();
    EXPECT_EQ(manager.GetStat(STAT_INDEX_ONLINE_GAMES), c.stat - (c.exitReason == 3 ? 0 : 1));
    g_Battle.exitReason = c.exitReason;
    g_AppState.previousScene = SCENE_MULTIPLAYER;
    g_AppState.battleExitKind = 0;
    EndBattle();
    EXPECT_EQ(manager.GetStat(STAT_INDEX_ONLINE_GAMES), c.stat) << c.exitReason;
    EXPECT_EQ(g_AppState.battleExitKind, c.exitReason);
    EXPECT_EQ(g_NetworkProfile.onlineGames[GAME_TYPE_LV10], c.games) << c.exitReason;
  }
  g_BattleSupervisionLink.startStatus = nullptr;
}

}  // namespace
