// The direct connection the battle-test screen opens between two machines: a TCP connection of
// the kit, which carries the parties and the battle's messages whole (872 bytes each).
#pragma once

#include <cstdint>

#include "battle/battle_packets.h"

extern uint8_t g_DirectConnectionOpen;  // 1 once the battle-test screen has connected
extern int32_t g_DirectConnection;      // the kit's TCP handle, -1 when none

void ResetDirectConnection();
// Takes over a handle the kit connected: the connection is open, nothing of it read yet.
void OpenDirectConnection(int32_t handle);
// Closes the connection when open; the flag and the handle are reset, so nothing closes twice.
void CloseDirectConnection();
// At exit: what arrived unread is discarded, then the connection is closed as above.
void ShutdownDirectConnection();

// One whole battle message to the partner; false when the connection is not open or broke.
bool SendDirectMessage(const uint8_t* message, int size);
// The next whole message that has arrived, false while none has. A message arrives in pieces;
// they are kept until it is whole.
bool ReceiveDirectMessage(uint8_t message[BATTLE_PACKET_SIZE]);
// True once the partner has closed the connection or it broke.
bool IsDirectConnectionLost();
// Every online battle's end closes the direct connection (a lobby battle has none open).
void InstallBattleEndLink();
// The battle's link to the other machine goes over the direct connection, its quit handshake
// too: the partner's quit is answered and the partner leaves the battle at once, as does a
// partner whose connection closed; the battle then shows its online result.
void InstallDirectBattleLink();
