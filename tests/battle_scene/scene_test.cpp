// The scene's exit dialog, its hand-over to the next scene, and the HP bar's fill.
#include "battle/battle_scene.h"
#include "support/battle_support.h"
#include "scene_fixture.h"
#include "shell/app_state.h"

namespace {

using scene_test::SceneFixture;

class Scene : public SceneFixture {
 protected:
  // The base comes first because it puts the flow in the intro state, which is replaced below by
  // the command state; the exit fields are not reset by the base.
  void SetUp() override {
    SceneFixture::SetUp();
    g_Battle.exitDialogOpen = 0;
    g_Battle.exitReason = 0;
    g_Battle.finished = 0;
    g_Battle.flow.state = BATTLE_STATE_COMMAND;
    test_support::ForgetBattleHandles();
  }

  // Presses the action on both sides and runs one dialog update. Nothing is released afterwards,
  // so a test can read what the dialog made of the press; the next Tap wipes it.
  static void Tap(int32_t CActionStates::*action) {
    for (CActionStates& a : g_Battle.actions) {
      a = CActionStates{};
      a.*action = AS_PRESSED;
    }
    UpdateExitDialog();
  }
};

TEST_F(Scene, YesInALocalBattleLeavesForTheSceneItCameFrom) {
  g_Battle.mode = BATTLE_MODE_LOCAL;
  g_AppState.previousScene = SCENE_BATTLE_TEST;
  Tap(&CActionStates::pause);
  ASSERT_TRUE(g_Battle.exitDialogOpen);
  EXPECT_EQ(Plays(L"fm009（セーブ／確認用）.wav"), 1);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_Battle.exitReason, 1);
  EXPECT_TRUE(g_Battle.finished);
  EXPECT_EQ(g_Battle.actions[0].decide, AS_HELD);  // the press does not reach the battle
  EndBattle();
  EXPECT_EQ(g_AppState.scene, SCENE_BATTLE_TEST);
  EXPECT_EQ(g_AppState.previousScene, SCENE_BATTLE);
  EXPECT_EQ(g_AppState.sceneInitPending, 1);
}

TEST_F(Scene, TheDialogMovesItsChoiceAndCloses) {
  g_Battle.mode = BATTLE_MODE_STORY;
  Tap(&CActionStates::pause);
  Tap(&CActionStates::left);
  EXPECT_EQ(g_Battle.exitDialogChoice, 1);  // from Yes to No
  // Left from 0 gave 1, and right from 1 gives 0: with two entries the choice wraps round.
  Tap(&CActionStates::right);
  EXPECT_EQ(g_Battle.exitDialogChoice, 0);
  Tap(&CActionStates::right);
  EXPECT_EQ(g_Battle.exitDialogChoice, 1);
  Tap(&CActionStates::decide);  // No
  EXPECT_FALSE(g_Battle.exitDialogOpen);
  EXPECT_FALSE(g_Battle.finished);
  Tap(&CActionStates::pause);
  Tap(&CActionStates::cancel);
  EXPECT_FALSE(g_Battle.exitDialogOpen);
  for (int state : {BATTLE_STATE_OFFLINE_RESULT, BATTLE_STATE_ONLINE_RESULT}) {
    g_Battle.flow.state = state;
    Tap(&CActionStates::pause);
    EXPECT_FALSE(g_Battle.exitDialogOpen) << state;
  }
}

TEST_F(Scene, AStoryBattleReturnsToTheMapOrToTheTitle) {
  g_Battle.mode = BATTLE_MODE_STORY;
  g_AppState.previousScene = SCENE_STORY;
  // Set to 0 first, so that an init request made by EndBattle would show.
  g_AppState.sceneInitPending = 0;
  EndBattle();
  EXPECT_EQ(g_AppState.scene, SCENE_STORY);
  EXPECT_EQ(g_AppState.sceneInitPending, 0);  // the story resumes without its init
  // Static, so that the lambda can name it without a capture.
  static bool left = false;
  SetReturnToTitleFromStory([] { left = true; });
  g_AppState.previousScene = SCENE_STORY;
  // The value that choosing Yes in the exit dialog leaves behind; it turns the same return to the
  // story into a return to the title.
  g_Battle.exitReason = 1;
  EndBattle();
  EXPECT_TRUE(left);
  // Taken out again so that the hook does not stay for later tests.
  SetReturnToTitleFromStory(nullptr);
}

// Widths follow 200 * shown / maxHp: 33 of 99 gives 66. One of 300 is less than a pixel and is
// raised to 5. The minimum depends on the real HP, not the shown one: shown 0 gives 5 while real
// is 1, and 0 once real is 0.
TEST_F(Scene, TheHpBarFill) {
  struct Case {
    int shown, maxHp, real, width;
  } cases[] = {
      {100, 100, 100, 200}, {50, 100, 50, 100}, {1, 300, 1, 5},  // a living card shows at least 5 pixels
      {0, 300, 1, 5},       {0, 300, 0, 0},     {7, 0, 7, 0},    // no maximum HP: an empty bar
      {33, 99, 33, 66},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HpBarFillWidth(c.shown, c.maxHp, c.real), c.width) << c.shown << "/" << c.maxHp;
  }
}

// The level takes three places after the dot, so 5 gets two spaces and 30 gets one.
TEST_F(Scene, PanelTexts) {
  EXPECT_EQ(FormatLevelAndHp(5, 42, 120), L"LV.  5   HP  42 / 120");
  EXPECT_EQ(FormatLevel(30), L"LV. 30");
}

}  // namespace
