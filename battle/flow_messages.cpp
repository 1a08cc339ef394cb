// The battle messages of the turn on their way to and from the other machine.
#include "battle/battle_flow.h"

CBattleLink g_BattleLink = {nullptr, nullptr};
wchar_t g_OpponentName[256] = {};

void SendBattleMessage(const CBattlePacket& packet) {
  if (!g_BattleLink.send) return;
  uint8_t bytes[BATTLE_PACKET_SIZE];
  SerializeBattlePacket(packet, bytes);
  g_BattleLink.send(bytes, BATTLE_PACKET_SIZE);
}

bool ReceiveBattleMessage(int type, CBattlePacket* out) {
  if (!g_BattleLink.receive) return false;
  uint8_t bytes[BATTLE_PACKET_SIZE] = {};
  if (!g_BattleLink.receive(type, bytes)) return false;
  return ParseBattlePacket(bytes, BATTLE_PACKET_SIZE, out) && out->type == type;
}
