/*
 * Holds the states of card mixing and the two card windows; each open call clears the flag the
 * scene polls, so the action or window counts as finished at the scene's next check.
 */
#include "story/story_overlays.h"

#include "platform/os/os.h"

CMixScreenState g_MixScreen;
CCardWindowState g_PartySwitchWindow;
CCardWindowState g_CardListWindow;

void OpenMixScreen() {
  g_MixScreen.active = 0;
  OsLog("Story: card mixing is not available yet; its action ends at once.");
}
void UpdateMixScreen() {}
void DrawMixScreen() {}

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
