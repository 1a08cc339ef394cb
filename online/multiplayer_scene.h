// The multiplayer scene (scene 5).
#pragma once

void MultiplayerScene();
