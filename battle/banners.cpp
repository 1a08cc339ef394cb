// Side banners type their front text one character per update and hold it for 64 updates.
#include "battle/banners.h"

CSideBanner g_SideBanners[2];

void ShowSideBanner(std::wstring text, int side) {
  CSideBanner& banner = g_SideBanners[side];
  if (!banner.active) {
    banner.active = 1;
    banner.frameCounter = 0;
    banner.typed.clear();
  }
  banner.queue.push_back(std::move(text));
}

// Called at every battle start: texts left over from the last battle never show in this one.
void ClearSideBanner(int side) {
  CSideBanner& banner = g_SideBanners[side];
  banner.active = 0;
  banner.frameCounter = 0;
  banner.typed.clear();
  banner.queue.clear();
}

bool IsAnySideBannerActive() {
  return g_SideBanners[0].active || g_SideBanners[1].active;
}

void UpdateSideBanners() {
  for (CSideBanner& banner : g_SideBanners) {
    if (!banner.active) continue;
    if (!banner.queue.empty() && !banner.queue.front().empty()) {
      banner.typed.push_back(banner.queue.front().front());
      banner.queue.front().erase(0, 1);
    }
    ++banner.frameCounter;
    if (banner.frameCounter >= SIDE_BANNER_HOLD_UPDATES) {
      if (!banner.queue.empty()) banner.queue.erase(banner.queue.begin());
      if (!banner.queue.empty()) {
        banner.typed.clear();
        banner.frameCounter = 0;
      } else {
        banner.active = 0;
      }
    }
  }
}
