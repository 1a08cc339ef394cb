// The battle messages of the turn as bytes: an int type at offset 0 and the payload after it,
// 872 bytes in all, little-endian, the identifier of a command as UTF-16 code units.
#include <cstring>

#include "battle/battle_flow.h"

CBattleLink g_BattleLink = {nullptr, nullptr};
wchar_t g_OpponentName[256] = {};

namespace {

constexpr int kMessageSize = 872;
constexpr int kRandomCursor = 4;
constexpr int kDieFace = 5;
constexpr int kLeadCard = 6;
constexpr int kCommand = 7;

void PutInt(uint8_t* at, int value) {
  const uint32_t u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(u >> (8 * i));
}

int GetInt(const uint8_t* at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(at[i]) << (8 * i);
  return static_cast<int>(u);
}

void SendValue(int type, int value) {
  if (!g_BattleLink.send) return;
  uint8_t message[kMessageSize] = {};
  PutInt(message, type);
  PutInt(message + 4, value);
  g_BattleLink.send(message, kMessageSize);
}

bool ReceiveValue(int type, int* value) {
  if (!g_BattleLink.receive) return false;
  uint8_t message[kMessageSize] = {};
  if (!g_BattleLink.receive(type, message) || GetInt(message) != type) return false;
  *value = GetInt(message + 4);
  return true;
}

}  // namespace

void SendLeadCard(int index) { SendValue(kLeadCard, index); }
bool ReceiveLeadCard(int* index) { return ReceiveValue(kLeadCard, index); }
void SendRandomCursor(int cursor) { SendValue(kRandomCursor, cursor); }
bool ReceiveRandomCursor(int* cursor) { return ReceiveValue(kRandomCursor, cursor); }
void SendDieFace(int face) { SendValue(kDieFace, face); }
bool ReceiveDieFace(int* face) { return ReceiveValue(kDieFace, face); }

void SendBattleCommand(const wchar_t* skillId, int target) {
  if (!g_BattleLink.send) return;
  uint8_t message[kMessageSize] = {};
  PutInt(message, kCommand);
  for (int i = 0; i < 63 && skillId[i]; ++i) {
    const uint32_t c = static_cast<uint32_t>(skillId[i]);
    const uint16_t unit = c > 0xFFFF ? 0xFFFD : static_cast<uint16_t>(c);
    message[4 + 2 * i] = static_cast<uint8_t>(unit);
    message[5 + 2 * i] = static_cast<uint8_t>(unit >> 8);
  }
  PutInt(message + 132, target);
  g_BattleLink.send(message, kMessageSize);
}

bool ReceiveBattleCommand(wchar_t (&skillId)[64], int* target) {
  if (!g_BattleLink.receive) return false;
  uint8_t message[kMessageSize] = {};
  if (!g_BattleLink.receive(kCommand, message) || GetInt(message) != kCommand) return false;
  for (int i = 0; i < 64; ++i) {
    skillId[i] = static_cast<wchar_t>(message[4 + 2 * i] | (message[5 + 2 * i] << 8));
  }
  skillId[63] = L'\0';
  *target = GetInt(message + 132);
  return true;
}
