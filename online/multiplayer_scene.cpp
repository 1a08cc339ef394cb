// Until the screen exists it hands straight back to the title.
#include "online/multiplayer_scene.h"

#include "shell/app_state.h"

void MultiplayerScene() { LeaveScene(SCENE_MULTIPLAYER, SCENE_TITLE); }
void GetBestCardLevelAndRarity(int& level, int& rarity) { level = rarity = 0; }
void PrepareCreateLobbyForm() {}
void ShowLostConnection(const std::wstring&) {}
