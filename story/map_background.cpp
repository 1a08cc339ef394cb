/*
 * Zooms the map's background picture about the screen centre, using the shared world-map state.
 * SetMapBackground loads a picture at once when none is held; otherwise it stores the name and
 * starts the shrinking. UpdateMapBackground steps the scale and, at zero, frees the old picture
 * and loads the stored name.
 */
#include "story/map_background.h"

#include <cwchar>
#include <string>

#include "platform/kit/kit.h"
#include "story/story_actions.h"

namespace {

CWorldMapState& M = g_WorldMap;

constexpr float kZoomStep = 0.025f;

}  // namespace

void SetMapBackground(const wchar_t* name) {
  if (!name) name = L"";
  if (M.background == -1) {
    M.zoomState = 100;
    M.zoomScale = 0.0f;
    const std::wstring path = (L".\\texture\\背景\\" + std::wstring(name)).substr(0, 259);
    M.background = LoadImageFile(path.c_str());
  } else {
    std::wcsncpy(M.pendingBackground, name, 255);
    // wcsncpy writes no terminator when the name fills all 255 places.
    M.pendingBackground[255] = 0;
    M.zoomState = 200;
  }
}

void UpdateMapBackground() {
  if (M.zoomState == 100) {
    M.zoomScale += kZoomStep;
    if (M.zoomScale >= 1.0f) {
      M.zoomScale = 1.0f;
      M.zoomState = 0;
    }
  } else if (M.zoomState == 200) {
    M.zoomScale -= kZoomStep;
    if (M.zoomScale <= 0.0f) {
      if (M.background != -1) FreeGraphic(M.background);
      // Must be -1 before SetMapBackground is called, or that would store the name again instead
      // of loading it.
      M.background = -1;
      wchar_t name[256];
      std::wcscpy(name, M.pendingBackground);
      SetMapBackground(name);
    }
  }
}

void DrawMapBackground() {
  if (M.background == -1) return;
  const int w = static_cast<int>(640 * M.zoomScale);
  const int h = static_cast<int>(480 * M.zoomScale);
  const int x1 = 320 - w / 2, y1 = 240 - h / 2;
  DrawImageStretched(x1, y1, x1 + w, y1 + h, M.background, 0);
}

void DeleteMapBackgroundGraphic() {
  if (M.background != -1) FreeGraphic(M.background);
  M.background = -1;
}

void ResetMapBackground() {
  DeleteMapBackgroundGraphic();
  M.zoomState = 0;
  M.zoomScale = 0.0f;
}

void InitMapBackground() {
  M.zoomState = 0;
  M.zoomScale = 0.0f;
  M.background = -1;
  M.pendingBackground[0] = 0;
}
