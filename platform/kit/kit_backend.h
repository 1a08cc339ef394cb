// The kit's two backends, window (kit_window.cpp, kit_window_sound.cpp) and headless
// (kit_headless.cpp), behind one table of calls: the rest of the kit asks the table and never
// which backend runs. Shared by the kit's own source files only.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/kit/kit_drawlist.h"
#include "platform/kit/kit_internal.h"
#include "platform/kit/kit_raster.h"

// A pad as one read sees it, whether it comes from SDL or from the input script.
struct KitPadState {
  bool present = false;
  std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
  std::array<int16_t, SDL_CONTROLLER_AXIS_MAX> axes{};
};

struct KitBackendCalls {
  // ---- start-up, frames and time ----
  void (*prepareVideo)();  // before SDL's video starts: which video driver
  // After SDL's video starts: the output (window and renderer). False: InitKit fails.
  bool (*open)(const char* caption, int width, int height, bool windowed, int style);
  void (*close)();
  uint64_t (*randomSeed)();                     // the generator's seed when the game sets none
  void (*beginFrame)(int frame);                // at the start of each PumpMessages, before events
  void (*waitWhileAway)(bool runInBackground);  // after the events of a PumpMessages
  int (*nowMs)();                               // milliseconds since open
  void (*sleepMs)(int ms);                      // SleepPrecise once the pending events are handled
  bool alwaysActive;                            // IsAppActive whatever the window's focus

  // ---- display and the output ----
  bool (*displayModes)(std::vector<KitDisplayMode>& modes);  // the monitor's own modes; false: none known
  void (*desktopSize)(int* width, int* height);
  bool (*setOutputSize)(int width, int height);
  bool (*setFullScreen)(bool fullScreen, int width, int height);
  void (*setBordered)(bool bordered);
  void (*setCaption)(const char* caption);
  void (*applyIcon)();  // the game's icon from the data tree
  void* (*window)();    // the window handed to the message hook (null: none)
  void (*show)(const KitImage& backBuffer);
  // A present the renderer does itself (the scaled picture on the GPU), where gpuPresent says
  // there is one; false: not here.
  bool (*gpuPresent)();
  bool (*showSteps)(const std::vector<KitPresentStep>& steps, int width, int height);
  // The window asks to be drawn again (shown, exposed, resized): the next present shows all of
  // the picture, even where nothing changed.
  void (*redraw)();

  // ---- input ----
  void (*inputOpen)();
  void (*inputClose)();
  KitPadState (*readPad)(int n);  // pads 1..4
  int (*padCount)();
  void (*deviceEvent)(const SDL_Event& event);  // controllers added and removed

  // ---- sound ----
  void (*soundOpen)();
  void (*soundClose)();
  void (*soundTick)();  // once per PumpMessages
  // The sound of a data file's bytes (which it may keep): a handle, or -1.
  int (*soundLoad)(std::vector<uint8_t>& bytes, const wchar_t* path);
  bool (*soundRelease)(int handle);  // false when the handle is no sound
  int (*soundVolume)(int handle, int volume);
  int (*soundPlay)(int handle, bool loop, bool fromStart);
  int (*soundPlaying)(int handle);
  int (*soundStop)(int handle);
};

extern const KitBackendCalls kKitWindowBackend;
extern const KitBackendCalls kKitHeadlessBackend;

// kit_core.cpp: the backend chosen by SetKitBackend.
const KitBackendCalls& KitBackendNow();
// kit_core.cpp: what the backends need of the spine.
void KitHandleEvent(const SDL_Event& event);  // quit and focus, then the input's view of it
bool KitWindowActive();
bool KitQuitRequested();
// kit_window.cpp (tests): whether the window's renderer is accelerated; whether it presents
// through its own surface; the rows of the back buffer its last present handed over (0: it
// presented nothing; a present on the GPU counts the whole height).
bool KitWindowAccelerated();
bool KitWindowOnSurface();
int KitWindowShownRows();
// kit_input.cpp: pad 1 as the input script holds it (the headless backend's one pad).
const std::array<bool, SDL_CONTROLLER_BUTTON_MAX>& KitScriptPadButtons();
