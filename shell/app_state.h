// The application state that scenes hand over through, the scene numbers and the scene table.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/os.h"

constexpr int SAVE_FOLDER_CHARS = static_cast<int>(OS_SAVE_FOLDER_CHARS);

struct CAppState {
  wchar_t saveFolder[SAVE_FOLDER_CHARS];  // every file the program writes lives in it
  int32_t scene;                          // current scene 1..8
  int32_t previousScene;                  // the scene that was left last
  uint8_t sceneInitPending;               // 1: the current scene runs its enter function first
  int32_t saveSlot;                       // save slot 0..2 in use
  int32_t battleExitKind;          // how an online battle ended: 0 normally, 1 other player left, 2 error,
                                   // 3 the other player called the start off
  std::wstring battleExitMessage;  // the error text for battleExitKind 2
  int32_t fastForward;             // 1 while a conversation fast-forwards: five updates a frame
  uint8_t returnToStory;           // 1 when the multiplayer scene was opened from the world map
  int32_t storyBackdrop;           // world-map background image behind the multiplayer screens
  std::wstring storyBgm;           // tune to request again on the way back to the map
};

extern CAppState g_AppState;

enum SceneId {
  SCENE_NONE = 0,
  SCENE_SPLASH = 1,
  SCENE_TITLE = 2,
  SCENE_STORY = 3,
  SCENE_BATTLE = 4,
  SCENE_MULTIPLAYER = 5,
  SCENE_SCRIPT_TEST = 6,
  SCENE_BATTLE_TEST = 7,
  SCENE_QUIT = 8,  // no handler: ends the frame loop
  SCENE_SLOTS = 9,
};

// A scene's update: runs once per update and draws into the render target.
using SceneHandler = void (*)();
// Indexed by scene number; slots 0 and 8 stay empty.
extern SceneHandler g_SceneHandlers[SCENE_SLOTS];

// Hands over to another scene: the next update runs `next` (with its enter function when
// withInit is true).
inline void LeaveScene(int32_t from, int32_t next, bool withInit = true) {
  g_AppState.scene = next;
  g_AppState.previousScene = from;
  if (withInit) g_AppState.sceneInitPending = 1;
}
