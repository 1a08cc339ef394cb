// The title screen (scene 2): the menu, the slot lists for a new game, a load and multiplayer,
// the two questions before a slot is reused, and the hand-over to the story, the multiplayer
// scene or the end of the program. The settings and controls pages are states of this screen
// (settings_scene.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/save_slots.h"
#include "shell/input_actions.h"

enum TitleState {
  TITLE_MENU = 0,
  TITLE_NEW_GAME = 100,
  TITLE_USE_CLEAR_DATA = 180,
  TITLE_OVERWRITE = 190,
  TITLE_LOAD = 200,
  TITLE_MULTIPLAYER = 250,
  TITLE_SETTINGS = 300,
  TITLE_CONTROLS = 350,
  TITLE_LEAVE = 900,
};

enum TitleLeaveMode {
  TITLE_LEAVE_NEW_GAME = 0,
  TITLE_LEAVE_LOAD = 1,
  TITLE_LEAVE_LOAD_FOR_MULTIPLAYER = 2,
  TITLE_LEAVE_QUIT = 3,
  TITLE_LEAVE_NEW_GAME_PLUS = 9,
};

enum TitleMenuEntry {
  TITLE_ENTRY_NEW_GAME = 0,
  TITLE_ENTRY_LOAD_GAME = 1,
  TITLE_ENTRY_MULTIPLAYER = 2,
  TITLE_ENTRY_SETTINGS = 3,
  TITLE_ENTRY_EXIT = 4,
  TITLE_ENTRY_COUNT = 5,
};

constexpr int32_t TITLE_CLEARED_STAGE = 21;      // a slot at this story stage or later has been cleared
constexpr int32_t MULTIPLAYER_COMMON_CARDS = 3;  // distinct common character cards that unlock multiplayer
constexpr int TITLE_RAW_PAD_STATES = 22;
constexpr int TITLE_KEY_STATES = 256;

extern const wchar_t* const TITLE_CONFIRM_SOUND;  // every confirmed choice
extern const wchar_t* const TITLE_REFUSAL_SOUND;  // a refused key or a slot that cannot be read

struct CTitleSceneState {
  int32_t frames;
  int32_t state;       // TitleState
  int32_t stateTimer;  // updates since the last cursor move or state change
  CActionStates actions;
  int32_t leaveMode;  // TitleLeaveMode; -1 none
  int32_t nextScene;
  int32_t menuCursor;      // 0..4
  int32_t slotCursor;      // 0..2
  int32_t yesNoCursor;     // 0 Yes, 1 No
  int32_t settingsCursor;  // 0..6
  int32_t controlsCursor;  // 0..14
  int32_t rawPadStates[TITLE_RAW_PAD_STATES];
  int32_t keyStates[TITLE_KEY_STATES];
  std::wstring keyNames[ACTION_COUNT];  // by action
  std::wstring padNames[ACTION_COUNT];
  uint8_t waitingForBinding;  // 1 while the controls page waits for a key or pad control
  int32_t largeFont = -1;
  int32_t smallFont = -1;
  int32_t pendingScreenMode;
  int32_t pendingSizeIndex;
  int32_t currentSizeIndex;
  int32_t pendingAspect;
  CSlotSummary slots[SAVE_SLOT_COUNT];
  int32_t editPadBindings[ACTION_COUNT];
  int32_t editKeyBindings[ACTION_COUNT];

  // Why the last choice of a slot was refused, shown under the slot list, or that the settings
  // could not be saved, shown over the menu; until the next move.
  std::wstring notice;
  // The slot read when it was chosen; applied to the save data when the title is left, so a
  // slot that cannot be read is refused on the title and never reaches the story.
  std::unique_ptr<CSaveSlotImage> chosenImage;
};

extern CTitleSceneState g_TitleScene;

void TitleScene();
void EnterTitleScene();
// Releases the two fonts when they exist and makes them again (also after a display change).
void CreateTitleFonts();
void UpdateTitleMenu();
void UpdateNewGameSlotMenu();
void UpdateLoadSlotMenu();
void UpdateMultiplayerSlotMenu();
void DrawTitleScene();
void LeaveTitleScene();

bool IsSlotMultiplayerReady(const CSlotSummary& slot);
bool IsAnySlotMultiplayerReady();
// Reads the three slot summaries (a slot whose file cannot be read is listed as damaged).
void RefreshTitleSlots();

// The text of one settings or controls row in the title's large font, for the pages' drawing.
void DrawTitleText(int32_t x, int32_t y, const std::wstring& text, unsigned colour, int32_t font);
