// Card motions: the short animations that skill scripts and the resolution start on a card.
#pragma once

#include "battle/battle_records.h"

// Starts the motion on the side's card from frame 0; a new motion replaces the running one.
void SetCardMotion(int side, int motion);
void ClearCardMotions();   // both sides CARD_MOTION_NONE
void UpdateCardMotions();  // ends and advances the motions, once per update
