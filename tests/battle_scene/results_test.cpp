// Experience, stars and the level-ups of a finished battle.
#include "battle/battle_results.h"
#include "battle/results_screen.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "scene_fixture.h"
#include "shell/app_state.h"

namespace {

using scene_test::CardSpec;
using scene_test::SceneFixture;

class Results : public SceneFixture {
 protected:
  // Owned cards of the given identifiers and levels in the collection, in the party order.
  // A card's hp field stands for how much experience it lacks to its next level (0: it starts
  // at its level's threshold).
  static std::vector<int> Own(const std::vector<CardSpec>& cards) {
    std::vector<int> keys;
    for (const CardSpec& c : cards) {
      const int exp = c.hp > 0 ? g_ExpThresholds[c.level + 1] - c.hp : g_ExpThresholds[c.level];
      EXPECT_TRUE(AddCard(c.id, false, c.level, exp));
      keys.push_back(g_SaveData.cards.back().key);
    }
    return keys;
  }
};

TEST_F(Results, AStoryWinOverTwoLevel10CommonFoesWithAPartyOfThree) {
  SetSide(0, {{L"CHR_WIBBO", 5}, {L"CHR_FENNORY", 5}, {L"CHR_UDRIK", 5}});
  SetSide(1, {{L"CHR_ZUBBI", 10}, {L"CHR_WIBBO", 10}});
  EXPECT_EQ(ComputeExperienceReward(0), 100);  // (15 x 10 + 15 x 10) / 3
  EXPECT_EQ(ComputeStarReward(0), 40);
  g_Battle.mode = BATTLE_MODE_LOCAL;
  EXPECT_EQ(ComputeExperienceReward(0), 0);
  EXPECT_EQ(ComputeStarReward(0), 0);
}

TEST_F(Results, OnlineExperienceByKnockOutsAndOutcome) {
  g_Battle.mode = BATTLE_MODE_ONLINE;
  SetSide(0, {{L"CHR_WIBBO", 10}});
  // Three equal common foes: x = int(((30 / 3) * 20) / (100 + 300) * 300) = 150.
  SetSide(1, {{L"CHR_WIBBO", 10, 0}, {L"CHR_WIBBO", 10, 0}, {L"CHR_WIBBO", 10, 0}});
  g_Battle.flow.result.outcome = OUTCOME_WIN;
  EXPECT_EQ(ComputeExperienceReward(0), 150);  // every foe down: all of x
  EXPECT_EQ(g_Battle.onlineExp, 150);
  EXPECT_EQ(ComputeStarReward(0), 225);  // 1.5 times, truncated
  g_Battle.sides[1].cards[1].hp = 5;
  g_Battle.sides[1].cards[2].hp = 5;
  g_Battle.flow.result.outcome = OUTCOME_LOSS;
  EXPECT_EQ(ComputeExperienceReward(0), 25);  // a third of x, halved
}

TEST_F(Results, OnlineExperienceWithNothingToDivideByIsZero) {
  g_Battle.mode = BATTLE_MODE_ONLINE;
  g_Battle.flow.result.outcome = OUTCOME_WIN;
  SetSide(0, {{L"ITM_UNKNOWN_CARD", 10}});  // no rarity: weighs 0
  SetSide(1, {{L"ITM_UNKNOWN_CARD", 10, 0}});
  EXPECT_EQ(GetRarityWeight(0), 0);
  EXPECT_EQ(GetRarityWeight(6), 0);
  EXPECT_EQ(GetRarityWeight(5), 20);
  EXPECT_EQ(ComputeExperienceReward(0), 0);
  SetSide(1, {});
  EXPECT_EQ(ComputeExperienceReward(0), 0);
  SetSide(1, {{L"CHR_WIBBO", 0, 0}});  // levels summing to 0
  EXPECT_EQ(ComputeExperienceReward(0), 0);
}

TEST_F(Results, ExperienceReachesTheOwnedCardsAndAMissingCardKeepsItsLevel) {
  const std::vector<int> keys = Own({{L"CHR_WIBBO", 3}, {L"CHR_FENNORY", 3}});
  SetSide(0, {{L"CHR_WIBBO", 3, -1, keys[0]}, {L"CHR_FENNORY", 3, -1, keys[1]}, {L"CHR_UDRIK", 9, -1, 999}});
  int before[6] = {}, after[6] = {};
  g_Battle.mode = BATTLE_MODE_ONLINE;
  EXPECT_TRUE(GrantPartyExperience(0, before, after, 5000));
  EXPECT_EQ(before[0], 3);
  EXPECT_GT(after[0], 3);
  EXPECT_EQ(after[0], g_SaveData.cards[0].level);
  EXPECT_EQ(before[2], 30);  // online: a card not in the collection counts as level 30
  EXPECT_EQ(after[2], 30);   // and keeps it
  g_Battle.mode = BATTLE_MODE_STORY;
  EXPECT_FALSE(GrantPartyExperience(0, before, after, 0));
  EXPECT_EQ(before[2], 9);
  EXPECT_EQ(after[2], 9);
}

TEST_F(Results, AStoryWinShowsItsRewardsThenEachLevelUp) {
  const std::vector<int> keys = Own({{L"CHR_WIBBO", 1}, {L"CHR_FENNORY", 29, 1}});
  SetSide(0, {{L"CHR_WIBBO", 1, -1, keys[0]}, {L"CHR_FENNORY", 29, -1, keys[1]}});
  SetSide(1, {{L"CHR_BODRIGO", 30, 0}});
  g_Battle.winner = 0;
  g_Battle.flow.state = BATTLE_STATE_OFFLINE_RESULT;
  g_Battle.flow.entered = 1;
  const int stars = g_SaveData.stars;
  UpdateOfflineResult();
  EXPECT_EQ(g_Battle.flow.result.exp, 15 * 30 / 2);
  EXPECT_EQ(g_SaveData.stars, stars + 20);
  EXPECT_EQ(g_BattleMessageWindow.queue.size(), 2u);  // the foe's name, "defeated!"
  EXPECT_EQ(g_BattleMessageWindow.queue[1], L"defeated!");

  auto advance = [] {
    Press(0, &CActionStates::decide);
    UpdateOfflineResult();
    Release();
  };
  advance();
  EXPECT_EQ(g_BattleMessageWindow.queue[0], L"225 experience points acquired.");
  EXPECT_EQ(g_BattleMessageWindow.queue[1], L"20 stars obtained.");
  advance();
  ASSERT_EQ(g_BattleMessageWindow.queue.size(), 3u);
  EXPECT_EQ(g_BattleMessageWindow.queue[1], L"gained a level!");
  EXPECT_TRUE(g_BattleMessageWindow.queue[2].starts_with(L"LVL．1　→　LVL．"));
  for (int i = 0; i < 8; ++i) UpdateOfflineResult();
  EXPECT_EQ(Plays(L"A5_06172（レベルアップ）.wav"), 1);
  advance();
  EXPECT_EQ(g_BattleMessageWindow.queue[2], L"LVL．29　→　LVL．30");
  EXPECT_FALSE(g_Battle.finished);
  advance();
  EXPECT_TRUE(g_Battle.finished);
}

TEST_F(Results, ALostOrDrawnOfflineBattleEndsAfter512UpdatesWithoutRewards) {
  SetSide(0, {{L"CHR_WIBBO", 5, 0}});
  SetSide(1, {{L"CHR_BODRIGO", 1, 0}});
  g_Battle.winner = -1;
  g_Battle.finished = 0;
  g_Battle.flow.entered = 1;
  const int stars = g_SaveData.stars;
  int updates = 0;
  while (!g_Battle.finished && updates < 1000) {
    UpdateOfflineResult();
    ++updates;
  }
  EXPECT_EQ(updates, 514);  // stepFrames above 512
  EXPECT_EQ(g_Battle.flow.result.outcome, OUTCOME_LOSS);
  EXPECT_EQ(g_SaveData.stars, stars);
  ASSERT_FALSE(g_BattleMessageWindow.queue.empty());
  EXPECT_EQ(g_BattleMessageWindow.queue[0], L"Your party has been defeated...");
}

// An online battle ends with the slot saved; when the save fails the player is told so and
// the result waits for a press (or the step's time) before it closes.
TEST_F(Results, AnOnlineResultSaysWhenTheSlotCouldNotBeSaved) {
  char pattern[] = "/tmp/vellamor-results-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  const std::wstring wide(folder.native().begin(), folder.native().end());
  for (const bool saves : {false, true}) {
    SCOPED_TRACE(saves ? "the save works" : "the save fails");
    std::memset(g_AppState.saveFolder, 0, sizeof g_AppState.saveFolder);
    if (saves) std::wcsncpy(g_AppState.saveFolder, wide.c_str(), SAVE_FOLDER_CHARS - 1);
    g_AppState.saveSlot = 0;
    CloseBattleMessageWindow();
    g_Battle.mode = BATTLE_MODE_ONLINE;
    SetSide(0, {{L"CHR_WIBBO", 5}});
    SetSide(1, {{L"CHR_WIBBO", 5}});
    g_Battle.winner = -1;
    g_Battle.finished = 0;
    g_Battle.flow.entered = 1;
    int updates = 0;
    bool toldFailure = false;
    while (!g_Battle.finished && updates < 2000) {
      Press(0, &CActionStates::decide);
      UpdateOnlineResult();
      Release();
      for (const std::wstring& line : g_BattleMessageWindow.queue)
        toldFailure |= line == L"The game could not be saved.";
      ++updates;
    }
    EXPECT_TRUE(g_Battle.finished);
    EXPECT_EQ(toldFailure, !saves);
    EXPECT_EQ(!std::filesystem::is_empty(folder), saves);  // the failing case runs first
  }
  std::memset(g_AppState.saveFolder, 0, sizeof g_AppState.saveFolder);
  std::filesystem::remove_all(folder);
}

}  // namespace
