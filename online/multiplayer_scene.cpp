// Until the screen exists it hands straight back to the title.
#include "online/multiplayer_scene.h"

#include "shell/app_state.h"

void MultiplayerScene() { LeaveScene(SCENE_MULTIPLAYER, SCENE_TITLE); }
