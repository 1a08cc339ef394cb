// The overlays of the story scene that are not built yet: the card shop, card mixing, the
// ending credits and the two card windows. Each keeps the flag the scene watches; opening one
// closes it at once with a log line, so the action that opened it finishes.
#pragma once

#include <cstdint>

struct CCardShopState { uint8_t active = 0; };
struct CMixScreenState { uint8_t active = 0; };
struct CCreditsState { uint8_t active = 0; };
struct CCardWindowState { uint8_t open = 0; };

extern CCardShopState g_CardShop;
extern CMixScreenState g_MixScreen;
extern CCreditsState g_Credits;
extern CCardWindowState g_PartySwitchWindow;
extern CCardWindowState g_CardListWindow;

void OpenCardShop(bool withMusic);
void UpdateCardShop();
void DrawCardShop();
void OpenMixScreen();
void UpdateMixScreen();
void DrawMixScreen();
void OpenCredits();
void UpdateCredits();
void DrawCredits();
void OpenPartySwitchWindow();
void UpdatePartySwitchWindow();
void DrawPartySwitchWindow();
void OpenCardListWindow();
void UpdateCardListWindow();
void DrawCardListWindow();
