// The splash: its phases and their lengths, the fade of each name card as drawn, and that no key
// or pad button changes any of it.
#include "shell/screens/splash_scene.h"

#include <algorithm>

#include "title_screen_fixture.h"

namespace {

using SplashScreen = TitleScreenTest;

struct CSplashFrame {
  int32_t phase;
  int32_t timer;
  int32_t scene;
  uint32_t brightest;  // brightest channel around the card's place
};

// Runs the splash from its start to the update that leaves it, pressing keys and pad buttons on
// every few updates when asked to.
std::vector<CSplashFrame> RunSplash(bool mash) {
  g_SplashScene = CSplashSceneState{};
  g_AppState.scene = SCENE_SPLASH;
  g_AppState.sceneInitPending = 1;
  std::vector<CSplashFrame> frames;
  const char* keys[] = {"Z", "X", "Escape", "Return", "Up", "Left Ctrl"};
  const char* buttons[] = {"a", "b", "start"};
  for (int update = 0; update < 1100 && g_AppState.scene == SCENE_SPLASH; ++update) {
    std::vector<KitScriptEvent> events;
    if (mash) {
      for (int k = 0; k < 6; ++k) {
        events.push_back({KitScriptEvent::KEY, 0, KitScancodeFromName(keys[k]), (update + k) % 3 == 0, ""});
      }
      for (int b = 0; b < 3; ++b) {
        events.push_back(
            {KitScriptEvent::PAD, 0, KitPadButtonFromName(buttons[b]), (update + b) % 2 == 0, ""});
      }
    }
    SetKitInputScript(events);
    PumpMessages();
    SplashScene();
    CSplashFrame f{g_SplashScene.phase, g_SplashScene.phaseTimer, g_AppState.scene, 0};
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (g_AppState.scene == SCENE_SPLASH && ReadImagePixels(g_RenderTarget, pixels, &w, &h)) {
      for (int y = 220; y < 262; ++y) {
        for (int x = 200; x < 440; ++x) {
          const uint32_t p = pixels[static_cast<size_t>(y * w + x)];
          f.brightest = std::max({f.brightest, p >> 16 & 255, p >> 8 & 255, p & 255});
        }
      }
    }
    frames.push_back(f);
  }
  return frames;
}

TEST_F(SplashScreen, PhasesLastTheirUpdatesThenTheTitleFollows) {
  const std::vector<CSplashFrame> frames = RunSplash(false);
  ASSERT_EQ(frames.size(), 1007u) << "100 dark updates, three cards of 302, then the leave";
  for (size_t i = 0; i < 100; ++i) ASSERT_EQ(frames[i].phase, 0) << i;
  for (int card = 1; card <= 3; ++card) {
    const size_t first = 100 + 302 * static_cast<size_t>(card - 1);
    for (size_t i = first; i < first + 302; ++i) {
      ASSERT_EQ(frames[i].phase, card) << i;
      ASSERT_EQ(frames[i].timer, static_cast<int32_t>(i - first + 1)) << i;
    }
  }
  EXPECT_EQ(frames.back().scene, SCENE_TITLE);
  EXPECT_EQ(g_AppState.previousScene, SCENE_SPLASH);
  EXPECT_EQ(g_AppState.sceneInitPending, 1);
  EXPECT_EQ(g_SplashScene.font, -1) << "the font is released on the way out";
}

TEST_F(SplashScreen, EachCardFadesInOverFiftyOneUpdatesAndOutOverTheLastFifty) {
  // (timer, brightness): 5 per update up to full at the 51st, full through the 251st, then down
  // 5 per update to 0 in the card's last (302nd) update.
  const std::pair<int32_t, int32_t> table[] = {{1, 5},     {2, 10},    {50, 250}, {51, 255}, {150, 255},
                                               {251, 255}, {252, 250}, {300, 10}, {301, 5},  {302, 0}};
  for (const auto& [t, b] : table) EXPECT_EQ(SplashCardBrightness(t), b) << t;

  const std::vector<CSplashFrame> frames = RunSplash(false);
  ASSERT_EQ(frames.size(), 1007u);
  EXPECT_LE(frames[50].brightest, 10u) << "the dark pause shows no card";
  for (int card = 1; card <= 3; ++card) {
    const size_t first = 100 + 302 * static_cast<size_t>(card - 1);
    for (const auto& [t, b] : table) {
      const CSplashFrame& f = frames[first + static_cast<size_t>(t) - 1];
      ASSERT_EQ(f.timer, t);
      // The text is drawn in (b, b, b) over the dark background (10, 10, 10).
      EXPECT_EQ(f.brightest, static_cast<uint32_t>(std::max(b, 10))) << "card " << card << " t " << t;
    }
  }
  EXPECT_STREQ(SplashCardText(1), L"Tamberlin");
  EXPECT_STREQ(SplashCardText(2), L"Quillmoor");
  EXPECT_STREQ(SplashCardText(3), L"Vellamor!");
}

TEST_F(SplashScreen, KeysAndPadButtonsChangeNothing) {
  const std::vector<CSplashFrame> quiet = RunSplash(false);
  const std::vector<CSplashFrame> mashed = RunSplash(true);
  ASSERT_EQ(quiet.size(), mashed.size());
  for (size_t i = 0; i < quiet.size(); ++i) {
    ASSERT_EQ(quiet[i].phase, mashed[i].phase) << i;
    ASSERT_EQ(quiet[i].timer, mashed[i].timer) << i;
    ASSERT_EQ(quiet[i].brightest, mashed[i].brightest) << i;
  }
  EXPECT_EQ(mashed.back().scene, SCENE_TITLE);
}

}  // namespace
