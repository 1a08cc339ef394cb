#include "story/story_overlays.h"

#include "platform/os/os.h"

CCardShopState g_CardShop;
CMixScreenState g_MixScreen;
CCreditsState g_Credits;
CCardWindowState g_PartySwitchWindow;
CCardWindowState g_CardListWindow;

void OpenCardShop(bool) {
  g_CardShop.active = 0;
  OsLog("Story: the card shop is not available yet; its action ends at once.");
}
void UpdateCardShop() {}
void DrawCardShop() {}

void OpenMixScreen() {
  g_MixScreen.active = 0;
  OsLog("Story: card mixing is not available yet; its action ends at once.");
}
void UpdateMixScreen() {}
void DrawMixScreen() {}

void OpenCredits() {
  g_Credits.active = 0;
  OsLog("Story: the ending credits are not available yet; their action ends at once.");
}
void UpdateCredits() {}
void DrawCredits() {}

void OpenPartySwitchWindow() {
  g_PartySwitchWindow.open = 0;
  OsLog("Story: the party switch window is not available yet; it closes at once.");
}
void UpdatePartySwitchWindow() {}
void DrawPartySwitchWindow() {}

void OpenCardListWindow() {
  g_CardListWindow.open = 0;
  OsLog("Story: the card list window is not available yet; it closes at once.");
}
void UpdateCardListWindow() {}
void DrawCardListWindow() {}
