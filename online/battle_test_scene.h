// The developer's direct-connection battle test (scene 7).
#pragma once

void BattleTestScene();
