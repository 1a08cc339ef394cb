// The splash screen (scene 1): three name cards fade in and out on a dark screen, then the
// title follows. It cannot be skipped.
#pragma once

#include <cstdint>

#include "shell/input_actions.h"

constexpr int32_t SPLASH_DARK_UPDATES = 100;  // the dark pause before the first card
constexpr int32_t SPLASH_CARD_UPDATES = 302;  // each card, fade in and out included
constexpr int32_t SPLASH_CARDS = 3;

struct CSplashSceneState {
  int32_t frames;
  int32_t phase;       // 0 the dark pause, 1..3 the name cards
  int32_t phaseTimer;  // updates in the phase
  CActionStates actions;
  int32_t font = -1;
};

extern CSplashSceneState g_SplashScene;

void SplashScene();
void EnterSplashScene();
void DrawSplashScene();
void LeaveSplashScene();

// The name card of phase 1..3; empty for any other phase.
const wchar_t* SplashCardText(int32_t phase);
// Brightness 0..255 of a card drawn t updates into its phase (t = 1..302): 5t up to full at
// t = 51, full through t = 251, then down 5 a step, so the card's last update (t = 302) is
// drawn at 0 and the one before it at 5.
int32_t SplashCardBrightness(int32_t t);
