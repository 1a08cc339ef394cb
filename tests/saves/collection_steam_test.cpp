// The collection scan reports to Steam through the Steam manager, here on the in-process hub.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "online/services/steam_ach_stats.h"
#include "online/services/steam_manager.h"
#include "platform/steam/steam_api.h"
#include "platform/steam_hub/steam_hub.h"
#include "saves_fixture.h"
#include "support/steam_hub_session.h"

namespace {

// Checks what a scan of the card collection leaves on the Steam side, with a Steam session started
// for each test. SetUp prepares the save data before the session, and TearDown goes in the
// opposite order. The pointer manager_ is borrowed from steam_, so it must not be used after Stop.
// Stat asks SteamUserStats and not the manager, so it shows what was really handed over.
class CollectionSteamTest : public SavesTest {
 protected:
  void SetUp() override {
    SavesTest::SetUp();
    ASSERT_TRUE(steam_.Start());
    manager_ = steam_.manager.get();
  }
  void TearDown() override {
    steam_.Stop();
    SavesTest::TearDown();
  }
  bool Achieved(const char* name) { return CHubSteamSession::Achieved(name); }
  int32_t Stat(const char* name) {
    int32_t value = -1;
    SteamUserStats()->GetStat(name, &value);
    return value;
  }
  CHubSteamSession steam_;
  CSteamManager* manager_ = nullptr;
};

TEST_F(CollectionSteamTest, ScanUnlocksAchievementsAndKeepsTheLargestCounts) {
  // The level 30 copy has to come first: a scan tests only the first card of an identifier for
  // that level, so with the two CHR_ZB lines swapped ACH_FULLYGROWN would stay locked.
  AddCard(L"CHR_ZB", false, 30, 14720);
  AddCard(L"CHR_ZB", false, 1, 0);
  AddCard(L"CHR_PR", false, 1, 0);
  AddCard(L"CHR_ECHO", false, 1, 0);
  AddCard(L"ITM_OD", false, 1, 0);
  int32_t common = -1;
  // Five cards but three characters: one CHR_ZB is a repeat and ITM_OD is an item.
  EXPECT_EQ(ScanCardCollection(&common), 3);
  EXPECT_EQ(common, 0);
  manager_->RunCallbacks();

  EXPECT_TRUE(Achieved("ACH_FIRSTFRIEND"));
  EXPECT_TRUE(Achieved("ACH_FLYINGFRIEND"));
  // The trio also needs CHR_JU, which this collection lacks.
  EXPECT_FALSE(Achieved("ACH_COMEDYTRIO"));
  EXPECT_TRUE(Achieved("ACH_FULLYGROWN"));
  EXPECT_TRUE(Achieved("ACH_PHANTOMCARD"));
  EXPECT_TRUE(Achieved("ACH_SANTA"));
  EXPECT_EQ(manager_->GetStat(STAT_INDEX_UNIQUE_CHARACTERS), 3);
  EXPECT_EQ(manager_->GetStat(STAT_INDEX_HIGHEST_CARDS_OWNED), 5);
  EXPECT_EQ(Stat("STAT_HIGHEST_CARDS_OWNED"), 5);  // stored at once

  // A smaller collection later (cards sold) leaves the best counts in place.
  NewGameData(1);
  AddCard(L"CHR_ALPHA", false, 1, 0);
  EXPECT_EQ(ScanCardCollection(&common), 1);
  EXPECT_EQ(common, 1);
  EXPECT_EQ(manager_->GetStat(STAT_INDEX_UNIQUE_CHARACTERS), 3);
  EXPECT_EQ(manager_->GetStat(STAT_INDEX_HIGHEST_CARDS_OWNED), 5);
}

// Progress notices of one achievement that reached the player (unlocks carry no progress).
struct ProgressNotices {
  std::vector<uint32_t> Of(const char* name) const {
    std::vector<uint32_t> out;
    for (const UserAchievementStored_t& n : got)
      if (n.m_nMaxProgress != 0 && std::strcmp(n.m_rgchAchievementName, name) == 0)
        out.push_back(n.m_nCurProgress);
    return out;
  }
  void On(UserAchievementStored_t* n) { got.push_back(*n); }
  std::vector<UserAchievementStored_t> got;
  // Declared after got, so the list exists before a notice can arrive and is destroyed after the
  // callback. It holds this object's address, so the object must not be copied or moved.
  CCallback<ProgressNotices, UserAchievementStored_t> callback{this, &ProgressNotices::On};
};

TEST_F(CollectionSteamTest, CountProgressReachesThePlayerOncePerSlot) {
  ProgressNotices notices;
  for (int i = 0; i < 25; ++i) {
    std::wstring id = L"CHR_QUARTER_" + std::to_wstring(i);
    AddTestCharacter(id.c_str(), CATEGORY_CHARACTER, RARITY_UC, L"Quarter");
    ASSERT_TRUE(AddCard(id.c_str(), false, 1, 0));
  }
  while (g_SaveData.cards.size() < 50) ASSERT_TRUE(AddCard(L"ITM_POTION", false, 1, 0));
  // The first scan announces both counts and sets their flags; the other two must add no notice,
  // so each list below holds one value.
  for (int scan = 0; scan < 3; ++scan) {
    EXPECT_EQ(ScanCardCollection(nullptr), 25);
    manager_->RunCallbacks();
  }
  EXPECT_EQ(notices.Of("ACH_COLLECTOR"), (std::vector<uint32_t>{25}));
  EXPECT_EQ(notices.Of("ACH_HOARDER"), (std::vector<uint32_t>{50}));
  EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_DISTINCT_PROGRESS_SHOWN], 1);
  EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_TOTAL_PROGRESS_SHOWN], 1);
  EXPECT_EQ(Stat("STAT_HIGHEST_CARDS_OWNED"), 50);
}

TEST_F(CollectionSteamTest, TenDistinctCharactersEarnTheCountAchievement) {
  for (int i = 0; i < 10; ++i) {
    std::wstring id = L"CHR_TEN_" + std::to_wstring(i);
    AddTestCharacter(id.c_str(), CATEGORY_CHARACTER, RARITY_UC, L"Ten");
    AddCard(id.c_str(), false, 1, 0);
  }
  EXPECT_FALSE(Achieved("ACH_TRADER"));
  EXPECT_EQ(ScanCardCollection(nullptr), 10);
  EXPECT_TRUE(Achieved("ACH_TRADER"));
}

}  // namespace
