// The settings and controls pages of the title screen (its states 300 and 350): screen mode,
// window size, aspect, music and sound levels, and the key and pad bindings of the players.
#pragma once

#include <cstdint>

enum SettingsRow {
  SETTINGS_SCREEN_MODE = 0,
  SETTINGS_WINDOW_SIZE = 1,
  SETTINGS_ASPECT = 2,
  SETTINGS_BGM_VOLUME = 3,
  SETTINGS_SOUND_VOLUME = 4,
  SETTINGS_CONTROLS = 5,
  SETTINGS_BACK = 6,
  SETTINGS_ROW_COUNT = 7,
};

enum ControlsRow {
  CONTROLS_FIRST_BINDING = 0,  // rows 0..11 edit one action each
  CONTROLS_BINDING_ROWS = 12,
  CONTROLS_APPLY = 12,
  CONTROLS_CANCEL = 13,
  CONTROLS_DEFAULTS = 14,
  CONTROLS_ROW_COUNT = 15,
};

constexpr int CONTROLS_PAUSE_ROW = 6;
constexpr int KEY_ESC = 1;
constexpr int KEY_LEFT_CTRL = 29;
constexpr int KEY_RIGHT_ALT = 184;
constexpr int CONTROLS_BINDABLE_PAD_BUTTONS = 14;  // buttons 14 and 15 are not offered

// The action a binding row edits: rows 0..7 actions 0..7, rows 8..11 actions 11..14; -1 otherwise.
int ControlsRowAction(int row);

// The title menu's "Settings": the page starts from the settings in use.
void OpenSettingsPage();
void UpdateSettingsMenu();
void UpdateControlsMenu();
// The settings panel, or in state 350 the controls page, which fills the screen.
void DrawSettingsMenu();
