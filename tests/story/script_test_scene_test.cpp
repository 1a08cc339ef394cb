// The script-test scene: the sorted list of the test folder's scripts, the cursor that stops
// at both ends, playing the marked script and coming back to the list, an empty folder, names
// that are left out, and the font freed when the scene is left.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kit/kit.h"
#include "shell/app_state.h"
#include "story/conversation_player.h"
#include "story/notice_popup.h"
#include "story/script_test_scene.h"
#include "story_fixture.h"

namespace {

using namespace story_test;
using Names = std::vector<std::wstring>;

const char* const kLine = "<act>\ntype\t= 台詞\nside\t= 0\ntext\t= Hello.\n</act>\n[EOF]\n";

class ScriptTest : public StoryFixture {
 protected:
  void SetUp() override {
    StoryFixture::SetUp();
    // The baked fonts, so that the scene's font is made.
    std::filesystem::create_directory_symlink(std::filesystem::path(VELLAMOR_GAME_DIR) / "font",
                                              root_ / "font");
    g_ScriptTest = CScriptTestState{};
    g_AppState.scene = SCENE_SCRIPT_TEST;
    g_AppState.sceneInitPending = 1;
  }
  void TearDown() override {
    LeaveScriptTestScene();
    StoryFixture::TearDown();
  }
  static void Update(int times = 1) {
    for (int i = 0; i < times; ++i) ScriptTestScene(), EndOfUpdate();
  }
  static void Tap(int32_t CActionStates::*action) {
    Press(action);
    Update();
  }
};

TEST_F(ScriptTest, ListsTheTestScriptsSortedAndTheCursorStopsAtBothEnds) {
  WriteScript("script/テスト用/b.txt", kLine);
  WriteScript("script/テスト用/a.txt", kLine);
  WriteScript("script/テスト用/C.TXT", kLine);
  WriteScript("script/テスト用/notes.md", "not a script");
  WriteScript("script/テスト用/back\\slash.txt", kLine);
  WriteScript("script/テスト用/sub/inner.txt", kLine);
  Update();
  EXPECT_EQ(g_ScriptTest.scriptNames, (Names{L"C.TXT", L"a.txt", L"b.txt"}));
  EXPECT_EQ(g_AppState.sceneInitPending, 0);
  EXPECT_NE(g_ScriptTest.font, -1);
  struct Step {
    int32_t CActionStates::*key;
    int32_t cursor;
  };
  for (const Step& s :
       {Step{&CActionStates::up, 0}, Step{&CActionStates::down, 1}, Step{&CActionStates::down, 2},
        Step{&CActionStates::down, 2}, Step{&CActionStates::up, 1}}) {
    Tap(s.key);
    EXPECT_EQ(g_ScriptTest.cursor, s.cursor);
  }
}

TEST_F(ScriptTest, DecidePlaysTheMarkedScriptAndTheListComesBackAfterIt) {
  WriteScript("script/テスト用/a.txt", "<act>\ntype\t= 台詞\nside\t= 0\ntext\t= First.\n</act>\n[EOF]\n");
  WriteScript("script/テスト用/b.txt", kLine);
  Update();
  Tap(&CActionStates::down);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_ScriptTest.state, SCRIPT_TEST_PLAYING);
  ASSERT_EQ(g_Conversation.active, 1);
  ASSERT_EQ(g_Conversation.commands.size(), 1u);
  EXPECT_EQ(g_Conversation.commands[0].text, L"Hello.") << "b.txt, the marked one";
  Update(10);
  Tap(&CActionStates::decide);  // the line is typed: Decide ends the conversation
  EXPECT_EQ(g_Conversation.active, 0);
  Update();
  EXPECT_EQ(g_ScriptTest.state, SCRIPT_TEST_CHOOSING);
  EXPECT_EQ(g_ScriptTest.cursor, 1);
  EXPECT_EQ(g_AppState.scene, SCENE_SCRIPT_TEST) << "the scene has no way out of its own";
}

TEST_F(ScriptTest, AScriptThatCannotBeReadEndsAtOnce) {
  WriteScript("script/テスト用/empty.txt", "[EOF]\n");
  Update();
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_Conversation.active, 0);
  Update();
  EXPECT_EQ(g_ScriptTest.state, SCRIPT_TEST_CHOOSING);
}

TEST_F(ScriptTest, AnEmptyOrMissingFolderListsNothingAndDecideStartsNothing) {
  Update();
  EXPECT_TRUE(g_ScriptTest.scriptNames.empty());
  Tap(&CActionStates::down);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_ScriptTest.cursor, 0);
  EXPECT_EQ(g_ScriptTest.state, SCRIPT_TEST_CHOOSING);
  EXPECT_EQ(g_Conversation.active, 0);
}

TEST_F(ScriptTest, TheExitDialogLeavesForTheTitleAndTheSceneFreesItsFont) {
  WriteScript("script/テスト用/a.txt", kLine);
  Update();
  Tap(&CActionStates::decide);
  Tap(&CActionStates::pause);  // the conversation's exit dialog, on Yes
  ASSERT_EQ(g_Conversation.exitDialogOpen, 1);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_AppState.scene, SCENE_TITLE);
  EXPECT_EQ(g_ScriptTest.font, -1);
  // Entered again, it makes its font afresh.
  g_AppState.scene = SCENE_SCRIPT_TEST;
  g_AppState.sceneInitPending = 1;
  Update();
  EXPECT_NE(g_ScriptTest.font, -1);
  EXPECT_EQ(g_ScriptTest.state, SCRIPT_TEST_CHOOSING);
}

}  // namespace
