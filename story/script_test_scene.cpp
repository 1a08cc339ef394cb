// Until the screen exists it hands straight back to the title.
#include "story/script_test_scene.h"

#include "shell/app_state.h"

void ScriptTestScene() { LeaveScene(SCENE_SCRIPT_TEST, SCENE_TITLE); }
