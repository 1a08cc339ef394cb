#include "story/story_overlays.h"

#include "platform/os/os.h"

CCardShopState g_CardShop;
CCreditsState g_Credits;

void OpenCardShop(bool) {
  g_CardShop.active = 0;
  OsLog("Story: the card shop is not available yet; its action ends at once.");
}
void UpdateCardShop() {}
void DrawCardShop() {}

void OpenCredits() {
  g_Credits.active = 0;
  OsLog("Story: the ending credits are not available yet; their action ends at once.");
}
void UpdateCredits() {}
void DrawCredits() {}
