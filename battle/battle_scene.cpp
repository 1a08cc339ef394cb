// Until the screen exists it hands straight back to the title.
#include "battle/battle_scene.h"

#include "shell/app_state.h"

void UpdateBattleScene() { LeaveScene(SCENE_BATTLE, SCENE_TITLE); }
