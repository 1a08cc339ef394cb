/*
 * Runs timed full-screen fades, draws dimming covers and tiled window frames, and saves bursts of
 * screenshots. A fade is started once, stepped by UpdateScreenFade and drawn by DrawScreenFade,
 * all through the shared g_ScreenFade. A screenshot burst works in a similar way:
 * StartScreenshotBurst sets a countdown, SaveScreenshotFrame uses it up call by call, and
 * ReleaseScreenshotKey allows the next burst.
 */
#include "shell/fades_screenshots.h"

#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/settings.h"

CScreenFade g_ScreenFade;
int32_t g_FrameSheet = -1;
const wchar_t* const FRAME_SHEET_PATH = L".\\texture\\システム\\frame.bmp";
CScreenshotBurst g_Screenshots;

void ResetScreenFade() {
  g_ScreenFade = CScreenFade{};
}

void StartScreenFade(int fadeKind) {
  g_ScreenFade.active = 1;
  g_ScreenFade.level = 0.0f;
  g_ScreenFade.done = 0;
  switch (fadeKind) {
    case FADE_OUT:
      g_ScreenFade.kind = 1;
      g_ScreenFade.step = 0.0125f;
      break;
    case FADE_OUT_FAST:
      g_ScreenFade.kind = 1;
      g_ScreenFade.step = 0.05f;
      break;
    case FADE_IN:
      g_ScreenFade.kind = 3;
      g_ScreenFade.step = 0.0125f;
      break;
    case FADE_IN_FAST:
      g_ScreenFade.kind = 3;
      g_ScreenFade.step = 0.05f;
      break;
    default:
      g_ScreenFade.kind = fadeKind;
      break;  // draws and steps nothing
  }
}

void UpdateScreenFade() {
  if (!g_ScreenFade.active) return;
  if (g_ScreenFade.done) {
    g_ScreenFade.active = 0;  // a finished fade stays drawn for one more update
    return;
  }
  if (g_ScreenFade.kind == 1 || g_ScreenFade.kind == 3) {
    g_ScreenFade.level += g_ScreenFade.step;
    // Eighty float steps of 0.0125 sum to a hair below 1: count that as the end, so a fade
    // lasts its 80 (or 20) updates.
    if (g_ScreenFade.level >= 1.0f - 1e-4f) {
      g_ScreenFade.level = 1.0f;
      g_ScreenFade.done = 1;
    }
  }
}

// Kind 1 covers more as the level rises and kind 3 covers less: at level 0.5 the results are 127
// and 255 - 127 = 128. Once inactive the result is 0, so a finished fade-out no longer hides the
// screen.
int ScreenFadeAlpha() {
  if (!g_ScreenFade.active) return 0;
  const int covered = static_cast<int>(255 * g_ScreenFade.level);
  if (g_ScreenFade.kind == 1) return covered;
  if (g_ScreenFade.kind == 3) return 255 - covered;
  return 0;
}

void DrawScreenFade() {
  if (!g_ScreenFade.active) return;
  if (g_ScreenFade.kind == 1 || g_ScreenFade.kind == 3) {
    SetBlendState(1, ScreenFadeAlpha());
    KitBeginArea(KIT_TAG_DIM, 0, 0, 640, 480, ScreenFadeAlpha(), L"screen fade");
    DrawRectangle(0, 0, 640, 480, PackScreenColor(16, 16, 16), 1);
    KitEndArea();
  }
  SetBlendState(0, 255);
  SetDrawBrightness(255, 255, 255);
}

void LoadFrameSheet() {
  g_FrameSheet = LoadImageFile(FRAME_SHEET_PATH, 0);
}

void ReleaseFrameSheet() {
  FreeGraphic(g_FrameSheet);
  g_FrameSheet = -1;
}

void DrawDimCover(int32_t alpha) {
  KitBeginArea(KIT_TAG_DIM, 0, 0, 640, 480, alpha, L"dimming cover");
  SetBlendState(1, alpha);
  DrawRectangle(0, 0, 640, 480, PackScreenColor(0, 0, 0), 1);
  SetBlendState(0, 255);
  KitEndArea();
}

void DrawFrameWindow(int32_t x, int32_t y, int32_t w, int32_t h, int32_t alpha) {
  KitBeginArea(KIT_TAG_WINDOW, x, y, x + w, y + h, alpha, L"window");
  SetBlendState(1, alpha);
  // The box is inset by half a tile, so its edge lies under the border. Only the box uses alpha;
  // the tiles are drawn after the reset.
  DrawRectangle(x + 8, y + 8, x + w - 8, y + h - 8, PackScreenColor(0, 0, 0), 1);
  SetBlendState(0, 255);

  // Whole tiles only: 64x48 gives 4 by 3 cells, 10 of them drawn. A size that is not a multiple of
  // 16 leaves the border short of the right or bottom edge.
  const int32_t cols = w / 16;
  const int32_t rows = h / 16;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      int sx, sy;
      // Corners are tested before edges because a corner cell also meets the edge conditions.
      if (r == 0 && c == 0) {
        sx = 0, sy = 0;
      } else if (r == rows - 1 && c == cols - 1) {
        sx = 16, sy = 16;
      } else if (r == rows - 1 && c == 0) {
        sx = 0, sy = 16;
      } else if (r == 0 && c == cols - 1) {
        sx = 16, sy = 0;
      } else if (r == 0 || r == rows - 1) {
        sx = 32, sy = 0;
      } else if (c == 0 || c == cols - 1) {
        sx = 32, sy = 16;
      } else {
        continue;  // the dark box shows through
      }
      DrawImagePart(x + 16 * c, y + 16 * r, sx, sy, 16, 16, g_FrameSheet, 1, 0);
    }
  }
  KitEndArea();
}

void ResetScreenshots() {
  g_Screenshots = CScreenshotBurst{};
}

void StartScreenshotBurst() {
  if (g_Screenshots.running) return;
  g_Screenshots.running = 1;
  // Twice the number of shots, since only even counts save: 3 shots per press start at 6 and save
  // at 6, 4 and 2.
  g_Screenshots.framesLeft = 2 * g_ScreenshotsPerPress;
}

void ReleaseScreenshotKey() {
  // A release during the burst does nothing; running clears only when this is called after the
  // countdown has reached 0.
  if (g_Screenshots.running && g_Screenshots.framesLeft == 0) g_Screenshots.running = 0;
}

std::wstring FormatScreenshotPath(const std::wstring& saveFolder, int32_t number) {
  std::wstring digits = std::to_wstring(number);
  // Pads to three digits: 7 becomes 007, 42 becomes 042, and 1000 stays as it is.
  if (number >= 0 && number <= 9) {
    digits = L"00" + digits;
  } else if (number >= 10 && number <= 99) {
    digits = L"0" + digits;
  }
  return saveFolder + L"/screen/screen" + digits + L".bmp";
}

void SaveScreenshotFrame() {
  if (g_Screenshots.framesLeft <= 0) return;
  // Without a save folder (start-up refused it) a shot has nowhere to go.
  if (g_Screenshots.framesLeft % 2 == 0 && g_AppState.saveFolder[0] != 0) {
    const std::wstring folder(g_AppState.saveFolder);
    // Shots of earlier runs stay: the next number is the first one without a file.
    std::wstring path = FormatScreenshotPath(folder, g_Screenshots.number);
    while (OsFileExists(path) && g_Screenshots.number < 999999) {
      ++g_Screenshots.number;
      path = FormatScreenshotPath(folder, g_Screenshots.number);
    }
    if (SaveScreenArea(0, 0, 640, 480, path.c_str(), 0, 100, 1, -1) != 0) {
      OsLog("screenshot %s could not be written", WideToUtf8(path).c_str());
    }
    // Advances after a failed write too, so the next shot tries a new name.
    ++g_Screenshots.number;
  }
  // Counts down even when nothing was saved, or the burst would never end.
  g_Screenshots.framesLeft -= 1;
}
