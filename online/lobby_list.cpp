// Placeholder bodies until the screens are written.
#include "online/lobby_list.h"

void UpdateCreateLobby() {}
void DrawCreateLobbyForm() {}
void DrawCreateLobbyProgress() {}
void UpdateLobbyList() {}
void WaitForLobbyList() {}
void DrawLobbyList() {}
void AnimateWaitDots() {}
bool CompareCharsNoCase(wchar_t a, wchar_t b) { return a < b; }
bool CompareLobbiesByPlayers(const CLobbyEntry&, const CLobbyEntry&) { return false; }
