// A plain screen for a moment, then the title.
#include "shell/splash_scene.h"

#include "platform/kit/kit.h"
#include "shell/app_state.h"

namespace {

constexpr int SPLASH_UPDATES = 90;

struct CSplashState {
  int frame;
};
CSplashState g_Splash;

}  // namespace

void SplashScene() {
  if (g_AppState.sceneInitPending == 1) {
    g_Splash.frame = 0;
    g_AppState.sceneInitPending = 0;
  }
  if (++g_Splash.frame >= SPLASH_UPDATES) {
    LeaveScene(SCENE_SPLASH, SCENE_TITLE);
    return;
  }
  SetClearColor(0, 0, 0);
  ClearDrawTarget();
}
