// Placeholder bodies until the room is written.
#include "online/lobby_room.h"

void UpdateLobbyRoom() {}
void DrawLobbyRoom() {}
void OnLobbyMemberCountChanged(int) {}
void BecomeHostPlayer() {}
void SendLobbySettings(bool) {}
void PollHostMessages() {}
void PollClientMessages() {}
