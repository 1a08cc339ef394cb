// The ending credits: a dark screen with a fading subtitle and the credit lines scrolling up
// over the ending tune, until the tune ends or the player presses Decide.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/input_actions.h"

constexpr int CREDITS_LINE_COUNT = 28;
constexpr int CREDITS_MIN_UPDATES = 100;  // nothing closes the credits before this

struct CCreditLine {
  wchar_t text[256];
  int32_t slot;     // vertical place in units of 2 pixels
  int32_t heading;  // 1: drawn in the heading font
};

struct CCreditsState {
  uint8_t active = 0;
  int32_t subtitleTimer = 0;
  int32_t scrollTimer = 0;
  CActionStates actions{};
  int32_t lineFont = -1;
  int32_t headingFont = -1;
  std::vector<CCreditLine> lines;
};

extern CCreditsState g_Credits;

extern const wchar_t* const g_CreditsSubtitle;

// The subtitle's grey level at an update (0 and below: not drawn).
int32_t CreditsSubtitleLevel(int32_t subtitleTimer);
// Where a line stands at an update; the last line stops at 228.
int32_t CreditLineY(const CCreditLine& line, bool last, int32_t scrollTimer);

void OpenCredits();
void UpdateCredits();
void DrawCredits();
void CloseCredits();
