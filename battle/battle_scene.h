// The battle scene (scene 4).
#pragma once

void UpdateBattleScene();
