// The title: the game's name on a plain backdrop; Esc quits.
#include "shell/title_scene.h"

#include <cwchar>

#include "platform/kit/kit.h"
#include "shell/app_state.h"

namespace {

constexpr int KEY_ESCAPE = 1;
constexpr const wchar_t* TITLE_TEXT = L"Vellamor! 1.1";

struct CTitleState {
  int frame;
  int font;
};
// A font of -1 means none is held, which DrawTitle tests before measuring or drawing with it.
CTitleState g_Title = {0, -1};

void LeaveTitle(int next) {
  // Release comes before the reset to -1, which would otherwise lose the handle.
  ReleaseHandle(g_Title.font);
  g_Title.font = -1;
  LeaveScene(SCENE_TITLE, next);
}

void DrawTitle() {
  SetClearColor(16, 24, 48);
  ClearDrawTarget();
  const unsigned white = PackScreenColor(255, 255, 255);
  if (g_Title.font != -1) {
    const int width = MeasureStringWidth(TITLE_TEXT, static_cast<int>(std::wcslen(TITLE_TEXT)), g_Title.font);
    // Centres the text on x = 320: a measured width of 200 starts at (640 - 200) / 2 = 220.
    DrawTextWithFont((640 - width) / 2, 220, TITLE_TEXT, white, g_Title.font, PackScreenColor(0, 0, 0));
  } else {
    // Repeats the wording of TITLE_TEXT as a narrow string, so change both together.
    DrawTextFormatted(272, 232, white, "Vellamor! 1.1");
  }
}

}  // namespace

void TitleScene() {
  if (g_AppState.sceneInitPending == 1) {
    g_Title.frame = 0;
    g_Title.font = MakeFont(L"PixelMplus12 Regular", 32, -1, 1);
    g_AppState.sceneInitPending = 0;
  }
  ++g_Title.frame;
  if (IsKeyPressed(KEY_ESCAPE)) {
    LeaveTitle(SCENE_QUIT);
    // Returning here keeps DrawTitle from running after the scene has been left.
    return;
  }
  DrawTitle();
}
