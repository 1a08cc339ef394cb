/*
 * Runs WinMain, InitApp and the frame loop with the calls in g_EntryCalls replaced by recording
 * ones, so that a whole start, loop and shutdown can be compared as a list of text lines in
 * g_CallLog. g_Script decides what those calls answer, such as after how many frames the window
 * closes, and g_Observed keeps what they saw on the way. Entry moves the data home to a temporary
 * directory and puts the process back afterwards; FrameLoop adds a scene table with one recording
 * handler. A test that runs the program several times has to reset log and script itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "app/app_main.h"
#include "app/frame_limiter.h"
#include "data/character_table.h"
#include "online/services/steam_manager.h"
#include "online/services/steam_network.h"
#include "online/services/steam_queries.h"
#include "platform/os/os.h"
#include "recording_calls.h"
#include "shell/app_state.h"
#include "shell/display.h"
#include "shell/draw_helpers.h"
#include "shell/input_actions.h"
#include "shell/key_buffer.h"
#include "shell/settings.h"

namespace fs = std::filesystem;

namespace {

// Environment, current directory and g_EntryCalls belong to the whole process, so what a test
// changes there has to be undone before the next one.
class Entry : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vellamor-entry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Remembers whether the variable existed at all; an empty savedXdg_ could not tell an unset
    // variable from one set to nothing.
    hadXdg_ = xdg != nullptr;
    if (xdg) savedXdg_ = xdg;
    // InitApp derives the save folder from this variable, so the tests stay away from the saves of
    // whoever runs them.
    setenv("XDG_DATA_HOME", home_.c_str(), 1);
    // A key left in the environment would switch archives on and change the UseArchiveFiles and
    // SetArchiveKey lines of the expected log.
    unsetenv(ARCHIVE_KEY_VARIABLE);
    // InitApp changes the current directory to the program folder; TearDown returns here.
    cwd_ = fs::current_path();
    g_Script = CEntryScript{};
    g_Observed = CEntryObserved{};
    g_CallLog.clear();
    // The made-up clock starts at a fixed 1000, which the expected waits and frame figures rely
    // on.
    g_FakeNow = 1000;
    g_GameConfig = CGameConfig{};
    g_GameConfig.width = 800;
    g_GameConfig.height = 600;
    g_EntryCalls = MakeRecordingCalls();
  }
  void TearDown() override {
    g_EntryCalls = g_RealEntryCalls;
    fs::current_path(cwd_);
    if (hadXdg_) {
      setenv("XDG_DATA_HOME", savedXdg_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    fs::remove_all(home_);
  }

  std::string home_;
  std::string savedXdg_;
  bool hadXdg_ = false;
  fs::path cwd_;
};

// The per-frame lines, dropped where a test looks at start-up and shutdown only.
const std::vector<std::string> kFrameLines = {"PumpMessages",
                                              "UpdateSoundEffects",
                                              "UpdateBgm",
                                              "UpdateScreenFade",
                                              "RunSteamCallbacks",
                                              "PresentScaledFrame",
                                              "SetBlendState(0,255)",
                                              "SetDrawBrightness(255,255,255)",
                                              "SetTextureFiltering(1)",
                                              "IsKeyPressed(183)",
                                              "ReleaseScreenshotKey",
                                              "SaveScreenshotFrame"};

TEST_F(Entry, StartUpAndShutdownRunInTheirOrder) {
  g_Script.framesBeforeClose = 0;  // the window is closed before the first frame
  EXPECT_EQ(WinMain(nullptr), 0);
  const std::string saveFolder = home_ + "/Quillmoor/Vellamor!";
  // Compared as a whole, so a missing, extra or swapped call fails. The recorded font call answers
  // 5000 plus the resource number: 999 and 998 are added, and their handles 5999 and 5998 are what
  // shutdown has to remove.
  const std::vector<std::string> expected = {
      "LoadNetworkProfile", "AddFontResource(999)", "AddFontResource(998)",
      "LockSaveFolder(" + saveFolder + ")", "LoadConfig", "SetWindowCaption(Vellamor! 1.1)",
      "SetWindowIconResource(101)", "SetRunInBackground(1)", "SelectWindowStyle(9)",
      "SetAllowSecondInstance(0)", "SetInstanceLockFolder(" + saveFolder + ")", "EnumDisplayModes",
      "ValidateResolution", "SetDisplayMode(800,600,32,60)", "SetWindowed(1)", "SetLogFile(0)",
      "UseArchiveFiles(0)", "SetArchiveKey()", "SetArchiveExtension(dat)", "InitializeSteam", "InitKit",
      "GetXInputState(1)", "SetDefaultPadBindings(1)", "SetDefaultPadBindings(1)", "CreateRenderTarget",
      "SetImageSplitting(0)", "SelectDrawTarget(77)", "SetColorKey(32,144,144)", "SetTextureFiltering(1)",
      "SetWindowMessageHook(CharMessageHook)", "InitPadTables", "InitScreenshotsPerPress", "LoadFrameSheet",
      "InitBgm", "ResetScreenFade", "ResetScreenshots", "ResetDirectConnection", "BuildValueTable",
      "BuildCharacterTable", "BuildGrowthTables", "BuildSkillTable", "LoadRandomTable", "LoadSystemImages",
      // the loop: one PumpMessages that reports the closed window, no handler
      "PumpMessages", "ShutdownDirectConnection", "ClearValueTable", "ClearCharacterTable", "ClearSkillTable",
      "ReleaseSystemImages", "ReleaseRenderTarget", "ShutdownBgm", "ReleaseFrameSheet",
      "RemoveFontResource(5999)", "RemoveFontResource(5998)", "ShutdownKit"};
  EXPECT_EQ(g_CallLog, expected);

  // InitApp's own work: the save folder, the current directory, the scene table, the state.
  EXPECT_TRUE(fs::is_directory(saveFolder + "/screen"));
  EXPECT_EQ(WideToUtf8(g_AppState.saveFolder), saveFolder);
  // The save folder check above uses a full path and does not depend on this change of directory.
  EXPECT_EQ(fs::current_path(), fs::path(WideToUtf8(OsGetProgramFolder())));
  EXPECT_EQ(g_SceneHandlers[SCENE_NONE], nullptr);
  EXPECT_EQ(g_SceneHandlers[SCENE_QUIT], nullptr);
  // Each scene between the two ends needs a handler, while the slots for no scene and for quitting
  // stay null, so that nothing runs in them.
  for (int scene = SCENE_SPLASH; scene <= SCENE_BATTLE_TEST; ++scene)
    EXPECT_NE(g_SceneHandlers[scene], nullptr);
  EXPECT_EQ(g_KnownCharacterLookup, &IsKnownCharacter);  // the card pictures ask the character table
  EXPECT_EQ(g_AppState.scene, SCENE_SPLASH);
  EXPECT_EQ(g_AppState.sceneInitPending, 1);
  EXPECT_EQ(g_PadIsXInput[0], 1);
  EXPECT_EQ(g_PadIsXInput[1], 1);
  // The heap singletons: made after the settings and before Steam starts, the key buffer before
  // the subsystems, all of them deleted first at shutdown.
  EXPECT_FALSE(g_Observed.steamObjectsAtLoadConfig);
  // Taken inside the recorded calls, because after WinMain has returned the objects are gone and
  // their order of creation can no longer be seen.
  EXPECT_TRUE(g_Observed.steamObjectsAtSteamStart);
  EXPECT_TRUE(g_Observed.keyBufferAtInitSubsystems);
  EXPECT_FALSE(g_Observed.anySingletonAtDirectShutdown);
  // Shutdown leaves no singleton behind.
  EXPECT_EQ(g_SteamManager, nullptr);
  EXPECT_EQ(g_Network, nullptr);
  EXPECT_EQ(g_SteamQueries, nullptr);
  EXPECT_EQ(g_TextConverter, nullptr);
  EXPECT_EQ(g_KeyBuffer, nullptr);
}

// None of the directories below home_ exist yet, so InitApp has to create each level of the path,
// down to the screen folder.
TEST_F(Entry, SaveFolderIsMadeEvenWhenTheDataHomeIsMissing) {
  const std::string fresh = home_ + "/fresh/.local/share";
  setenv("XDG_DATA_HOME", fresh.c_str(), 1);
  ASSERT_TRUE(InitApp(nullptr));
  EXPECT_TRUE(fs::is_directory(fresh + "/Quillmoor/Vellamor!/screen"));
  EXPECT_EQ(WideToUtf8(g_AppState.saveFolder), fresh + "/Quillmoor/Vellamor!");
}

TEST_F(Entry, InitAppResetsTheState) {
  // Each field gets a value that differs from its start value first; otherwise a forgotten reset
  // would go unnoticed.
  g_AppState.scene = 5;
  g_AppState.previousScene = 3;
  g_AppState.sceneInitPending = 0;
  g_AppState.saveSlot = 2;
  g_AppState.battleExitKind = 2;
  g_AppState.battleExitMessage = L"lost";
  g_AppState.fastForward = 1;
  g_AppState.returnToStory = 1;
  g_AppState.storyBackdrop = 12;
  g_AppState.storyBgm = L"x.mp3";
  ASSERT_TRUE(InitApp(nullptr));
  EXPECT_EQ(g_AppState.scene, 1);
  EXPECT_EQ(g_AppState.previousScene, 0);
  EXPECT_EQ(g_AppState.sceneInitPending, 1);
  EXPECT_EQ(g_AppState.saveSlot, 0);
  EXPECT_EQ(g_AppState.battleExitKind, 0);
  EXPECT_TRUE(g_AppState.battleExitMessage.empty());
  EXPECT_EQ(g_AppState.fastForward, 0);
  EXPECT_EQ(g_AppState.returnToStory, 0);
  EXPECT_EQ(g_AppState.storyBackdrop, 0);
  EXPECT_TRUE(g_AppState.storyBgm.empty());
  // InitApp keeps the handles returned when the fonts were added, because removing them takes the
  // handle and not the resource number.
  EXPECT_EQ(g_FontResources[0], 5999);
  EXPECT_EQ(g_FontResources[1], 5998);
}

// Two conditions are told apart: the first run is a later start and must leave the pad bindings
// alone, the second is a first start and must set them even without an XInput pad.
TEST_F(Entry, LaterStartAndNoPadKeepTheBindings) {
  g_Script.firstStart = false;
  g_Script.xinputPresent = false;
  EXPECT_EQ(WinMain(nullptr), 0);
  // The argument says whether an XInput pad was found. Adding both forms up makes the check cover
  // a call with either value.
  EXPECT_EQ(CountOf(g_CallLog, "SetDefaultPadBindings(0)") + CountOf(g_CallLog, "SetDefaultPadBindings(1)"),
            0);
  EXPECT_EQ(g_PadIsXInput[0], 0);
  EXPECT_EQ(g_PadIsXInput[1], 0);

  g_CallLog.clear();
  // A fresh script means a first start again, so the pad answer has to be set once more.
  g_Script = CEntryScript{};
  g_Script.xinputPresent = false;
  EXPECT_EQ(WinMain(nullptr), 0);
  EXPECT_EQ(CountOf(g_CallLog, "SetDefaultPadBindings(0)"), 2) << "a first start binds both players";
}

// Mode 1 sets the display to 640x480 but takes the aspect from the 800x600 in the settings. Mode 2
// uses the desktop size for both and writes it into the settings. Mode 7 is none of the known
// ones: the first style call is made and no display mode is set.
TEST_F(Entry, ScreenModes) {
  const struct Case {
    int mode;
    std::vector<std::string> calls;  // window style and display-mode calls, in order
    double aspect;
    int width, height;  // the settings' size afterwards
  } cases[] = {
      {0,
       {"SelectWindowStyle(9)", "SetDisplayMode(800,600,32,60)", "SetWindowed(1)"},
       800.0 / 600.0,
       800,
       600},
      {1,
       {"SelectWindowStyle(9)", "SetDisplayMode(640,480,32,60)", "SetWindowed(0)"},
       800.0 / 600.0,
       800,
       600},
      // The desktop-sized window is borderless and its own size decides the aspect.
      {2,
       {"SelectWindowStyle(9)", "SelectWindowStyle(1)", "SetDisplayMode(1920,1080,32,60)", "SetWindowed(1)"},
       1920.0 / 1080.0,
       1920,
       1080},
      {7, {"SelectWindowStyle(9)"}, 800.0 / 600.0, 800, 600},
  };
  for (const Case& c : cases) {
    g_CallLog.clear();
    g_Script = CEntryScript{};
    // Needed for each case, because mode 2 leaves 1920x1080 in the settings and the next case
    // would start from that.
    g_GameConfig = CGameConfig{};
    g_GameConfig.width = 800;
    g_GameConfig.height = 600;
    g_GameConfig.screenMode = c.mode;
    // Zero is no possible result, so the aspect checked below must have been set by this run.
    g_WindowAspect = 0.0;
    EXPECT_EQ(WinMain(nullptr), 0);
    std::vector<std::string> seen;
    for (const auto& line : g_CallLog) {
      // rfind with position 0 can match at the start of the line only, which makes it a test for a
      // prefix whatever the arguments after it are.
      if (line.rfind("SelectWindowStyle", 0) == 0 || line.rfind("SetDisplayMode", 0) == 0 ||
          line.rfind("SetWindowed", 0) == 0) {
        seen.push_back(line);
      }
    }
    EXPECT_EQ(seen, c.calls) << "mode " << c.mode;
    EXPECT_DOUBLE_EQ(g_WindowAspect, c.aspect) << "mode " << c.mode;
    EXPECT_EQ(g_GameConfig.width, c.width) << "mode " << c.mode;
    EXPECT_EQ(g_GameConfig.height, c.height) << "mode " << c.mode;
    // The desktop size is noted in each mode, also where the window does not use it.
    EXPECT_EQ(g_DesktopWidth, 1920);
    EXPECT_EQ(g_DesktopHeight, 1080);
  }
}

TEST_F(Entry, ArchiveKeyComesFromTheEnvironment) {
  setenv(ARCHIVE_KEY_VARIABLE, "abcdefg", 1);
  EXPECT_EQ(WinMain(nullptr), 0);
  // A key in the environment turns the archives on; the start-up test shows the other side, a 0
  // here and an empty key.
  EXPECT_EQ(CountOf(g_CallLog, "UseArchiveFiles(1)"), 1);
  EXPECT_EQ(CountOf(g_CallLog, "SetArchiveKey(abcdefg)"), 1);
  unsetenv(ARCHIVE_KEY_VARIABLE);
}

// The singletons exist before InitKit is called, so a failure there has to free them although the
// normal shutdown calls are skipped. WinMain passes the failure on as -1.
TEST_F(Entry, InitKitFailureFreesTheSingletonsAndReturnsAtOnce) {
  g_Script.initKitResult = -1;
  EXPECT_EQ(WinMain(nullptr), -1);
  // back() on an empty log would be undefined, so the test stops here if nothing was recorded.
  ASSERT_FALSE(g_CallLog.empty());
  EXPECT_EQ(g_CallLog.back(), "InitKit") << "nothing runs after the failed start";
  EXPECT_EQ(g_SteamManager, nullptr);
  EXPECT_EQ(g_Network, nullptr);
  EXPECT_EQ(g_SteamQueries, nullptr);
  EXPECT_EQ(g_TextConverter, nullptr);
  EXPECT_EQ(g_KeyBuffer, nullptr);
}

// ---- the frame loop ----------------------------------------------------------------------

int g_HandlerRuns = 0;
int g_QuitOnRun = 0;  // the handler writes scene 8 on this run (0: never)
int g_SentinelRuns = 0;

// Counts before it compares, so the first run is 1 and a g_QuitOnRun of 0 never matches.
void RecordingHandler() {
  g_CallLog.push_back("Handler");
  if (++g_HandlerRuns == g_QuitOnRun) g_AppState.scene = SCENE_QUIT;
}
// Writes no log line, so a test can check the log and the number of handler runs separately.
void SentinelHandler() {
  ++g_SentinelRuns;
}

// Skips InitApp and sets up just what RunFrameLoop reads, which keeps start-up lines out of the
// log.
class FrameLoop : public Entry {
 protected:
  void SetUp() override {
    Entry::SetUp();
    // The table is global and may still hold the handlers of an earlier InitApp, so it is emptied
    // before the one recording handler goes in.
    for (SceneHandler& handler : g_SceneHandlers) handler = nullptr;
    g_SceneHandlers[SCENE_STORY] = RecordingHandler;
    g_AppState.scene = SCENE_STORY;
    g_AppState.fastForward = 0;
    g_HandlerRuns = 0;
    g_QuitOnRun = 0;
    g_SentinelRuns = 0;
    limiter_.Init(60.0f, 800);
  }
  CFrameLimiter limiter_{};
};

// Fast forward does five updates for one presented frame. The handler asks to quit on its second
// run, so updates 3 to 5 still serve sound and fade but call no handler. With 100 frames allowed,
// it is the quit scene and not the window that ends the loop.
TEST_F(FrameLoop, FastForwardRunsFiveUpdatesAndStopsHandlersAtTheQuitScene) {
  g_AppState.fastForward = 1;
  g_QuitOnRun = 2;
  g_Script.framesBeforeClose = 100;
  RunFrameLoop(limiter_);
  const std::vector<std::string> update = {"UpdateSoundEffects", "UpdateBgm", "UpdateScreenFade"};
  // One pump starts the frame and another ends the expected list: the quit scene is acted on after
  // the next pump, not in the middle of the frame.
  std::vector<std::string> expected = {"PumpMessages"};
  for (int run = 0; run < 5; ++run) {
    if (run < 2) expected.push_back("Handler");
    expected.insert(expected.end(), update.begin(), update.end());
  }
  const std::vector<std::string> frameEnd = {"SleepPrecise(12)",
                                             "RunSteamCallbacks",
                                             "PresentScaledFrame",
                                             "SetBlendState(0,255)",
                                             "SetDrawBrightness(255,255,255)",
                                             "SetTextureFiltering(1)",
                                             "IsKeyPressed(183)",
                                             "ReleaseScreenshotKey",
                                             "SaveScreenshotFrame",
                                             "PumpMessages"};
  expected.insert(expected.end(), frameEnd.begin(), frameEnd.end());
  // The clock stands at 1000 and the limiter's last tick at 0: the first frame does not wait.
  expected.erase(std::find(expected.begin(), expected.end(), "SleepPrecise(12)"));
  EXPECT_EQ(g_CallLog, expected);
  EXPECT_EQ(g_HandlerRuns, 2);
}

// The loop pumps before each frame and stops when the pump reports the closed window. Three frames
// therefore give three handler runs and four pumps, the last with nothing after it.
TEST_F(FrameLoop, WindowClosingEndsTheLoopBeforeAHandler) {
  for (int frames : {0, 1, 3}) {
    g_CallLog.clear();
    g_HandlerRuns = 0;
    g_Script.framesBeforeClose = frames;
    RunFrameLoop(limiter_);
    EXPECT_EQ(g_HandlerRuns, frames);
    EXPECT_EQ(CountOf(g_CallLog, "PumpMessages"), frames + 1);
    EXPECT_EQ(g_CallLog.back(), "PumpMessages") << "the closing pump is the last call";
  }
}

// The value 1 alone turns the text on; 2 behaves like 0. The text has to come before the present,
// or it would miss the frame it belongs to.
TEST_F(Entry, FpsTextIsDrawnOnlyWhenTheSettingAsksAndBeforeThePresent) {
  for (const uint8_t showFps : {0, 1, 2}) {
    g_CallLog.clear();
    g_Script = CEntryScript{};
    g_Script.framesBeforeClose = 2;
    g_GameConfig.showFps = showFps;
    EXPECT_EQ(WinMain(nullptr), 0);
    std::vector<std::string> frameEnds;
    // Keeps the three calls whose order matters here and drops the rest of the start-up, frame and
    // shutdown lines.
    for (const auto& line : g_CallLog) {
      if (line.rfind("DrawFpsText", 0) == 0 || line == "RunSteamCallbacks" || line == "PresentScaledFrame") {
        frameEnds.push_back(line);
      }
    }
    // Black at (530, 460): no figure yet, then the first window's (tick 0 to the clock's 1004,
    // two frames) of 1.9, near 0 as the first window always is.
    const std::vector<std::string> shown = {"DrawFpsText(530,460,0,0)", "RunSteamCallbacks",
                                            "PresentScaledFrame",       "DrawFpsText(530,460,0,19)",
                                            "RunSteamCallbacks",        "PresentScaledFrame"};
    const std::vector<std::string> hidden = {"RunSteamCallbacks", "PresentScaledFrame", "RunSteamCallbacks",
                                             "PresentScaledFrame"};
    // The last argument is the rate in tenths, cut and not rounded: two frames in 1004 ms are 1.99
    // per second, which gives 19.
    EXPECT_EQ(frameEnds, showFps == 1 ? shown : hidden) << "showFps " << int(showFps);
  }
}

// A held key starts the burst in place of the release call. SaveScreenshotFrame runs in either
// case, as the other loop tests show, since a burst is saved over several frames.
TEST_F(FrameLoop, PrintScreenStartsABurst) {
  g_Script.framesBeforeClose = 1;
  g_Script.keyPrintScreen = true;
  RunFrameLoop(limiter_);
  EXPECT_EQ(CountOf(g_CallLog, "StartScreenshotBurst"), 1);
  EXPECT_EQ(CountOf(g_CallLog, "ReleaseScreenshotKey"), 0);
  EXPECT_EQ(CountOf(g_CallLog, "SaveScreenshotFrame"), 1);
}

TEST_F(FrameLoop, SceneNumbersOutsideTheTableRunNothing) {
  // Filled completely, so a lookup that strays to some valid slot would be counted as well.
  for (SceneHandler& handler : g_SceneHandlers) handler = SentinelHandler;
  // 9 is the first number past the table, -1 the last before it, and the extremes catch a range
  // check that overflows. Sound and fade are updated even so.
  for (int scene : {-1, 9, 10, 1000, INT_MIN, INT_MAX}) {
    g_CallLog.clear();
    g_AppState.scene = scene;
    RunSceneUpdate();
    EXPECT_EQ(g_SentinelRuns, 0) << "scene " << scene;
    EXPECT_EQ(g_CallLog, (std::vector<std::string>{"UpdateSoundEffects", "UpdateBgm", "UpdateScreenFade"}))
        << "scene " << scene;
  }
  // The last valid slot runs whatever it holds, although 8 is the quit scene. Quitting stops the
  // handlers because start-up leaves that slot null, not because the number is treated specially.
  g_AppState.scene = 8;
  RunSceneUpdate();
  EXPECT_EQ(g_SentinelRuns, 1) << "slots 0..8 are looked up";
}

// A scene without a handler does not end the loop: both frames are presented and the window goes
// on answering.
TEST_F(FrameLoop, EmptySlotKeepsPresenting) {
  g_AppState.scene = SCENE_SCRIPT_TEST;  // no handler in this table
  g_Script.framesBeforeClose = 2;
  RunFrameLoop(limiter_);
  EXPECT_EQ(CountOf(g_CallLog, "PresentScaledFrame"), 2);
  EXPECT_EQ(g_HandlerRuns, 0);
}

TEST_F(FrameLoop, TypedCharactersGoToTheKeyBuffer) {
  g_KeyBuffer = nullptr;
  EXPECT_EQ(CharMessageHook(nullptr, KIT_WM_CHAR, 'a', 0), 0) << "no buffer yet: nothing happens";
  // The hook finds the buffer through g_KeyBuffer. This one lives on the stack, so the pointer is
  // set back to null before the test returns.
  CKeyBuffer buffer;
  buffer.Enable();
  g_KeyBuffer = &buffer;
  const struct {
    unsigned message;
    uintptr_t wParam;
  } messages[] = {{KIT_WM_CHAR, 'V'}, {0x100 /* key down */, 'x'}, {KIT_WM_CHAR, 0x6226}, {0x101, 'y'}};
  for (const auto& m : messages) EXPECT_EQ(CharMessageHook(nullptr, m.message, m.wParam, 0), 0);
  // The two character messages arrive in order, the second one outside ASCII; the letters sent
  // with key down and key up leave nothing behind.
  EXPECT_EQ(buffer.TakeText(), L"V\u6226") << "only character messages are typed text";
  // The message's key goes along: Decide's own letter, in a field that takes Decide, is none.
  const CGameConfig saved = g_GameConfig;
  // The default bindings put Decide on key code 44, the Z key. The bindings are changed in the
  // global settings, hence the saved copy that is put back at the end.
  SetDefaultKeyBindings(g_GameConfig.keyBindings[0]);
  // Enabled with Decide among its actions, the buffer drops a letter typed with Decide's own key.
  // X is key 45, which is not in the given set, so its letter is kept.
  buffer.Enable(ActionBits({ACT_DECIDE}));
  EXPECT_EQ(CharMessageHook(nullptr, KIT_WM_CHAR, 'z', CharMessageParam(44, false)), 0);
  EXPECT_EQ(CharMessageHook(nullptr, KIT_WM_CHAR, 'x', CharMessageParam(45, false)), 0);
  EXPECT_EQ(buffer.TakeText(), L"x");
  g_GameConfig = saved;
  g_KeyBuffer = nullptr;
}

}  // namespace
