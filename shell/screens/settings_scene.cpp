// The settings page (screen mode, window size, aspect, music and sound levels) and the controls
// page (key and pad bindings), both states of the title screen and drawn over it.
#include "shell/screens/settings_scene.h"

#include <string>

#include "platform/kit/kit.h"
#include "shell/audio.h"
#include "shell/display.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/input_actions.h"
#include "shell/screens/title_scene.h"
#include "shell/settings.h"

namespace {

CTitleSceneState& T = g_TitleScene;

const wchar_t* const kSettingsLabels[SETTINGS_ROW_COUNT] = {
    L"Screen Mode", L"Window Size", L"Aspect Ratio", L"BGM Volume", L"Sound Volume", L"Controls", L"Back"};
const wchar_t* const kScreenModeNames[3] = {L"Windowed", L"Fullscreen", L"Fullscreen Window"};
const wchar_t* const kAspectNames[2] = {L"Original", L"Stretch"};
const wchar_t* const kControlsLabels[CONTROLS_ROW_COUNT] = {
    L"Up",    L"Down",         L"Left",      L"Right",       L"Decide",        L"Cancel",
    L"Pause", L"Fast-forward", L"Scroll up", L"Scroll down", L"Scroll to top", L"Scroll to end",
    L"Apply", L"Cancel",       L"Defaults"};

constexpr int kCursorArrow = 1;
constexpr int kVolumeTop = 10;

bool Pressed(int32_t state) {
  return state == AS_PRESSED;
}
unsigned White() {
  return PackScreenColor(255, 255, 255);
}

const wchar_t* const kSettingsNotSavedNotice = L"The settings could not be saved.";

void Confirm() {
  PlaySoundEffect(TITLE_CONFIRM_SOUND);
}
void Refuse() {
  PlaySoundEffect(TITLE_REFUSAL_SOUND);
}

void SetPageState(int32_t state) {
  T.state = state;
  T.stateTimer = 0;
}

int32_t WrapStep(int32_t value, int32_t delta, int32_t last) {
  value += delta;
  if (value < 0) return last;
  if (value > last) return 0;
  return value;
}

// The aspect steps as the page shows it: below 0 is 1, above 1 is 0.
int32_t StepAspect(int32_t value, int32_t delta) {
  value += delta;
  if (value < 0) return 1;
  if (value > 1) return 0;
  return value;
}

int ClampLevel(int level) {
  return level < 0 ? 0 : level > kVolumeTop ? kVolumeTop : level;
}

void RebuildBindingNames() {
  // Names of unbound actions are cleared first, so a name never outlives its binding.
  for (std::wstring& name : T.padNames) name.clear();
  BuildPadBindingNames(T.editPadBindings, T.padNames);
  BuildKeyBindingNames(T.editKeyBindings, T.keyNames, ACTION_COUNT);
}

// The press that answered the wait is used up: it is no command in this update.
void FinishBinding() {
  T.waitingForBinding = 0;
  T.stateTimer = 0;
  for (int32_t* state : {&T.actions.decide, &T.actions.cancel, &T.actions.pause}) {
    if (*state == AS_PRESSED) *state = AS_HELD;
  }
}

void BindPad(int code, int action) {
  BindPadButton(T.editPadBindings, code, action);
  FinishBinding();
  RebuildBindingNames();
  Confirm();
}

// Step 2 of the wait: a pad button, then a stick, then the direction pad.
bool TakePadControl(int action) {
  for (int button = 0; button < CONTROLS_BINDABLE_PAD_BUTTONS; ++button) {
    if (T.rawPadStates[button] == AS_PRESSED) {
      BindPad(button, action);
      return true;
    }
  }
  for (int stick = 0; stick < 2; ++stick) {
    const int code = T.rawPadStates[20 + stick];
    if (code >= 4 && code <= 7) {
      BindPad(code + 4 * stick + 9996, action);
      return true;
    }
  }
  for (int direction = 0; direction < 4; ++direction) {
    const int stickCode = direction + 4;  // up 4, down 5, left 6, right 7
    if (T.rawPadStates[16 + direction] == AS_PRESSED && T.rawPadStates[20] != stickCode) {
      BindPad(PAD_BIND_DPAD_UP + direction, action);
      return true;
    }
  }
  return false;
}

// Step 3 of the wait: the lowest key pressed in this update.
void TakeKey(int row, int action) {
  int key = -1;
  for (int k = 1; k < TITLE_KEY_STATES && key < 0; ++k) {
    if (T.keyStates[k] == AS_PRESSED) key = k;
  }
  if (key < 0) return;
  // Right Alt arrives with a Left Ctrl on some layouts: the pair is Right Alt.
  if (key == KEY_LEFT_CTRL && T.keyStates[KEY_RIGHT_ALT] == AS_PRESSED) key = KEY_RIGHT_ALT;
  if (key == KEY_ESC) {
    Refuse();
    FinishBinding();  // the binding stays
    return;
  }
  if (row == CONTROLS_PAUSE_ROW) return;  // the pause key is not changed here
  if (BindKey(T.editKeyBindings, key, action)) {
    RebuildBindingNames();
    FinishBinding();
    Confirm();
  } else {
    Refuse();  // still waiting
  }
}

void DrawLevelMarks(int32_t y, int level, int32_t font) {
  level = ClampLevel(level);
  for (int j = 0; j < kVolumeTop; ++j) DrawTitleText(296 + 20 * j, y, j < level ? L"■" : L"□", White(), font);
}

void DrawSettingsPanel() {
  const int32_t font = T.largeFont;
  const unsigned grey = PackScreenColor(128, 128, 128);
  DrawFrameWindow(100, 150, 432, 240, 255);
  for (int row = 0; row < SETTINGS_ROW_COUNT; ++row) {
    const int32_t y = 170 + 28 * row;
    const unsigned colour =
        row == SETTINGS_WINDOW_SIZE && T.pendingScreenMode != SCREEN_WINDOWED ? grey : White();
    DrawTitleText(136, y, kSettingsLabels[row], colour, font);
    switch (row) {
      case SETTINGS_SCREEN_MODE:
        if (T.pendingScreenMode >= 0 && T.pendingScreenMode <= 2) {
          DrawTitleText(296, y, kScreenModeNames[T.pendingScreenMode], colour, font);
        }
        break;
      case SETTINGS_WINDOW_SIZE: {
        int32_t width = g_GameConfig.width, height = g_GameConfig.height;
        if (T.pendingSizeIndex >= 0 && T.pendingSizeIndex < static_cast<int32_t>(g_DisplayModes.size())) {
          width = g_DisplayModes[T.pendingSizeIndex].width;
          height = g_DisplayModes[T.pendingSizeIndex].height;
        }
        const std::wstring widthText = IntToWString(width < 0 ? 0 : width);
        const int32_t w = MeasureStringWidth(widthText.c_str(), static_cast<int>(widthText.size()), font);
        DrawTitleText(296, y, widthText, colour, font);
        DrawTitleText(300 + w, y, L"x", colour, font);
        DrawTitleText(314 + w, y, IntToWString(height < 0 ? 0 : height), colour, font);
        break;
      }
      case SETTINGS_ASPECT:
        if (T.pendingAspect >= 0 && T.pendingAspect <= 1)
          DrawTitleText(296, y, kAspectNames[T.pendingAspect], colour, font);
        break;
      case SETTINGS_BGM_VOLUME:
        DrawLevelMarks(y, g_GameConfig.bgmVolume, font);
        break;
      case SETTINGS_SOUND_VOLUME:
        DrawLevelMarks(y, g_GameConfig.soundVolume, font);
        break;
      default:
        break;
    }
  }
  if (T.state == TITLE_SETTINGS)
    DrawBlinkingCursor(kCursorArrow, 108, 166 + 28 * T.settingsCursor, T.stateTimer);
}

void DrawControlsPage() {
  const int32_t font = T.largeFont;
  const unsigned grey = PackScreenColor(192, 192, 192);
  DrawFrameWindow(0, 0, 144, 48, 192);
  DrawTitleText(26, 12, L"Controls", White(), font);
  DrawFrameWindow(32, 48, 576, 416, 255);
  const bool waiting = T.waitingForBinding != 0;
  auto rowColour = [&](int row) { return waiting && row != T.controlsCursor ? grey : White(); };
  for (int row = 0; row < CONTROLS_BINDING_ROWS; ++row) {
    const int32_t y = 68 + 28 * row;
    const int action = ControlsRowAction(row);
    DrawTitleText(68, y, kControlsLabels[row], rowColour(row), font);
    DrawTitleText(248, y, T.keyNames[action], row == CONTROLS_PAUSE_ROW ? grey : rowColour(row), font);
    DrawTitleText(438, y, T.padNames[action], rowColour(row), font);
  }
  DrawTitleText(68, 420, kControlsLabels[CONTROLS_APPLY], rowColour(CONTROLS_APPLY), font);
  DrawTitleText(158, 420, kControlsLabels[CONTROLS_CANCEL], rowColour(CONTROLS_CANCEL), font);
  DrawTitleText(258, 420, kControlsLabels[CONTROLS_DEFAULTS], rowColour(CONTROLS_DEFAULTS), font);

  const int cursor = T.controlsCursor;
  int32_t x = 40, y = 64 + 28 * cursor;
  if (cursor >= CONTROLS_APPLY) {
    static const int32_t kButtonX[3] = {40, 130, 230};
    x = kButtonX[cursor - CONTROLS_APPLY];
    y = 416;
  }
  DrawBlinkingCursor(kCursorArrow, x, y, T.stateTimer);
}

}  // namespace

int ControlsRowAction(int row) {
  if (row < 0 || row >= CONTROLS_BINDING_ROWS) return -1;
  return row <= ACT_FAST_FORWARD ? row : row + 3;
}

void OpenSettingsPage() {
  T.pendingScreenMode = g_GameConfig.screenMode;
  T.pendingSizeIndex = T.currentSizeIndex =
      FindDisplayModeIndex(g_DisplayModes, g_GameConfig.width, g_GameConfig.height);
  T.pendingAspect = g_GameConfig.aspectMode;
  T.settingsCursor = 0;
  T.notice.clear();
  SetPageState(TITLE_SETTINGS);
}

void UpdateSettingsMenu() {
  const CActionStates& a = T.actions;
  int32_t& cursor = T.settingsCursor;
  if (cursor < 0 || cursor >= SETTINGS_ROW_COUNT) cursor = 0;
  if (Pressed(a.up)) {
    cursor = WrapStep(cursor, -1, SETTINGS_ROW_COUNT - 1);
    T.stateTimer = 0;
  }
  if (Pressed(a.down)) {
    cursor = WrapStep(cursor, +1, SETTINGS_ROW_COUNT - 1);
    T.stateTimer = 0;
  }
  const bool left = Pressed(a.left), right = Pressed(a.right);

  if (cursor == SETTINGS_SCREEN_MODE && (left || right)) {
    int32_t& mode = T.pendingScreenMode;
    if (mode < 0 || mode > 2) mode = SCREEN_WINDOWED;  // a mode no page offers (an edited file)
    if (left) mode = WrapStep(mode, -1, 2);
    if (right) mode = WrapStep(mode, +1, 2);
    Confirm();
  }
  // The last display mode is the desktop size, kept for the desktop window and never offered.
  const int32_t lastSize = static_cast<int32_t>(g_DisplayModes.size()) - 2;
  if (cursor == SETTINGS_WINDOW_SIZE && T.pendingScreenMode == SCREEN_WINDOWED && lastSize >= 0 &&
      (left || right)) {
    int32_t& index = T.pendingSizeIndex;
    if (left) index = index <= 0 || index > lastSize ? lastSize : index - 1;
    if (right) index = index < 0 || index >= lastSize ? 0 : index + 1;
    Confirm();
  }
  if (cursor == SETTINGS_ASPECT && (left || right)) {
    // The present reads the aspect every frame, so the change shows at once.
    for (int step : {left ? -1 : 0, right ? 1 : 0}) {
      if (step == 0) continue;
      T.pendingAspect = StepAspect(T.pendingAspect, step);
      g_GameConfig.aspectMode = StepAspect(g_GameConfig.aspectMode, step);
    }
    Confirm();
  }
  if (cursor == SETTINGS_BGM_VOLUME) {
    if (left && g_GameConfig.bgmVolume > 0) g_GameConfig.bgmVolume -= 1;
    if (right && g_GameConfig.bgmVolume < kVolumeTop) g_GameConfig.bgmVolume += 1;
  }
  if (cursor == SETTINGS_SOUND_VOLUME) {
    // The click is played after the change, so it is heard at the new level.
    if (left && g_GameConfig.soundVolume > 0) {
      g_GameConfig.soundVolume -= 1;
      Confirm();
    }
    if (right && g_GameConfig.soundVolume < kVolumeTop) {
      g_GameConfig.soundVolume += 1;
      Confirm();
    }
  }

  if (Pressed(a.decide) && cursor == SETTINGS_BACK) {
    if (T.pendingScreenMode != g_GameConfig.screenMode || T.pendingSizeIndex != T.currentSizeIndex) {
      ApplyDisplayChange(T.pendingScreenMode, T.pendingSizeIndex, T.currentSizeIndex, CreateTitleFonts);
    }
    SetPageState(TITLE_MENU);
    // The settings hold for this run whatever happens; a file that could not be written is
    // told on the title, until the cursor moves.
    if (!SaveConfig()) T.notice = kSettingsNotSavedNotice;
    Confirm();
    return;
  }
  if (Pressed(a.decide) && cursor == SETTINGS_CONTROLS) {
    T.waitingForBinding = 0;
    SetPageState(TITLE_CONTROLS);
    T.controlsCursor = 0;
    for (int i = 0; i < ACTION_COUNT; ++i) {
      T.editPadBindings[i] = g_GameConfig.padBindings[0][i];
      T.editKeyBindings[i] = g_GameConfig.keyBindings[0][i];
    }
    RebuildBindingNames();
    Confirm();
    return;
  }
  if (Pressed(a.cancel) || Pressed(a.pause)) {
    cursor = SETTINGS_BACK;
    T.stateTimer = 0;
  }
}

void UpdateControlsMenu() {
  int32_t& cursor = T.controlsCursor;
  if (cursor < 0 || cursor >= CONTROLS_ROW_COUNT) cursor = 0;
  const CActionStates& a = T.actions;

  if (!T.waitingForBinding) {
    const int32_t before = cursor;
    if (Pressed(a.up)) cursor = WrapStep(cursor, -1, CONTROLS_ROW_COUNT - 1);
    if (Pressed(a.down)) cursor = WrapStep(cursor, +1, CONTROLS_ROW_COUNT - 1);
    if (Pressed(a.left)) {
      if (cursor == CONTROLS_CANCEL || cursor == CONTROLS_DEFAULTS) {
        cursor -= 1;
      } else if (cursor == CONTROLS_APPLY) {
        cursor = CONTROLS_DEFAULTS;
      }
    }
    if (Pressed(a.right)) {
      if (cursor == CONTROLS_APPLY || cursor == CONTROLS_CANCEL) {
        cursor += 1;
      } else if (cursor == CONTROLS_DEFAULTS) {
        cursor = CONTROLS_APPLY;
      }
    }
    if (cursor != before || Pressed(a.up) || Pressed(a.down)) T.stateTimer = 0;
  }

  const int action = ControlsRowAction(cursor);
  if (T.waitingForBinding && action >= 0) {
    if (!TakePadControl(action)) TakeKey(cursor, action);
  }

  // One outcome per update: a Decide is taken on the row it was pressed on, and a Cancel pressed
  // with it does nothing more.
  if (!Pressed(a.decide)) {
    // Cancel leaves the page as its "Cancel" row does: the edits are dropped. A press that
    // answered the wait for a binding was used up above.
    if (!T.waitingForBinding && (Pressed(a.cancel) || Pressed(a.pause))) SetPageState(TITLE_SETTINGS);
    return;
  }
  if (action >= 0) {
    if (!T.waitingForBinding) {
      T.waitingForBinding = 1;
      T.stateTimer = 0;
      Confirm();
    }
    return;
  }
  switch (cursor) {
    case CONTROLS_APPLY:
      for (int player = 0; player < GAME_CONFIG_PLAYERS; ++player) {
        for (int i = 0; i < ACTION_COUNT; ++i) {
          g_GameConfig.padBindings[player][i] = T.editPadBindings[i];
          g_GameConfig.keyBindings[player][i] = T.editKeyBindings[i];
        }
      }
      SetPageState(TITLE_SETTINGS);
      Confirm();
      break;
    case CONTROLS_CANCEL:
      SetPageState(TITLE_SETTINGS);  // the edits are dropped
      Confirm();
      break;
    case CONTROLS_DEFAULTS:
      SetDefaultPadBindings(T.editPadBindings, g_PadIsXInput[0] != 0);
      SetDefaultKeyBindings(T.editKeyBindings);
      RebuildBindingNames();
      Confirm();
      break;
    default:
      break;
  }
}

void DrawSettingsMenu() {
  if (T.state == TITLE_CONTROLS) {
    DrawControlsPage();  // over the whole screen, the settings page too
  } else {
    DrawSettingsPanel();
  }
}
