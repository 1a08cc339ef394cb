// The small centred notice of the story scene (a card obtained, Multiplayer unlocked, the party
// hint), which the multiplayer scene shows too (a profile that could not be saved); it hides
// itself 200 updates after it was shown.
#pragma once

#include <cstdint>

constexpr int NOTICE_LIFE_UPDATES = 200;

struct CNoticePopup {
  uint8_t visible = 0;
  int32_t frameCounter = 0;
  wchar_t text[256] = {};
  int32_t font = -1;
  int32_t width = 0;
  int32_t centreX = 0;
  int32_t centreY = 0;
};

extern CNoticePopup g_Notice;

void ShowNotice(const wchar_t* text, int32_t width, int32_t centreX, int32_t centreY);  // replaces any notice
void HideNotice();
void UpdateNotice();
void DrawNotice();
