/*
 * Drives the story one frame at a time. WorldMapScene sets the scene up when a start is pending,
 * reads the input, asks whether the queue's front action is finished and, if so, pops it and
 * starts the next; then it updates the overlays and draws. Maps and battles advance through the
 * shared state and timer, while the other actions are polled by their active flags. An empty queue
 * leads to the next episode or sets leaveToTitle, which is acted on at the frame's end.
 */
#include "story/world_map_scene.h"

#include <cwchar>

#include "battle/battle_records.h"
#include "battle/battle_scene.h"
#include "battle/battle_setup.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/audio.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/game_sounds.h"
#include "story/conversation_player.h"
#include "story/map_background.h"
#include "story/notice_popup.h"
#include "story/story_actions.h"
#include "story/story_hooks.h"
#include "story/story_overlays.h"
#include "story/story_queue.h"
#include "story/story_stages.h"

namespace {

CWorldMapState& M = g_WorldMap;

const wchar_t* const kMenuEntries[4] = {L"Move", L"Cards", L"Multiplayer", L"Exit"};
const wchar_t* const kCardsEntries[2] = {L"Change Members", L"View Cards"};
const wchar_t* const kHintLines[3] = {L"Multiplayer will be unlocked", L"once you have gathered 3 common",
                                      L"character cards."};

bool Pressed(int32_t s) {
  return s == AS_PRESSED;
}

void SetState(int32_t state) {
  M.state = state;
  M.stateTimer = 0;
}

void Confirm() {
  PlaySoundEffect(kSoundDecideSmall, true, false);
}

// Wraps a cursor within 0..count-1.
int32_t Step(int32_t cursor, int32_t delta, int32_t count) {
  // An empty list has no valid row, and the modulo below would divide by zero.
  if (count <= 0) return 0;
  // The remainder of a negative number is negative in C++, so count is added: one step up from 0
  // in a list of 4 turns -1 into 3.
  return ((cursor + delta) % count + count) % count;
}

void HandOverToMultiplayer() {
  LeaveScene(SCENE_STORY, SCENE_MULTIPLAYER);
  g_AppState.returnToStory = 1;
  g_AppState.storyBackdrop = M.background;
  // While the shop's tune is the current one, the requested path is handed over in its place, so
  // the shop tune is not recorded as the story's.
  g_AppState.storyBgm = GetCurrentBgmPath() == kBgmShop ? GetRequestedBgmPath() : GetCurrentBgmPath();
  Confirm();
}

void UpdateMenu(CStoryAction& action) {
  (void)action;
  CActionStates& in = M.actions;
  if (Pressed(in.up)) M.menuCursor = Step(M.menuCursor, -1, 4), M.stateTimer = 0;
  if (Pressed(in.down)) M.menuCursor = Step(M.menuCursor, 1, 4), M.stateTimer = 0;
  // Cancel only moves the marker to Exit; the dialog opens on a decide.
  if (Pressed(in.cancel)) M.menuCursor = WMM_EXIT, M.stateTimer = 0;
  if (Pressed(in.decide)) {
    switch (M.menuCursor) {
      case WMM_MOVE:
        Confirm();
        M.state = WMS_PLACES;
        M.placeCursor = 0;
        break;
      case WMM_CARDS:
        Confirm();
        M.state = WMS_CARDS;
        M.cardsCursor = 0;
        break;
      case WMM_MULTIPLAYER:
        if (M.multiplayerUnlocked) HandOverToMultiplayer();
        break;
      default:
        Confirm();
        SetState(WMS_CONFIRM_TITLE);
        M.confirmCursor = 0;
        break;
    }
  } else if (Pressed(in.pause)) {
    PlaySoundEffect(kSoundSaveConfirm, true, false);
    SetState(WMS_CONFIRM_TITLE);
    M.confirmCursor = 0;
  }
}

// The queue may be empty or hold another action in front when the drawing runs, so the menu asks
// this first.
bool IsFrontMap() {
  return !M.queue.empty() && M.queue.front().type == STORY_WORLD_MAP;
}

void DrawCentred(const wchar_t* text, int y) {
  const int width = MeasureStringWidth(text, static_cast<int>(std::wcslen(text)), M.titleFont);
  DrawTextWithFont(320 - width / 2, y, text, PackScreenColor(255, 255, 255), M.titleFont,
                   PackScreenColor(0, 0, 0));
}

}  // namespace

bool StoryAutosave() {
  if (SaveStorySlot()) return true;
  ShowNotice(L"The game could not be saved.", 448, 320, 240);
  return false;
}

// The order matters: the queue is emptied before the stage fills it, and the hooks are set before
// StartStoryStage, whose autosave already goes through them. The first action starts after
// InitMapBackground, as a map action sets a background.
void EnterWorldMapScene() {
  M.leaveToTitle = 0;
  SetState(WMS_ENTERING);
  M.queue.clear();
  // A story left by another road than the title's may still hold its fonts and its picture.
  ReleaseFont(M.titleFont);
  ReleaseFont(M.hintFont);
  DeleteMapBackgroundGraphic();
  M.titleFont = MakeFont(L"PixelMplus10 Regular", 20, 2, 1);
  M.hintFont = MakeFont(L"PixelMplus10 Regular", 16, 2, 1);
  InitMapBackground();
  SetReturnToTitleFromStory(ReturnToTitleFromStory);
  SetStoryHooks(ReturnToTitleFromStory, StoryAutosave);
  // A refused stage leaves the queue empty, so StartStoryAction does nothing and this first frame
  // ends with the return to the title.
  if (!StartStoryStage()) M.leaveToTitle = 1;
  StartStoryAction();
  RefreshMultiplayerUnlock();
  g_AppState.sceneInitPending = 0;
}

void ReturnToTitleFromStory() {
  ReleaseFont(M.titleFont);
  ReleaseFont(M.hintFont);
  M.queue.clear();
  DeleteMapBackgroundGraphic();
  LeaveStoryForTitle();
}

void WorldMapScene() {
  if (g_AppState.sceneInitPending == 1) EnterWorldMapScene();
  g_StoryInput(&M.actions);
  if (!M.queue.empty()) {
    bool finished = false;
    switch (M.queue.front().type) {
      case STORY_CONVERSATION:
        finished = !g_Conversation.active;
        break;
      case STORY_CARD_SHOP:
        finished = !g_CardShop.active;
        break;
      case STORY_CARD_MIX:
        finished = !g_MixScreen.active;
        break;
      case STORY_CREDITS:
        finished = !g_Credits.active;
        break;
      case STORY_WORLD_MAP:
        finished = !UpdateWorldMapMenu();
        break;
      case STORY_BATTLE:
        finished = !UpdateBattleEncounter();
        break;
      default:
        OsLog("Story: an action of unknown type %d is dropped", M.queue.front().type);
        finished = true;
        break;
    }
    // A battle with a winner other than 0 clears the queue before it reports being finished, so
    // the front may be gone.
    if (finished && !M.queue.empty()) {
      const int32_t type = M.queue.front().type;
      // What a conversation, the shop or mixing did to the collection shows on the menu at once.
      if (type == STORY_CONVERSATION || type == STORY_CARD_SHOP || type == STORY_CARD_MIX)
        RefreshMultiplayerUnlock();
    }
    // The pop comes first, so the finished action goes even when the title is next; the episode
    // jump is tried only at an empty queue and not after a choice to leave.
    if (finished && !PopStoryAction() && !M.leaveToTitle) {
      if (AdvanceEpisodeStage())
        StartStoryAction();
      else
        M.leaveToTitle = 1;
    }
  }
  UpdateMapBackground();
  UpdateConversation();
  UpdateNotice();
  UpdatePartySwitchWindow();
  UpdateCardListWindow();
  UpdateMixScreen();
  UpdateCardShop();
  UpdateCredits();
  ++M.stateTimer;
  // Leaving waits until the updates above are done, and nothing is drawn in a frame that has freed
  // the fonts and the picture here.
  if (M.leaveToTitle)
    ReturnToTitleFromStory();
  else
    DrawWorldMapScene();
}

// True keeps the map in front; false lets the scene pop it, whether for the title, a chosen place
// or a finished half.
bool UpdateWorldMapMenu() {
  CStoryAction& action = M.queue.front();
  CActionStates& in = M.actions;
  switch (M.state) {
    case WMS_ENTERING:
      // The map waits here until the picture's zoom is over, so the entry callback is not called
      // before then.
      if (M.zoomState != 0) return true;
      // After a true result the reference may point into moved storage, as the callback has
      // appended steps; returning at once avoids using it.
      if (action.onMapEnter && action.onMapEnter()) return false;
      // The entry callback has set the saved stage to this map, so the slot is written with the
      // map's own number.
      StoryAutosave();
      SetState(WMS_MENU);
      return true;
    case WMS_MENU:
      UpdateMenu(action);
      return true;
    case WMS_CONFIRM_TITLE:
      if (Pressed(in.left)) M.confirmCursor = Step(M.confirmCursor, -1, 2), M.stateTimer = 0;
      if (Pressed(in.right)) M.confirmCursor = Step(M.confirmCursor, 1, 2), M.stateTimer = 0;
      if (Pressed(in.decide) && M.confirmCursor == 0) {
        M.leaveToTitle = 1;
        Confirm();
        return false;
      }
      if (Pressed(in.decide) || Pressed(in.cancel) || Pressed(in.pause)) SetState(WMS_MENU);
      return true;
    case WMS_PLACES: {
      // Clamped to the array's size, as the drawing does, so the cursor cannot point outside the
      // names.
      const int32_t count = action.placeCount < 0                 ? 0
                            : action.placeCount > STORY_PLACE_MAX ? STORY_PLACE_MAX
                                                                  : action.placeCount;
      if (Pressed(in.up)) M.placeCursor = Step(M.placeCursor, -1, count), M.stateTimer = 0;
      if (Pressed(in.down)) M.placeCursor = Step(M.placeCursor, 1, count), M.stateTimer = 0;
      if (Pressed(in.decide)) {
        Confirm();
        // The handler appends behind this action, which may move the queue's storage.
        const StoryPlaceCallback onPlace = action.onPlaceSelected;
        if (onPlace) onPlace();
        return false;
      }
      if (Pressed(in.cancel) || Pressed(in.pause)) M.state = WMS_MENU;
      return true;
    }
    case WMS_CARDS:
      if (Pressed(in.up)) M.cardsCursor = Step(M.cardsCursor, -1, 2), M.stateTimer = 0;
      if (Pressed(in.down)) M.cardsCursor = Step(M.cardsCursor, 1, 2), M.stateTimer = 0;
      if (Pressed(in.decide)) {
        Confirm();
        if (M.cardsCursor == 0) {
          M.state = WMS_PARTY_WINDOW;
          OpenPartySwitchWindow();
        } else {
          M.state = WMS_CARD_LIST;
          OpenCardListWindow();
        }
      } else if (Pressed(in.cancel) || Pressed(in.pause)) {
        M.state = WMS_MENU;
      }
      return true;
    case WMS_PARTY_WINDOW:
      if (!g_PartySwitchWindow.open) {
        M.state = WMS_CARDS;
        StoryAutosave();
      }
      return true;
    case WMS_CARD_LIST:
      if (!g_CardListWindow.open) {
        M.state = WMS_CARDS;
        StoryAutosave();
      }
      return true;
    default:
      return true;
  }
}

// Runs the lead-in through its states: 50 frames of flashing, 50 of the closing box, then the
// hand-over to the battle scene. The state becomes WMS_BATTLE before the hand-over, so the next
// run of this scene goes straight to reading the winner.
bool UpdateBattleEncounter() {
  switch (M.state) {
    case WMS_FLASH:
      if (M.stateTimer >= 50) SetState(WMS_CLOSING_BOX);
      return true;
    case WMS_CLOSING_BOX:
      if (M.stateTimer < 50) return true;
      SetState(WMS_BATTLE);
      ResetMapBackground();
      if (!SetupStoryBattle(M.queue.front().path)) {
        // Without its script the battle would be fought against the last set-up: skip it.
        OsLog("Story: battle script %s cannot be set up; the battle is skipped",
              WideToUtf8(M.queue.front().path).c_str());
        return false;
      }
      g_AppState.scene = SCENE_BATTLE;
      g_AppState.previousScene = SCENE_STORY;
      g_AppState.sceneInitPending = 1;
      BeginBattle();
      return true;
    case WMS_BATTLE:
      // Winner 0 lets the queue go on; any other value drops the remaining actions and leaves for
      // the title.
      if (g_Battle.winner != 0) {
        M.queue.clear();
        M.leaveToTitle = 1;
      }
      return false;
    default:
      return true;
  }
}

// Later calls cover earlier ones: conversations lie over the map, notices over conversations and
// the credits over the rest.
void DrawWorldMapScene() {
  SetClearColor(10, 10, 10);
  ClearDrawTarget();
  DrawMapBackground();
  if (M.state != WMS_PARTY_WINDOW && M.state != WMS_CARD_LIST) DrawWorldMapMenu();
  // The timer in steps of five alternates: 0 to 4 white, 5 to 9 the picture, 10 to 14 white again.
  // The clear wipes what was drawn before it.
  if (M.state == WMS_FLASH && (M.stateTimer / 5) % 2 == 0) {
    SetClearColor(255, 255, 255);
    ClearDrawTarget();
  }
  if (M.state == WMS_CLOSING_BOX) {
    const int t = M.stateTimer;
    // The box grows from the centre: at frame 25 it spans 160,120 to 480,360, at 50 the full 640
    // by 480.
    const int a = static_cast<int>(320 * t / 50.0), b = static_cast<int>(240 * t / 50.0);
    DrawRectangle(320 - a, 240 - b, 320 + a, 240 + b, PackScreenColor(16, 16, 16), 1);
  }
  DrawPartySwitchWindow();
  DrawCardListWindow();
  DrawMixScreen();
  DrawCardShop();
  DrawConversation();
  DrawNotice();
  DrawCredits();
}

void DrawWorldMapMenu() {
  if (!IsFrontMap() || M.state < WMS_MENU) return;
  const CStoryAction& action = M.queue.front();
  const unsigned white = PackScreenColor(255, 255, 255);
  const unsigned grey = PackScreenColor(128, 128, 128);
  const unsigned black = PackScreenColor(0, 0, 0);
  DrawFrameWindow(0, 0, 160, 48, 192);
  DrawTextWithFont(24, FRAME_WINDOW_LINE_TOP, L"World Map", white, M.titleFont, black);
  DrawFrameWindow(48, 48, 192, 144, 192);
  for (int i = 0; i < 4; ++i) {
    // Outside the menu state only the chosen entry stays white, so an open place list shows Move
    // white and the rest grey.
    bool lit = M.state == WMS_MENU || M.menuCursor == i;
    if (i == WMM_MULTIPLAYER) lit = M.multiplayerUnlocked && M.state == WMS_MENU;
    DrawTextWithFont(84, 66 + 28 * i, kMenuEntries[i], lit ? white : grey, M.titleFont, black);
  }
  // The hint says how to unlock Multiplayer, so it shows only while it is locked.
  if (M.menuCursor == WMM_MULTIPLAYER && !M.multiplayerUnlocked) {
    DrawFrameWindow(240, 92, 352, 96, 192);
    for (int i = 0; i < 3; ++i) DrawTextWithFont(260, 110 + 20 * i, kHintLines[i], white, M.hintFont, black);
  }
  if (M.state == WMS_MENU) DrawBlinkingCursor(1, 56, 62 + 28 * M.menuCursor, M.stateTimer);
  if (M.state == WMS_CONFIRM_TITLE) {
    DrawFrameWindow(160, 176, 320, 128, 192);
    DrawCentred(L"Return to title?", 208);
    DrawCentred(L"Yes　／　No", 248);
    DrawBlinkingCursor(1, M.confirmCursor == 0 ? 230 : 330, 244, M.stateTimer);
  } else if (M.state == WMS_PLACES) {
    const int count = action.placeCount < 0                 ? 0
                      : action.placeCount > STORY_PLACE_MAX ? STORY_PLACE_MAX
                                                            : action.placeCount;
    // Five places give a height of 176, from 48 to 224, with the last name at 68 + 112 = 180.
    DrawFrameWindow(240, 48, 256, 32 * count + 16, 192);
    for (int i = 0; i < count; ++i)
      DrawTextWithFont(276, 68 + 28 * i, action.placeNames[i], white, M.titleFont, black);
    DrawBlinkingCursor(1, 248, 64 + 28 * M.placeCursor, M.stateTimer);
  } else if (M.state == WMS_CARDS) {
    DrawFrameWindow(240, 58, 240, 96, 192);
    for (int i = 0; i < 2; ++i)
      DrawTextWithFont(276, 82 + 28 * i, kCardsEntries[i], white, M.titleFont, black);
    DrawBlinkingCursor(1, 248, 78 + 28 * M.cardsCursor, M.stateTimer);
  }
}
