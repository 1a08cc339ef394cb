// Screen fades, the framed panel drawn from the frame sheet, and Print Screen screenshots.
#pragma once

#include <cstdint>
#include <string>

enum FadeKind {
  FADE_OUT = 1,       // to black in 80 updates
  FADE_OUT_FAST = 2,  // to black in 20 updates
  FADE_IN = 3,        // from black in 80 updates
  FADE_IN_FAST = 4,   // from black in 20 updates
};

struct CScreenFade {
  uint8_t active;
  int32_t kind;  // 1 to black, 3 from black
  float step;    // level added per update
  float level;   // 0..1
  uint8_t done;
};

extern CScreenFade g_ScreenFade;

void ResetScreenFade();
void StartScreenFade(int fadeKind);
void UpdateScreenFade();
void DrawScreenFade();
// The alpha of the fade's dark box now (0 when nothing is drawn).
int ScreenFadeAlpha();

extern int32_t g_FrameSheet;
extern const wchar_t* const FRAME_SHEET_PATH;
void LoadFrameSheet();
void ReleaseFrameSheet();
// A translucent dark cover of the whole screen, under a modal window: what lies under it shows dimmed.
void DrawDimCover(int32_t alpha);
// A framed panel of outer size w x h: a dark box at alpha inset 8, border tiles of 16x16.
void DrawFrameWindow(int32_t x, int32_t y, int32_t w, int32_t h, int32_t alpha);
// Where a line of 20-pixel words stands in a framed panel 48 high, below the panel's top: its
// descenders stay clear of the panel's bottom line.
constexpr int32_t FRAME_WINDOW_LINE_TOP = 9;

struct CScreenshotBurst {
  uint8_t running;
  int32_t framesLeft;
  int32_t number;  // number of the next file
};

extern CScreenshotBurst g_Screenshots;

void ResetScreenshots();
void StartScreenshotBurst();
void ReleaseScreenshotKey();
void SaveScreenshotFrame();
// "<folder>/screen/screen000.bmp" and so on.
std::wstring FormatScreenshotPath(const std::wstring& saveFolder, int32_t number);
