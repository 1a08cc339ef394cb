#include "online/direct_connection.h"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

#include "battle/battle_flow.h"
#include "battle/battle_records.h"
#include "battle/battle_scene.h"
#include "battle/online_supervision.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "platform/os/byte_fields.h"

uint8_t g_DirectConnectionOpen = 0;
int32_t g_DirectConnection = -1;

namespace {

// The battle's quit handshake crosses the connection as a whole message too, of a type no battle
// message has, with the battle's quit bytes after the type.
constexpr int DIRECT_QUIT_TYPE = 100;
// Battle messages read while looking for a quit wait here for the battle; past this many the
// rest stays unread in the kit.
constexpr size_t kMaxHeldMessages = 64;

using CMessage = std::array<uint8_t, BATTLE_PACKET_SIZE>;

std::vector<uint8_t> g_Pending;  // the bytes of the next message received so far
bool g_Lost = false;
std::deque<CMessage> g_Held;
bool g_QuitArrived = false;
uint8_t g_QuitBytes[QUIT_MESSAGE_SIZE] = {};
bool g_QuitAnswerDue = false;  // the partner's quit was read; its echo is the next quit sent
bool g_PartnerGoneTold = false;

void Forget() {
  g_DirectConnectionOpen = 0;
  g_DirectConnection = -1;
  g_Pending.clear();
  g_Lost = false;
  g_Held.clear();
  g_QuitArrived = false;
  g_QuitAnswerDue = false;
  g_PartnerGoneTold = false;
}

// Reads what has arrived: battle messages are held in order, a quit is set aside.
void ReadArrived() {
  CMessage message;
  while (g_Held.size() < kMaxHeldMessages && ReceiveDirectMessage(message.data())) {
    if (GetInt32(message.data()) != DIRECT_QUIT_TYPE) {
      g_Held.push_back(message);
      continue;
    }
    g_QuitArrived = true;
    std::copy(message.begin() + 4, message.begin() + 4 + QUIT_MESSAGE_SIZE, g_QuitBytes);
  }
}

void SendLinkBytes(const uint8_t* message, int size) {
  if (!SendDirectMessage(message, size)) OsLog("Direct connection: a battle message could not be sent");
}

// As the lobby's battle channel does it: a message of another type than the one waited for is
// dropped.
bool ReceiveLinkBytes(int type, uint8_t* message) {
  ReadArrived();
  if (g_Held.empty()) return false;
  std::copy(g_Held.front().begin(), g_Held.front().end(), message);
  g_Held.pop_front();
  const int got = GetInt32(message);
  if (got != type) {
    OsLog("Direct connection: battle message dropped: type %d while waiting for %d", got, type);
    return false;
  }
  return true;
}

// The turn's commands are exchanged and it is being played out.
bool PartnerNotNeeded() {
  return g_Battle.flow.state == BATTLE_STATE_RESOLUTION || g_Battle.flow.state == BATTLE_STATE_END_OF_TURN;
}

// The partner leaves once: its quit answered, or the connection gone.
int PartnerDeparted(int) {
  if (g_PartnerGoneTold) return 0;
  g_PartnerGoneTold = true;
  return 1;
}

void SendQuitLinkBytes(const uint8_t* quit, int size) {
  CMessage message{};
  PutInt32(message.data(), DIRECT_QUIT_TYPE);
  std::copy(quit, quit + std::min(size, QUIT_MESSAGE_SIZE), message.begin() + 4);
  SendLinkBytes(message.data(), BATTLE_PACKET_SIZE);
  // The echo of the partner's quit is its last word here: the partner leaves as a lobby
  // battle's opponent leaves the lobby, and the battle tells the player so.
  if (!g_QuitAnswerDue) return;
  g_QuitAnswerDue = false;
  OnLobbyMembersChanged(0);
}

bool ReadQuitLinkBytes(uint8_t* message, int capacity) {
  std::fill(message, message + capacity, 0);
  ReadArrived();
  if (g_QuitArrived) {
    g_QuitArrived = false;
    std::copy(g_QuitBytes, g_QuitBytes + std::min(capacity, QUIT_MESSAGE_SIZE), message);
    g_QuitAnswerDue = g_Battle.quitPending == 0;
    return true;
  }
  if (!IsDirectConnectionLost()) return false;
  // The partner's game is gone: an own quit has nothing more to wait for, and otherwise the
  // battle hears that the partner left.
  if (g_Battle.quitPending) return true;
  // While a turn resolves, both commands are in and the turn plays out the same without the
  // partner; its end may be the battle's, after which the partner's game closes the connection
  // as every battle's end does. A slower machine still showing the turn would otherwise take
  // that close for a departure and call itself the winner. The battle hears of it once the
  // turn is over and it still goes on.
  if (PartnerNotNeeded()) return false;
  OnLobbyMembersChanged(0);
  return false;
}

}  // namespace

void ResetDirectConnection() {
  Forget();
}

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

bool IsDirectConnectionLost() {
  return g_DirectConnectionOpen == 1 && g_Lost;
}

void InstallDirectBattleLink() {
  g_BattleLink = CBattleLink{SendLinkBytes, ReceiveLinkBytes};
  g_BattleSupervisionLink =
      CBattleSupervisionLink{SendQuitLinkBytes, ReadQuitLinkBytes, PartnerDeparted, nullptr, nullptr};
}

void InstallBattleEndLink() {
  g_BattleEndLink = CBattleEndLink{CloseDirectConnection};
}
