// Display modes, the 640x480 render target and its scaled present onto the window.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/kit/kit.h"

struct CDisplayMode {
  int32_t width;
  int32_t height;
  bool operator==(const CDisplayMode&) const = default;
};

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

extern std::vector<CDisplayMode> g_DisplayModes;  // ascending width; the last entry is the desktop
extern int32_t g_DesktopWidth;
extern int32_t g_DesktopHeight;
extern double g_WindowAspect;   // width / height of the window
extern int32_t g_RenderTarget;  // the 640x480 image every scene draws into

// Fills the list from the system's modes (at least 640x480, 32 bits, not beyond the desktop),
// sorted by width, with the desktop size appended last.
void EnumDisplayModes(std::vector<CDisplayMode>& modes);
// The same from a given set of modes and desktop size.
void BuildDisplayModeList(const std::vector<KitDisplayMode>& systemModes, int32_t desktopWidth,
                          int32_t desktopHeight, std::vector<CDisplayMode>& modes);
std::pair<int32_t, int32_t> GetDesktopSize();
// 0 when (width, height) is listed; else the first entry (-1) or 640x480 (-2) is put in place.
int32_t ValidateResolution(const std::vector<CDisplayMode>& modes, int32_t& width, int32_t& height);
// Index of the first equal entry; -1 when absent, -2 when the list is empty.
int32_t FindDisplayModeIndex(const std::vector<CDisplayMode>& modes, int32_t width, int32_t height);
int32_t ApplyGraphMode(int32_t width, int32_t height, bool bits32);
// Asks for the opposite of the current full-screen state; the flag flips on success (0).
int32_t ToggleFullScreen(uint8_t& fullScreen);

void CreateRenderTarget();
void ReleaseRenderTarget();

// Where the 640x480 picture goes in the output: output size and the picture rectangle.
struct CPresentLayout {
  int32_t outWidth, outHeight;
  bool bars;               // dark bars drawn behind the picture
  int32_t x1, y1, x2, y2;  // picture rectangle, end-exclusive
};
CPresentLayout ComputePresentLayout(int32_t screenMode, int32_t aspectMode, int32_t width, int32_t height,
                                    double windowAspect, int32_t desktopWidth, int32_t desktopHeight);
// Draws a render target onto the back buffer as the layout says, presents, and selects the
// render target again.
void PresentRenderTarget(const CPresentLayout& layout, int renderTarget);
void PresentScaledFrame();

// The display change of the settings page. pageMode: the screen mode chosen on the page;
// chosenIndex / currentIndex: the chosen size entry and the one in use (both updated).
// remakeFonts, when given, is called last: it must release the fonts it made before and make
// them again (fonts survive the change; releasing first keeps them from piling up).
void ApplyDisplayChange(int32_t& pageMode, int32_t& chosenIndex, int32_t& currentIndex,
                        void (*remakeFonts)() = nullptr);
