// Until the screen exists it writes the slot it was handed, as the story does as soon as it
// starts, and hands straight back to the title.
#include "story/world_map_scene.h"

#include "data/save_slots.h"
#include "shell/app_state.h"

void WorldMapScene() {
  if (g_AppState.sceneInitPending == 1) {
    g_AppState.sceneInitPending = 0;
    SaveSlot(g_AppState.saveSlot);
  }
  LeaveScene(SCENE_STORY, SCENE_TITLE);
}
