// The lobby room, sub-states 600-609 of the multiplayer scene: the menu, the chat, the host's
// settings, ready and start, the start handshake up to the VS screen, the exit question, the
// lobby's member changes and the host's take-over of a vacated host slot.
#pragma once

void UpdateLobbyRoom();
void DrawLobbyRoom();
// The lobby's member-count handler: a player leaving, the take-over of the host slot.
void OnLobbyMemberCountChanged(int memberCount);
void BecomeHostPlayer();
// Sends the lobby settings to the peers; resetOthers sets every other player not ready.
void SendLobbySettings(bool resetOthers);
// The room's message polling, every update: the host reads ready, settings and stats messages
// of its clients; a client those of its host.
void PollHostMessages();
void PollClientMessages();
