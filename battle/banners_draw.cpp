// The two side banners at the top of the screen.
#include "battle/banners.h"
#include "battle/battle_records.h"
#include "platform/kit/kit.h"
#include "shell/fades_screenshots.h"

void DrawSideBanners() {
  for (int side = 0; side < 2; ++side) {
    const CSideBanner& banner = g_SideBanners[side];
    if (!banner.active) continue;
    const int x = side == 0 ? 0 : 320;
    DrawFrameWindow(x, 32, 320, 48, 192);
    // typed is empty until the first UpdateSideBanners after the banner opens, and for as long as
    // an empty text holds it; the window is then drawn without text.
    if (!banner.typed.empty()) {
      DrawTextWithFont(x + 16, 48, banner.typed.c_str(), PackScreenColor(255, 255, 255), g_Battle.smallFont,
                       PackScreenColor(0, 0, 0));
    }
  }
}
