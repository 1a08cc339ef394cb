/*
 * Holds the one world map record, whose queue the stages fill and the scene empties, with the
 * helpers for its actions, input, fonts and unlock.
 */
#include "story/story_actions.h"

#include <cwchar>

#include "data/save_data.h"
#include "platform/kit/kit.h"

CWorldMapState g_WorldMap;

void ReadStoryInput(CActionStates* states) {
  uint16_t mask = 0;
  ReadPlayerInput(0, &mask);
  UpdateActionStates(&mask, states, true);
}

void (*g_StoryInput)(CActionStates* states) = ReadStoryInput;

void ReleaseFont(int32_t& font) {
  if (font != -1) ReleaseHandle(font);
  font = -1;
}

void AppendStoryAction(const CStoryAction& action) {
  g_WorldMap.queue.push_back(action);
}

// The empty braces zero the place count and both callbacks; wcsncpy adds no terminator to a longer
// name, hence the explicit one.
CStoryAction MakeStoryAction(int32_t type, const wchar_t* path) {
  CStoryAction action{};
  action.type = type;
  if (path) {
    std::wcsncpy(action.path, path, 255);
    action.path[255] = 0;
  }
  return action;
}

void RefreshMultiplayerUnlock() {
  int32_t common = 0;
  ScanCardCollection(&common);
  g_WorldMap.multiplayerUnlocked = common >= 3 ? 1 : 0;
}
