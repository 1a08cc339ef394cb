// One battle message reader under fuzzing: bytes of any size are read as a message and checked
// as the given type; whatever passes must be a value the battle can use.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "battle/battle_packets.h"
#include "battle_fixture.h"

inline void FuzzBattleMessage(const uint8_t* data, size_t size, int type) {
  PrepareFuzzBattle();
  CBattlePacket packet;
  ParseBattlePacket(data, size, &packet);
  // The input laid over a whole message of the type, so every value is reached.
  std::vector<uint8_t> bytes(BATTLE_PACKET_SIZE, 0);
  bytes[0] = static_cast<uint8_t>(type);
  std::memcpy(bytes.data() + 4, data, size < BATTLE_PACKET_SIZE - 4 ? size : BATTLE_PACKET_SIZE - 4);
  if (!ParseBattlePacket(bytes.data(), bytes.size(), &packet)) {
    if (type != BP_COMMAND) std::abort();
    return;
  }
  if (type == BP_COMMAND && wcsnlen(packet.skillId, BATTLE_ID_CHARS) >= BATTLE_ID_CHARS) std::abort();
  if (!AcceptBattlePacket(packet, type, 1)) return;
  const CBattleSide& side = g_Battle.sides[1];
  switch (type) {
    case BP_RANDOM_CURSOR:
      if (packet.value < 0 || packet.value > 999) std::abort();
      break;
    case BP_DIE_FACE:
      if (packet.value < 0 || packet.value > 5) std::abort();
      break;
    case BP_LEAD_CARD:
      if (packet.value < 0 || packet.value >= side.cardCount || side.cards[packet.value].hp <= 0)
        std::abort();
      break;
    case BP_COMMAND:
      // Only skills of the table get through (the common commands are in it too).
      if (g_SkillTable.count(packet.skillId) != 1) std::abort();
      if (std::wcscmp(packet.skillId, L"SKL_CMN_CHANGE") == 0 &&
          (packet.target < 0 || packet.target >= side.cardCount || packet.target == side.activeCard)) {
        std::abort();
      }
      break;
    default:
      std::abort();
  }
}
