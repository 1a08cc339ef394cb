// The window backend's window, renderer and the one streaming texture that shows the back
// buffer, and PresentFrame for both backends.
#include <algorithm>

#include "platform/kit/kit_state.h"
#include "platform/os/os.h"

namespace {

struct PresentState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  PresentHook hook = nullptr;
};

PresentState g_Present;

void DropTexture() {
  if (g_Present.texture) SDL_DestroyTexture(g_Present.texture);
  g_Present.texture = nullptr;
  g_Present.textureWidth = g_Present.textureHeight = 0;
}

}  // namespace

SDL_Window* KitWindow() { return g_Present.window; }

bool KitPresentOpen(const char* caption, int width, int height, bool windowed, int style) {
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (!windowed) flags |= SDL_WINDOW_FULLSCREEN;
  if (style == 1) flags |= SDL_WINDOW_BORDERLESS;
  g_Present.window = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!g_Present.window && !windowed) {
    // An exclusive mode the display refuses: the desktop-sized full screen shows the same picture.
    flags = (flags & ~SDL_WINDOW_FULLSCREEN) | SDL_WINDOW_FULLSCREEN_DESKTOP;
    g_Present.window = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  }
  if (!g_Present.window) {
    OsLog("kit: cannot open a window: %s", SDL_GetError());
    return false;
  }
  // The frame limiter paces the game; presenting never waits for the display.
  g_Present.renderer = SDL_CreateRenderer(g_Present.window, -1, SDL_RENDERER_ACCELERATED);
  if (!g_Present.renderer) g_Present.renderer = SDL_CreateRenderer(g_Present.window, -1, SDL_RENDERER_SOFTWARE);
  if (!g_Present.renderer) {
    OsLog("kit: cannot draw into the window: %s", SDL_GetError());
    SDL_DestroyWindow(g_Present.window);
    g_Present.window = nullptr;
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  return true;
}

void KitPresentClose() {
  DropTexture();
  if (g_Present.renderer) SDL_DestroyRenderer(g_Present.renderer);
  if (g_Present.window) SDL_DestroyWindow(g_Present.window);
  g_Present.renderer = nullptr;
  g_Present.window = nullptr;
}

bool KitPresentSetSize(int width, int height) {
  if (!g_Present.window) return true;
  SDL_SetWindowSize(g_Present.window, width, height);
  SDL_SetWindowPosition(g_Present.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  return true;
}

bool KitPresentSetFullScreen(bool fullScreen, int width, int height) {
  if (!g_Present.window) return true;
  if (!fullScreen) {
    if (SDL_SetWindowFullscreen(g_Present.window, 0) != 0) return false;
    KitPresentSetSize(width, height);
    return true;
  }
  SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, width, height, 60, nullptr};
  SDL_DisplayMode mode;
  const int display = std::max(SDL_GetWindowDisplayIndex(g_Present.window), 0);
  if (SDL_GetClosestDisplayMode(display, &want, &mode)) SDL_SetWindowDisplayMode(g_Present.window, &mode);
  SDL_SetWindowSize(g_Present.window, width, height);
  if (SDL_SetWindowFullscreen(g_Present.window, SDL_WINDOW_FULLSCREEN) == 0) return true;
  return SDL_SetWindowFullscreen(g_Present.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

void KitPresentSetBordered(bool bordered) {
  if (g_Present.window) SDL_SetWindowBordered(g_Present.window, bordered ? SDL_TRUE : SDL_FALSE);
}

void KitPresentSetCaption(const char* caption) {
  if (g_Present.window) SDL_SetWindowTitle(g_Present.window, caption);
}

void KitPresentSetIcon(SDL_Surface* icon) {
  if (g_Present.window && icon) SDL_SetWindowIcon(g_Present.window, icon);
}

void KitPresentShow(const KitImage& back) {
  if (!g_Present.renderer) return;
  if (!g_Present.texture || g_Present.textureWidth != back.width || g_Present.textureHeight != back.height) {
    DropTexture();
    g_Present.texture = SDL_CreateTexture(g_Present.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          back.width, back.height);
    if (!g_Present.texture) return;
    SDL_SetTextureBlendMode(g_Present.texture, SDL_BLENDMODE_NONE);
    g_Present.textureWidth = back.width;
    g_Present.textureHeight = back.height;
  }
  SDL_UpdateTexture(g_Present.texture, nullptr, back.pixels.origin, back.pixels.stride * 4);
  SDL_RenderClear(g_Present.renderer);
  // The back buffer fills the output; it differs in size only in a desktop-sized full screen.
  SDL_RenderCopy(g_Present.renderer, g_Present.texture, nullptr, nullptr);
  SDL_RenderPresent(g_Present.renderer);
}

void SetPresentHook(PresentHook hook) { g_Present.hook = hook; }

int PresentFrame() {
  KitImage* back = KitBackBufferImage();
  if (!IsKitInitialised() || !back) return -1;
  if (g_Present.hook) g_Present.hook(KitCurrentFrame());
  if (!KitIsHeadless()) KitPresentShow(*back);
  return 0;
}
