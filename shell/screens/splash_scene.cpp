// The splash screen: a dark pause, then the three name cards one after the other.
#include "shell/screens/splash_scene.h"

#include <cwchar>

#include "platform/kit/kit.h"
#include "shell/app_state.h"

// Each update sets the scene up if that is pending, reads input, moves the phase and its timer on,
// then either draws or hands over to the title. The state below carries the progress between
// updates. Its font lasts from EnterSplashScene to LeaveSplashScene, so cards are drawn only
// between the two.
CSplashSceneState g_SplashScene;

namespace {

CSplashSceneState& S = g_SplashScene;

const wchar_t* const kCards[SPLASH_CARDS] = {L"Tamberlin", L"Quillmoor", L"Vellamor!"};

}  // namespace

const wchar_t* SplashCardText(int32_t phase) {
  return phase >= 1 && phase <= SPLASH_CARDS ? kCards[phase - 1] : L"";
}

int32_t SplashCardBrightness(int32_t t) {
  int32_t b = 255;
  if (t < 51) b = 5 * t;
  if (t > 251) b = 255 - 5 * (t - 251);
  return b < 0 ? 0 : b > 255 ? 255 : b;
}

void EnterSplashScene() {
  S.frames = 0;
  S.phase = 0;
  S.phaseTimer = 0;
  ReleaseHandle(S.font);
  S.font = MakeFont(L"PixelMplus12 Regular", 24, 4, 1);
  g_AppState.sceneInitPending = 0;
}

void DrawSplashScene() {
  SetClearColor(10, 10, 10);
  ClearDrawTarget();
  if (S.phase < 1 || S.phase > SPLASH_CARDS) return;
  const wchar_t* text = SplashCardText(S.phase);
  const int32_t b = SplashCardBrightness(S.phaseTimer);
  const int32_t width = MeasureStringWidth(text, static_cast<int>(std::wcslen(text)), S.font);
  // Centred on x = 320: a text 200 wide starts at 220.
  DrawTextWithFont(320 - width / 2, 230, text, PackScreenColor(b, b, b), S.font, PackScreenColor(0, 0, 0));
}

void LeaveSplashScene() {
  ReleaseHandle(S.font);
  // Keeps the next EnterSplashScene from releasing the old handle again.
  S.font = -1;
  LeaveScene(SCENE_SPLASH, SCENE_TITLE);
}

void SplashScene() {
  if (g_AppState.sceneInitPending == 1) EnterSplashScene();

  // Read like every screen's input, so the states stay current; the splash reacts to none.
  uint16_t mask = 0;
  ReadPlayerInput(0, &mask);
  UpdateActionStates(&mask, &S.actions, true);

  bool leave = false;
  const int32_t t = S.phaseTimer;
  if (S.phase == 0) {
    if (t >= SPLASH_DARK_UPDATES) {
      S.phase = 1;
      S.phaseTimer = 0;
    }
  } else if (t >= SPLASH_CARD_UPDATES) {
    if (S.phase < SPLASH_CARDS) {
      S.phase += 1;
      S.phaseTimer = 0;
    } else {
      leave = true;
    }
  }
  S.frames += 1;
  // After a phase change this makes the timer 1, so a card is first drawn at brightness 5.
  S.phaseTimer += 1;

  // Leaving releases the font, so that update draws no card.
  if (leave) {
    LeaveSplashScene();
  } else {
    DrawSplashScene();
  }
}
