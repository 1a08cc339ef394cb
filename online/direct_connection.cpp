#include "online/direct_connection.h"

#include <algorithm>
#include <vector>

#include "battle/battle_flow.h"
#include "battle/battle_scene.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "platform/os/byte_fields.h"

uint8_t g_DirectConnectionOpen = 0;
int32_t g_DirectConnection = -1;

namespace {

std::vector<uint8_t> g_Pending;  // the bytes of the next message received so far
bool g_Lost = false;

void Forget() {
  g_DirectConnectionOpen = 0;
  g_DirectConnection = -1;
  g_Pending.clear();
  g_Lost = false;
}

void SendLinkBytes(const uint8_t* message, int size) {
  if (!SendDirectMessage(message, size)) OsLog("Direct connection: a battle message could not be sent");
}

// As the lobby's battle channel does it: a message of another type than the one waited for is
// dropped.
bool ReceiveLinkBytes(int type, uint8_t* message) {
  if (!ReceiveDirectMessage(message)) return false;
  const int got = GetInt32(message);
  if (got != type) {
    OsLog("Direct connection: battle message dropped: type %d while waiting for %d", got, type);
    return false;
  }
  return true;
}

}  // namespace

void ResetDirectConnection() { Forget(); }

void OpenDirectConnection(int32_t handle) {
  Forget();
  g_DirectConnectionOpen = 1;
  g_DirectConnection = handle;
}

void CloseDirectConnection() {
  if (g_DirectConnectionOpen == 1) CloseConnection(g_DirectConnection);
  Forget();
}

void ShutdownDirectConnection() {
  if (g_DirectConnectionOpen == 1) ClearReceived(g_DirectConnection);
  CloseDirectConnection();
}

bool SendDirectMessage(const uint8_t* message, int size) {
  if (g_DirectConnectionOpen != 1 || g_Lost) return false;
  if (SendTcp(g_DirectConnection, message, size) == size) return true;
  g_Lost = true;
  return false;
}

bool ReceiveDirectMessage(uint8_t message[BATTLE_PACKET_SIZE]) {
  if (g_DirectConnectionOpen != 1 || g_Lost) return false;
  // Never more than the rest of one message: what follows it stays in the kit for the next call.
  uint8_t piece[BATTLE_PACKET_SIZE];
  const int wanted = BATTLE_PACKET_SIZE - static_cast<int>(g_Pending.size());
  const int got = ReceiveTcp(g_DirectConnection, piece, wanted);
  if (got < 0) {
    g_Lost = true;
    return false;
  }
  g_Pending.insert(g_Pending.end(), piece, piece + got);
  if (static_cast<int>(g_Pending.size()) < BATTLE_PACKET_SIZE) return false;
  std::copy(g_Pending.begin(), g_Pending.end(), message);
  g_Pending.clear();
  return true;
}

bool IsDirectConnectionLost() { return g_DirectConnectionOpen == 1 && g_Lost; }

void InstallDirectBattleLink() { g_BattleLink = CBattleLink{SendLinkBytes, ReceiveLinkBytes}; }

void InstallBattleEndLink() { g_BattleEndLink = CBattleEndLink{CloseDirectConnection}; }
