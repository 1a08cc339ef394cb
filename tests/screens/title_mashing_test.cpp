// Keys and pad buttons mashed on the title, its slot lists and its settings pages, many at a
// time and across every transition: the screen stays in a known state and a player can always
// find the way back to the menu.
#include <map>
#include <set>

#include "title_screen_fixture.h"

namespace {

using TitleMashing = TitleScreenTest;

const CInput kMashed[] = {{"Z"},
                          {"X"},
                          {"Escape"},
                          {"Up"},
                          {"Down"},
                          {"Left"},
                          {"Right"},
                          {"Return"},
                          {"A"},
                          {"Left Ctrl"},
                          {"Right Alt"},
                          {"PageUp"},
                          {"F5"},
                          {"a", true},
                          {"b", true},
                          {"x", true},
                          {"y", true},
                          {"start", true},
                          {"back", true},
                          {"dpup", true},
                          {"dpdown", true},
                          {"dpleft", true},
                          {"leftshoulder", true}};
constexpr size_t kMashedCount = sizeof kMashed / sizeof kMashed[0];

// Key names of every key code that can end up bound to Decide: the mashed keys and the keys of
// the default bindings that swaps hand around.
const std::map<int32_t, const char*> kKeyNames = {
    {1, "Escape"},  {14, "Backspace"},  {28, "Return"}, {29, "Left Ctrl"}, {30, "A"},       {44, "Z"},
    {45, "X"},      {184, "Right Alt"}, {199, "Home"},  {200, "Up"},       {201, "PageUp"}, {203, "Left"},
    {205, "Right"}, {207, "End"},       {208, "Down"},  {209, "PageDown"}, {211, "Delete"}};

const std::set<int32_t> kStates = {TITLE_MENU,      TITLE_NEW_GAME, TITLE_USE_CLEAR_DATA,
                                   TITLE_OVERWRITE, TITLE_LOAD,     TITLE_MULTIPLAYER,
                                   TITLE_SETTINGS,  TITLE_CONTROLS, TITLE_LEAVE};

uint32_t g_Seed = 12345;
uint32_t NextRandom() {
  g_Seed = g_Seed * 1103515245u + 12345u;
  return g_Seed >> 8;
}

void ExpectKnownState() {
  const CTitleSceneState& t = Title();
  ASSERT_TRUE(kStates.count(t.state)) << t.state;
  ASSERT_GE(t.menuCursor, 0);
  ASSERT_LT(t.menuCursor, TITLE_ENTRY_COUNT);
  ASSERT_GE(t.slotCursor, 0);
  ASSERT_LT(t.slotCursor, SAVE_SLOT_COUNT);
  ASSERT_GE(t.settingsCursor, 0);
  ASSERT_LT(t.settingsCursor, SETTINGS_ROW_COUNT);
  ASSERT_GE(t.controlsCursor, 0);
  ASSERT_LT(t.controlsCursor, CONTROLS_ROW_COUNT);
  ASSERT_TRUE(t.waitingForBinding == 0 || t.state == TITLE_CONTROLS);
  ASSERT_TRUE(t.yesNoCursor == 0 || t.yesNoCursor == 1);
  if (t.state != TITLE_LEAVE) {
    ASSERT_GE(t.largeFont, 0);
  }
}

TEST_F(TitleMashing, MashedInputNeverLeavesTheTitleStuck) {
  WriteSlot(0, 22, {L"CHR_ZUBBI", L"CHR_WIBBO", L"CHR_FENNORY"});  // cleared, multiplayer-ready
  WriteSlot(1, 6, {L"CHR_ZENK"});
  Update();

  std::set<int32_t> visited;
  std::map<int32_t, int> leftTo;
  bool held[kMashedCount] = {};
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (int update = 0; update < 400; ++update) {
      std::vector<CInput> down, up;
      const int changes = static_cast<int>(NextRandom() % 5);
      for (int c = 0; c < changes; ++c) {
        const size_t i = NextRandom() % kMashedCount;
        (held[i] ? up : down).push_back(kMashed[i]);
        held[i] = !held[i];
      }
      Update(down, up);
      if (g_AppState.scene != SCENE_TITLE) {
        // The story, the multiplayer scene or the end of the program: come back as they do.
        leftTo[g_AppState.scene] += 1;
        g_AppState.scene = SCENE_TITLE;
        g_AppState.sceneInitPending = 1;
        continue;
      }
      visited.insert(Title().state);
      if (Title().waitingForBinding) visited.insert(-1);
      ExpectKnownState();
      if (HasFatalFailure()) return;
    }

    // Everything up; then the way back to the menu, from wherever the mashing stopped.
    std::vector<CInput> up;
    for (size_t i = 0; i < kMashedCount; ++i) {
      if (held[i]) up.push_back(kMashed[i]);
      held[i] = false;
    }
    Update({}, up);
    Update();
    int presses = 0;
    while (g_AppState.scene == SCENE_TITLE && Title().state != TITLE_MENU && presses < 12) {
      const auto decide = kKeyNames.find(g_GameConfig.keyBindings[0][ACT_DECIDE]);
      ASSERT_NE(decide, kKeyNames.end()) << g_GameConfig.keyBindings[0][ACT_DECIDE];
      const CTitleSceneState& t = Title();
      const bool onBack =
          (t.state == TITLE_SETTINGS && t.settingsCursor == SETTINGS_BACK) ||
          (t.state == TITLE_CONTROLS && !t.waitingForBinding && t.controlsCursor == CONTROLS_CANCEL);
      if (t.state == TITLE_LEAVE) {
        Update();
      } else {
        Tap(onBack ? decide->second : "Escape");
      }
      ++presses;
    }
    if (g_AppState.scene != SCENE_TITLE) {
      leftTo[g_AppState.scene] += 1;
      g_AppState.scene = SCENE_TITLE;
      g_AppState.sceneInitPending = 1;
      Update();
    }
    ASSERT_EQ(Title().state, TITLE_MENU) << "not back on the menu after " << presses << " presses";
    // And the menu answers to the key now bound to Down (the mashing may have moved it).
    const auto downKey = kKeyNames.find(g_GameConfig.keyBindings[0][ACT_DOWN]);
    ASSERT_NE(downKey, kKeyNames.end()) << g_GameConfig.keyBindings[0][ACT_DOWN];
    const int32_t cursor = Title().menuCursor;
    Tap(downKey->second);
    EXPECT_EQ(Title().menuCursor, (cursor + 1) % TITLE_ENTRY_COUNT);
  }
  // The mashing went through the screens it is meant to test.
  for (int32_t state :
       std::vector<int32_t>{TITLE_MENU, TITLE_NEW_GAME, TITLE_LOAD, TITLE_SETTINGS, TITLE_CONTROLS, -1}) {
    EXPECT_TRUE(visited.count(state)) << "never reached state " << state;
  }
  EXPECT_FALSE(leftTo.empty()) << "no choice ever left the title";
}

}  // namespace
