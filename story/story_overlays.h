// The overlays of the story scene that are not built yet: the card shop and the ending credits.
// Each keeps the flag the scene watches; opening one closes it at once with a log line, so the
// action that opened it finishes. Card mixing and the card windows have their own files.
#pragma once

#include <cstdint>

#include "story/card_mixing.h"
#include "story/card_windows.h"

struct CCardShopState { uint8_t active = 0; };
struct CCreditsState { uint8_t active = 0; };

extern CCardShopState g_CardShop;
extern CCreditsState g_Credits;

void OpenCardShop(bool withMusic);
void UpdateCardShop();
void DrawCardShop();
void OpenCredits();
void UpdateCredits();
void DrawCredits();
