/*
 * Holds the scenes' shared state and handler table, zero-initialised before use.
 */
#include "shell/app_state.h"

CAppState g_AppState;
SceneHandler g_SceneHandlers[SCENE_SLOTS];
