// Until the screen exists it hands straight back to the title.
#include "online/battle_test_scene.h"

#include "shell/app_state.h"

void BattleTestScene() { LeaveScene(SCENE_BATTLE_TEST, SCENE_TITLE); }
