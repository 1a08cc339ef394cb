// Side banners: one typed line per side at the top of the screen, over that side's half.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int SIDE_BANNER_HOLD_UPDATES = 64;  // each text occupies its banner this long

struct CSideBanner {
  uint8_t active;
  int frameCounter;                 // frames since the current text started
  std::wstring typed;               // what is shown
  std::vector<std::wstring> queue;  // the text being typed first, then the waiting texts
};

extern CSideBanner g_SideBanners[2];

void ShowSideBanner(std::wstring text, int side);  // queues the text in the side's banner
// Battle start: the banner off, its typed text and its queue emptied.
void ClearSideBanner(int side);
bool IsAnySideBannerActive();
void UpdateSideBanners();
void DrawSideBanners();
