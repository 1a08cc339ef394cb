// The title screen: the five-entry menu, the three slot lists and their questions, and the
// hand-over of the chosen slot to the story or the multiplayer scene.
#include "shell/screens/title_scene.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "data/save_data.h"
#include "data/value_table.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/audio.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/game_sounds.h"
#include "shell/screens/settings_scene.h"
#include "shell/settings.h"

const wchar_t* const TITLE_CONFIRM_SOUND = kSoundDecideSmall;
const wchar_t* const TITLE_REFUSAL_SOUND = kSoundCancel;

CTitleSceneState g_TitleScene;

namespace {

CTitleSceneState& T = g_TitleScene;

const wchar_t* const kMenuTexts[TITLE_ENTRY_COUNT] = {L"New Game", L"Load Game", L"Multiplayer", L"Settings",
                                                      L"Exit Game"};
const wchar_t* const kSlotLabels[SAVE_SLOT_COUNT] = {L"DATA 1:", L"DATA 2:", L"DATA 3:"};
const wchar_t* const kUnreadableSlotNotice = L"Save data could not be read.";

constexpr int kCursorArrow = 1;  // the large right arrow

bool Pressed(int32_t state) {
  return state == AS_PRESSED;
}

unsigned White() {
  return PackScreenColor(255, 255, 255);
}
unsigned Grey() {
  return PackScreenColor(128, 128, 128);
}

void SetState(int32_t state) {
  T.state = state;
  T.stateTimer = 0;
  T.notice.clear();
}

// Up/Down over a wrapping range; true when the cursor moved.
bool MoveCursor(int32_t& cursor, int32_t count) {
  bool moved = false;
  if (Pressed(T.actions.up)) {
    cursor = cursor <= 0 ? count - 1 : cursor - 1;
    moved = true;
  }
  if (Pressed(T.actions.down)) {
    cursor = cursor >= count - 1 ? 0 : cursor + 1;
    moved = true;
  }
  if (moved) {
    T.stateTimer = 0;
    T.notice.clear();
  }
  return moved;
}

bool CancelPressed() {
  return Pressed(T.actions.cancel) || Pressed(T.actions.pause);
}

int32_t SlotCursor() {
  return T.slotCursor >= 0 && T.slotCursor < SAVE_SLOT_COUNT ? T.slotCursor : 0;
}

// Marks the title to be left for a scene once this update has drawn it.
void ChooseLeave(int32_t nextScene, int32_t leaveMode) {
  SetState(TITLE_LEAVE);
  T.nextScene = nextScene;
  T.leaveMode = leaveMode;
}

// Reads the chosen slot now, so a file that cannot be read (or vanished since the list was
// read) is refused here with the reason instead of starting the story without its data.
bool ReadChosenSlot(int32_t slot) {
  auto image = std::make_unique<CSaveSlotImage>();
  if (!LoadSlotImage(slot, image.get())) {
    T.chosenImage.reset();
    RefreshTitleSlots();
    T.notice = kUnreadableSlotNotice;
    T.stateTimer = 0;
    PlaySoundEffect(TITLE_REFUSAL_SOUND);
    return false;
  }
  T.chosenImage = std::move(image);
  return true;
}

// A slot listed as damaged: its file is on disk but cannot be read.
void RefuseUnreadableSlot() {
  T.notice = kUnreadableSlotNotice;
  T.stateTimer = 0;
  PlaySoundEffect(TITLE_REFUSAL_SOUND);
}

void ReleaseTitleFonts() {
  ReleaseHandle(T.largeFont);
  ReleaseHandle(T.smallFont);
  T.largeFont = -1;
  T.smallFont = -1;
}

int32_t TextWidth(const std::wstring& text, int32_t font) {
  return MeasureStringWidth(text.c_str(), static_cast<int>(text.size()), font);
}

void DrawMenuPanel() {
  const bool unlocked = IsAnySlotMultiplayerReady();
  DrawFrameWindow(50, 50, 192, 176, 255);
  for (int i = 0; i < TITLE_ENTRY_COUNT; ++i) {
    const unsigned colour = i == TITLE_ENTRY_MULTIPLAYER && !unlocked ? Grey() : White();
    DrawTitleText(86, 72 + 28 * i, kMenuTexts[i], colour, T.largeFont);
  }
  if (!unlocked && T.menuCursor == TITLE_ENTRY_MULTIPLAYER) {
    DrawFrameWindow(242, 94, 352, 96, 255);
    DrawTitleText(262, 112, L"Multiplayer will be unlocked", White(), T.smallFont);
    DrawTitleText(262, 132, L"once you have gathered 3 common", White(), T.smallFont);
    DrawTitleText(262, 152, L"character cards in the story.", White(), T.smallFont);
  }
  if (T.state == TITLE_MENU) DrawBlinkingCursor(kCursorArrow, 58, 68 + 28 * T.menuCursor, T.stateTimer);
}

std::wstring CardCountText(int32_t count) {
  char text[32];
  std::snprintf(text, sizeof text, "Cards:%5d", static_cast<int>(count));
  return Utf8ToWide(text);
}

void DrawSlotPanel() {
  DrawFrameWindow(64, 128, 480, 128, 255);
  for (int k = 0; k < SAVE_SLOT_COUNT; ++k) {
    const CSlotSummary& slot = T.slots[k];
    bool grey = false;
    if (T.state == TITLE_LOAD) grey = !slot.exists;
    if (T.state == TITLE_MULTIPLAYER) grey = !IsSlotMultiplayerReady(slot);
    const unsigned colour = grey ? Grey() : White();
    const int32_t y = 148 + 28 * k;
    DrawTitleText(100, y, kSlotLabels[k], colour, T.largeFont);
    if (slot.exists) {
      DrawTitleText(216, y, GetProgressName(slot.storyStage), colour, T.largeFont);
      DrawTitleText(366, y, CardCountText(slot.cardCount), colour, T.largeFont);
    } else {
      // A file that is there but cannot be read is not an empty slot: a new game asks before
      // it goes over it, and the first save keeps its bytes beside it.
      DrawTitleText(216, y, slot.damaged ? L"DAMAGED DATA" : L"NO DATA", colour, T.largeFont);
    }
  }
  if (T.state == TITLE_NEW_GAME || T.state == TITLE_LOAD || T.state == TITLE_MULTIPLAYER) {
    DrawBlinkingCursor(kCursorArrow, 72, 144 + 28 * SlotCursor(), T.stateTimer);
  }
}

void DrawQuestion() {
  if (T.state == TITLE_USE_CLEAR_DATA) {
    DrawFrameWindow(200, 228, 320, 48, 255);
    DrawTitleText(216, 242, L"Use clear game data?", White(), T.largeFont);
  } else {
    DrawFrameWindow(200, 228, 320, 48, 255);
    DrawTitleText(236, 242, L"Really overwrite save?", White(), T.largeFont);
  }
  DrawFrameWindow(392, 260, 128, 96, 255);
  DrawTitleText(428, 280, L"Yes", White(), T.largeFont);
  DrawTitleText(428, 308, L"No", White(), T.largeFont);
  DrawBlinkingCursor(kCursorArrow, 400, T.yesNoCursor == 0 ? 276 : 304, T.stateTimer);
}

// The reason a slot was refused, or that the settings could not be saved, in the place of the
// questions, centred.
void DrawNotice() {
  const int32_t width = TextWidth(T.notice, T.largeFont);
  // 320 wide, or wider by whole 16-pixel steps for a longer text.
  const int32_t box = std::max(320, (width + 48 + 15) / 16 * 16);
  DrawFrameWindow(360 - box / 2, 228, box, 48, 255);
  DrawTitleText(360 - width / 2, 242, T.notice, White(), T.largeFont);
}

void DrawKeyHelp() {
  const std::wstring decide = L"Decide: " + GetKeyBindingName(g_GameConfig.keyBindings[0], ACT_DECIDE);
  const std::wstring cancel = L"Cancel: " + GetKeyBindingName(g_GameConfig.keyBindings[0], ACT_CANCEL);
  const int32_t larger = std::max(TextWidth(decide, T.smallFont), TextWidth(cancel, T.smallFont));
  const int32_t w = (larger + 15) / 16 * 16;
  const int32_t x = 640 - w - 48;
  DrawFrameWindow(x, 400, w + 32, 64, 255);
  const unsigned colour = PackScreenColor(192, 192, 192);
  const int32_t textX = x + (w + 32) / 2 - larger / 2;
  DrawTitleText(textX, 413, decide, colour, T.smallFont);
  DrawTitleText(textX, 431, cancel, colour, T.smallFont);
}

}  // namespace

bool IsSlotMultiplayerReady(const CSlotSummary& slot) {
  return slot.exists && slot.distinctCommon >= MULTIPLAYER_COMMON_CARDS;
}

bool IsAnySlotMultiplayerReady() {
  for (const CSlotSummary& slot : T.slots) {
    if (IsSlotMultiplayerReady(slot)) return true;
  }
  return false;
}

void RefreshTitleSlots() {
  ReadSlotSummaries(T.slots, SAVE_SLOT_COUNT);
}

void DrawTitleText(int32_t x, int32_t y, const std::wstring& text, unsigned colour, int32_t font) {
  if (text.empty()) return;
  DrawTextWithFont(x, y, text.c_str(), colour, font, PackScreenColor(0, 0, 0));
}

void CreateTitleFonts() {
  ReleaseTitleFonts();
  T.largeFont = MakeFont(L"PixelMplus10 Regular", 20, 2, 1);
  T.smallFont = MakeFont(L"PixelMplus10 Regular", 16, 2, 1);
}

void EnterTitleScene() {
  T.frames = 0;
  T.state = TITLE_MENU;
  T.stateTimer = 0;
  T.nextScene = 0;
  T.leaveMode = -1;
  T.settingsCursor = 0;
  T.menuCursor = TITLE_ENTRY_NEW_GAME;
  T.slotCursor = 0;
  T.yesNoCursor = 0;
  T.waitingForBinding = 0;
  T.notice.clear();
  T.chosenImage.reset();
  CreateTitleFonts();
  RefreshTitleSlots();
  for (const CSlotSummary& slot : T.slots) {
    if (slot.exists) T.menuCursor = TITLE_ENTRY_LOAD_GAME;
  }
  g_AppState.sceneInitPending = 0;
}

void UpdateTitleMenu() {
  MoveCursor(T.menuCursor, TITLE_ENTRY_COUNT);
  if (Pressed(T.actions.decide)) {
    switch (T.menuCursor) {
      case TITLE_ENTRY_NEW_GAME:
        T.slotCursor = 0;
        SetState(TITLE_NEW_GAME);
        PlaySoundEffect(TITLE_CONFIRM_SOUND);
        break;
      case TITLE_ENTRY_LOAD_GAME:
        T.slotCursor = 0;
        SetState(TITLE_LOAD);
        PlaySoundEffect(TITLE_CONFIRM_SOUND);
        break;
      case TITLE_ENTRY_MULTIPLAYER:
        if (IsAnySlotMultiplayerReady()) {
          T.slotCursor = 0;
          SetState(TITLE_MULTIPLAYER);
          PlaySoundEffect(TITLE_CONFIRM_SOUND);
        }
        break;
      case TITLE_ENTRY_SETTINGS:
        OpenSettingsPage();
        PlaySoundEffect(TITLE_CONFIRM_SOUND);
        break;
      case TITLE_ENTRY_EXIT:
        ChooseLeave(SCENE_QUIT, TITLE_LEAVE_QUIT);
        break;
    }
    return;  // one outcome per update: a Cancel pressed together with Decide is not taken
  }
  if (CancelPressed()) {
    T.menuCursor = TITLE_ENTRY_EXIT;
    T.stateTimer = 0;
  }
}

void UpdateNewGameSlotMenu() {
  const int32_t slot = SlotCursor();
  if (T.state == TITLE_NEW_GAME) {
    MoveCursor(T.slotCursor, SAVE_SLOT_COUNT);
    if (Pressed(T.actions.decide)) {
      const int32_t chosen = SlotCursor();
      const CSlotSummary& summary = T.slots[chosen];
      T.yesNoCursor = 0;
      if (summary.exists && summary.storyStage >= TITLE_CLEARED_STAGE) {
        SetState(TITLE_USE_CLEAR_DATA);
      } else if (summary.exists || summary.damaged) {
        SetState(TITLE_OVERWRITE);
      } else {
        ChooseLeave(SCENE_STORY, TITLE_LEAVE_NEW_GAME);
        g_AppState.saveSlot = chosen;
      }
      PlaySoundEffect(TITLE_CONFIRM_SOUND);
    } else if (CancelPressed()) {
      SetState(TITLE_MENU);
    }
    return;
  }

  // The two questions: Up and Down toggle between Yes and No.
  if (Pressed(T.actions.up) != Pressed(T.actions.down)) {
    T.yesNoCursor = T.yesNoCursor == 0 ? 1 : 0;
    T.stateTimer = 0;
  }
  const bool yes = T.yesNoCursor == 0;
  if (T.state == TITLE_USE_CLEAR_DATA) {
    if (Pressed(T.actions.decide)) {
      if (yes) {
        if (!ReadChosenSlot(slot)) {
          const std::wstring why = T.notice;
          SetState(TITLE_NEW_GAME);
          T.notice = why;
          return;
        }
        ChooseLeave(SCENE_STORY, TITLE_LEAVE_NEW_GAME_PLUS);
      } else {
        ChooseLeave(SCENE_STORY, TITLE_LEAVE_NEW_GAME);
      }
      g_AppState.saveSlot = slot;
      PlaySoundEffect(TITLE_CONFIRM_SOUND);
    } else if (CancelPressed()) {
      SetState(TITLE_NEW_GAME);
    }
    return;
  }

  if (T.state == TITLE_OVERWRITE) {
    if (Pressed(T.actions.decide) && yes) {
      ChooseLeave(SCENE_STORY, TITLE_LEAVE_NEW_GAME);
      g_AppState.saveSlot = slot;
      PlaySoundEffect(TITLE_CONFIRM_SOUND);
    } else if (Pressed(T.actions.decide) || CancelPressed()) {
      SetState(TITLE_NEW_GAME);
    }
  }
}

void UpdateLoadSlotMenu() {
  MoveCursor(T.slotCursor, SAVE_SLOT_COUNT);
  const int32_t slot = SlotCursor();
  if (Pressed(T.actions.decide)) {
    if (T.slots[slot].exists) {
      if (!ReadChosenSlot(slot)) return;
      ChooseLeave(SCENE_STORY, TITLE_LEAVE_LOAD);
      PlaySoundEffect(TITLE_CONFIRM_SOUND);
    } else if (T.slots[slot].damaged) {
      RefuseUnreadableSlot();
    }
  } else if (CancelPressed()) {
    SetState(TITLE_MENU);
  }
}

void UpdateMultiplayerSlotMenu() {
  MoveCursor(T.slotCursor, SAVE_SLOT_COUNT);
  const int32_t slot = SlotCursor();
  if (Pressed(T.actions.decide)) {
    if (IsSlotMultiplayerReady(T.slots[slot])) {
      if (!ReadChosenSlot(slot)) return;
      ChooseLeave(SCENE_MULTIPLAYER, TITLE_LEAVE_LOAD_FOR_MULTIPLAYER);
      PlaySoundEffect(TITLE_CONFIRM_SOUND);
    } else if (T.slots[slot].damaged) {
      RefuseUnreadableSlot();
    }
  } else if (CancelPressed()) {
    SetState(TITLE_MENU);
  }
}

void LeaveTitleScene() {
  const int32_t slot = SlotCursor();
  const bool loads = T.leaveMode == TITLE_LEAVE_LOAD || T.leaveMode == TITLE_LEAVE_LOAD_FOR_MULTIPLAYER ||
                     T.leaveMode == TITLE_LEAVE_NEW_GAME_PLUS;
  // The image is read when the slot is chosen; should it be missing, it is read now, and a slot
  // that cannot be read keeps the title on screen.
  if (loads && !T.chosenImage && !ReadChosenSlot(slot)) {
    const std::wstring why = T.notice;
    SetState(T.leaveMode == TITLE_LEAVE_LOAD_FOR_MULTIPLAYER ? TITLE_MULTIPLAYER
             : T.leaveMode == TITLE_LEAVE_LOAD               ? TITLE_LOAD
                                                             : TITLE_NEW_GAME);
    T.notice = why;
    T.leaveMode = -1;
    return;
  }

  ReleaseTitleFonts();
  switch (T.leaveMode) {
    case TITLE_LEAVE_NEW_GAME:
      NewGameData(1);
      g_AppState.saveSlot = slot;
      g_SaveData.stars = 2 * static_cast<int32_t>(GetValue(L"VLE_DORVAZZ_PRICE"));
      break;
    case TITLE_LEAVE_LOAD:
    case TITLE_LEAVE_LOAD_FOR_MULTIPLAYER:
      g_AppState.saveSlot = slot;
      ApplySlotImage(T.chosenImage.get());
      break;
    case TITLE_LEAVE_NEW_GAME_PLUS:
      g_AppState.saveSlot = slot;
      if (T.chosenImage->playthrough < INT32_MAX) T.chosenImage->playthrough += 1;
      T.chosenImage->storyStage = 1;
      ApplySlotImage(T.chosenImage.get());
      break;
    default:
      break;
  }
  T.chosenImage.reset();
  LeaveScene(SCENE_TITLE, T.nextScene);
}

void DrawTitleScene() {
  SetClearColor(10, 10, 10);
  ClearDrawTarget();
  // The controls page fills the screen and names every key itself: nothing of the title is
  // drawn under it, where the edges of its windows would let the menu and the key help show.
  if (T.state == TITLE_CONTROLS) {
    DrawSettingsMenu();
    return;
  }
  DrawMenuPanel();
  const bool slotList =
      (T.state >= TITLE_NEW_GAME && T.state <= 199) || T.state == TITLE_LOAD || T.state == TITLE_MULTIPLAYER;
  if (slotList) DrawSlotPanel();
  if (T.state == TITLE_USE_CLEAR_DATA || T.state == TITLE_OVERWRITE) {
    DrawQuestion();
  } else if ((slotList || T.state == TITLE_MENU) && !T.notice.empty()) {
    DrawNotice();
  }
  DrawKeyHelp();  // the settings page is drawn over it
  if (T.state >= TITLE_SETTINGS && T.state <= 399) {
    // The settings window opens over the lower rows of the menu: the menu stays, dimmed.
    DrawDimCover(160);
    DrawSettingsMenu();
  }
}

void TitleScene() {
  if (g_AppState.sceneInitPending == 1) EnterTitleScene();

  uint16_t mask = 0;
  ReadPlayerInput(0, &mask);
  UpdateActionStates(&mask, &T.actions, true);
  ReadRawPadButtons(KIT_PAD_1_AND_KEYBOARD, T.rawPadStates);
  UpdateKeyStates(T.keyStates);

  bool leave = false;
  switch (T.state) {
    case TITLE_MENU:
      UpdateTitleMenu();
      break;
    case TITLE_NEW_GAME:
    case TITLE_USE_CLEAR_DATA:
    case TITLE_OVERWRITE:
      UpdateNewGameSlotMenu();
      break;
    case TITLE_LOAD:
      UpdateLoadSlotMenu();
      break;
    case TITLE_MULTIPLAYER:
      UpdateMultiplayerSlotMenu();
      break;
    case TITLE_SETTINGS:
      UpdateSettingsMenu();
      break;
    case TITLE_CONTROLS:
      UpdateControlsMenu();
      break;
    case TITLE_LEAVE:
      leave = true;
      break;
    default:
      SetState(TITLE_MENU);
      break;  // never entered; the menu is the safe place
  }
  T.frames += 1;
  T.stateTimer += 1;

  if (leave) {
    LeaveTitleScene();
    // A refused slot keeps the title: it draws again this update.
    if (g_AppState.scene == SCENE_TITLE) DrawTitleScene();
  } else {
    DrawTitleScene();
  }
}
