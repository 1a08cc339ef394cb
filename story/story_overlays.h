// The overlays of the story scene. The card shop and the credits have files of their own; the
// ones not built yet (card mixing and the two card windows) each keep the flag the scene
// watches, and opening one closes it at once with a log line, so the action that opened it
// finishes.
#pragma once

#include <cstdint>

#include "story/card_shop.h"
#include "story/credits.h"

struct CMixScreenState { uint8_t active = 0; };
struct CCardWindowState { uint8_t open = 0; };

extern CMixScreenState g_MixScreen;
extern CCardWindowState g_PartySwitchWindow;
extern CCardWindowState g_CardListWindow;

void OpenMixScreen();
void UpdateMixScreen();
void DrawMixScreen();
void OpenPartySwitchWindow();
void UpdatePartySwitchWindow();
void DrawPartySwitchWindow();
void OpenCardListWindow();
void UpdateCardListWindow();
void DrawCardListWindow();
