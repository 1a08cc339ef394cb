// The developer's script-test screen (scene 6).
#pragma once

void ScriptTestScene();
