// The window backend: SDL video with a real window and its present, the real clock, game
// controllers and (kit_window_sound.cpp) the sound device.
//
// The present is chosen by what it costs. Where OpenGL is a real GPU's, a renderer shows the
// picture (scaled on the GPU where the present is a plain scaled copy, else one streaming
// texture of the back buffer). Where it is a software one (llvmpipe, softpipe: told by its
// renderer string) or there is none, drawing through it would only add a second software
// rasterizer and its threads to every frame, so the back buffer is copied into the window's
// own surface (on X11 a shared-memory image) and only the rows that changed since the last
// present are handed over. Either way a frame identical to the last one presents nothing,
// unless the window asked to be drawn again: what each present showed is kept in one
// PresentMemory, which every path reads and only Forget drops.
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/kit/kit_backend.h"
#include "platform/kit/kit_state.h"
#include "platform/os/os.h"

namespace {

constexpr int kPadCount = 4;
constexpr int kLeastWidth = 640;  // the least window: the game's picture at its own size
constexpr int kLeastHeight = 480;
constexpr const wchar_t* kIconPath = L".\\system\\icon.bmp";

struct PadSlot {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID instance = -1;
};

// What the window shows from its last present, by which a present that would show the same
// hands over nothing (or only the rows that changed). Each present remembers what it showed in
// the terms of its path; Forget is the one way to drop it all, and every path then shows its
// next frame whole: the window asked to be drawn again, it is made anew, or what it presents
// into (the surface, the texture) is another.
struct PresentMemory {
  uint64_t content = 0;               // the back buffer's content id, where its pixels were shown
  std::vector<KitPresentStep> steps;  // where the GPU drew the steps of a present instead,
  uint64_t picture = 0;               // and the content id of their picture

  void Forget() {
    content = 0;
    steps.clear();
    picture = 0;
  }
  // The back buffer's pixels (the surface and texture paths).
  void ShowedPixels(uint64_t id) {
    Forget();
    content = id;
  }
  // A present on the GPU; the back buffer's own pixels were not shown.
  void ShowedSteps(const std::vector<KitPresentStep>& shownSteps, uint64_t shownPicture) {
    Forget();
    steps = shownSteps;
    picture = shownPicture;
  }
  bool ShowsSteps(const std::vector<KitPresentStep>& wanted, uint64_t wantedPicture) const {
    return !steps.empty() && wantedPicture == picture && wanted == steps;
  }
};

struct WindowState {
  int presentChoice = KIT_PRESENT_BY_COST;  // SetKitWindowPresent
  bool onSurface = false;                   // the present copies into the window's surface
  SDL_Surface* surface = nullptr;           // the surface the last present copied into
  PresentMemory shown;
  std::vector<std::pair<int, int>> runs;
  std::vector<SDL_Rect> rects;
  int shownRows = 0;  // the rows the last present handed over (tests)
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  bool accelerated = false;
  SDL_Texture* picture = nullptr;  // the source of a present on the GPU
  int pictureWidth = 0;
  int pictureHeight = 0;
  uint64_t startTicks = 0;
  bool keepPresented = false;  // SetKitKeepPresented
  std::vector<uint32_t> presented;
  int presentedWidth = 0;
  int presentedHeight = 0;
  bool ownsControllerSubsystem = false;
  std::array<PadSlot, kPadCount> pads{};
};

WindowState g_Window;

// What the renderer is about to show, read back before it is presented (afterwards the buffer
// shown is undefined).
void KeepRendered() {
  int width = 0, height = 0;
  if (!g_Window.keepPresented || SDL_GetRendererOutputSize(g_Window.renderer, &width, &height) != 0) return;
  g_Window.presented.resize(static_cast<size_t>(width) * height);
  if (SDL_RenderReadPixels(g_Window.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, g_Window.presented.data(),
                           width * 4) != 0) {
    g_Window.presented.clear();
    width = height = 0;
  }
  g_Window.presentedWidth = width;
  g_Window.presentedHeight = height;
}

void DropTexture() {
  if (g_Window.texture) SDL_DestroyTexture(g_Window.texture);
  g_Window.texture = nullptr;
  g_Window.textureWidth = g_Window.textureHeight = 0;
  if (g_Window.picture) SDL_DestroyTexture(g_Window.picture);
  g_Window.picture = nullptr;
  g_Window.pictureWidth = g_Window.pictureHeight = 0;
}

// The OpenGL renderer string of this display's driver, from a context on a hidden window of its
// own (the game's window is never made an OpenGL one for the question); empty when there is no
// OpenGL.
std::string OpenGlRenderer() {
  SDL_Window* probe = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!probe) return "";
  std::string name;
  if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
    if (text) name = reinterpret_cast<const char*>(text);
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(probe);
  return name;
}

// Mesa's software rasterizers and the like: a CPU doing what a GPU would.
bool IsSoftwareGl(const std::string& renderer) {
  std::string lower = renderer;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* soft : {"llvmpipe", "softpipe", "lavapipe", "swrast", "software"})
    if (lower.find(soft) != std::string::npos) return true;
  return false;
}

// ---- start-up, frames and time ----

void PrepareVideo() {
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

bool Open(const char* caption, int width, int height, bool windowed, int style) {
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (!windowed) flags |= SDL_WINDOW_FULLSCREEN;
  // A framed window can be resized by hand (the game fits its picture into it), never below
  // the game's own 640x480.
  flags |= style == 1 ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
  g_Window.window =
      SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!g_Window.window && !windowed) {
    // An exclusive mode the display refuses: the desktop-sized full screen shows the same picture.
    flags = (flags & ~SDL_WINDOW_FULLSCREEN) | SDL_WINDOW_FULLSCREEN_DESKTOP;
    g_Window.window =
        SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  }
  if (!g_Window.window) {
    OsLog("kit: cannot open a window: %s", SDL_GetError());
    return false;
  }
  g_Window.onSurface = false;
  g_Window.surface = nullptr;
  g_Window.shown.Forget();
  g_Window.startTicks = SDL_GetTicks64();
  bool surface = g_Window.presentChoice == KIT_PRESENT_SURFACE;
  if (g_Window.presentChoice == KIT_PRESENT_BY_COST) {
    const std::string gl = OpenGlRenderer();
    surface = gl.empty() || IsSoftwareGl(gl);
    OsLog("kit: OpenGL renderer \"%s\": the window presents %s", gl.empty() ? "none" : gl.c_str(),
          surface ? "through its own surface" : "through the GPU");
  }
  if (surface) {
    // The surface of the window system itself (on X11 a shared-memory image), never SDL's
    // texture in its place, which would draw through OpenGL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(g_Window.window)) {
      g_Window.onSurface = true;
      SDL_SetWindowMinimumSize(g_Window.window, kLeastWidth, kLeastHeight);
      return true;
    }
    OsLog("kit: the window has no surface of its own (%s); it presents through a renderer", SDL_GetError());
  }
  // The frame limiter paces the game; presenting never waits for the display.
  g_Window.renderer = SDL_CreateRenderer(g_Window.window, -1, SDL_RENDERER_ACCELERATED);
  if (!g_Window.renderer) g_Window.renderer = SDL_CreateRenderer(g_Window.window, -1, SDL_RENDERER_SOFTWARE);
  if (!g_Window.renderer) {
    OsLog("kit: cannot draw into the window: %s", SDL_GetError());
    SDL_DestroyWindow(g_Window.window);
    g_Window.window = nullptr;
    return false;
  }
  // After the renderer: one that needs another kind of window has it made again, without the
  // least size given before.
  SDL_SetWindowMinimumSize(g_Window.window, kLeastWidth, kLeastHeight);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_RendererInfo info;
  g_Window.accelerated =
      SDL_GetRendererInfo(g_Window.renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED);
  return true;
}

void Close() {
  DropTexture();
  g_Window.presented.clear();
  g_Window.presentedWidth = g_Window.presentedHeight = 0;
  if (g_Window.renderer) SDL_DestroyRenderer(g_Window.renderer);
  if (g_Window.window) SDL_DestroyWindow(g_Window.window);
  g_Window.renderer = nullptr;
  g_Window.window = nullptr;
  g_Window.onSurface = false;
  g_Window.surface = nullptr;
  g_Window.shown.Forget();
}

uint64_t RandomSeed() {
  return SDL_GetPerformanceCounter();
}

void BeginFrame(int) {}

void WaitWhileAway(bool runInBackground) {
  // A game that does not run in the background waits here while its window is away.
  while (!runInBackground && !KitWindowActive() && !KitQuitRequested()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100)) KitHandleEvent(event);
  }
}

int NowMs() {
  return static_cast<int>(SDL_GetTicks64() - g_Window.startTicks);
}

// One sleep for the whole wait, to a deadline on the monotonic clock: the process is not woken
// until the time is up (the timer's slack, tens of microseconds, is all it oversleeps), and the
// window's messages that come meanwhile wait for the next PumpMessages.
void SleepMs(int ms) {
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += ms / 1000;
  until.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// ---- display and the output ----

bool VideoForQueries() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool DisplayModes(std::vector<KitDisplayMode>& modes) {
  if (!VideoForQueries()) return false;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    modes.push_back({mode.w, mode.h, static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8});
  }
  return true;
}

void DesktopSize(int* width, int* height) {
  SDL_DisplayMode mode;
  if (VideoForQueries() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    *width = mode.w;
    *height = mode.h;
  } else {
    *width = 640;
    *height = 480;
  }
}

void Redraw() {
  g_Window.shown.Forget();
}

bool SetOutputSize(int width, int height) {
  if (!g_Window.window) return true;
  Redraw();
  SDL_SetWindowSize(g_Window.window, width, height);
  SDL_SetWindowPosition(g_Window.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  return true;
}

bool SetFullScreen(bool fullScreen, int width, int height) {
  if (!g_Window.window) return true;
  Redraw();
  if (!fullScreen) {
    if (SDL_SetWindowFullscreen(g_Window.window, 0) != 0) return false;
    SetOutputSize(width, height);
    return true;
  }
  SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, width, height, 60, nullptr};
  SDL_DisplayMode mode;
  const int display = std::max(SDL_GetWindowDisplayIndex(g_Window.window), 0);
  if (SDL_GetClosestDisplayMode(display, &want, &mode)) SDL_SetWindowDisplayMode(g_Window.window, &mode);
  SDL_SetWindowSize(g_Window.window, width, height);
  if (SDL_SetWindowFullscreen(g_Window.window, SDL_WINDOW_FULLSCREEN) == 0) return true;
  return SDL_SetWindowFullscreen(g_Window.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

void SetBordered(bool bordered) {
  if (!g_Window.window) return;
  SDL_SetWindowBordered(g_Window.window, bordered ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(g_Window.window, bordered ? SDL_TRUE : SDL_FALSE);
}

void SetCaption(const char* caption) {
  if (g_Window.window) SDL_SetWindowTitle(g_Window.window, caption);
}

void ApplyIcon() {
  std::vector<uint8_t> bytes;
  if (!g_Window.window || !ReadDataFile(kIconPath, bytes) || bytes.empty()) return;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return;
  SDL_Surface* icon = SDL_LoadBMP_RW(rw, 1);
  if (!icon) return;
  const int* key = KitDraw().colourKey;
  SDL_SetColorKey(icon, SDL_TRUE, SDL_MapRGB(icon->format, key[0], key[1], key[2]));
  SDL_SetWindowIcon(g_Window.window, icon);
  SDL_FreeSurface(icon);
}

void* Window() {
  return g_Window.window;
}

// The rows of the back buffer to hand over: those drawn since the pixels last shown, or all of
// it where the window shows none of them or what was drawn is not known. Empty: nothing
// changed.
const std::vector<std::pair<int, int>>& RowsToShow(const KitImage& back) {
  if (g_Window.shown.content == 0 || !KitRowsDrawnSince(back, g_Window.shown.content, g_Window.runs))
    g_Window.runs.assign(1, {0, back.height});
  g_Window.shown.ShowedPixels(back.pixels.Content());
  g_Window.shownRows = 0;
  for (const auto& [lo, hi] : g_Window.runs) g_Window.shownRows += hi - lo;
  return g_Window.runs;
}

// What the window's surface holds, as ARGB words, for SetKitKeepPresented.
void KeepSurface(SDL_Surface* surface) {
  if (!g_Window.keepPresented) return;
  g_Window.presented.resize(static_cast<size_t>(surface->w) * surface->h);
  if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                        SDL_PIXELFORMAT_ARGB8888, g_Window.presented.data(), surface->w * 4) != 0) {
    g_Window.presented.clear();
    return;
  }
  g_Window.presentedWidth = surface->w;
  g_Window.presentedHeight = surface->h;
}

// The present through the window's own surface: the changed rows copied into it and handed to
// the window system alone. The back buffer has the window's size but in a desktop-sized full
// screen, where it is stretched over the whole surface.
void ShowOnSurface(const KitImage& back) {
  SDL_Surface* surface = SDL_GetWindowSurface(g_Window.window);
  if (!surface) return;
  const bool sameSize = surface->w == back.width && surface->h == back.height;
  // Another surface holds nothing of what was shown, and a stretched copy is made whole.
  if (surface != g_Window.surface || !sameSize) g_Window.shown.Forget();
  g_Window.surface = surface;
  const std::vector<std::pair<int, int>>& runs = RowsToShow(back);
  if (runs.empty()) return;
  const uint32_t* origin = back.pixels.Origin();
  const int stride = back.pixels.Stride();
  if (!sameSize) {
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(origin), back.width, back.height, 32, stride * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!source) return;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_BlitScaled(source, nullptr, surface, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(g_Window.window);
    KeepSurface(surface);
    return;
  }
  // The alpha of the back buffer's words is 255, or nothing the window system reads.
  const Uint32 format = surface->format->format;
  const bool sameWords = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
  g_Window.rects.clear();
  for (const auto& [lo, hi] : runs) {
    auto* to = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(lo) * surface->pitch;
    const uint32_t* from = origin + static_cast<size_t>(lo) * stride;
    if (!sameWords) {
      SDL_ConvertPixels(back.width, hi - lo, SDL_PIXELFORMAT_ARGB8888, from, stride * 4, format, to,
                        surface->pitch);
    } else if (surface->pitch == stride * 4) {
      std::memcpy(to, from, static_cast<size_t>(hi - lo) * surface->pitch);
    } else {
      for (int y = lo; y < hi; ++y, to += surface->pitch, from += stride)
        std::memcpy(to, from, static_cast<size_t>(back.width) * 4);
    }
    g_Window.rects.push_back(SDL_Rect{0, lo, back.width, hi - lo});
  }
  SDL_UpdateWindowSurfaceRects(g_Window.window, g_Window.rects.data(),
                               static_cast<int>(g_Window.rects.size()));
  KeepSurface(surface);
}

void Show(const KitImage& back) {
  if (g_Window.onSurface) {
    ShowOnSurface(back);
    return;
  }
  if (!g_Window.renderer) return;
  if (!g_Window.texture || g_Window.textureWidth != back.width || g_Window.textureHeight != back.height) {
    DropTexture();
    g_Window.texture = SDL_CreateTexture(g_Window.renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, back.width, back.height);
    if (!g_Window.texture) return;
    SDL_SetTextureBlendMode(g_Window.texture, SDL_BLENDMODE_NONE);
    g_Window.textureWidth = back.width;
    g_Window.textureHeight = back.height;
    g_Window.shown.Forget();  // a new texture holds none of the pixels shown
  }
  // The renderer draws the whole output again, so a frame with changes presents all of it; the
  // texture takes only the rows that changed.
  const bool changed = back.pixels.Content() != g_Window.shown.content;
  const std::vector<std::pair<int, int>>& runs = RowsToShow(back);
  if (!changed) return;
  for (const auto& [lo, hi] : runs) {
    const SDL_Rect rect{0, lo, back.width, hi - lo};
    SDL_UpdateTexture(g_Window.texture, &rect,
                      back.pixels.Origin() + static_cast<size_t>(lo) * back.pixels.Stride(),
                      back.pixels.Stride() * 4);
  }
  SDL_RenderClear(g_Window.renderer);
  // The back buffer fills the output; it differs in size only in a desktop-sized full screen.
  SDL_RenderCopy(g_Window.renderer, g_Window.texture, nullptr, nullptr);
  KeepRendered();
  SDL_RenderPresent(g_Window.renderer);
}

bool GpuPresent() {
  return g_Window.renderer && g_Window.accelerated;
}

// The present done by the renderer on the GPU: the bars as fills, the picture uploaded at its
// own size (640x480) and scaled by SDL, not the window-sized back buffer.
bool ShowSteps(const std::vector<KitPresentStep>& steps, int width, int height) {
  if (!GpuPresent()) return false;
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(g_Window.renderer, &outW, &outH) != 0 || width <= 0 || height <= 0)
    return false;
  // The same steps from a picture that has not changed: what the window shows already.
  uint64_t picture = 0;
  for (const KitPresentStep& step : steps)
    if (!step.fill) picture = step.plane->Content();
  if (g_Window.shown.ShowsSteps(steps, picture)) {
    g_Window.shownRows = 0;
    return true;
  }
  g_Window.shownRows = height;
  g_Window.shown.ShowedSteps(steps, picture);
  const float kx = static_cast<float>(outW) / width, ky = static_cast<float>(outH) / height;
  SDL_SetRenderDrawBlendMode(g_Window.renderer, SDL_BLENDMODE_NONE);
  for (const KitPresentStep& step : steps) {
    if (step.fill) {
      SDL_SetRenderDrawColor(g_Window.renderer, (step.colour >> 16) & 255, (step.colour >> 8) & 255,
                             step.colour & 255, 255);
      const SDL_FRect rect{step.x1 * kx, step.y1 * ky, (step.x2 - step.x1) * kx, (step.y2 - step.y1) * ky};
      SDL_RenderFillRectF(g_Window.renderer, &rect);
      continue;
    }
    if (!g_Window.picture || g_Window.pictureWidth != step.sw || g_Window.pictureHeight != step.sh) {
      if (g_Window.picture) SDL_DestroyTexture(g_Window.picture);
      g_Window.picture = SDL_CreateTexture(g_Window.renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, step.sw, step.sh);
      if (!g_Window.picture) return false;
      SDL_SetTextureBlendMode(g_Window.picture, SDL_BLENDMODE_NONE);
      g_Window.pictureWidth = step.sw;
      g_Window.pictureHeight = step.sh;
    }
    SDL_SetTextureScaleMode(g_Window.picture, step.bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    const uint32_t* first = step.plane->Origin() + step.sy * step.plane->Stride() + step.sx;
    SDL_UpdateTexture(g_Window.picture, nullptr, first, step.plane->Stride() * 4);
    const SDL_FRect rect{static_cast<float>(step.dx) * kx, static_cast<float>(step.dy) * ky,
                         static_cast<float>(step.dw) * kx, static_cast<float>(step.dh) * ky};
    SDL_RenderCopyF(g_Window.renderer, g_Window.picture, nullptr, &rect);
  }
  KeepRendered();
  SDL_RenderPresent(g_Window.renderer);
  return true;
}

// ---- input ----

void OpenController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (const PadSlot& slot : g_Window.pads) {
    if (slot.controller && slot.instance == instance) return;
  }
  for (PadSlot& slot : g_Window.pads) {
    if (slot.controller) continue;
    slot.controller = SDL_GameControllerOpen(deviceIndex);
    if (slot.controller)
      slot.instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot.controller));
    return;
  }
}

void CloseController(SDL_JoystickID instance) {
  for (PadSlot& slot : g_Window.pads) {
    if (slot.controller && slot.instance == instance) {
      SDL_GameControllerClose(slot.controller);
      slot = PadSlot{};
    }
  }
}

void InputOpen() {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
      g_Window.ownsControllerSubsystem = true;
    } else {
      OsLog("kit: game controllers unavailable: %s", SDL_GetError());
    }
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
  SDL_StartTextInput();
}

void InputClose() {
  for (PadSlot& slot : g_Window.pads) {
    if (slot.controller) SDL_GameControllerClose(slot.controller);
    slot = PadSlot{};
  }
  if (g_Window.ownsControllerSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  g_Window.ownsControllerSubsystem = false;
}

KitPadState ReadPad(int n) {
  KitPadState pad;
  SDL_GameController* controller = n >= 1 && n <= kPadCount ? g_Window.pads[n - 1].controller : nullptr;
  if (!controller) return pad;
  pad.present = true;
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    pad.buttons[b] = SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(b)) != 0;
  }
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
    pad.axes[a] = SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(a));
  }
  return pad;
}

int PadCount() {
  int count = 0;
  for (const PadSlot& slot : g_Window.pads) count += slot.controller ? 1 : 0;
  return count;
}

void DeviceEvent(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) OpenController(event.cdevice.which);
  if (event.type == SDL_CONTROLLERDEVICEREMOVED) CloseController(event.cdevice.which);
}

}  // namespace

void SetKitKeepPresented(int on) {
  g_Window.keepPresented = on != 0;
  if (!g_Window.keepPresented) {
    g_Window.presented.clear();
    g_Window.presentedWidth = g_Window.presentedHeight = 0;
  }
}

bool ReadPresentedPixels(std::vector<uint32_t>& pixels, int* width, int* height) {
  pixels.clear();
  if (g_Window.presented.empty()) return false;
  pixels.resize(g_Window.presented.size());
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = g_Window.presented[i] & 0xFFFFFFu;
  if (width) *width = g_Window.presentedWidth;
  if (height) *height = g_Window.presentedHeight;
  return true;
}

bool KitWindowAccelerated() {
  return g_Window.renderer && g_Window.accelerated;
}

bool KitWindowOnSurface() {
  return g_Window.onSurface;
}

int KitWindowShownRows() {
  return g_Window.shownRows;
}

void SetKitWindowPresent(int how) {
  g_Window.presentChoice =
      how == KIT_PRESENT_RENDERER || how == KIT_PRESENT_SURFACE ? how : KIT_PRESENT_BY_COST;
}

// kit_window_sound.cpp
void KitWindowSoundOpen();
void KitWindowSoundClose();
void KitWindowSoundTick();
int KitWindowSoundLoad(std::vector<uint8_t>& bytes, const wchar_t* path);
bool KitWindowSoundRelease(int handle);
int KitWindowSoundVolume(int handle, int volume);
int KitWindowSoundPlay(int handle, bool loop, bool fromStart);
int KitWindowSoundPlaying(int handle);
int KitWindowSoundStop(int handle);

const KitBackendCalls kKitWindowBackend = {
    PrepareVideo,
    Open,
    Close,
    RandomSeed,
    BeginFrame,
    WaitWhileAway,
    NowMs,
    SleepMs,
    false,
    DisplayModes,
    DesktopSize,
    SetOutputSize,
    SetFullScreen,
    SetBordered,
    SetCaption,
    ApplyIcon,
    Window,
    Show,
    GpuPresent,
    ShowSteps,
    Redraw,
    InputOpen,
    InputClose,
    ReadPad,
    PadCount,
    DeviceEvent,
    KitWindowSoundOpen,
    KitWindowSoundClose,
    KitWindowSoundTick,
    KitWindowSoundLoad,
    KitWindowSoundRelease,
    KitWindowSoundVolume,
    KitWindowSoundPlay,
    KitWindowSoundPlaying,
    KitWindowSoundStop,
};
