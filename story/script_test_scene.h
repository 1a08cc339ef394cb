// The developer's script-test screen (scene 6): lists the conversation scripts of the test
// folder and plays the chosen one with the conversation player. No screen of the game leads
// here; a tool sets the scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/input_actions.h"

enum ScriptTestStateId { SCRIPT_TEST_CHOOSING = 0, SCRIPT_TEST_PLAYING = 100 };

struct CScriptTestState {
  int32_t frameCounter = 0;
  int32_t state = 0;
  int32_t stateTimer = 0;  // since the scene was entered; drives the blinking marker
  CActionStates actions{};
  int32_t cursor = 0;
  int32_t font = -1;
  std::vector<std::wstring> scriptNames;
};

extern CScriptTestState g_ScriptTest;

// The names of the test folder's scripts in sorted order; a name that could step out of the
// folder is left out.
std::vector<std::wstring> ListTestScripts();

void ScriptTestScene();
void EnterScriptTestScene();
void LeaveScriptTestScene();  // frees the scene's font
void DrawScriptTestScene();
