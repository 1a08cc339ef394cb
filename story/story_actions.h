// The story's action queue as data: the actions the stages append and the world map runs front to
// back, and the world map's record that holds it; with the story's input reader and font release
// that the overlays share. No other header of story/ is included here, so every module of the
// folder may include it.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/input_actions.h"

enum StoryActionType {
  STORY_CONVERSATION = 1,
  STORY_WORLD_MAP = 2,
  STORY_CARD_SHOP = 3,
  STORY_CARD_MIX = 4,
  STORY_BATTLE = 5,
  STORY_RESERVED = 6,  // no stage queues it
  STORY_CREDITS = 7,
};

constexpr int STORY_PATH_CHARS = 260;
constexpr int STORY_PLACE_MAX = 10;
constexpr int STORY_PLACE_NAME_CHARS = 256;

using StoryPlaceCallback = void (*)();
using StoryMapEnterCallback = bool (*)();  // true: the map action is finished at once

// One queued action, plain data copied by value.
struct CStoryAction {
  int32_t type;
  wchar_t path[STORY_PATH_CHARS];  // script name (1, 5) or map picture (2)
  int32_t placeCount;
  wchar_t placeNames[STORY_PLACE_MAX][STORY_PLACE_NAME_CHARS];
  StoryPlaceCallback onPlaceSelected;
  StoryMapEnterCallback onMapEnter;
};

using StoryActionQueue = std::vector<CStoryAction>;

enum WorldMapStateId {
  WMS_ENTERING = 0,
  WMS_MENU = 100,
  WMS_CONFIRM_TITLE = 190,
  WMS_PLACES = 200,
  WMS_CARDS = 300,
  WMS_PARTY_WINDOW = 310,
  WMS_CARD_LIST = 320,
  WMS_FLASH = 1000,
  WMS_CLOSING_BOX = 1050,
  WMS_BATTLE = 1100,
  WMS_OVERLAY = 2000,
};

enum WorldMapMenuEntry { WMM_MOVE = 0, WMM_CARDS = 1, WMM_MULTIPLAYER = 2, WMM_EXIT = 3 };

struct CWorldMapState {
  int32_t state = 0;
  int32_t stateTimer = 0;
  CActionStates actions{};
  uint8_t leaveToTitle = 0;
  StoryActionQueue queue;
  int32_t placeCursor = 0;
  int32_t menuCursor = 0;
  int32_t confirmCursor = 0;  // 0 Yes, 1 No
  int32_t cardsCursor = 0;    // 0 Change Members, 1 View Cards
  int32_t background = -1;    // map background picture
  int32_t zoomState = 0;      // 0 idle, 100 growing, 200 shrinking before a change of picture
  float zoomScale = 0.0f;
  wchar_t pendingBackground[256] = {};
  int32_t titleFont = -1;
  int32_t hintFont = -1;
  uint8_t multiplayerUnlocked = 0;
};

extern CWorldMapState g_WorldMap;

// Appends a copy at the back of the queue.
void AppendStoryAction(const CStoryAction& action);
// A conversation, battle, shop, mixing or credits action; the name is cut at 255 characters.
CStoryAction MakeStoryAction(int32_t type, const wchar_t* path = nullptr);

// Player 0's input with key repetition, read by the map and the conversation; tests put their
// own reader in its place.
extern void (*g_StoryInput)(CActionStates* states);
void ReadStoryInput(CActionStates* states);

// Releases a font the story made; -1 (none) releases nothing. The handle becomes -1.
void ReleaseFont(int32_t& font);

// The unlock of the Multiplayer entry, recomputed from the collection.
void RefreshMultiplayerUnlock();
