// The Steam manager's stats, achievements, leaderboard and queries, on the hub.
#include <gtest/gtest.h>

#include <memory>

#include "hub_fixture.h"
#include "online/services/steam_ach_stats.h"
#include "online/services/steam_leaderboards.h"
#include "online/services/steam_manager.h"
#include "online/services/steam_queries.h"
#include "platform/os/os.h"

namespace {

// A clock that moves only when a test changes it, so that waiting times in the manager can be
// skipped without sleeping.
uint32_t g_FakeTicks = 0;
uint32_t FakeTicks() {
  return g_FakeTicks;
}

// Progress notices of one achievement (the unlock records carry no progress).
std::vector<uint32_t> ProgressOf(const Recorder<UserAchievementStored_t>& r, const char* name) {
  std::vector<uint32_t> out;
  for (const UserAchievementStored_t& a : r.got)
    if (a.m_nMaxProgress != 0 && std::string(a.m_rgchAchievementName) == name)
      out.push_back(a.m_nCurProgress);
  return out;
}

class SteamManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_FakeTicks = 100000;
    OsSetTickSource(FakeTicks);
    Fresh();
  }
  // The recorder and the manager are registered with the hub's clients, so they go before the hub.
  // The tick source is taken back last, so that no later test keeps running on this clock.
  void TearDown() override {
    notices.reset();
    manager.reset();
    hubPtr.reset();
    OsSetTickSource(nullptr);
  }
  // A new service with new users and the game's tables as at start-up; Alice is current.
  void Fresh() {
    // Same order as in TearDown, since the table-driven tests call this again while the objects of
    // the previous case are still alive.
    notices.reset();
    manager.reset();
    hubPtr.reset();
    // The stat and achievement tables are globals and outlive any manager, so values from an
    // earlier case would leak in without this.
    ResetSteamTables();
    // The names hold letters outside ASCII, so the name queries have to convert them correctly to
    // wide text.
    hubPtr = std::make_unique<CSteamHub>(3, std::vector<std::string>{"Ålice", "Bøb", "Çarol 猫"});
    hubPtr->Use(ALICE);
    notices = std::make_unique<Recorder<UserAchievementStored_t>>();
  }
  // A manager for Alice whose stats have arrived.
  void StartReady() {
    manager = std::make_unique<CSteamManager>();
    // Initialize only asks for the stats. The callback step after it delivers them, and until then
    // StatsValid is false.
    ASSERT_TRUE(manager->Initialize());
    manager->RunCallbacks();
    ASSERT_TRUE(manager->GetAchStats()->StatsValid());
  }
  // What the service keeps for Alice, read by a fresh logon.
  bool StoredAchievement(const char* name) {
    // Logging off and on again drops the client's own copy, so the answer shows what the service
    // has stored. Alice must be the current user, because the calls below go to whoever is.
    CSteamClient& alice = hub().Client(ALICE);
    alice.Shutdown();
    EXPECT_TRUE(alice.Init());
    SteamUserStats()->RequestCurrentStats();
    SteamAPI_RunCallbacks();
    bool achieved = false;
    EXPECT_TRUE(SteamUserStats()->GetAchievement(name, &achieved));
    return achieved;
  }
  CSteamHub& hub() { return *hubPtr; }

  std::unique_ptr<CSteamHub> hubPtr;
  std::unique_ptr<Recorder<UserAchievementStored_t>> notices;
  std::unique_ptr<CSteamManager> manager;
};

TEST_F(SteamManagerTest, InitializeStartsStatsGlobalStatAndLeaderboard) {
  // Another player's online games count in the global stat.
  hub().Use(BOB);
  // Bob has no manager here and uses the Steam calls directly. His stats are fetched before they
  // are set, and stored before Alice's manager asks for the global value.
  ASSERT_TRUE(SteamAPI_Init());
  SteamUserStats()->RequestCurrentStats();
  SteamAPI_RunCallbacks();
  ASSERT_TRUE(SteamUserStats()->SetStat("STAT_ONLINE_GAMES", 2));
  ASSERT_TRUE(SteamUserStats()->StoreStats());
  hub().Use(ALICE);

  StartReady();
  EXPECT_TRUE(manager->IsInitialized());
  EXPECT_TRUE(manager->IsReady());
  EXPECT_TRUE(manager->IsLoggedOn());
  EXPECT_TRUE(manager->GetAchStats()->GlobalStatsValid());
  // The 2 comes from Bob's games alone, as Alice has not reported any.
  EXPECT_EQ(g_GlobalStats[0].value, 2);
  EXPECT_NE(g_Leaderboards[0].handle, 0u);
  EXPECT_FALSE(manager->GetLeaderboards()->FindInFlight());
  EXPECT_STREQ(g_Achievements[1].displayName, "Who Threw the First Gonko?");
  EXPECT_EQ(manager->GetStat(STAT_INDEX_LEVEL), 1);  // a new player starts at level 1
  EXPECT_EQ(manager->GetStat(STAT_INDEX_GAMES), 0);
}

TEST_F(SteamManagerTest, AllAchievementRowIsUnlockedOnlyWithoutAGap) {
  StartReady();
  // Row 0 stands for all the others and cannot be unlocked directly; the other two indexes lie
  // outside the rows. None of the three may change the table.
  for (int index : {0, 23, -1}) {
    manager->UnlockAchievement(index);
    for (const CAchievementEntry& row : g_Achievements) EXPECT_FALSE(row.achieved) << index;
  }
  for (int i = 1; i <= 22; ++i)
    if (i != 7) manager->UnlockAchievement(i);
  EXPECT_FALSE(g_Achievements[0].achieved);  // row 7 is missing
  EXPECT_TRUE(g_Achievements[22].achieved);
  manager->UnlockAchievement(7);
  EXPECT_TRUE(g_Achievements[7].achieved);
  EXPECT_TRUE(g_Achievements[0].achieved);  // in the same call
  manager->RunCallbacks();
  // Read through a new logon, so the unlocks must have been stored and not just flagged in the
  // table.
  EXPECT_TRUE(StoredAchievement("ACH_VLMR"));
  EXPECT_TRUE(StoredAchievement("ACH_CHAINFUSION"));
}

// Notices come exactly at 25, 50 and 75 wins, and the unlock at 100 or more: 98 + 1 = 99 gives
// nothing, while 99 + 2 = 101 still unlocks although 100 itself was skipped.
TEST_F(SteamManagerTest, GamesWonDriveChampion) {
  struct Case {
    int before, add;
    bool champion;
    std::vector<uint32_t> progress;
  };
  const Case cases[] = {
      {24, 1, false, {25}}, {49, 1, false, {50}}, {74, 1, false, {75}}, {98, 1, false, {}},
      {99, 1, true, {}},    {99, 2, true, {}},    {0, 100, true, {}},   {10, 5, false, {}},
  };
  for (const Case& c : cases) {
    // Packs the case into one number for the failure message: 24 wins plus 1 shows as 24001.
    SCOPED_TRACE(c.before * 1000 + c.add);
    Fresh();
    StartReady();
    // The starting value is planted in the table, so a single report crosses the threshold under
    // test.
    g_Stats[STAT_INDEX_GAMES_WINS].value = c.before;
    // The progress flag is not consulted for this stat.
    manager->UpdateStat(STAT_INDEX_GAMES_WINS, c.add, STAT_PROGRESS_NONE, true);
    manager->RunCallbacks();
    EXPECT_EQ(manager->GetStat(STAT_INDEX_GAMES_WINS), c.before + c.add);
    EXPECT_EQ(g_Achievements[ACH_INDEX_CHAMPION].achieved, c.champion);
    EXPECT_EQ(ProgressOf(*notices, "ACH_CHAMPION"), c.progress);
  }
}

// The stat keeps the larger of the stored and the reported value, but the awards go by the report:
// 10 or more for Trader, 50 for Collector. With 80 stored and 60 reported, the stat stays 80 and
// both unlock because of the 60.
TEST_F(SteamManagerTest, DistinctCharactersDriveTraderAndCollector) {
  struct Case {
    int cached, value, progressFlag;
    bool trader, collector, progress;
    int after;
  };
  const Case cases[] = {
      {0, 9, 0, false, false, false, 9},   {0, 10, 0, true, false, false, 10},
      {0, 25, 1, false, false, true, 25},  // the notice takes the place of Trader in that call
      {25, 25, 1, false, false, true, 25}, {0, 25, 0, true, false, false, 25},
      {30, 25, 1, true, false, false, 30},  // a larger stored value: no notice
      {0, 50, 0, true, true, false, 50},    // both thresholds count on the first report
      {80, 60, 0, true, true, false, 80},   // the maximum is kept; the report decides
      {0, 49, 1, true, false, false, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cached * 1000 + c.value * 10 + c.progressFlag);
    Fresh();
    StartReady();
    g_Stats[STAT_INDEX_UNIQUE_CHARACTERS].value = c.cached;
    manager->UpdateStat(STAT_INDEX_UNIQUE_CHARACTERS, c.value, c.progressFlag, false);
    manager->RunCallbacks();
    EXPECT_EQ(g_Stats[STAT_INDEX_UNIQUE_CHARACTERS].value, c.after);
    EXPECT_EQ(g_Achievements[ACH_INDEX_TRADER].achieved, c.trader);
    EXPECT_EQ(g_Achievements[ACH_INDEX_COLLECTOR].achieved, c.collector);
    EXPECT_EQ(ProgressOf(*notices, "ACH_COLLECTOR"),
              c.progress ? std::vector<uint32_t>{25} : std::vector<uint32_t>{});
  }
}

// A report of 100 unlocks the achievement, and a report of exactly 50 with the flag set gives a
// notice unless more is already stored. So 50 on top of 50 notifies, while 50 on top of 60 does
// not and leaves 60 in place.
TEST_F(SteamManagerTest, CardsOwnedDriveHoarder) {
  struct Case {
    int cached, value, progressFlag;
    bool hoarder, progress;
    int after;
  };
  const Case cases[] = {
      {0, 49, 1, false, false, 49},    {0, 50, 1, false, true, 50},  {50, 50, 1, false, true, 50},
      {60, 50, 1, false, false, 60},   {0, 50, 0, false, false, 50}, {0, 100, 0, true, false, 100},
      {150, 100, 0, true, false, 150}, {0, 99, 1, false, false, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cached * 1000 + c.value * 10 + c.progressFlag);
    Fresh();
    StartReady();
    g_Stats[STAT_INDEX_HIGHEST_CARDS_OWNED].value = c.cached;
    manager->UpdateStat(STAT_INDEX_HIGHEST_CARDS_OWNED, c.value, c.progressFlag, true);
    manager->RunCallbacks();
    EXPECT_EQ(g_Stats[STAT_INDEX_HIGHEST_CARDS_OWNED].value, c.after);
    EXPECT_EQ(g_Achievements[ACH_INDEX_HOARDER].achieved, c.hoarder);
    EXPECT_EQ(ProgressOf(*notices, "ACH_HOARDER"),
              c.progress ? std::vector<uint32_t>{50} : std::vector<uint32_t>{});
  }
}

TEST_F(SteamManagerTest, OtherStatsAddAndOutOfRangeStatsAreIgnored) {
  StartReady();
  manager->UpdateStat(STAT_INDEX_EXP, 40, STAT_PROGRESS_NONE, true);
  manager->UpdateStat(STAT_INDEX_EXP, 35, STAT_PROGRESS_NONE, true);
  // Reports for an index outside the table are dropped, and reading such an index gives -1, so
  // neither can touch a neighbouring entry.
  manager->UpdateStat(10, 5, STAT_PROGRESS_NONE, true);
  manager->UpdateStat(-1, 5, STAT_PROGRESS_NONE, true);
  EXPECT_EQ(manager->GetStat(STAT_INDEX_EXP), 75);
  EXPECT_EQ(manager->GetStat(10), -1);
  EXPECT_EQ(manager->GetStat(-1), -1);
  manager->RunCallbacks();
  // Stored: a new logon reads 75.
  manager.reset();
  // With the manager gone and the tables cleared, the 75 read below (40 + 35) can only come from
  // the service.
  ResetSteamTables();
  StartReady();
  EXPECT_EQ(manager->GetStat(STAT_INDEX_EXP), 75);
}

// The expected values follow 7.5 * level * level + 62.5 * level: level 10 gives 750 + 625 = 1375.
// A level outside 1 to 998 is replaced by the level stat, so 0 with stat 3 gives 255. If the stat
// is out of range as well, the answer is -2.
TEST_F(SteamManagerTest, RequiredExperience) {
  StartReady();
  struct Case {
    int level, statLevel, expected;
  };
  const Case cases[] = {
      {1, 1, 70},  {2, 1, 155},   {10, 1, 1375}, {998, 1, 7532405}, {0, 3, 255},
      {-4, 1, 70}, {999, 2, 155}, {0, 0, -2},    {0, 999, -2},      {1000, 0, -2},
  };
  for (const Case& c : cases) {
    g_Stats[STAT_INDEX_LEVEL].value = c.statLevel;
    EXPECT_EQ(manager->GetRequiredExp(c.level), c.expected) << c.level << " at level " << c.statLevel;
  }
}

TEST_F(SteamManagerTest, WithoutSteamEverythingAnswersNeutrallyAndNothingIsSent) {
  hub().SetServiceUp(false);
  manager = std::make_unique<CSteamManager>();
  EXPECT_FALSE(manager->Initialize());
  EXPECT_FALSE(manager->IsInitialized());
  EXPECT_FALSE(manager->IsReady());
  EXPECT_FALSE(manager->IsLoggedOn());
  EXPECT_EQ(manager->GetAchStats(), nullptr);
  manager->UnlockAchievement(3);
  manager->UpdateStat(STAT_INDEX_GAMES, 1, STAT_PROGRESS_NONE, true);
  manager->RunCallbacks();
  EXPECT_FALSE(g_Achievements[3].achieved);
  EXPECT_EQ(g_Stats[STAT_INDEX_GAMES].value, 0);
  // The table holds 0, but an uninitialised manager answers -1, so callers can tell no Steam from
  // a count of zero. The experience query also gives -1 here, apart from the -2 used for bad
  // levels.
  EXPECT_EQ(manager->GetStat(STAT_INDEX_GAMES), -1);
  EXPECT_EQ(manager->GetRequiredExp(1), -1);
  CSteamQueries queries;
  EXPECT_FALSE(queries.IsSteamRunning());
  EXPECT_EQ(queries.GetFriendName(hub().UserId(BOB)), L"");
  EXPECT_FALSE(queries.GetOwnSteamID().IsValid());
  EXPECT_FALSE(queries.PassLobbyOwnership(CSteamID(), hub().UserId(BOB)));
  // Destroyed before the count is read, so anything the manager might send while shutting down
  // would be counted as well.
  manager.reset();
  EXPECT_EQ(hub().FramesReceived(), 0u);
}

// Early reports must be merged with the service's copy, not overwritten by it. The games add up, 7
// stored + 1 early = 8, and the 12 characters also bring Trader, whose threshold is 10.
TEST_F(SteamManagerTest, ReportsMadeBeforeTheStatsArriveAreKept) {
  StartReady();
  manager->UpdateStat(STAT_INDEX_GAMES, 7, STAT_PROGRESS_NONE, true);
  manager->RunCallbacks();
  manager.reset();
  ResetSteamTables();

  // A new start: the game reports before Steam's copy arrives.
  manager = std::make_unique<CSteamManager>();
  ASSERT_TRUE(manager->Initialize());
  ASSERT_FALSE(manager->GetAchStats()->StatsValid());
  manager->UpdateStat(STAT_INDEX_GAMES, 1, STAT_PROGRESS_NONE, true);
  manager->UpdateStat(STAT_INDEX_UNIQUE_CHARACTERS, 12, STAT_PROGRESS_HIDE, false);
  manager->UnlockAchievement(ACH_INDEX_MIX);
  EXPECT_EQ(manager->GetStat(STAT_INDEX_GAMES), 1);  // the cache counts it meanwhile
  manager->RunCallbacks();
  ASSERT_TRUE(manager->GetAchStats()->StatsValid());
  EXPECT_EQ(manager->GetStat(STAT_INDEX_GAMES), 8);
  EXPECT_EQ(manager->GetStat(STAT_INDEX_UNIQUE_CHARACTERS), 12);
  EXPECT_TRUE(g_Achievements[ACH_INDEX_MIX].achieved);
  EXPECT_TRUE(g_Achievements[ACH_INDEX_TRADER].achieved);
  // One more callback step before the manager goes, so that the merged values are stored. The last
  // check reads them back with cleared tables.
  manager->RunCallbacks();
  manager.reset();
  ResetSteamTables();
  StartReady();
  EXPECT_EQ(manager->GetStat(STAT_INDEX_GAMES), 8);
}

// Two clocks are at work: the hub's time brings the connection back, and the tick source decides
// when the manager asks again. After the new logon the stats are still missing because only the
// first clock has moved.
TEST_F(SteamManagerTest, StatsAreAskedForAgainUntilTheyArrive) {
  manager = std::make_unique<CSteamManager>();
  ASSERT_TRUE(manager->Initialize());
  // The answer is lost with the connection.
  hub().SetServiceUp(false);
  manager->RunCallbacks();
  hub().SetServiceUp(true);
  hub().AdvanceTime(2000);
  manager->RunCallbacks();  // logs on again
  manager->RunCallbacks();
  EXPECT_TRUE(manager->IsLoggedOn());
  EXPECT_FALSE(manager->GetAchStats()->StatsValid());
  g_FakeTicks += 5000;
  // The first step sends the new request and the second one delivers its answer.
  manager->RunCallbacks();  // asks again
  manager->RunCallbacks();
  EXPECT_TRUE(manager->GetAchStats()->StatsValid());
}

TEST_F(SteamManagerTest, StoreRefusedByTheServiceFollowsItsValues) {
  StartReady();
  manager->UpdateStat(STAT_INDEX_GAMES, 5, STAT_PROGRESS_NONE, true);
  manager->RunCallbacks();
  // A stale copy tries to lower a count that only grows: the service keeps 5 and says so.
  g_Stats[STAT_INDEX_GAMES].value = 2;
  // True means that the store was sent. The refusal arrives with the callbacks, which put the
  // service's 5 back over the 2.
  EXPECT_TRUE(manager->GetAchStats()->StoreStats());
  manager->RunCallbacks();
  EXPECT_EQ(manager->GetStat(STAT_INDEX_GAMES), 5);
}

TEST_F(SteamManagerTest, QueriesAnswerForTheLocalUser) {
  StartReady();
  hub().Use(BOB);
  ASSERT_TRUE(SteamAPI_Init());
  hub().Use(ALICE);
  Result<LobbyCreated_t> created;
  created.Wait(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 8));
  manager->RunCallbacks();
  ASSERT_TRUE(created.got.has_value());
  const CSteamID lobby(created.got->m_ulSteamIDLobby);
  hub().Use(BOB);
  SteamMatchmaking()->JoinLobby(lobby);
  hub().RunAll();
  hub().Use(ALICE);

  CSteamQueries queries;
  EXPECT_TRUE(queries.IsSteamRunning());
  EXPECT_EQ(queries.GetOwnSteamID(), hub().UserId(ALICE));
  EXPECT_EQ(queries.GetFriendName(hub().UserId(BOB)), L"Bøb");
  EXPECT_EQ(queries.GetFriendName(hub().UserId(ALICE)), L"Ålice");
  // Carol has not logged on and shares no lobby with Alice, so her name is unknown and comes back
  // empty, not as an error.
  EXPECT_EQ(queries.GetFriendName(hub().UserId(CAROL)), L"");
  // The transfer is accepted at once but takes effect only when the callbacks have run. After that
  // Alice's copy names Bob as owner, and her second attempt is refused.
  EXPECT_TRUE(queries.PassLobbyOwnership(lobby, hub().UserId(BOB)));
  hub().RunAll();
  hub().Use(ALICE);
  EXPECT_FALSE(queries.PassLobbyOwnership(lobby, hub().UserId(BOB)));  // no longer the owner
  hub().Use(BOB);
  EXPECT_EQ(SteamMatchmaking()->GetLobbyOwner(lobby), hub().UserId(BOB));
  hub().Use(ALICE);

  std::wstring text;
  EXPECT_EQ(IntToWideText(text, -42), L"-42");
  EXPECT_EQ(IntToWideText(text, 0), L"0");
}

}  // namespace
