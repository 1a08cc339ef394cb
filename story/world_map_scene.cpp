// Until the screen exists it hands straight back to the title.
#include "story/world_map_scene.h"

#include "shell/app_state.h"

void WorldMapScene() { LeaveScene(SCENE_STORY, SCENE_TITLE); }
