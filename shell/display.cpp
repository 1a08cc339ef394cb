/*
 * Builds the list of window sizes, switches between window, full screen and desktop-sized window,
 * and scales the 640x480 render target onto the back buffer. Scenes draw into g_RenderTarget;
 * PresentScaledFrame works out a layout from the settings and the current window size, presents
 * the picture and selects the target again. ApplyDisplayChange carries out a change from the
 * settings page, then deletes and rebuilds the library's images. Mode calls return 0 on success,
 * and the stored width and height change only after that.
 */
#include "shell/display.h"

#include <algorithm>

#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/settings.h"

std::vector<CDisplayMode> g_DisplayModes;
int32_t g_DesktopWidth = SCREEN_WIDTH;
int32_t g_DesktopHeight = SCREEN_HEIGHT;
double g_WindowAspect = 4.0 / 3.0;
int32_t g_RenderTarget = -1;

void BuildDisplayModeList(const std::vector<KitDisplayMode>& systemModes, int32_t desktopWidth,
                          int32_t desktopHeight, std::vector<CDisplayMode>& modes) {
  modes.clear();
  for (const KitDisplayMode& m : systemModes) {
    if (m.width < SCREEN_WIDTH || m.height < SCREEN_HEIGHT || m.bits < 32) continue;
    if (m.width > desktopWidth || m.height > desktopHeight) continue;
    const CDisplayMode mode{m.width, m.height};
    if (std::find(modes.begin(), modes.end(), mode) == modes.end()) modes.push_back(mode);
  }
  if (modes.empty()) modes.push_back({SCREEN_WIDTH, SCREEN_HEIGHT});
  std::stable_sort(modes.begin(), modes.end(),
                   [](const CDisplayMode& a, const CDisplayMode& b) { return a.width < b.width; });
  // Appended after the sort so that the desktop stays last, where ApplyDisplayChange expects it,
  // even if the same size is already listed.
  modes.push_back({desktopWidth, desktopHeight});
}

void EnumDisplayModes(std::vector<CDisplayMode>& modes) {
  const auto [desktopWidth, desktopHeight] = GetDesktopSize();
  BuildDisplayModeList(GetKitDisplayModes(), desktopWidth, desktopHeight, modes);
}

std::pair<int32_t, int32_t> GetDesktopSize() {
  int w = 0, h = 0;
  GetKitDesktopSize(&w, &h);
  return {w, h};
}

int32_t ValidateResolution(const std::vector<CDisplayMode>& modes, int32_t& width, int32_t& height) {
  if (std::find(modes.begin(), modes.end(), CDisplayMode{width, height}) != modes.end()) return 0;
  if (!modes.empty() && modes.front().width >= SCREEN_WIDTH && modes.front().height >= SCREEN_HEIGHT) {
    width = modes.front().width;
    height = modes.front().height;
    return -1;
  }
  width = SCREEN_WIDTH;
  height = SCREEN_HEIGHT;
  return -2;
}

// When the desktop size is also listed as an ordinary mode, the earlier entry is the one found.
int32_t FindDisplayModeIndex(const std::vector<CDisplayMode>& modes, int32_t width, int32_t height) {
  if (modes.empty()) return -2;
  for (size_t i = 0; i < modes.size(); ++i) {
    if (modes[i].width == width && modes[i].height == height) return static_cast<int32_t>(i);
  }
  return -1;
}

// While the full-screen flag is 1 the requested size is ignored and 640x480 is set, so the flag
// has to be up to date before the call.
int32_t ApplyGraphMode(int32_t width, int32_t height, bool bits32) {
  const int bits = bits32 ? 32 : 16;
  if (g_GameConfig.fullScreen == 1) return SetDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, bits, 60);
  return SetDisplayMode(width, height, bits, 60);
}

int32_t ToggleFullScreen(uint8_t& fullScreen) {
  const int32_t result = SetWindowed(fullScreen == 1 ? 1 : 0);
  if (result == 0) fullScreen = fullScreen == 1 ? 0 : 1;
  return result;
}

void CreateRenderTarget() {
  g_RenderTarget = MakeScreenImage(SCREEN_WIDTH, SCREEN_HEIGHT, 0);
}

void ReleaseRenderTarget() {
  FreeGraphic(g_RenderTarget);
  g_RenderTarget = -1;
}

CPresentLayout ComputePresentLayout(int32_t screenMode, int32_t aspectMode, int32_t width, int32_t height,
                                    double windowAspect, int32_t desktopWidth, int32_t desktopHeight) {
  CPresentLayout layout{};
  const bool fullScreen = screenMode == SCREEN_FULLSCREEN;
  layout.outWidth = fullScreen ? SCREEN_WIDTH : width;
  layout.outHeight = fullScreen ? SCREEN_HEIGHT : height;
  const int32_t W = layout.outWidth;
  const int32_t H = layout.outHeight;

  // An aspect value no screen offers (an edited file) keeps the 4:3 picture rather than
  // presenting nothing.
  if (aspectMode == ASPECT_STRETCH) {
    layout.bars = false;
    layout.x1 = 0, layout.y1 = 0, layout.x2 = W, layout.y2 = H;
    return layout;
  }
  int32_t w, h;
  if (fullScreen) {
    // The monitor stretches the 640x480 mode over a wide desktop: draw the picture narrower.
    const int32_t scaledDesktop = desktopHeight > 0 ? desktopWidth * 480 / desktopHeight : SCREEN_WIDTH;
    // A desktop height of 0 makes scaledDesktop 640, which leaves the full width of 640 here.
    w = 640 - (scaledDesktop - 640);
    h = 480;
  } else if (windowAspect >= 1.34) {
    // A wide window is filled in height and the width follows at 4:3: 1280x720 gives w = (2880 -
    // 1920) / 3 + 640 = 960, so x runs from 160 to 1120.
    h = H;
    w = (4 * H - 1920) / 3 + 640;
  } else {
    // A narrower or exact 4:3 window is filled in width: 1280x1024 gives h = 3 * 640 / 4 + 480 =
    // 960, so y runs from 32 to 992.
    w = width;
    h = 3 * (W - 640) / 4 + 480;
  }
  layout.bars = true;
  layout.x1 = W / 2 - w / 2;
  layout.y1 = H / 2 - h / 2;
  layout.x2 = W / 2 + w / 2;
  layout.y2 = H / 2 + h / 2;
  return layout;
}

void PresentRenderTarget(const CPresentLayout& layout, int renderTarget) {
  SelectDrawTarget(KIT_BACK_BUFFER);
  SetTextureFiltering(1);
  if (layout.bars) DrawRectangle(0, 0, layout.outWidth, layout.outHeight, PackScreenColor(10, 10, 10), 1);
  DrawImageStretched(layout.x1, layout.y1, layout.x2, layout.y2, renderTarget, 0);
  PresentFrame();
  SelectDrawTarget(renderTarget);
}

void PresentScaledFrame() {
  int32_t width = g_GameConfig.width, height = g_GameConfig.height;
  double aspect = g_WindowAspect;
  if (g_GameConfig.screenMode != SCREEN_FULLSCREEN) {
    // A window resized by hand: the picture goes into the size the window has now, between bars
    // or stretched as the aspect setting says. The chosen size stays in the settings.
    int backWidth = 0, backHeight = 0;
    GetBackBufferSize(&backWidth, &backHeight);
    // A size of 0 is ignored, which also keeps the division below from dividing by zero.
    if (backWidth > 0 && backHeight > 0 && (backWidth != width || backHeight != height)) {
      width = backWidth;
      height = backHeight;
      aspect = static_cast<double>(width) / height;
    }
  }
  PresentRenderTarget(ComputePresentLayout(g_GameConfig.screenMode, g_GameConfig.aspectMode, width, height,
                                           aspect, g_DesktopWidth, g_DesktopHeight),
                      g_RenderTarget);
}

// Here screenMode is the mode in use and pageMode the wanted one. The transitions write back what
// was really reached, so after a refused switch the page shows the mode still in use.
void ApplyDisplayChange(int32_t& pageMode, int32_t& chosenIndex, int32_t& currentIndex,
                        void (*remakeFonts)()) {
  int32_t& S = g_GameConfig.screenMode;
  uint8_t& F = g_GameConfig.fullScreen;
  int32_t& P = pageMode;
  int32_t& I = chosenIndex;
  int32_t& C = currentIndex;
  // A mode no screen offers (an edited file) is the library's default window.
  if (S < SCREEN_WINDOWED || S > SCREEN_DESKTOP_WINDOW) S = SCREEN_WINDOWED;
  if (S == P && I == C) return;

  bool sizeStep = true;
  // If either call fails, the stored mode, size and indices stay as they are and sizeStep stays
  // true, so the ordinary size step below still runs.
  auto enterDesktopWindow = [&]() {
    if (SelectWindowStyle(1) != 0) return;
    if (ApplyGraphMode(g_DesktopWidth, g_DesktopHeight, true) != 0) return;
    g_GameConfig.width = g_DesktopWidth;
    g_GameConfig.height = g_DesktopHeight;
    S = SCREEN_DESKTOP_WINDOW;
    sizeStep = false;
    // The size in use is the desktop's entry now, never the index of the window left behind.
    if (!g_DisplayModes.empty()) I = C = static_cast<int32_t>(g_DisplayModes.size()) - 1;
  };

  if (S != P) {
    if (P == SCREEN_WINDOWED) {
      if (S == SCREEN_FULLSCREEN) {
        ToggleFullScreen(F);
        S = P = (F == 1) ? SCREEN_FULLSCREEN : SCREEN_WINDOWED;
      } else if (S == SCREEN_DESKTOP_WINDOW) {
        if (SelectWindowStyle(0) == 0) S = SCREEN_WINDOWED;
      }
      if (F == 1) I = C;
    } else if (P == SCREEN_FULLSCREEN) {
      SelectWindowStyle(0);
      ToggleFullScreen(F);
      S = P = (F == 1) ? SCREEN_FULLSCREEN : SCREEN_WINDOWED;
    } else if (P == SCREEN_DESKTOP_WINDOW) {
      if (S == SCREEN_WINDOWED) {
        enterDesktopWindow();
      } else if (S == SCREEN_FULLSCREEN) {
        // Full screen has to be left first, because ApplyGraphMode would otherwise set 640x480
        // instead of the desktop size.
        ToggleFullScreen(F);
        if (F == 1) {
          S = P = SCREEN_FULLSCREEN;
        } else {
          S = P = SCREEN_WINDOWED;
          enterDesktopWindow();
        }
      }
    }
  }
  P = S;  // the page shows the mode actually in use

  // Runs even when only the mode changed, since leaving full screen needs the window size set
  // again. In full screen the chosen size is still stored, though the mode set is 640x480.
  if (sizeStep) {
    if (I >= 0 && I < static_cast<int32_t>(g_DisplayModes.size()) &&
        ApplyGraphMode(g_DisplayModes[I].width, g_DisplayModes[I].height, true) == 0) {
      g_GameConfig.width = g_DisplayModes[I].width;
      g_GameConfig.height = g_DisplayModes[I].height;
      C = I;
    } else {
      // A bad index or a refused mode puts the page back to the size in use.
      I = C;
    }
  }
  g_WindowAspect =
      g_GameConfig.height != 0 ? static_cast<double>(g_GameConfig.width) / g_GameConfig.height : 4.0 / 3.0;

  // Every image of the library is made again after a mode change.
  SetImageSplitting(0);
  // Drawing moves off the render target before DeleteAllGraphics removes it. The loaders below
  // overwrite their handles without freeing them, so the deletion has to come first.
  SelectDrawTarget(KIT_BACK_BUFFER);
  SetTextureFiltering(1);
  SetColorKey(32, 144, 144);
  DeleteAllGraphics();
  CreateRenderTarget();
  SelectDrawTarget(g_RenderTarget);
  LoadFrameSheet();
  LoadSystemImages();
  // Empties the cache of old handles; GetCharacterTexture loads a picture again when it is next
  // asked for.
  ReleaseCharacterTextures();
  if (remakeFonts) remakeFonts();
}
