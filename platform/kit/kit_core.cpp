// The kit's spine: settings recorded before InitKit, start-up and shutdown of both backends,
// the message pump, the real and virtual clocks, display modes, handles and the random generator.
#include <algorithm>
#include <atomic>

#include "platform/kit/kit_backend.h"
#include "platform/kit/kit_state.h"
#include "platform/os/os.h"

namespace {

// The game's icon resource (the backend reads it from the data tree).
constexpr int kIconResource = 101;

struct Settings {
  int backend = KIT_BACKEND_WINDOW;
  std::string caption = "Vellamor!";
  int iconResource = -1;
  bool runInBackground = false;
  int windowStyle = 9;
  bool allowSecondInstance = true;
  std::wstring lockFolder;
  int width = 640;
  int height = 480;
  int bits = 32;
  bool windowed = true;
  bool logFile = false;
};

struct CoreState {
  bool initialised = false;
  bool ownsLock = false;
  bool quit = false;
  bool active = true;
  int frames = 0;  // PumpMessages calls since InitKit
  int frameLimit = -1;
  bool seeded = false;   // SeedRandom was called: InitKit keeps that sequence
  int resizedWidth = 0;  // the client size a window was given by hand, not yet taken; 0: none
  int resizedHeight = 0;
};

Settings g_Settings;
CoreState g_Core;
std::atomic<int> g_NextHandle{1};  // 0 is the failure value of OpenFileRead

// The library's own generator (PCG32): the same seed gives the same numbers on every machine.
struct Random {
  uint64_t state = 0x853C49E6748FEA9Bull;
  uint64_t inc = 0xDA3E39CB94B95BDBull;
  uint32_t Next() {
    const uint64_t old = state;
    state = old * 6364136223846793005ull + inc;
    const uint32_t shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (shifted >> rot) | (shifted << ((32u - rot) & 31u));
  }
  void Seed(uint64_t seed) {
    state = 0;
    inc = (0x5851F42D4C957F2Dull << 1u) | 1u;
    Next();
    state += seed;
    Next();
  }
};
Random g_Random;

// The window's picture with the headless run's time, input and sound: what a scripted run draws,
// presented as a player's window presents it.
KitBackendCalls ScriptedWindowCalls() {
  KitBackendCalls calls = kKitHeadlessBackend;
  const KitBackendCalls& window = kKitWindowBackend;
  calls.prepareVideo = window.prepareVideo;
  calls.open = [](const char* caption, int width, int height, bool windowed, int style) {
    return kKitWindowBackend.open(caption, width, height, windowed, style) &&
           kKitHeadlessBackend.open(caption, width, height, windowed, style);
  };
  calls.close = window.close;
  calls.displayModes = window.displayModes;
  calls.desktopSize = window.desktopSize;
  calls.setOutputSize = window.setOutputSize;
  calls.setFullScreen = window.setFullScreen;
  calls.setBordered = window.setBordered;
  calls.setCaption = window.setCaption;
  calls.applyIcon = window.applyIcon;
  calls.window = window.window;
  calls.show = window.show;
  calls.gpuPresent = window.gpuPresent;
  calls.showSteps = window.showSteps;
  calls.redraw = window.redraw;
  return calls;
}

const KitBackendCalls& Backend() {
  static const KitBackendCalls scriptedWindow = ScriptedWindowCalls();
  switch (g_Settings.backend) {
    case KIT_BACKEND_HEADLESS:
      return kKitHeadlessBackend;
    case KIT_BACKEND_SCRIPTED_WINDOW:
      return scriptedWindow;
    default:
      return kKitWindowBackend;
  }
}

uint32_t KitTicks() {
  return static_cast<uint32_t>(GetTickMs());
}

void HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT) g_Core.quit = true;
  if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      // The window asks to be drawn again.
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        Backend().redraw();
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        g_Core.active = true;
        break;
      case SDL_WINDOWEVENT_RESTORED:
        g_Core.active = true;
        Backend().redraw();
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
      case SDL_WINDOWEVENT_MINIMIZED:
        g_Core.active = false;
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        Backend().redraw();
        // A window resized by hand (or by the window manager): the back buffer takes the new
        // size at the start of the next frame, so the game fits its picture into the window it
        // has instead of the picture being stretched over it.
        if (g_Settings.windowed && event.window.data1 > 0 && event.window.data2 > 0) {
          g_Core.resizedWidth = event.window.data1;
          g_Core.resizedHeight = event.window.data2;
        }
        break;
      default:
        break;
    }
  }
  KitInputHandleEvent(event);
}

// Reads the window system's news (once a frame, in PumpMessages) and delivers it.
void DrainEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
}

// Delivers what is already queued, without asking the window system for more.
void DeliverQueuedEvents() {
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) HandleEvent(event);
}

// Between frames, where no draw is pending on the back buffer.
void TakeWindowResize() {
  const int width = g_Core.resizedWidth, height = g_Core.resizedHeight;
  g_Core.resizedWidth = g_Core.resizedHeight = 0;
  if (width <= 0 || height <= 0 || !g_Settings.windowed) return;
  KitImage* back = KitBackBufferImage();
  if (back && (back->width != width || back->height != height)) KitMakeBackBuffer(width, height);
}

void LoadIcon() {
  if (g_Settings.iconResource == kIconResource) Backend().applyIcon();
}

void ReleaseLock() {
  if (g_Core.ownsLock) OsReleaseInstanceLock();
  g_Core.ownsLock = false;
}

}  // namespace

// ---- shared with the other kit files ----------------------------------------------------

const KitBackendCalls& KitBackendNow() {
  return Backend();
}
void KitHandleEvent(const SDL_Event& event) {
  HandleEvent(event);
}
SDL_Window* KitWindow() {
  return static_cast<SDL_Window*>(Backend().window());
}
bool KitWindowActive() {
  return g_Core.active;
}
bool KitQuitRequested() {
  return g_Core.quit;
}
int KitNewHandle() {
  return g_NextHandle.fetch_add(1);
}
int KitNowMs() {
  return GetTickMs();
}
void KitRequestQuit() {
  g_Core.quit = true;
}
int KitCurrentFrame() {
  return std::max(g_Core.frames - 1, 0);
}

// ---- settings ----------------------------------------------------------------------------

void SetKitBackend(int backend) {
  if (g_Core.initialised) return;  // takes effect only at start-up
  g_Settings.backend = backend == KIT_BACKEND_HEADLESS || backend == KIT_BACKEND_SCRIPTED_WINDOW
                           ? backend
                           : KIT_BACKEND_WINDOW;
}

int SetWindowCaption(const wchar_t* caption) {
  if (!caption) return -1;
  g_Settings.caption = WideToUtf8(caption);
  if (g_Core.initialised) Backend().setCaption(g_Settings.caption.c_str());
  return 0;
}

int SetWindowIconResource(int resourceId) {
  if (resourceId != kIconResource) return -1;
  g_Settings.iconResource = resourceId;
  if (g_Core.initialised) LoadIcon();
  return 0;
}

int SetRunInBackground(int on) {
  g_Settings.runInBackground = on != 0;
  return 0;
}

int SelectWindowStyle(int style) {
  g_Settings.windowStyle = style;
  if (g_Core.initialised) Backend().setBordered(style != 1);
  return 0;
}

int SetAllowSecondInstance(int allow) {
  g_Settings.allowSecondInstance = allow != 0;
  return 0;
}

int SetInstanceLockFolder(const wchar_t* folder) {
  g_Settings.lockFolder = folder ? folder : L"";
  return 0;
}

int SetDisplayMode(int width, int height, int bits, int /*refreshHz*/) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) return -1;
  if (bits != 16 && bits != 24 && bits != 32) return -1;
  if (g_Core.initialised) {
    g_Core.resizedWidth = g_Core.resizedHeight = 0;  // the size asked for now wins
    bool done = g_Settings.windowed ? Backend().setOutputSize(width, height)
                                    : Backend().setFullScreen(true, width, height);
    if (!done) return -1;
  }
  g_Settings.width = width;
  g_Settings.height = height;
  g_Settings.bits = bits;
  if (g_Core.initialised) {
    KitImage* back = KitBackBufferImage();
    if (!back || back->width != width || back->height != height) KitMakeBackBuffer(width, height);
  }
  return 0;
}

int SetWindowed(int windowed) {
  const bool want = windowed != 0;
  if (g_Core.initialised && want != g_Settings.windowed) {
    if (!Backend().setFullScreen(!want, g_Settings.width, g_Settings.height)) return -1;
  }
  g_Settings.windowed = want;
  return 0;
}

int SetLogFile(int on) {
  // The kit never writes a log file of its own; its few messages go to standard error.
  g_Settings.logFile = on != 0;
  return 0;
}

// ---- start-up and shutdown ---------------------------------------------------------------

int InitKit() {
  if (g_Core.initialised) return 0;
  if (!g_Settings.allowSecondInstance) {
    const std::wstring folder = g_Settings.lockFolder.empty() ? OsGetProgramFolder() : g_Settings.lockFolder;
    if (!OsAcquireInstanceLock(folder)) return -1;
    g_Core.ownsLock = true;
  }
  Backend().prepareVideo();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    OsLog("kit: SDL start-up failed: %s", SDL_GetError());
    ReleaseLock();
    return -1;
  }
  if (!Backend().open(g_Settings.caption.c_str(), g_Settings.width, g_Settings.height, g_Settings.windowed,
                      g_Settings.windowStyle)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    ReleaseLock();
    return -1;
  }
  g_Core.quit = false;
  g_Core.active = true;
  g_Core.frames = 0;
  if (!g_Core.seeded) g_Random.Seed(Backend().randomSeed());
  KitMakeBackBuffer(g_Settings.width, g_Settings.height);
  KitResetDrawState();
  Kit3DReset();
  g_Core.initialised = true;
  OsSetTickSource(&KitTicks);

  LoadIcon();
  KitInputInit();
  KitTextInit();
  KitSoundInit();
  return 0;
}

int ShutdownKit() {
  if (!g_Core.initialised) return -1;
  KitSoundShutdown();
  KitTextShutdown();
  KitInputShutdown();
  KitFilesShutdown();
  KitNetworkShutdown();
  KitFreeAllImages();
  Kit3DReset();
  Backend().close();
  OsSetTickSource(nullptr);
  g_Core.initialised = false;
  SDL_Quit();
  ReleaseLock();
  return 0;
}

int IsKitInitialised() {
  return g_Core.initialised ? 1 : 0;
}

// ---- messages and time -------------------------------------------------------------------

int PumpMessages() {
  if (!g_Core.initialised) return -1;
  if (g_Core.frameLimit >= 0 && g_Core.frames >= g_Core.frameLimit) g_Core.quit = true;
  if (g_Core.quit) return 1;
  const int frame = g_Core.frames++;
  KitInputNewFrame();
  Backend().beginFrame(frame);
  DrainEvents();
  TakeWindowResize();
  Backend().waitWhileAway(g_Settings.runInBackground);
  KitSoundTick();
  return g_Core.quit ? 1 : 0;
}

int GetTickMs() {
  if (!g_Core.initialised) return 0;
  return Backend().nowMs();
}

int SleepPrecise(int ms) {
  if (!g_Core.initialised) return -1;
  DeliverQueuedEvents();
  if (ms > 0) Backend().sleepMs(ms);
  return 0;
}

int IsAppActive() {
  return Backend().alwaysActive || g_Core.active ? 1 : 0;
}

void SetKitFrameLimit(int frames) {
  g_Core.frameLimit = frames < 0 ? -1 : frames;
}

int GetKitFrameCount() {
  return g_Core.frames;
}

// ---- display -----------------------------------------------------------------------------

// Window sizes offered beside the monitor's own modes: a window needs no display mode of its
// size, and some displays (virtual ones especially) report only their current size.
static const KitDisplayMode kCommonWindowSizes[] = {
    {1920, 1080, 32}, {1680, 1050, 32}, {1600, 900, 32}, {1366, 768, 32}, {1280, 1024, 32},
    {1280, 960, 32},  {1280, 720, 32},  {1024, 768, 32}, {800, 600, 32},  {640, 480, 32}};

std::vector<KitDisplayMode> GetKitDisplayModes() {
  std::vector<KitDisplayMode> modes;
  if (!Backend().displayModes(modes)) return modes;
  int desktopW = 0, desktopH = 0;
  GetKitDesktopSize(&desktopW, &desktopH);
  for (const KitDisplayMode& size : kCommonWindowSizes) {
    if (size.width <= desktopW && size.height <= desktopH) modes.push_back(size);
  }
  return modes;
}

void GetKitDesktopSize(int* width, int* height) {
  int w = 0, h = 0;
  Backend().desktopSize(&w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

void GetBackBufferSize(int* width, int* height) {
  KitImage* back = KitBackBufferImage();
  if (width) *width = back ? back->width : g_Settings.width;
  if (height) *height = back ? back->height : g_Settings.height;
}

// ---- handles and random numbers ----------------------------------------------------------

int ReleaseHandle(int handle) {
  if (handle == -1) return -1;
  if (KitReleaseFont(handle) || KitReleaseSound(handle) || KitReleaseFile(handle) || KitReleaseModel(handle))
    return 0;
  return -1;
}

int RandomUpTo(int max) {
  if (max <= 0) return 0;
  // Multiply-and-shift with rejection: every value of 0..max is equally likely.
  const uint32_t range = static_cast<uint32_t>(max) + 1u;
  uint64_t product = static_cast<uint64_t>(g_Random.Next()) * range;
  uint32_t low = static_cast<uint32_t>(product);
  if (low < range) {
    const uint32_t threshold = (0u - range) % range;
    while (low < threshold) {
      product = static_cast<uint64_t>(g_Random.Next()) * range;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<int>(product >> 32);
}

int SeedRandom(int seed) {
  g_Random.Seed(static_cast<uint32_t>(seed));
  g_Core.seeded = true;
  return 0;
}
