/*
 * Routes the return to the title and the autosave through two replaceable function pointers, so
 * callers need not know who handles them.
 */
#include "story/story_hooks.h"

#include "data/save_slots.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/audio.h"

namespace {

// Neither pointer is ever null: both start at a plain form and SetStoryHooks swaps null for it, so
// the calls go unchecked.
StoryReturnHook g_ReturnHook = LeaveStoryForTitle;
StoryAutosaveHook g_AutosaveHook = SaveStorySlot;

}  // namespace

void SetStoryHooks(StoryReturnHook returnToTitle, StoryAutosaveHook autosave) {
  g_ReturnHook = returnToTitle != nullptr ? returnToTitle : LeaveStoryForTitle;
  g_AutosaveHook = autosave != nullptr ? autosave : SaveStorySlot;
}

void RequestReturnToTitle() {
  g_ReturnHook();
}

bool RequestStoryAutosave() {
  return g_AutosaveHook();
}

void LeaveStoryForTitle() {
  FadeOutBgm();
  LeaveScene(SCENE_STORY, SCENE_TITLE);
}

bool SaveStorySlot() {
  if (SaveSlot(g_AppState.saveSlot)) return true;
  OsLog("Story: the autosave of slot %d failed", g_AppState.saveSlot);
  return false;
}
