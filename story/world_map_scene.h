// The story's world map (scene 3).
#pragma once

void WorldMapScene();
