// The program's spine: start-up in a fixed order, the frame loop, shutdown in a fixed order.
#include "app/app_main.h"

#include <cstdlib>
#include <cwchar>
#include <new>
#include <string>

#include "app/frame_limiter.h"
#include "battle/battle_scene.h"
#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/network_profile.h"
#include "data/random_table.h"
#include "data/skill_table.h"
#include "data/value_table.h"
#include "online/battle_test_scene.h"
#include "online/direct_connection.h"
#include "online/lobby_session.h"
#include "online/multiplayer_scene.h"
#include "online/services/steam_manager.h"
#include "online/services/steam_network.h"
#include "online/services/steam_queries.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/audio.h"
#include "shell/display.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/input_actions.h"
#include "shell/key_buffer.h"
#include "shell/screens/splash_scene.h"
#include "shell/screens/title_scene.h"
#include "shell/settings.h"
#include "skills/skill_scripts.h"
#include "story/script_test_scene.h"
#include "story/world_map_scene.h"

int g_FontResources[2] = {-1, -1};

const CEntryCalls g_RealEntryCalls = {
    .LoadNetworkProfile = [] { return LoadNetworkProfile(); },
    .AddFontResource = [](int id) { return OsAddFontResource(id); },
    .LockSaveFolder =
        [](const wchar_t* folder) {
          if (!OsAcquireInstanceLock(folder)) return false;
          OsRemoveStaleTempFiles(folder);
          OsRemoveStaleTempFiles(std::wstring(folder) + L"/screen");
          return true;
        },
    .LoadConfig = [] { return LoadConfig(); },
    .SetWindowCaption = SetWindowCaption,
    .SetWindowIconResource = SetWindowIconResource,
    .SetRunInBackground = SetRunInBackground,
    .SelectWindowStyle = SelectWindowStyle,
    .SetAllowSecondInstance = SetAllowSecondInstance,
    .SetInstanceLockFolder = SetInstanceLockFolder,
    .EnumDisplayModes = [] { EnumDisplayModes(g_DisplayModes); },
    .ValidateResolution = [] { ValidateResolution(g_DisplayModes, g_GameConfig.width, g_GameConfig.height); },
    .SetDisplayMode = SetDisplayMode,
    .SetWindowed = SetWindowed,
    .SetLogFile = SetLogFile,
    .UseArchiveFiles = UseArchiveFiles,
    .SetArchiveKey = SetArchiveKey,
    .SetArchiveExtension = SetArchiveExtension,
    .InitializeSteam = [] { return g_SteamManager != nullptr && g_SteamManager->Initialize(); },
    .InitKit = InitKit,
    .GetXInputState = GetXInputState,
    .SetDefaultPadBindings = [](int32_t* bindings, bool xinput) { SetDefaultPadBindings(bindings, xinput); },
    .CreateRenderTarget = [] { CreateRenderTarget(); },
    .SetImageSplitting = SetImageSplitting,
    .SelectDrawTarget = SelectDrawTarget,
    .SetColorKey = SetColorKey,
    .PackScreenColor = PackScreenColor,
    .SetWindowMessageHook = SetWindowMessageHook,
    .InitPadTables = [] { InitPadTables(); },
    .InitScreenshotsPerPress = [] { InitScreenshotsPerPress(); },
    .LoadFrameSheet = [] { LoadFrameSheet(); },
    .InitBgm = [] { InitBgm(); },
    .ResetScreenFade = [] { ResetScreenFade(); },
    .ResetScreenshots = [] { ResetScreenshots(); },
    .ResetDirectConnection = [] { ResetDirectConnection(); },
    .BuildValueTable = [] { BuildValueTable(); },
    .BuildCharacterTable = [] { BuildCharacterTable(); },
    .BuildGrowthTables = [] { BuildGrowthTables(); },
    .BuildSkillTable = [] { BuildSkillTable(); },
    .LoadRandomTable = [] { LoadRandomTable(); },
    .LoadSystemImages = [] { LoadSystemImages(); },

    .PumpMessages = PumpMessages,
    .UpdateSoundEffects = [] { UpdateSoundEffects(); },
    .UpdateBgm = [] { UpdateBgm(); },
    .UpdateScreenFade = [] { UpdateScreenFade(); },
    .GetTickMs = GetTickMs,
    .SleepPrecise = SleepPrecise,
    .DrawFpsText =
        [](int x, int y, unsigned colour, float fps) {
          return DrawTextFormatted(x, y, colour, "fps:%0.1f", static_cast<double>(fps));
        },
    .RunSteamCallbacks =
        [] {
          if (g_SteamManager) g_SteamManager->RunCallbacks();
        },
    .PresentScaledFrame = [] { PresentScaledFrame(); },
    .SetBlendState = SetBlendState,
    .SetDrawBrightness = SetDrawBrightness,
    .SetTextureFiltering = SetTextureFiltering,
    .IsKeyPressed = IsKeyPressed,
    .StartScreenshotBurst = [] { StartScreenshotBurst(); },
    .ReleaseScreenshotKey = [] { ReleaseScreenshotKey(); },
    .SaveScreenshotFrame = [] { SaveScreenshotFrame(); },

    .ShutdownDirectConnection = [] { ShutdownDirectConnection(); },
    .ClearValueTable = [] { ClearValueTable(); },
    .ClearCharacterTable = [] { ClearCharacterTable(); },
    .ClearSkillTable = [] { ClearSkillTable(); },
    .ReleaseSystemImages = [] { ReleaseSystemImages(); },
    .ReleaseRenderTarget = [] { ReleaseRenderTarget(); },
    .ShutdownBgm = [] { ShutdownBgm(); },
    .ReleaseFrameSheet = [] { ReleaseFrameSheet(); },
    .RemoveFontResource = [](int handle) { OsRemoveFontResource(handle); },
    .ShutdownKit = ShutdownKit,
};

CEntryCalls g_EntryCalls = g_RealEntryCalls;

namespace {

const CEntryCalls& call = g_EntryCalls;

// The save folder as the game found it, the folder of the one-instance lock, which goes
// without a lock file when the folder is too long to be the save folder.
std::wstring g_ProductFolder;

// A path is never cut: a folder too long for the record is refused, and the game plays
// without reading or writing settings, saves and the online identity.
void CopySaveFolder(const std::wstring& folder) {
  if (!OsSaveFolderFits(folder)) {
    OsLog("the save folder path is longer than %d characters; the game plays without saving",
          SAVE_FOLDER_CHARS - 1);
    g_AppState.saveFolder[0] = L'\0';
    return;
  }
  std::wcsncpy(g_AppState.saveFolder, folder.c_str(), SAVE_FOLDER_CHARS - 1);
  g_AppState.saveFolder[SAVE_FOLDER_CHARS - 1] = L'\0';
}

void DeleteHeapSingletons() {
  delete g_SteamManager;  // its destructor shuts Steam down
  g_SteamManager = nullptr;
  delete g_Network;
  g_Network = nullptr;
  delete g_SteamQueries;
  g_SteamQueries = nullptr;
  delete g_TextConverter;
  g_TextConverter = nullptr;
  delete g_KeyBuffer;
  g_KeyBuffer = nullptr;
}

// Window caption, icon and the one-instance rule.
void SetUpWindow() {
  call.SetWindowCaption(L"Vellamor! 1.1");
  call.SetWindowIconResource(101);
  call.SetRunInBackground(1);
  call.SelectWindowStyle(9);  // caption, system menu and minimise box
  call.SetAllowSecondInstance(0);
  call.SetInstanceLockFolder(g_ProductFolder.c_str());
}

void SetUpDisplayMode() {
  call.EnumDisplayModes();
  if (!g_DisplayModes.empty()) {
    g_DesktopWidth = g_DisplayModes.back().width;
    g_DesktopHeight = g_DisplayModes.back().height;
  }
  call.ValidateResolution();

  switch (g_GameConfig.screenMode) {
    case SCREEN_WINDOWED:
      call.SetDisplayMode(g_GameConfig.width, g_GameConfig.height, 32, FRAME_RATE);
      call.SetWindowed(1);
      break;
    case SCREEN_FULLSCREEN:
      call.SetDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 32, FRAME_RATE);
      call.SetWindowed(0);
      break;
    case SCREEN_DESKTOP_WINDOW:
      // A desktop-sized window has no frame: with one it would not fit the desktop.
      g_GameConfig.width = g_DesktopWidth;
      g_GameConfig.height = g_DesktopHeight;
      call.SelectWindowStyle(1);
      call.SetDisplayMode(g_GameConfig.width, g_GameConfig.height, 32, FRAME_RATE);
      call.SetWindowed(1);
      break;
    default:  // the game library's own default mode
      break;
  }
  // Taken after the desktop window's size, so the present scales to the window really made.
  if (g_GameConfig.height > 0) {
    g_WindowAspect = static_cast<double>(g_GameConfig.width) / static_cast<double>(g_GameConfig.height);
  }
}

// Archives stay off unless a key is configured; the key is never part of the program.
void SetUpFiles() {
  call.SetLogFile(0);
  const char* key = std::getenv(ARCHIVE_KEY_VARIABLE);
  const bool archives = key != nullptr && *key != '\0';
  call.UseArchiveFiles(archives ? 1 : 0);
  call.SetArchiveKey(archives ? key : "");
  call.SetArchiveExtension(L"dat");
}

void CreateSteamSingletons() {
  g_SteamManager = new (std::nothrow) CSteamManager();
  g_Network = new (std::nothrow) CQMRSteamNetwork();
  g_SteamQueries = new (std::nothrow) CSteamQueries();
  g_TextConverter = new (std::nothrow) CTextConverter();
}

void SetUpDrawing() {
  call.CreateRenderTarget();
  call.SetImageSplitting(0);
  call.SelectDrawTarget(g_RenderTarget);
  call.SetColorKey(32, 144, 144);
  call.SetTextureFiltering(1);
}

void InitSubsystems() {
  call.InitPadTables();
  call.InitScreenshotsPerPress();
  call.LoadFrameSheet();
  call.InitBgm();
  call.ResetScreenFade();
  call.ResetScreenshots();
  call.ResetDirectConnection();
  call.BuildValueTable();
  call.BuildCharacterTable();
  call.BuildGrowthTables();
  call.BuildSkillTable();
  call.LoadRandomTable();
  call.LoadSystemImages();
}

}  // namespace

intptr_t CharMessageHook(void* /*window*/, unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (message == KIT_WM_CHAR) OnTypedCharacter(wParam, lParam);
  return 0;  // the game library goes on handling every message as usual
}

bool InitApp(void* /*instance*/) {
  // The save folder: the maker's folder and in it the product's, under the user data folder,
  // made absolute first so that it stays the same folder once the current one changes. A
  // folder too long to be the save folder is not made.
  OsMakeUserDataFolderAbsolute();
  g_ProductFolder = OsGetSaveFolder();
  CopySaveFolder(g_ProductFolder);
  if (g_AppState.saveFolder[0] != 0) {
    OsCreateDirectory(g_ProductFolder);
    OsCreateDirectory(g_ProductFolder + L"/screen");
  }

  // Every data path is relative to the program's folder.
  OsSetCurrentDirectory(OsGetProgramFolder());

  for (SceneHandler& handler : g_SceneHandlers) handler = nullptr;
  g_SceneHandlers[SCENE_SPLASH] = SplashScene;
  g_SceneHandlers[SCENE_TITLE] = TitleScene;
  g_SceneHandlers[SCENE_STORY] = WorldMapScene;
  g_SceneHandlers[SCENE_BATTLE] = UpdateBattleScene;
  g_SceneHandlers[SCENE_MULTIPLAYER] = MultiplayerScene;
  g_SceneHandlers[SCENE_SCRIPT_TEST] = ScriptTestScene;
  g_SceneHandlers[SCENE_BATTLE_TEST] = BattleTestScene;
  // The card-picture cache of the shell asks the character table, which sits above it.
  g_KnownCharacterLookup = IsKnownCharacter;
  // The battle's script registry sits below the skill scripts, which hand it their table.
  InstallSkillScripts();
  // The battle's messages to the other machine go through the lobby session.
  InstallBattleLink();
  // Every online battle's end closes the direct connection, which lives in the online layer.
  InstallBattleEndLink();

  g_AppState.sceneInitPending = 1;
  g_AppState.scene = SCENE_SPLASH;
  g_AppState.previousScene = SCENE_NONE;
  g_AppState.saveSlot = 0;
  g_AppState.battleExitKind = 0;
  g_AppState.battleExitMessage.clear();
  g_AppState.fastForward = 0;
  g_AppState.returnToStory = 0;
  g_AppState.storyBackdrop = 0;
  g_AppState.storyBgm.clear();

  call.LoadNetworkProfile();

  g_FontResources[0] = call.AddFontResource(FONT_RESOURCE_12);
  g_FontResources[1] = call.AddFontResource(FONT_RESOURCE_10);
  return true;
}

bool StartUp(void* instance, CFrameLimiter& limiter) {
  InitApp(instance);
  // A second instance is refused before it writes anything.
  if (!call.LockSaveFolder(g_ProductFolder.c_str())) {
    DeleteHeapSingletons();
    return false;
  }
  const bool firstStart = call.LoadConfig();
  SetUpWindow();
  SetUpDisplayMode();
  SetUpFiles();
  CreateSteamSingletons();
  DebugLog(call.InitializeSteam() ? "SteamAPI successfully initialized." : "Failed to initialize SteamAPI.");

  if (call.InitKit() == -1) {
    // Steam may already be up: the singletons shut it down and free what they hold.
    DeleteHeapSingletons();
    return false;
  }

  XInputStateRecord pad{};
  const uint8_t xinput = call.GetXInputState(1, &pad) == 0 ? 1 : 0;
  g_PadIsXInput[0] = xinput;
  g_PadIsXInput[1] = xinput;
  if (firstStart) {
    call.SetDefaultPadBindings(g_GameConfig.padBindings[0], g_PadIsXInput[0] != 0);
    call.SetDefaultPadBindings(g_GameConfig.padBindings[1], g_PadIsXInput[1] != 0);
  }

  SetUpDrawing();

  limiter.Init(static_cast<float>(FRAME_RATE), FPS_WINDOW_MS);
  if (g_GameConfig.showFps == 1) {
    limiter.SetTextStyle(530, 460, static_cast<int>(call.PackScreenColor(0, 0, 0)));
  }

  g_KeyBuffer = new (std::nothrow) CKeyBuffer();
  call.SetWindowMessageHook(CharMessageHook);

  InitSubsystems();
  return true;
}

void RunSceneUpdate() {
  const int32_t scene = g_AppState.scene;
  if (scene >= 0 && scene < SCENE_SLOTS) {
    if (SceneHandler handler = g_SceneHandlers[scene]) handler();
  } else {
    // Nothing to run; the last picture stays on screen and the window can still be closed.
    static int32_t reported = SCENE_NONE;
    if (reported != scene) OsLog("scene %d does not exist", static_cast<int>(scene));
    reported = scene;
  }
  call.UpdateSoundEffects();
  call.UpdateBgm();
  call.UpdateScreenFade();
}

void RunFrame(CFrameLimiter& limiter) {
  const int runs = g_AppState.fastForward == 1 ? FAST_FORWARD_RUNS : 1;
  for (int run = 0; run < runs; ++run) RunSceneUpdate();

  limiter.EndFrame();
  call.RunSteamCallbacks();
  call.PresentScaledFrame();

  call.SetBlendState(0, 255);
  call.SetDrawBrightness(255, 255, 255);
  call.SetTextureFiltering(1);

  if (call.IsKeyPressed(KEY_PRINT_SCREEN)) {
    call.StartScreenshotBurst();
  } else {
    call.ReleaseScreenshotKey();
  }
  call.SaveScreenshotFrame();
}

void RunFrameLoop(CFrameLimiter& limiter) {
  while (call.PumpMessages() == 0 && g_AppState.scene != SCENE_QUIT) RunFrame(limiter);
}

void ShutDown() {
  DeleteHeapSingletons();
  call.ShutdownDirectConnection();
  call.ClearValueTable();
  call.ClearCharacterTable();
  call.ClearSkillTable();
  call.ReleaseSystemImages();
  call.ReleaseRenderTarget();
  call.ShutdownBgm();
  call.ReleaseFrameSheet();
  for (int& handle : g_FontResources) {
    call.RemoveFontResource(handle);
    handle = -1;
  }
  call.ShutdownKit();
}

int WinMain(void* instance) {
  CFrameLimiter limiter{};
  if (!StartUp(instance, limiter)) return -1;
  RunFrameLoop(limiter);
  ShutDown();
  return 0;
}
