// Card mixing: an overlay of the story scene where the player picks two owned cards and, when a
// recipe of the card table names the pair, gets its result in their place.
#pragma once

#include <cstdint>
#include <vector>

#include "data/save_data.h"
#include "shell/input_actions.h"

enum MixScreenStateId {
  MIX_CHOOSE_FIRST = 0,
  MIX_CHOOSE_SECOND = 1,
  MIX_QUESTION = 19,
  MIX_CLOSED = 99,
  MIX_STARTING = 100,  // 64 updates on the first frame
  MIX_MIXING = 110,    // 128 updates of the animation
  MIX_SUCCESS = 200,
  MIX_FAILURE = 210,
};

constexpr int MIX_FRAME_COUNT = 10;

// One row of the mixing list: a copy of a card of the collection.
struct CMixListEntry {
  CCard card;
  uint8_t selectable;  // 1 when the card may be chosen now
};

struct CMixScreenState {
  uint8_t active = 0;
  int32_t frameCounter = 0;
  int32_t state = MIX_CHOOSE_FIRST;
  int32_t stateTimer = 0;
  CActionStates actions{};
  int32_t firstIndex = -1;  // list index of source card 1, -1 none
  int32_t secondIndex = -1;
  int32_t listCursor = 0;
  int32_t confirmCursor = 0;  // 0 Yes, 1 No
  std::vector<CMixListEntry> list;
  wchar_t resultId[CARD_ID_CHARS] = {};
  int32_t font = -1;
  int32_t mixFrames[MIX_FRAME_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

extern CMixScreenState g_MixScreen;

void OpenMixScreen();
void UpdateMixScreen();
void DrawMixScreen();
void CloseMixScreen();
// Refills the list from the collection and marks which entries may be chosen.
void BuildMixCardList();
// Replaces the two chosen cards by the card of resultId. False, with the collection as it was,
// when the result cannot be added.
bool PerformMix();
