// The program's entry: start-up, the frame loop and shutdown.
//
// Everything the entry calls outside itself goes through g_EntryCalls, a table of functions
// that holds the real operations; tests put recording fakes in it to watch the order of
// start-up, the frame loop and shutdown.
#pragma once

#include <cstdint>

#include "platform/kit/kit.h"

class CFrameLimiter;

struct CEntryCalls {
  // Start-up.
  bool (*LoadNetworkProfile)();
  int (*AddFontResource)(int resourceId);
  // The one-instance lock on the save folder, taken before anything is written there, and the
  // leftovers of saves that were cut short removed; false when another instance holds it.
  bool (*LockSaveFolder)(const wchar_t* folder);
  bool (*LoadConfig)();
  int (*SetWindowCaption)(const wchar_t* caption);
  int (*SetWindowIconResource)(int resourceId);
  int (*SetRunInBackground)(int on);
  int (*SelectWindowStyle)(int style);
  int (*SetAllowSecondInstance)(int allow);
  int (*SetInstanceLockFolder)(const wchar_t* folder);
  void (*EnumDisplayModes)();    // into g_DisplayModes
  void (*ValidateResolution)();  // of g_GameConfig.width and height
  int (*SetDisplayMode)(int width, int height, int bits, int refreshHz);
  int (*SetWindowed)(int windowed);
  int (*SetLogFile)(int on);
  int (*UseArchiveFiles)(int on);
  int (*SetArchiveKey)(const char* key);
  int (*SetArchiveExtension)(const wchar_t* ext);
  bool (*InitializeSteam)();  // g_SteamManager->Initialize
  int (*InitKit)();
  int (*GetXInputState)(int padId, XInputStateRecord* state);
  void (*SetDefaultPadBindings)(int32_t* bindings, bool xinput);
  void (*CreateRenderTarget)();
  int (*SetImageSplitting)(int on);
  int (*SelectDrawTarget)(int handle);
  int (*SetColorKey)(int r, int g, int b);
  unsigned (*PackScreenColor)(int r, int g, int b);
  int (*SetWindowMessageHook)(WindowMessageHook hook);
  void (*InitPadTables)();
  void (*InitScreenshotsPerPress)();
  void (*LoadFrameSheet)();
  void (*InitBgm)();
  void (*ResetScreenFade)();
  void (*ResetScreenshots)();
  void (*ResetDirectConnection)();
  void (*BuildValueTable)();
  void (*BuildCharacterTable)();
  void (*BuildGrowthTables)();
  void (*BuildSkillTable)();
  void (*LoadRandomTable)();
  void (*LoadSystemImages)();

  // The frame loop and the frame limiter.
  int (*PumpMessages)();
  void (*UpdateSoundEffects)();
  void (*UpdateBgm)();
  void (*UpdateScreenFade)();
  int (*GetTickMs)();
  int (*SleepPrecise)(int ms);
  int (*DrawFpsText)(int x, int y, unsigned colour, float fps);  // "fps:%0.1f", default font
  void (*RunSteamCallbacks)();                                   // g_SteamManager->RunCallbacks
  void (*PresentScaledFrame)();
  int (*SetBlendState)(int mode, int param);
  int (*SetDrawBrightness)(int r, int g, int b);
  int (*SetTextureFiltering)(int mode);
  int (*IsKeyPressed)(int keyCode);
  void (*StartScreenshotBurst)();
  void (*ReleaseScreenshotKey)();
  void (*SaveScreenshotFrame)();

  // Shutdown.
  void (*ShutdownDirectConnection)();
  void (*ClearValueTable)();
  void (*ClearCharacterTable)();
  void (*ClearSkillTable)();
  void (*ReleaseSystemImages)();
  void (*ReleaseRenderTarget)();
  void (*ShutdownBgm)();
  void (*ReleaseFrameSheet)();
  void (*RemoveFontResource)(int handle);
  int (*ShutdownKit)();
};

extern const CEntryCalls g_RealEntryCalls;
extern CEntryCalls g_EntryCalls;  // starts as g_RealEntryCalls

constexpr int FONT_RESOURCE_12 = 999;  // "PixelMplus12 Regular"
constexpr int FONT_RESOURCE_10 = 998;  // "PixelMplus10 Regular"
extern int g_FontResources[2];

constexpr int FRAME_RATE = 60;
constexpr int FPS_WINDOW_MS = 800;
constexpr int FAST_FORWARD_RUNS = 5;
// Names the archive key; without it (the default) data is read from folders only.
constexpr const char* ARCHIVE_KEY_VARIABLE = "VELLAMOR_ARCHIVE_KEY";

// The Windows-style entry; the instance handle is not used. 0 after a normal shutdown, -1 when
// the game library cannot start (a second instance on the same save folder, no display).
int WinMain(void* instance);

// The parts of WinMain, in the order it runs them.
bool InitApp(void* instance);  // save folder, current directory, scene table, profile, fonts
bool StartUp(void* instance,
             CFrameLimiter& limiter);  // all of start-up; false: InitKit failed, nothing left to tear down
void RunFrameLoop(CFrameLimiter& limiter);  // until the window closes or a scene selects SCENE_QUIT
void RunFrame(CFrameLimiter& limiter);      // one drawn frame of the loop
void RunSceneUpdate();                      // one update: the scene's handler, sounds, music, fade
void ShutDown();

// Installed as the window-message hook: typed characters (KIT_WM_CHAR) go to the key buffer.
intptr_t CharMessageHook(void* window, unsigned message, uintptr_t wParam, intptr_t lParam);
