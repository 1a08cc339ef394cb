// The overlays of the story scene, as the scene and its queue see them: the card shop, card
// mixing, the ending credits and the two card windows. Each has files of its own.
#pragma once

#include "story/card_mixing.h"
#include "story/card_shop.h"
#include "story/card_windows.h"
#include "story/credits.h"
